/*
 * Passes each call of the filter's up-queue interface to the up task manager it was given. With no
 * manager, the calls fall back: the hold is granted, queries answer false, path look-ups return
 * the path unchanged, added tasks are deleted, and the other calls do nothing.
 */
#include "client/sync/filter/UpTaskManagerQueue.h"

#include "client/sync/tasks/SyncUpTaskManager.h"

// With no manager the hold is granted at once, so translation goes ahead with nothing to hold
// back.
bool UpTaskManagerQueue::HoldForTranslation() {
  return !m_pManager || m_pManager->TryHold();
}

void UpTaskManagerQueue::EndTranslation() {
  if (m_pManager) m_pManager->EndHold();
}

void UpTaskManagerQueue::ClassifyTask(UpSyncTask* task) {
  if (m_pManager) m_pManager->ClassifyTask(task);
}

// The call takes ownership of the task: with no manager to take it, it is deleted here so it does
// not leak.
void UpTaskManagerQueue::AddTask(UpSyncTask* task) {
  if (m_pManager)
    m_pManager->AddTask(task);
  else
    delete task;
}

bool UpTaskManagerQueue::FindTaskByPath(const juce::String& path, int& isFile) {
  return m_pManager && m_pManager->FindTaskByPath(path, isFile);
}

bool UpTaskManagerQueue::IsFileLeaving(const juce::String& path) {
  return m_pManager && m_pManager->IsFileLeaving(path);
}

bool UpTaskManagerQueue::IsFileArriving(const juce::String& path) {
  return m_pManager && m_pManager->IsFileArriving(path);
}

juce::String UpTaskManagerQueue::PathAfterFileRelocation(const juce::String& path) {
  return m_pManager ? m_pManager->PathAfterFileRelocation(path) : path;
}

bool UpTaskManagerQueue::IsFolderAddQueued(const juce::String& path) {
  return m_pManager && m_pManager->IsFolderAddQueued(path);
}

bool UpTaskManagerQueue::IsFolderDeleteQueued(const juce::String& path) {
  return m_pManager && m_pManager->IsFolderDeleteQueued(path);
}

void UpTaskManagerQueue::WithdrawFolderDelete(const juce::String& path) {
  if (m_pManager) m_pManager->WithdrawFolderDelete(path);
}

// The unchanged path is the same answer as when no folder rename is queued.
juce::String UpTaskManagerQueue::PathBeforeFolderRenames(const juce::String& path) {
  return m_pManager ? m_pManager->PathBeforeFolderRenames(path) : path;
}

juce::String UpTaskManagerQueue::PathAfterFolderRenames(const juce::String& path) {
  return m_pManager ? m_pManager->PathAfterFolderRenames(path) : path;
}

void UpTaskManagerQueue::AddWaiter(HANDLE event) {
  if (m_pManager) m_pManager->GetWakeList().Add(event);
}

void UpTaskManagerQueue::RemoveWaiter(HANDLE event) {
  if (m_pManager) m_pManager->GetWakeList().Remove(event);
}
