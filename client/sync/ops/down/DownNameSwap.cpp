#include "client/sync/ops/down/DownNameSwap.h"

#include "client/core/LogWriter.h"
#include "client/sync/SyncEngineLinks.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/ops/down/DownOpSupport.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/tasks/DownSyncTask.h"
#include "win32/Windows.h"

namespace DownOps {

namespace {

// Links of a ring followed before it is taken for none.
constexpr int kRingLimit = 16;

// Where the newest queued change of the row's item, newer than the row,
// places the item when that is not where the row stands; "" otherwise.
juce::String QueuedNewPlace(const std::vector<SyncFileData>& queued, const SyncFileData& row) {
  const SyncFileData* newest = nullptr;
  for (const SyncFileData& record : queued)
    if (record.m_FileID == row.m_FileID &&
        (!newest || SyncHelper::CompareVersionValue(record.m_VersionValue, newest->m_VersionValue) > 0))
      newest = &record;
  if (!newest || newest->m_FileName.isEmpty() ||
      SyncHelper::CompareVersionValue(newest->m_VersionValue, row.m_VersionValue) <= 0)
    return {};
  juce::String folder = ParentOf(row.m_FilePath);
  if (newest->m_ParentID != row.m_ParentID) {
    SyncFolderData parent;
    if (!SyncFileDataManager::SelectSyncFolderDataByID(newest->m_ParentID, parent) || parent.m_FolderPath.isEmpty())
      return {};
    folder = parent.m_FolderPath;
  }
  const juce::String place = WithSeparator(folder) + newest->m_FileName;
  return place == row.m_FilePath ? juce::String() : place;
}

// The file at target goes, by the changes queued, to a place held by
// another file that goes on in turn, and so on back to source: the names
// make a ring, and no change of it can run first. When the ring opens
// anywhere (a free place, a file that stays), the changes run in order.
bool ClosesRing(const juce::String& source, const juce::String& target) {
  const SyncEngineLinks links = GetSyncEngineLinks();
  if (!links.queuedFileRecords) return false;
  const std::vector<SyncFileData> queued = links.queuedFileRecords();
  juce::String at = target;
  for (int link = 0; link < kRingLimit; ++link) {
    SyncFileData row;
    if (!juce::File(at).existsAsFile() || !SyncFileDataManager::SelectSyncFileData(at, row) || row.m_FileID <= 0)
      return false;
    at = QueuedNewPlace(queued, row);
    if (at.isEmpty()) return false;
    if (at == source) return true;
  }
  return false;
}

}  // namespace

bool MoveLeavingFileAside(const DownSyncTask* task, const juce::String& source, const juce::String& target) {
  if (!task || !task->m_pFileData) return false;
  SyncFileData row;
  if (!SyncFileDataManager::SelectSyncFileData(target, row) || row.m_FileID <= 0 ||
      row.m_FileID == task->m_pFileData->m_FileID || !ClosesRing(source, target))
    return false;
  // An edit or a rename of the user's at the name stays where the user left it.
  const SyncEngineLinks links = GetSyncEngineLinks();
  if ((links.isPathPending && links.isPathPending(target)) || !FileHasMD5(target, row.m_Md5)) return false;
  const juce::String aside = SyncHelper::FreeCopyPath(target);
  if (aside.isEmpty()) return false;
  Ignore(target, aside, IGNORE_RENAME);
  if (!SyncHelper::MoveWithoutReplace(target, aside)) {
    Unignore(target, aside, IGNORE_RENAME);
    return false;
  }
  row.m_FilePath = aside;
  row.m_FileName = juce::File(aside).getFileName();
  SaveSyncFileData(row);
  WriteMessageLog(KeyPoint, "The service swapped the names of synced files, the one at " + target +
                                " waits for its change at " + aside + ", id is " + juce::String(row.m_FileID));
  return true;
}

}  // namespace DownOps
