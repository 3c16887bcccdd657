#include "client/sync/ops/up/UpSyncDeleteFileOp.h"

#include "client/core/LogWriter.h"
#include "client/core/tasks/FileTasks.h"
#include "client/sync/SyncEngineLinks.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/LocalPathGuard.h"
#include "client/sync/SyncLogic.h"
#include "client/sync/ops/down/SyncDownloadFileOp.h"
#include "client/sync/ops/up/UpDeleteFailure.h"
#include "client/sync/ops/up/UpErrorCodes.h"
#include "client/sync/ops/up/ServiceFolderNames.h"
#include "client/sync/ops/up/UpRequest.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/records/SyncRootFolder.h"
#include "client/sync/tasks/UpSyncTask.h"
#include "common/PathText.h"

namespace {
const char* const kExecuteTag = "UpSyncDeleteFileOp::Execute_SyncOperation";
constexpr int kFileVersionConflict = 610;

// A file here other than path whose content has md5: one beside path, one
// queued to go up as new, or one whose row holds that content (gone up as
// new a moment ago); "" when none. Never read through a link.
juce::String LocalFileWithContent(const juce::String& path, const juce::String& md5, juce::int64 size) {
  std::vector<juce::String> folders, candidates;
  LocalPathGuard::ListFolder(Common::String_GetParentPath(path), folders, candidates);
  // The queue is asked before the rows: a new file leaves it only once its
  // row is written.
  if (auto queued = GetSyncEngineLinks().fileAddWithContent) candidates.push_back(queued(md5));
  for (const juce::String& held : SyncFileDataManager::FilePathsWithContent(md5)) candidates.push_back(held);
  for (const juce::String& file : candidates) {
    if (file.isEmpty() || file == path || SyncDownloadFileOp::IsPartName(Common::String_GetFileName(file))) continue;
    const juce::File onDisk(file);
    SyncHelper::FileSnapshot snapshot;
    if (onDisk.isSymbolicLink() || onDisk.getSize() != size) continue;
    if (SyncHelper::TakeFileSnapshot(file, snapshot) && snapshot.md5.equalsIgnoreCase(md5)) return file;
  }
  return {};
}
}  // namespace

int UpSyncDeleteFileOp::Execute_SyncOperation() {
  UpSyncTask* task = Task();
  if (!task || task->m_bCancelled.load()) {
    WriteMessageLog(ErrorLog, "UpSyncDeleteFileOp::Execute_SyncOperation UpSyncTask Cancel");
    return SYNC_RESULT_CANCEL;
  }
  SyncFileData row;
  if (!SyncFileDataManager::SelectSyncFileData(task->m_sPath, row)) {
    // A file whose upload's completion went unanswered: the removal took the
    // upload's place in the queue, or came after its retry found the file
    // already pulled here under another name. Kept on the task, the id is
    // still known when the removal is tried again.
    if (task->m_nUnansweredID <= 0) {
      juce::String md5;
      if (const juce::int64 id = ServiceFolderNames::Get().TakeLeftUpload(task->m_sPath, &md5))
        task->EditWhileRunning([&] {
          task->m_nUnansweredID = id;
          task->m_sUnansweredMd5 = md5;
        });
    }
    if (task->m_nUnansweredID > 0) return RemoveUnansweredUpload(*task);
    WriteLog(ErrorLog, kExecuteTag, "SyncFileDataManager::SelectSyncFileData return false, path is " + task->m_sPath);
    return SYNC_RESULT_CANCEL;
  }
  // The file stands at its path with the content it was synced with: what
  // was reported as its removal was a replacement (a download swaps its copy
  // in and removes the old file under the copy's name, which the watcher may
  // fold into one removal of the file). Sent up, the deletion would take the
  // file from every device.
  // (Never through a link: a link put at the name is no file of the sync.)
  SyncHelper::FileSnapshot standing;
  if (row.m_Md5.isNotEmpty() && SyncHelper::TakeFileSnapshot(task->m_sPath, standing) && standing.md5 == row.m_Md5) {
    WriteLog(KeyPoint, kExecuteTag, "The file is still here as synced, no deletion is sent, path is " + task->m_sPath);
    return SYNC_RESULT_CANCEL;
  }
  m_nFileID = row.m_FileID;
  m_sVersion = row.m_VersionValue;
  DelFileRequest request(*m_pRequestHeader, m_nFileID, m_sVersion.toStdString());
  if (PostUpRequest(new DeleteFileTask("DeleteFileTask", request), m_reply)) return SYNC_RESULT_SUCCESS;
  if (m_reply.code == FILE_SYNCOP_ERROR_FILE_NOT_FOUND) return SYNC_RESULT_SUCCESS;
  if (m_reply.code == kFileVersionConflict &&
      (RemoveOwnNewerVersion(task->m_sPath, row) || RemoveRelocatedContentHeldHere(task->m_sPath, row)))
    return SYNC_RESULT_SUCCESS;
  m_nServerCode = m_reply.code;
  WriteLog(ErrorLog, kExecuteTag, "Up Delete File Error, ErrorCode is " + juce::String(m_reply.code));
  return SYNC_RESULT_ERROR_REMOVE;
}

int UpSyncDeleteFileOp::RemoveUnansweredUpload(const UpSyncTask& task) {
  const juce::int64 id = task.m_nUnansweredID;
  // The file goes wherever another party renamed it (as this computer's
  // rename of it would take it along), but only while it holds the content
  // this computer sent: a write since is another party's, and stays.
  const juce::String held = SyncFileDataManager::GetFilePathByID(id);
  SyncFileData pulled;
  if (held.isNotEmpty() && SyncFileDataManager::SelectSyncFileData(held, pulled)) {
    // The pull brought it here under its new name: that copy goes with it,
    // when the user has left it as it came.
    const juce::String md5 = SyncHelper::GetFileMD5(held);
    if (md5.isEmpty() || md5 != pulled.m_Md5 || !task.m_sUnansweredMd5.equalsIgnoreCase(md5)) {
      WriteLog(KeyPoint, kExecuteTag, "The unanswered upload was changed since as " + held + ", it stays: " + task.m_sPath);
      return SYNC_RESULT_CANCEL;
    }
    m_sVersion = pulled.m_VersionValue;
  } else {
    SyncFolderData parent;
    ServerFileInfo current;
    if (!SyncFileDataManager::SelectSyncFolderData(Common::String_GetParentPath(task.m_sPath), parent) ||
        !ServiceFolderNames::Get().FindCurrentFileByID(*m_pRequestHeader, parent.m_FolderID, id, current) ||
        task.m_sUnansweredMd5.isEmpty() || !task.m_sUnansweredMd5.equalsIgnoreCase(juce::String(current.doc.md5))) {
      WriteLog(KeyPoint, kExecuteTag, "The unanswered upload is not on the service as sent, nothing to remove: " + task.m_sPath);
      return SYNC_RESULT_CANCEL;
    }
    m_sVersion = juce::String(current.versionValue);
  }
  WriteLog(KeyPoint, kExecuteTag, "The service completed the removed file's upload unanswered, it goes: " + task.m_sPath);
  m_nFileID = id;
  DelFileRequest request(*m_pRequestHeader, m_nFileID, m_sVersion.toStdString());
  if (!PostUpRequest(new DeleteFileTask("DeleteFileTask", request), m_reply) &&
      m_reply.code != FILE_SYNCOP_ERROR_FILE_NOT_FOUND) {
    m_nServerCode = m_reply.code;
    WriteLog(ErrorLog, kExecuteTag, "Up Delete File Error, ErrorCode is " + juce::String(m_reply.code));
    return SYNC_RESULT_ERROR_REMOVE;
  }
  if (held.isEmpty()) return SYNC_RESULT_SUCCESS;
  const SyncEngineLinks links = GetSyncEngineLinks();
  if (links.ignoreProgramChange) links.ignoreProgramChange(held, held, kIgnoreDelete);
  if (!juce::File(held).deleteFile()) {
    // Its row stays, and the pull of the deletion removes it later.
    if (links.unignoreProgramChange) links.unignoreProgramChange(held, held, kIgnoreDelete);
    m_nFileID = 0;
  }
  return SYNC_RESULT_SUCCESS;
}

bool UpSyncDeleteFileOp::RemoveOwnNewerVersion(const juce::String& path, const SyncFileData& row) {
  // The service holds a newer version than the row: another party's edit,
  // which stays (the rows go and the pull brings it back). Unless its content
  // is new since the row and a file here holds that very content: then it is
  // this computer's own upload, which the service completed before the
  // program ended and before the row took it in, and the user renamed or
  // moved the file since. Brought back, it would stand twice, at the old
  // place and the new one.
  ServerFileInfo current;
  if (!ServiceFolderNames::Get().FindCurrentFile(*m_pRequestHeader, row.m_ParentID, Common::String_GetFileName(path),
                                                 current) ||
      current.id != row.m_FileID || current.doc.md5.empty() || row.m_Md5.equalsIgnoreCase(juce::String(current.doc.md5)))
    return false;
  return RemoveAtServiceVersionWhenHeldHere(path, current, "The service's newer version is this computer's own");
}

bool UpSyncDeleteFileOp::RemoveRelocatedContentHeldHere(const juce::String& path, const SyncFileData& row) {
  // The service's newer version holds the content the row knows: another
  // party only renamed the file (a change of case, say) or moved it, no one
  // edited it. When another file here holds that content (the user moved the
  // file, and its new place went up as a new item before the move did), the
  // removal is the move's: brought back, the item would stand twice, at the
  // other party's place and at the new one.
  // Not in the row's folder, it is looked for in the whole tree: a folder
  // moved elsewhere may go up as its files' moves into a new folder and the
  // old folder's removal.
  ServiceFolderNames& names = ServiceFolderNames::Get();
  ServerFileInfo current;
  if (row.m_Md5.isEmpty() ||
      (!names.FindCurrentFileByID(*m_pRequestHeader, row.m_ParentID, row.m_FileID, current) &&
       !names.FindLiveFileInTree(*m_pRequestHeader, SyncRootFolder::GetInstance()->GetRootFolderID(), row.m_FileID,
                                 current)) ||
      !row.m_Md5.equalsIgnoreCase(juce::String(current.doc.md5)) ||
      SyncHelper::CompareVersionValue(juce::String(current.versionValue), row.m_VersionValue) <= 0)
    return false;
  return RemoveAtServiceVersionWhenHeldHere(path, current, "The service's item was only renamed");
}

bool UpSyncDeleteFileOp::RemoveAtServiceVersionWhenHeldHere(const juce::String& path, const ServerFileInfo& current,
                                                           const juce::String& why) {
  const juce::String holder = LocalFileWithContent(path, juce::String(current.doc.md5), current.doc.size);
  if (holder.isEmpty()) return false;
  WriteLog(KeyPoint, kExecuteTag, why + ", its content is held here as " + holder + ", it goes: " + path);
  // The row's version stays the one a failed try pulls from.
  DelFileRequest request(*m_pRequestHeader, m_nFileID, current.versionValue);
  return PostUpRequest(new DeleteFileTask("DeleteFileTask", request), m_reply) ||
         m_reply.code == FILE_SYNCOP_ERROR_FILE_NOT_FOUND;
}

int UpSyncDeleteFileOp::Success_SyncOperation() {
  const juce::String path = Task()->m_sPath;
  ReportPathDone(path, UP_OP_FILE_DELETE, 0);
  RemoveFromTips(path);
  WriteMessageLog(KeyPoint, "Up Delete File Success, Path is " + path);
  if (!SyncFileDataManager::DeleteFileByID(m_nFileID))
    WriteLog(ErrorLog, " UpSyncDeleteFileOp::Success_SyncOperation", "DeleteFileRecord error,FileID is " + juce::String(m_nFileID));
  return SYNC_RESULT_SUCCESS;
}

int UpSyncDeleteFileOp::Error_BeforeSyncOperation(int result) {
  (void)result;
  const int code = m_nServerCode.load();
  WriteMessageLog(ErrorLog, "Up Delete File Error, ErrorCode is " + juce::String(code));
  const int kept = KeepUpDeleteResult(code, Task());
  if (kept >= 0) return kept;
  if (!SyncFileDataManager::DeleteFileByID(m_nFileID))
    WriteLog(ErrorLog, " UpSyncDeleteFileOp::Error_BeforeSyncOperation", "DeleteFileRecord error,FileID is " + juce::String(m_nFileID));
  SyncRootFolder* root = SyncRootFolder::GetInstance();
  juce::String version = root->GetGlobalVersion();
  if (SyncHelper::CompareVersionValue(version, m_sVersion) >= 0) version = m_sVersion;
  if (GetSyncLogic()) {
    if (auto pull = GetSyncEngineLinks().pullFolderFromServer) pull(version, root->GetRootFolderID());
  }
  return SYNC_RESULT_ERROR_REMOVE;
}
