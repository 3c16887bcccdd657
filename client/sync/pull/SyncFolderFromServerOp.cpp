/*
 * Runs an incremental pull of one folder. It posts a syncDir request from a version on the down
 * thread pool, waits for the reply, and turns each listed entry into one down task. The Translate
 * functions choose each task's op from the entry's status and version type and from the database
 * row. When the pull is not a whole-root pull, LeftTheFolder and MayHaveMovedOut can cancel
 * deletions. Tasks left with no op are deleted; the rest go through PullQueue::Queue. A
 * ListingHold spans the loop and is completed only once every entry has been handled.
 */
#include "client/sync/pull/SyncFolderFromServerOp.h"

#include "client/core/LogWriter.h"
#include "client/core/context/ThreadsPools.h"
#include "client/core/tasks/PullTasks.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/ops/down/DownOpSupport.h"
#include "client/sync/pull/DownTaskQueueing.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/records/SyncRootFolder.h"
#include "client/sync/tasks/DownSyncTask.h"
#include "common/PathText.h"

namespace {

void LogContradiction(const char* tag, const char* format, int status, int type) {
  WriteLog(ErrorLog, tag, juce::String::formatted(format, status, type));
}

// The folders the change list places elsewhere than their rows (moved or
// renamed, not deleted): a new folder listed at one's place does not take it.
std::shared_ptr<const std::set<juce::int64>> FoldersPlacedElsewhere(const SyncDirReply& reply) {
  // Only folder entries with a dir record are looked at. Status 1 is how the Translate functions
  // recognise a deletion, so deletions are excluded. A folder is added when its row has a
  // different parent or name from the record.
  auto moving = std::make_shared<std::set<juce::int64>>();
  for (const auto& entry : reply.dirFiles) {
    if (!entry || !entry->isDir || !entry->dir) continue;
    SyncFolderData record, row;
    SyncHelper::ServerDirToSyncFolderData(*entry->dir, record);
    if (record.m_FolderStatus != 1 && SyncFileDataManager::SelectSyncFolderDataByID(record.m_FolderID, row) &&
        (row.m_ParentID != record.m_ParentID || row.m_FolderName != record.m_FolderName))
      moving->insert(record.m_FolderID);
  }
  return moving;
}

}  // namespace

SyncFolderFromServerOp::SyncFolderFromServerOp(const juce::String& version, juce::int64 folderID,
                                               SyncDownTaskManager* manager)
    : m_sVersion(version), m_nFolderID(folderID), m_pDownManager(manager) {}

int SyncFolderFromServerOp::Execute_SyncOperation() {
  SyncDirRequest request(*m_pRequestHeader, m_nFolderID, m_sVersion.toStdString(), false, true, true);
  std::unique_ptr<SyncDirReply> reply;
  const bool ok = DownOps::PostAndWait(GetDownThreadsPool(), new SyncFolderFromServerTask("SyncFolderFromServerTask", request),
                                       [&](SyncFolderFromServerTask& task) { reply = std::move(task.m_pReply); });
  // A failed post and a missing reply both end the pull before any task is made or the hold is
  // taken.
  if (!ok || !reply) return SYNC_RESULT_ERROR_REMOVE;
  // Only a pull of the whole root lists every change up to its versions, and
  // only from the root's own version on: pulled from a newer one (a file's,
  // after its upload met another device's edit), it skips what came between,
  // and storing its versions would skip those changes for good.
  SyncRootFolder* root = SyncRootFolder::GetInstance();
  // For example, if the stored global version is v10 and this pull starts from v12, the comparison
  // is positive and wholeRoot is false. Its tasks then move no stored version, and the two
  // deletion filters below apply.
  const bool wholeRoot =
      m_nFolderID == root->GetRootFolderID() && SyncHelper::CompareVersionValue(m_sVersion, root->GetGlobalVersion()) <= 0;
  // Without a whole-root pull there is no set, so folder additions get a null list.
  const auto moving = wholeRoot ? FoldersPlacedElsewhere(*reply) : nullptr;
  PullQueue::ListingHold hold(m_pDownManager);
  for (const auto& entry : reply->dirFiles) {
    // This returns before hold.Complete(), so the hold's destructor releases the versions as
    // incomplete.
    if (m_bCancel.load() || m_bStop.load()) return SYNC_RESULT_SUCCESS;
    if (!entry) continue;
    DownSyncTask* task = nullptr;
    juce::String opText;
    if (entry->isDir && entry->dir) {
      SyncFolderData record;
      SyncHelper::ServerDirToSyncFolderData(*entry->dir, record);
      task = PullQueue::MakeFolderTask(record);
      TranslateDirDownOp(*task, opText);
    } else if (!entry->isDir && entry->file) {
      SyncFileData record;
      SyncHelper::ServerFileToSyncFileData(*entry->file, record);
      task = PullQueue::MakeFileTask(record);
      TranslateFileDownOp(*task, opText);
    }
    // An entry with neither a usable dir nor a usable file yields no task.
    if (!task) continue;
    task->m_bTracksVersion = wholeRoot;
    if (!task->m_bIsFile && task->m_nOp == DOWN_OP_FOLDER_ADD) task->m_pListedFolders = moving;
    if (!wholeRoot && LeftTheFolder(*task)) {
      WriteLog(KeyPoint, "SyncFolderFromServerOp::Execute_SyncOperation",
               "Listed as gone from the pulled folder, the item is elsewhere here already: " + opText);
      task->m_nOp = DOWN_OP_NONE;
    } else if (!wholeRoot && MayHaveMovedOut(*task)) {
      WriteLog(KeyPoint, "SyncFolderFromServerOp::Execute_SyncOperation",
               "Listed as gone from the pulled folder, it may have moved out: the root's pull tells, " + opText);
      task->m_nOp = DOWN_OP_NONE;
    }
    // DOWN_OP_NONE can come from the filters above or from a Translate function given version type
    // 2.
    if (task->m_nOp == DOWN_OP_NONE) {
      delete task;
      continue;
    }
    PullQueue::Queue(m_pDownManager, task, opText);
  }
  hold.Complete();
  return SYNC_RESULT_SUCCESS;
}

// Only deletions are checked. The item's stored path is compared with the pulled folder's path
// plus a separator, so a sibling such as "A2" does not match "A". If either path is unknown, the
// result is false.
bool SyncFolderFromServerOp::LeftTheFolder(const DownSyncTask& task) const {
  if (task.m_nOp != DOWN_OP_FILE_DELETE && task.m_nOp != DOWN_OP_FOLDER_DELETE) return false;
  juce::String path;
  if (task.m_bIsFile) {
    SyncFileData row;
    if (task.m_pFileData && DownOps::SelectFileByID(task.m_pFileData->m_FileID, row)) path = row.m_FilePath;
  } else if (task.m_pFolderData) {
    path = SyncFileDataManager::GetFolderPathByID(task.m_pFolderData->m_FolderID);
  }
  const juce::String folder = SyncFileDataManager::GetFolderPathByID(m_nFolderID);
  return path.isNotEmpty() && folder.isNotEmpty() && !path.startsWith(DownOps::WithSeparator(folder));
}

// Whole-root pulls never reach this call, but a root pull from a newer version does; the root
// check makes it return false for that case.
bool SyncFolderFromServerOp::MayHaveMovedOut(const DownSyncTask& task) const {
  // A listing of the root holds every move within the tree as the move.
  if (task.m_nOp != DOWN_OP_FOLDER_DELETE || task.m_bIsFile || !task.m_pFolderData ||
      m_nFolderID == SyncRootFolder::GetInstance()->GetRootFolderID())
    return false;
  const juce::String path = SyncFileDataManager::GetFolderPathByID(task.m_pFolderData->m_FolderID);
  const juce::String folder = SyncFileDataManager::GetFolderPathByID(m_nFolderID);
  // This is the mirror of LeftTheFolder: it is true when the folder's stored path is still inside
  // the pulled folder.
  return path.isNotEmpty() && folder.isNotEmpty() && path.startsWith(DownOps::WithSeparator(folder));
}

void SyncFolderFromServerOp::TranslateFileDownOp(DownSyncTask& task, juce::String& opText) {
  static const char* kTag = "SyncFolderFromServerOp::TranslateFileDownOp";
  const SyncFileData& record = *task.m_pFileData;
  const int status = record.m_FileStatus, type = record.m_VersionType;
  // The order of checks matters. Status 1 wins over everything, type 0 always adds, and type 2
  // without status 1 is dropped. Only then is the database row consulted.
  if (status == 1) {
    if (type != 2) LogContradiction(kTag, "\n Server return error 1: filestatus is %d, versionType is %d \n ", status, type);
    task.m_nOp = DOWN_OP_FILE_DELETE;
    opText = "Delete File";
    return;
  }
  if (type == 0) {
    task.m_nOp = DOWN_OP_FILE_ADD;
    opText = "Add File";
    return;
  }
  if (type == 2) {
    LogContradiction(kTag, "\n Server return error 2: filestatus is %d, versionType is %d \n ", status, type);
    task.m_nOp = DOWN_OP_NONE;
    return;
  }
  SyncFileData row;
  // With no row there is nothing to move or rename, so the file is fetched as new.
  if (!DownOps::SelectFileByID(record.m_FileID, row)) {
    task.m_nOp = DOWN_OP_FILE_ADD;
    opText = "Cannot Find File Record from DataBase, Add File";
    return;
  }
  task.m_nServerID = record.m_FileID;
  task.m_nParentID = record.m_ParentID;
  const bool sameName = Common::String_GetFileName(row.m_FilePath) == record.m_FileName;
  // The parent check comes before name and content. For example, row parent 5 and record parent 7
  // give a move whose parent id is 5, even if the MD5 also differs.
  if (row.m_ParentID != record.m_ParentID) {
    // A move with a changed content moves first; the move queues the
    // download into the new place, so no stale copy is left behind.
    task.m_nOp = DOWN_OP_FILE_MOVE;
    task.m_nParentID = row.m_ParentID;
    opText = "Move File";
  } else if (!sameName) {
    task.m_nOp = DOWN_OP_FILE_RENAME;
    opText = "Rename File";
  } else if (row.m_Md5 != record.m_Md5) {
    task.m_nOp = DOWN_OP_FILE_MODIFY;
    opText = "Modify File";
  } else if (juce::File(row.m_FilePath).exists()) {
    task.m_nOp = DOWN_OP_FILE_OTHER;
    opText = "Other File";
  } else {
    task.m_nOp = DOWN_OP_FILE_ADD;
    opText = "Add File";
  }
}

void SyncFolderFromServerOp::TranslateDirDownOp(DownSyncTask& task, juce::String& opText) {
  static const char* kTag = "SyncFolderFromServerOp::TranslateDirDownOp";
  const SyncFolderData& record = *task.m_pFolderData;
  const int status = record.m_FolderStatus, type = record.m_VersionType;
  // The folder logic follows the file logic, but it compares the stored folder name with the
  // record's name directly, rather than the last part of the path.
  if (status == 1) {
    if (type != 2) LogContradiction(kTag, "\n Server return error 1: Folderstatus is %d, versionType is %d \n ", status, type);
    task.m_nOp = DOWN_OP_FOLDER_DELETE;
    opText = "Delete Folder";
    return;
  }
  if (type == 0) {
    task.m_nOp = DOWN_OP_FOLDER_ADD;
    opText = "Add Folder";
    return;
  }
  if (type == 2) {
    LogContradiction(kTag, "\n Server return error 2: folderStatus is %d, versionType is %d \n ", status, type);
    task.m_nOp = DOWN_OP_NONE;
    return;
  }
  SyncFolderData row;
  if (!SyncFileDataManager::SelectSyncFolderDataByID(record.m_FolderID, row)) {
    task.m_nOp = DOWN_OP_FOLDER_ADD;
    opText = "Can not Find Folder Id From DataBase, Add Folder";
  } else if (row.m_ParentID != record.m_ParentID) {
    task.m_nOp = DOWN_OP_FOLDER_MOVE;
    task.m_nServerID = record.m_FolderID;
    task.m_nParentID = row.m_ParentID;
    opText = "Move Folder";
  } else if (row.m_FolderName != record.m_FolderName) {
    task.m_nOp = DOWN_OP_FOLDER_RENAME;
    opText = "Rename Folder";
  } else if (juce::File(row.m_FolderPath).exists()) {
    task.m_nOp = DOWN_OP_FOLDER_OTHER;
    opText = "Other Folder";
  } else {
    task.m_nOp = DOWN_OP_FOLDER_ADD;
    opText = "Add Folder";
  }
}
