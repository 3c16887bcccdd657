#include "client/sync/records/FolderRowAtPath.h"

#include "client/core/LogWriter.h"
#include "client/sync/records/SyncFileDataManager.h"

namespace {
const int kRootSysType = 18;
}

juce::int64 FolderRowAtPath::DropOtherRow(const juce::String& path, juce::int64 id) {
  juce::int64 dropped = -1;
  SyncFolderData other;
  // More than one may stand there already, left by earlier runs.
  while (path.isNotEmpty() && SyncFileDataManager::SelectSyncFolderData(path, other) && other.m_FolderID != id &&
         other.m_FolderSysType != kRootSysType) {
    WriteMessageLog(KeyPoint, "Another folder's row held " + path + ", the folder there now takes it, old id is " +
                                  juce::String(other.m_FolderID) + ", new id is " + juce::String(id));
    if (!SyncFileDataManager::DeleteFolderByID(other.m_FolderID)) break;
    dropped = other.m_FolderID;
    other = SyncFolderData();
  }
  return dropped;
}
