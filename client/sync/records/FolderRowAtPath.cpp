#include "client/sync/records/FolderRowAtPath.h"

#include "client/core/LogWriter.h"
#include "client/sync/SyncEngineLinks.h"
#include "client/sync/records/SyncFileDataManager.h"

juce::int64 FolderRowAtPath::DropOtherRow(const juce::String& path, juce::int64 id) {
  juce::int64 dropped = -1;
  // A change here still names the path (the user renamed or removed the old
  // folder and that change is on its way up): it needs the old row to reach
  // the old folder, so both stay until it has gone.
  const SyncEngineLinks links = GetSyncEngineLinks();
  if (links.isPathPending && links.isPathPending(path)) return dropped;
  SyncFolderData other;
  // More than one may stand there already, left by earlier runs.
  while (path.isNotEmpty() && SyncFileDataManager::SelectSyncFolderData(path, other) && other.m_FolderID != id &&
         other.m_FolderSysType != SyncFolderData::kRootSysType) {
    WriteMessageLog(KeyPoint, "Another folder's row held " + path + ", the folder there now takes it, old id is " +
                                  juce::String(other.m_FolderID) + ", new id is " + juce::String(id));
    if (!SyncFileDataManager::DeleteFolderByID(other.m_FolderID)) break;
    dropped = other.m_FolderID;
    other = SyncFolderData();
  }
  return dropped;
}
