/*
 * Turns a server file or folder record into a down task that owns its own copy of the record, and
 * passes it on to the down task manager. Queue takes ownership of the task. It checks the name
 * unless the task is a deletion, logs the change, and then has the manager classify and add the
 * task. Tasks that are refused are deleted. ListingHold brackets a listing: it holds the manager's
 * versions while it lives and releases them when destroyed, saying whether Complete() was called.
 */
#include "client/sync/pull/DownTaskQueueing.h"

#include "client/core/LogWriter.h"
#include "client/sync/LocalPathGuard.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/tasks/DownSyncTask.h"
#include "client/sync/tasks/SyncDownTaskManager.h"

namespace PullQueue {

// The id and parent id come from the record. Callers may overwrite them afterwards, as a move does
// with the row's old parent.
DownSyncTask* MakeFileTask(const SyncFileData& record) {
  auto* task = new DownSyncTask();
  task->m_bIsFile = 1;
  task->m_pFileData = std::make_unique<SyncFileData>(record);
  task->m_nServerID = record.m_FileID;
  task->m_nParentID = record.m_ParentID;
  return task;
}

DownSyncTask* MakeFolderTask(const SyncFolderData& record) {
  auto* task = new DownSyncTask();
  task->m_bIsFile = 0;
  task->m_pFolderData = std::make_unique<SyncFolderData>(record);
  task->m_nServerID = record.m_FolderID;
  task->m_nParentID = record.m_ParentID;
  return task;
}

// The file flag picks which data pointer is read, so that pointer must be set, as the two Make
// functions ensure. A rejected name is logged with the validator's reason, the id and the name.
bool HasValidName(const DownSyncTask& task) {
  const juce::String name = task.m_bIsFile ? task.m_pFileData->m_FileName : task.m_pFolderData->m_FolderName;
  const juce::int64 id = task.m_bIsFile ? task.m_pFileData->m_FileID : task.m_pFolderData->m_FolderID;
  juce::String reason;
  if (LocalPathGuard::IsValidName(name, &reason)) return true;
  WriteLog(ErrorLog, "PullQueue::Queue",
           "The server's item is skipped: its name is no file name (" + reason + "), id is " + juce::String(id) +
               ", name is " + name);
  return false;
}

// The task is deleted here when its name is refused or the manager is null; otherwise the manager
// receives it. The log line is written before the manager check, so it appears even when the task
// is then dropped.
void Queue(SyncDownTaskManager* manager, DownSyncTask* task, const juce::String& opText) {
  if (!task) return;
  // A deletion finds its item by id; anything else makes a local name of it.
  const bool deletion = task->m_nOp == DOWN_OP_FILE_DELETE || task->m_nOp == DOWN_OP_FOLDER_DELETE;
  if (!deletion && !HasValidName(*task)) {
    delete task;
    return;
  }
  if (task->m_bIsFile)
    SyncHelper::LogDownloadFromServer(task->m_pFileData->m_FileID, task->m_pFileData->m_FileName, opText,
                                      task->m_pFileData->m_VersionValue, "File");
  else
    SyncHelper::LogDownloadFromServer(task->m_pFolderData->m_FolderID, task->m_pFolderData->m_FolderName, opText,
                                      task->m_pFolderData->m_VersionValue, "Folder ");
  if (!manager) {
    delete task;
    return;
  }
  manager->ClassifyTask(task);
  manager->AddTask(task);
}

// A null manager makes both the hold and the release do nothing.
ListingHold::ListingHold(SyncDownTaskManager* manager) : m_manager(manager) {
  if (m_manager) m_manager->HoldVersions();
}

// m_complete stays false unless Complete() ran, so the manager learns whether the listing was cut
// short.
ListingHold::~ListingHold() {
  if (m_manager) m_manager->ReleaseVersions(m_complete);
}

}  // namespace PullQueue
