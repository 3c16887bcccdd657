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

juce::int64 IdOf(const SyncFileData& row) { return row.m_FileID; }
juce::int64 IdOf(const SyncFolderData& row) { return row.m_FolderID; }
const juce::String& NameOf(const SyncFileData& row) { return row.m_FileName; }
const juce::String& NameOf(const SyncFolderData& row) { return row.m_FolderName; }
const juce::String& PathOf(const SyncFileData& row) { return row.m_FilePath; }
const juce::String& PathOf(const SyncFolderData& row) { return row.m_FolderPath; }

// The synced item of the row's kind that stands at the path, and its row.
bool RowAt(const juce::String& path, SyncFileData& row) {
  return juce::File(path).existsAsFile() && SyncFileDataManager::SelectSyncFileData(path, row) && row.m_FileID > 0;
}
bool RowAt(const juce::String& path, SyncFolderData& row) {
  return juce::File(path).isDirectory() && SyncFileDataManager::SelectSyncFolderData(path, row) && row.m_FolderID > 0;
}

// The newest queued change of the row's item when it is newer than the
// row; null otherwise.
template <typename Record>
const Record* NewestQueued(const std::vector<Record>& queued, const Record& row) {
  const Record* newest = nullptr;
  for (const Record& record : queued)
    if (IdOf(record) == IdOf(row) &&
        (!newest || SyncHelper::CompareVersionValue(record.m_VersionValue, newest->m_VersionValue) > 0))
      newest = &record;
  if (!newest || SyncHelper::CompareVersionValue(newest->m_VersionValue, row.m_VersionValue) <= 0) return nullptr;
  return newest;
}
// The answer points into the list: a list made for the call would be gone
// before the answer is read.
template <typename Record>
const Record* NewestQueued(std::vector<Record>&& queued, const Record& row) = delete;

// Where the newest queued change of the row's item, newer than the row,
// places the item when that is not where the row stands; "" otherwise.
template <typename Record>
juce::String QueuedNewPlace(const std::vector<Record>& queued, const Record& row) {
  const Record* newest = NewestQueued(queued, row);
  if (!newest || NameOf(*newest).isEmpty()) return {};
  juce::String folder = ParentOf(PathOf(row));
  if (newest->m_ParentID != row.m_ParentID) {
    SyncFolderData parent;
    if (!SyncFileDataManager::SelectSyncFolderDataByID(newest->m_ParentID, parent) || parent.m_FolderPath.isEmpty())
      return {};
    folder = parent.m_FolderPath;
  }
  const juce::String place = WithSeparator(folder) + NameOf(*newest);
  return place == PathOf(row) ? juce::String() : place;
}

// The item at target goes, by the changes queued, to a place held by
// another item of its kind that goes on in turn, and so on back to source:
// the names make a ring, and no change of it can run first. When the ring
// opens anywhere (a free place, an item that stays), the changes run in order.
template <typename Record>
bool ClosesRing(const std::vector<Record>& queued, const juce::String& source, const juce::String& target) {
  juce::String at = target;
  for (int link = 0; link < kRingLimit; ++link) {
    Record row;
    if (!RowAt(at, row)) return false;
    at = QueuedNewPlace(queued, row);
    if (at.isEmpty()) return false;
    if (at == source) return true;
  }
  return false;
}

// The item at target moved to a free copy name beside it, which is given;
// "" when it did not move.
juce::String StepAside(const juce::String& target) {
  const juce::String aside = SyncHelper::FreeCopyPath(target);
  if (aside.isEmpty()) return {};
  Ignore(target, aside, IGNORE_RENAME);
  if (SyncHelper::MoveWithoutReplace(target, aside)) return aside;
  Unignore(target, aside, IGNORE_RENAME);
  return {};
}

// A rename, move or removal of the user's still names the folder: it goes up first.
bool UserChangeNames(const SyncEngineLinks& links, const juce::String& path) {
  return (links.isPathPending && links.isPathPending(path)) || (links.isLeavingPath && links.isLeavingPath(path));
}

// The synced folder of the row, standing at source, moved to a free copy
// name beside it, the rows of all it holds with it; "" when it did not move.
juce::String FolderStepsAside(SyncFolderData row, const juce::String& source) {
  const juce::String aside = StepAside(source);
  if (aside.isEmpty()) return {};
  row.m_FolderPath = aside;
  row.m_FolderName = juce::File(aside).getFileName();
  SaveSyncFolderData(row);
  SyncFileDataManager::ReplacePathPrefix(WithSeparator(source), WithSeparator(aside));
  const SyncEngineLinks links = GetSyncEngineLinks();
  if (links.repathUpTasks) links.repathUpTasks(source, aside, 0);
  return aside;
}

// The queued change places its folder in the folder folderID, or in a folder
// that one holds here: either way that change waits for folderID's own.
bool TakesInto(const SyncFolderData& change, juce::int64 folderID) {
  if (change.m_ParentID == folderID) return true;
  SyncFolderData folder, parent;
  return SyncFileDataManager::SelectSyncFolderDataByID(folderID, folder) && !folder.m_FolderPath.isEmpty() &&
         SyncFileDataManager::SelectSyncFolderDataByID(change.m_ParentID, parent) &&
         SyncHelper::IsUnderFolder(folder.m_FolderPath, parent.m_FolderPath);
}

}  // namespace

bool MoveLeavingFileAside(const DownSyncTask* task, const juce::String& source, const juce::String& target) {
  if (!task || !task->m_pFileData) return false;
  SyncFileData row;
  if (!SyncFileDataManager::SelectSyncFileData(target, row) || row.m_FileID <= 0 ||
      row.m_FileID == task->m_pFileData->m_FileID)
    return false;
  const SyncEngineLinks links = GetSyncEngineLinks();
  if (!links.queuedFileRecords || !ClosesRing(links.queuedFileRecords(), source, target)) return false;
  // An edit or a rename of the user's at the name stays where the user left it.
  if ((links.isPathPending && links.isPathPending(target)) || !FileHasMD5(target, row.m_Md5)) return false;
  const juce::String aside = StepAside(target);
  if (aside.isEmpty()) return false;
  row.m_FilePath = aside;
  row.m_FileName = juce::File(aside).getFileName();
  SaveSyncFileData(row);
  WriteMessageLog(KeyPoint, "The service swapped the names of synced files, the one at " + target +
                                " waits for its change at " + aside + ", id is " + juce::String(row.m_FileID));
  return true;
}

bool StepFolderAsideFromRing(const DownSyncTask* task, const juce::String& source, const juce::String& target) {
  if (!task || !task->m_pFolderData) return false;
  SyncFolderData row, held;
  // A folder held by the other (or holding it) would go with it.
  if (!SyncFileDataManager::SelectSyncFolderDataByID(task->m_pFolderData->m_FolderID, row) ||
      row.m_FolderPath != source || !juce::File(source).isDirectory() ||
      !SyncFileDataManager::SelectSyncFolderData(target, held) || held.m_FolderID == row.m_FolderID ||
      SyncHelper::IsUnderFolder(target, source) || SyncHelper::IsUnderFolder(source, target))
    return false;
  const SyncEngineLinks links = GetSyncEngineLinks();
  if (!links.queuedFolderRelocations || !ClosesRing(links.queuedFolderRelocations(), source, target)) return false;
  if (UserChangeNames(links, source)) return false;
  const juce::String aside = FolderStepsAside(row, source);
  if (aside.isEmpty()) return false;
  WriteMessageLog(KeyPoint, "The service passed names round among synced folders, the one at " + source +
                                " steps aside to " + aside + " for the one at " + target + ", id is " +
                                juce::String(row.m_FolderID));
  return true;
}

bool FolderMovingInRunsNow(const DownSyncTask* task, const juce::String& path) {
  if (!task || !task->m_pFolderData) return false;
  SyncFolderData held;
  if (!RowAt(path, held) || held.m_FolderID == task->m_pFolderData->m_FolderID) return false;
  const SyncEngineLinks links = GetSyncEngineLinks();
  if (!links.queuedFolderRelocations || !links.isFolderRelocationRunning) return false;
  const std::vector<SyncFolderData> queued = links.queuedFolderRelocations();
  const SyncFolderData* newest = NewestQueued(queued, held);
  return newest && TakesInto(*newest, task->m_pFolderData->m_FolderID) &&
         links.isFolderRelocationRunning(held.m_FolderID);
}

bool StepFolderAsideForItsNewParent(const DownSyncTask* task, const juce::String& path) {
  if (!task || !task->m_pFolderData) return false;
  const juce::int64 newParentID = task->m_pFolderData->m_FolderID;
  SyncFolderData held;
  if (!RowAt(path, held) || held.m_FolderID == newParentID) return false;
  const SyncEngineLinks links = GetSyncEngineLinks();
  if (!links.queuedFolderRelocations) return false;
  const std::vector<SyncFolderData> queued = links.queuedFolderRelocations();
  const SyncFolderData* newest = NewestQueued(queued, held);
  if (!newest || !TakesInto(*newest, newParentID) || UserChangeNames(links, path)) return false;
  const juce::String aside = FolderStepsAside(held, path);
  if (aside.isEmpty()) return false;
  WriteMessageLog(KeyPoint, "The service moved a synced folder into a new folder of its name, the one at " + path +
                                " steps aside to " + aside + " for the new one, id is " + juce::String(held.m_FolderID));
  return true;
}

bool StepListedFolderAside(const DownSyncTask* task, const juce::String& path) {
  if (!task || !task->m_pFolderData || !task->m_pListedFolders) return false;
  SyncFolderData held;
  if (!RowAt(path, held) || held.m_FolderID == task->m_pFolderData->m_FolderID ||
      !task->m_pListedFolders->count(held.m_FolderID) || UserChangeNames(GetSyncEngineLinks(), path))
    return false;
  const juce::String aside = FolderStepsAside(held, path);
  if (aside.isEmpty()) return false;
  WriteMessageLog(KeyPoint, "The service placed a synced folder elsewhere and a new one at its name, the one at " +
                                path + " steps aside to " + aside + " for the new one, id is " +
                                juce::String(held.m_FolderID));
  return true;
}

}  // namespace DownOps
