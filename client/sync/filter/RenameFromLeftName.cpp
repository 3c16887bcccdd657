#include <algorithm>

#include "client/core/LogWriter.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/filter/FileWatchMessageFilter.h"
#include "client/sync/records/SyncFileDataManager.h"

bool FileWatchMessageFilter::IsRenameFromLeftNameCarried(const FileWatchMessage& message) {
  // The folder the rows know at the source left it (moved away, say): its
  // removal waits to go up there, behind the moves of its files out. The
  // folder renamed from the source is another, which a rename reported
  // before this one brought to the name. That rename, read after this one
  // was reported, went to this one's new name already: the rows, or the
  // queued renames, know a folder there. Sent, this rename would take the
  // row of the folder that left, rename that folder on the service to a
  // name the other holds (which gives it a copy name), and carry the queued
  // moves of its files along to the new name, where none of them is.
  const juce::String& n = message.m_sPath;
  const juce::String& o = message.m_sSrcPath;
  // That removal may still be held here for the report that takes the
  // folder on from a place it left as well (a trip through several places).
  bool heldHere = false;
  {
    const juce::ScopedLock guard(m_lock);
    heldHere = std::any_of(m_heldRemovals.begin(), m_heldRemovals.end(),
                           [&o](const auto& held) { return held.second == o; });
  }
  if (!m_pUpManager || !(heldHere || m_pUpManager->IsFolderDeleteQueued(o)) || !SyncFileDataManager::IsFolderInDB(o))
    return false;
  // So with a folder made at the name after the stored one left: its
  // addition, reported before this rename, took the new name and sends it.
  if (message.m_bAddedAtSource) {
    WriteLog(KeyPoint, "FileWatchMessageFilter::IsRenameFromLeftNameCarried",
             "The folder renamed from a name another folder left was made there, its addition sends it, path is " + n);
    return true;
  }
  bool brought = false;
  {
    const juce::ScopedLock guard(m_lock);
    juce::uint64 number = m_folderRenamesRecorded - m_folderRenames.size();
    for (const auto& [from, to] : m_folderRenames)
      if (++number <= message.m_nFolderRenamesBefore && to == o && from != o) brought = true;
  }
  if (!brought) return false;
  const juce::String before = m_pUpManager->PathBeforeFolderRenames(n);
  if (!SyncFileDataManager::IsFolderInDB(n) && (before == n || !SyncFileDataManager::IsFolderInDB(before))) return false;
  WriteLog(KeyPoint, "FileWatchMessageFilter::IsRenameFromLeftNameCarried",
           "The folder renamed from a name another folder left went there already, path is " + n);
  return true;
}
