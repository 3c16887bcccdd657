#include "client/sync/ops/up/SyncUploadFileOp.h"

#include "client/core/GlobalConfig.h"
#include "client/core/LogWriter.h"
#include "client/core/account/AccountData.h"
#include "client/core/protocol/WireSize.h"
#include "client/core/stats/StatisticsTask.h"
#include "client/core/tasks/FileTasks.h"
#include "client/core/tasks/TransferTasks.h"
#include "client/core/transfer/FileBlockUpload.h"
#include "client/sync/SyncEngineLinks.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/SyncLogic.h"
#include "client/sync/ops/ServiceRetry.h"
#include "client/sync/ops/down/SyncDownloadFileOp.h"
#include "client/sync/ops/up/ServiceFolderNames.h"
#include "client/sync/ops/up/UpErrorCodes.h"
#include "client/sync/ops/up/UpRequest.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/records/SyncRootFolder.h"
#include "client/sync/status/SyncStatusTracker.h"
#include "client/sync/tasks/UpSyncTask.h"
#include "common/PathText.h"

namespace {

const char* const kParentTag = "SyncUploadFileOp::Prepare_SyncOperation";
const char* const kPrepareTag = "SyncUploadPrepareOp::Execute_SyncOperation";
const char* const kTokenTag = "SyncUploadPrepareOp::ProcessToken";
const char* const kTransportTag = "SyncUploadPrepareOp::ProcessUploadTransportToken";

// No answer came, or none the service stands by (a 5xx): the request may
// have been carried out all the same.
bool NoAnswer(int code) { return code == SYNC_TRANSPORT_FAILURE || IsTransientServiceFailure(code); }

constexpr int kFileVersionConflict = 610;

std::string Utf8(const juce::String& text) { return text.toStdString(); }

// The content the task's unanswered completion declared.
juce::String SentContent(const UpSyncTask& task) {
  return task.m_sUnansweredMd5.isNotEmpty() ? task.m_sUnansweredMd5 : task.m_sMd5;
}

}  // namespace

bool SyncUploadFileOp::CheckFileModify() const {
  const UpSyncTask* task = Task();
  if (!task) return false;
  return SyncHelper::HasFileChangedSince(task->m_sPath, task->m_nSize, task->m_nModifiedNs);
}

bool SyncUploadFileOp::ChangedMeanwhile() {
  if (!CheckFileModify()) return false;
  // The upload stops; the file goes up again as it is now. The watcher's
  // report of the change may have been folded into this very task already
  // (or was taken for a repeat of it), so none may follow.
  const UpSyncTask* task = Task();
  if (!m_bQueuedAgain && task && juce::File(task->m_sPath).existsAsFile()) {
    m_bQueuedAgain = true;
    if (auto queue = GetSyncEngineLinks().queueLocalFileAdd) queue(task->m_sPath);
  }
  return true;
}

int SyncUploadFileOp::Prepare_SyncOperation() {
  UpSyncTask* task = Task();
  if (!task || task->m_bCancelled.load()) {
    WriteMessageLog(KeyPoint, juce::String("SyncUploadFileOp::Prepare_SyncOperation") + " Task Cancel");
    return SYNC_RESULT_CANCEL;
  }
  CheckNeedUpload();
  if (!m_bNeedUpload) {
    if (task->m_nUnansweredID > 0 && !juce::File(task->m_sPath).existsAsFile() &&
        !SyncFileDataManager::IsFileInDB(task->m_sPath))
      return juce::File(task->m_sPath).isDirectory() ? RemoveUnansweredUploadOfReplacedFile()
                                                     : AdoptUnansweredUploadOfLeftFile();
    return SYNC_RESULT_SUCCESS;
  }
  // The file at the path is leaving it (renamed, moved or removed) in a
  // change the watcher still holds: what stands there now may be another
  // file already. The upload waits for that change to come in.
  if (auto leaving = GetSyncEngineLinks().isLeavingPath; leaving && leaving(task->m_sPath)) {
    WriteMessageLog(KeyPoint, "Up File waits for the change that takes it from its path, Path is " + task->m_sPath);
    task->m_nWaitReason = UP_WAIT_NONE;
    return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  }
  if (const int r = FindParentID()) return r;
  // A file too large is refused before it is read.
  if (const int r = CheckFileSize(SyncHelper::GetFileSize(task->m_sPath))) return r;
  if (const int r = TakeSnapshot()) return r;
  if (const int r = CheckFileSize(task->m_nSize)) return r;
  return PrepareUpload();
}

void SyncUploadFileOp::CheckNeedUpload() {
  UpSyncTask* task = Task();
  PartlySyncFileData data;
  const bool sameContent = SyncFileDataManager::SelectPartlySyncFileData(task->m_sPath, data) &&
                           data.m_Md5 == task->m_sMd5 && task->m_sMd5.isNotEmpty();
  if (sameContent || !juce::File(task->m_sPath).existsAsFile()) {
    m_bNeedUpload = false;
    ReportPathDone(task->m_sPath, task->m_nOp, 0);
    RemoveFromTips(task->m_sPath);
  }
}

int SyncUploadFileOp::FindParentID() {
  UpSyncTask* task = Task();
  const juce::String& path = task->m_sPath;
  const juce::String parent = Common::String_GetParentPath(path);
  if (task->m_nParentID != 0 && task->m_nWaitReason != UP_WAIT_NO_PARENT_ID) {
    // The folder the file's row named when the task was made may have been
    // moved since by a pull, leaving the user's changed file behind at the
    // old place: sent there, the file would land in the moved folder on the
    // service while it stays here at its old place. The folder at the path
    // is asked instead.
    SyncFolderData named;
    if (!SyncFileDataManager::SelectSyncFolderDataByID(task->m_nParentID, named) || named.m_FolderPath == parent ||
        !juce::File(named.m_FolderPath).isDirectory()) {
      m_nParentID = task->m_nParentID;
      return SYNC_RESULT_SUCCESS;
    }
    WriteLog(KeyPoint, kParentTag,
             "The folder the task named stands at " + named.m_FolderPath + " now, the folder at the path is asked: " + path);
  }
  juce::String failure;
  SyncFolderData row;
  if (parent == path)
    failure = " Find Parent Path Error and return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN";
  else if (!SyncFileDataManager::SelectSyncFolderData(parent, row))
    failure = " Find Parent SyncInfo Error and return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN";
  else if (row.m_FolderID <= 0)
    failure = " Parent Id <=0 return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN";
  if (failure.isNotEmpty()) {
    WriteLog(ErrorLog, kParentTag, path + failure);
    task->m_nWaitReason = UP_WAIT_NO_PARENT_ID;
    return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  }
  m_nParentID = row.m_FolderID;
  return SYNC_RESULT_SUCCESS;
}

int SyncUploadFileOp::TakeSnapshot() {
  UpSyncTask* task = Task();
  // The digest and size declared to the service come from one read of the
  // file, and its time then tells any later change: what is declared is
  // what is sent. The watcher's digest was taken apart from the size.
  if (task->m_nModifiedNs != 0 && !CheckFileModify()) return SYNC_RESULT_SUCCESS;
  SyncHelper::FileSnapshot now;
  if (!SyncHelper::TakeFileSnapshot(task->m_sPath, now)) {
    WriteLog(ErrorLog, kParentTag, "The file could not be read whole and unchanged, tried again: " + task->m_sPath);
    return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
  }
  task->EditWhileRunning([task, &now] {
    task->m_sMd5 = now.md5;
    task->m_nSize = now.size;
    task->m_nModifiedNs = now.modifiedNs;
  });
  return SYNC_RESULT_SUCCESS;
}

int SyncUploadFileOp::CheckFileSize(juce::int64 size) {
  const juce::int64 limit = GetAccountData()->GetUserConfig().UC_FileSizeLimit;
  // Sizes travel as 32-bit numbers: a file of 2 GiB or more is refused like
  // one above the account's limit, whatever the limit says.
  std::string why;
  const bool fitsWire = CheckWireFileSize(size, &why);
  if (size <= limit && fitsWire) return SYNC_RESULT_SUCCESS;
  if (!fitsWire) WriteLog(ErrorLog, kParentTag, Task()->m_sPath + ": " + juce::String(why));
  m_nSizeOutOfLimit = 1;
  ReportUsageEvent("file_size_out_of_limit",
                   std::to_string(static_cast<int32_t>(static_cast<uint32_t>(size & 0xffffffff))));
  return SYNC_RESULT_ERROR_REMOVE;
}

int SyncUploadFileOp::EnsureTaskMD5() {
  UpSyncTask* task = Task();
  if (task->m_sMd5.isNotEmpty()) return SYNC_RESULT_SUCCESS;
  if (juce::File(task->m_sPath).existsAsFile()) {
    const juce::String md5 = SyncHelper::GetFileMD5(task->m_sPath);
    task->EditWhileRunning([task, &md5] { task->m_sMd5 = md5; });
    return SYNC_RESULT_SUCCESS;
  }
  WriteMessageLog(KeyPoint, "MD5 Height and low is 0, and File Not Exist, path is  return Error Remove" + task->m_sPath);
  return SYNC_RESULT_ERROR_REMOVE;
}

int SyncUploadFileOp::PrepareUpload() {
  UpSyncTask* task = Task();
  SyncFileData row;
  int r;
  if (!SyncFileDataManager::SelectSyncFileData(task->m_sPath, row)) {
    WriteLog(KeyPoint, kPrepareTag, "Upload File By Create,FilePath is " + task->m_sPath);
    r = ProcessCreate();
  } else {
    WriteLog(KeyPoint, kPrepareTag, "Upload File By Modify FilePath is " + task->m_sPath);
    r = ProcessModify(row);
  }
  // A file taken for a queued download needs no request of its own.
  if (r == SYNC_RESULT_SUCCESS && m_bNeedUpload) r = ProcessToken();
  return r;
}

int SyncUploadFileOp::ProcessCreate() {
  if (const int r = EnsureTaskMD5()) return r;
  UpSyncTask* task = Task();
  if (task->m_nUnansweredID > 0) {
    const int r = AdoptUnansweredUpload();
    if (r >= 0) return r;
  }
  if (const int r = AdoptQueuedDownload(); r >= 0) return r;
  // The service already holds this very file (a first upload that ended
  // before its row was written): it is adopted, not created a second time
  // under a free name.
  ServerFileInfo existing;
  if (FindSameServiceFile(existing)) {
    WriteLog(KeyPoint, kPrepareTag, "The service holds the file already, its row is written: " + task->m_sPath);
    m_reply = FileReply();
    m_reply.code = 200;
    m_reply.id = existing.id;
    m_reply.type = 3;
    m_reply.file = existing;
    TakeOverFromOldPlace();
    return SYNC_RESULT_SUCCESS;
  }
  const SyncFileData& own = *m_pItem->m_pFileData;
  CreateFileRequest request(*m_pRequestHeader, own.m_FileID, m_pRequestHeader->userId, own.m_FileType,
                            Utf8(task->m_sMd5), static_cast<int>(task->m_nSize), m_nParentID,
                            Utf8(Common::String_GetFileName(task->m_sPath)), Utf8(own.m_FileMeno),
                            Utf8(own.m_FilePath), false, 1, 0, true, true);
  if (PostUpRequest(new SyncUploadCreateTask("SyncUploadCreateTask", request), m_reply)) return SYNC_RESULT_SUCCESS;
  WriteMessageLog(ErrorLog, "Upload Create File Error");
  m_nServerCode = m_reply.code;
  return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
}

bool SyncUploadFileOp::FindSameServiceFile(ServerFileInfo& existing) {
  UpSyncTask* task = Task();
  ServiceFolderNames& names = ServiceFolderNames::Get();
  const juce::String name = Common::String_GetFileName(task->m_sPath);
  if (!names.FindSameFile(*m_pRequestHeader, m_nParentID, name, task->m_sMd5, task->m_nSize, existing)) return false;
  // The file has a row here at another place: the listing may predate a
  // change sent from here since -- a rename away from this name, or a change
  // of content landed while another device moved the file to this name.
  // Adopted on the old listing, the new file would take the row of a file
  // the service holds elsewhere and never go up itself, and the file at the
  // old place would be removed or sent again as a copy. A fresh listing says
  // where the file stands now.
  const juce::String held = SyncFileDataManager::GetFilePathByID(existing.id);
  if (held.isEmpty() || held == task->m_sPath) return true;
  names.Forget(m_nParentID);
  return names.FindSameFile(*m_pRequestHeader, m_nParentID, name, task->m_sMd5, task->m_nSize, existing);
}

void SyncUploadFileOp::TakeOverFromOldPlace() {
  UpSyncTask* task = Task();
  const juce::String held = SyncFileDataManager::GetFilePathByID(m_reply.file.id);
  if (held.isEmpty() || held == task->m_sPath) return;
  // The adopted file has a row here at another place: another device renamed
  // or moved it to this name before the pull brought that here, and the user
  // made this file with the same content meanwhile. The row goes with the
  // adoption, so the pull finds the rename done and would leave the old
  // place standing as a file the service no longer has. The row is moved
  // first: a delete seen at the old place while it still had the row would
  // go up as the removal of the adopted file.
  WriteUploadedRecord(task->m_sPath);
  if (!juce::File(held).existsAsFile()) return;
  if (SyncHelper::GetFileMD5(held) != juce::String(m_reply.file.doc.md5)) {
    // Changed here since: content of its own, sent as a new file.
    WriteLog(KeyPoint, kPrepareTag, "The adopted file's old place " + held + " holds content of its own, it goes up as new");
    if (auto queue = GetSyncEngineLinks().queueLocalFileAdd) queue(held);
    return;
  }
  const SyncEngineLinks links = GetSyncEngineLinks();
  if (links.ignoreProgramChange) links.ignoreProgramChange(held, held, kIgnoreDelete);
  if (juce::File(held).deleteFile()) {
    WriteLog(KeyPoint, kPrepareTag, "The adopted file stood here at its old place too, that copy goes: " + held);
    return;
  }
  if (links.unignoreProgramChange) links.unignoreProgramChange(held, held, kIgnoreDelete);
  // Held by another program: it stays as a file of its own.
  if (links.queueLocalFileAdd) links.queueLocalFileAdd(held);
}

int SyncUploadFileOp::AdoptUnansweredUploadOfLeftFile() {
  // The change that took the file away (a rename, a move, a removal) is
  // queued under the path the upload began with. Without a row there it
  // would send the file as a new one beside the one the service completed,
  // or leave that one standing; with the row it takes that file along.
  if (const int r = FindParentID()) return r;
  const juce::int64 id = Task()->m_nUnansweredID;
  m_bNeedUpload = true;
  const int r = AdoptUnansweredUpload();
  if (r == SYNC_RESULT_SUCCESS && m_bNeedUpload) {
    m_nUploadState = UPLOAD_NOTHING_KNOWN;
    return SYNC_RESULT_SUCCESS;
  }
  m_bNeedUpload = false;
  // The pull brought the service's file here meanwhile, under another path.
  const juce::String held = SyncFileDataManager::GetFilePathByID(id);
  if (held.isNotEmpty() && held != Task()->m_sPath)
    ServiceFolderNames::Get().NoteLeftUpload(Task()->m_sPath, id, SentContent(*Task()));
  return r < 0 ? SYNC_RESULT_SUCCESS : r;
}

int SyncUploadFileOp::RemoveUnansweredUploadOfReplacedFile() {
  // A folder took the file's place: the file's removal was folded into the
  // folder's addition, so no change queued for the path takes the service's
  // file along. Adopted, its row would claim the folder's path for good and
  // the service would keep a file this computer no longer has.
  UpSyncTask* task = Task();
  if (SyncFileDataManager::GetFilePathByID(task->m_nUnansweredID).isNotEmpty()) return AdoptUnansweredUploadOfLeftFile();
  FileReply reply;
  const Unanswered asked = AskUnansweredUpload(reply);
  if (asked == Unanswered::kNoAnswer) return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
  if (asked == Unanswered::kNone) return SYNC_RESULT_SUCCESS;  // nothing to remove
  // Another device wrote the file since: that content is its own, and stays.
  if (!juce::String(reply.file.doc.md5).equalsIgnoreCase(SentContent(*task))) {
    WriteLog(KeyPoint, kPrepareTag, "The unanswered upload holds other content now, it stays: " + task->m_sPath);
    task->m_nUnansweredID = 0;
    return SYNC_RESULT_SUCCESS;
  }
  WriteLog(KeyPoint, kPrepareTag, "The service completed the file a folder replaced here, it goes: " + task->m_sPath);
  DelFileRequest request(*m_pRequestHeader, reply.file.id, reply.file.versionValue);
  FileReply removed;
  if (!PostUpRequest(new DeleteFileTask("DeleteFileTask", request), removed) &&
      removed.code != FILE_SYNCOP_ERROR_FILE_NOT_FOUND) {
    m_nServerCode = removed.code;
    return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
  }
  task->m_nUnansweredID = 0;
  return SYNC_RESULT_SUCCESS;
}

SyncUploadFileOp::Unanswered SyncUploadFileOp::AskUnansweredUpload(FileReply& reply) {
  UpSyncTask* task = Task();
  if (PostUpRequest(new UploadFileCompletedTask("UploadFileCompletedTask", MakeCompleteRequest(task->m_nUnansweredID)),
                    reply))
    return Unanswered::kFound;
  if (NoAnswer(reply.code)) {
    m_nServerCode = reply.code;
    return Unanswered::kNoAnswer;
  }
  // Never completed, or gone since.
  task->m_nUnansweredID = 0;
  return Unanswered::kNone;
}

int SyncUploadFileOp::AdoptUnansweredUpload() {
  UpSyncTask* task = Task();
  FileReply reply;
  const Unanswered asked = AskUnansweredUpload(reply);
  if (asked == Unanswered::kNoAnswer) return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
  if (asked == Unanswered::kNone) {
    WriteLog(KeyPoint, kPrepareTag, "The unanswered upload is not on the service, it goes up anew: " + task->m_sPath);
    return -1;
  }
  task->m_nUnansweredID = 0;
  const juce::String service(reply.file.doc.md5);
  // Another device wrote the file since: that content is not this upload's,
  // and taken for it, it would be overwritten by the local file.
  if (!service.equalsIgnoreCase(SentContent(*task))) {
    WriteLog(KeyPoint, kPrepareTag, "The service holds other content in the unanswered upload, it goes up anew: " +
                                        task->m_sPath);
    return -1;
  }
  // Nothing is sent: the service holds the content.
  m_reply = reply;
  m_reply.type = 3;
  const juce::String held = SyncFileDataManager::GetFilePathByID(reply.file.id);
  if ((held.isEmpty() || held == task->m_sPath) && !service.equalsIgnoreCase(task->m_sMd5) &&
      reply.file.parentId == m_nParentID && juce::File(task->m_sPath).existsAsFile()) {
    // The user wrote the file again since: the service's file is this
    // computer's own, and the new content goes up over it as its next
    // version. Sent as a new file, it would stand beside it as a copy.
    WriteLog(KeyPoint, kPrepareTag, "The service completed the file before and it was written again since, "
                                    "the new content goes up over it: " + task->m_sPath);
    WriteUploadedRecord(task->m_sPath);
    m_reply = FileReply();
    SyncFileData row;
    if (!SyncFileDataManager::SelectSyncFileData(task->m_sPath, row)) return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
    return ProcessModify(row);
  }
  if (held.isEmpty() || held == task->m_sPath) {
    WriteLog(KeyPoint, kPrepareTag, "The service completed the file before, it is adopted: " + task->m_sPath);
    return SYNC_RESULT_SUCCESS;
  }
  // The pull brought the file here already where another device took it:
  // what stands at the old place is the same file, left behind.
  m_bNeedUpload = false;
  if (SyncHelper::GetFileMD5(task->m_sPath) == service && SyncHelper::GetFileMD5(held) == service) {
    WriteLog(KeyPoint, kPrepareTag, "The service completed the file before and it is here as " + held +
                                        " already, the copy left behind goes: " + task->m_sPath);
    juce::File(task->m_sPath).deleteFile();
    return SYNC_RESULT_SUCCESS;
  }
  // Changed here since: the local file is content of its own.
  WriteLog(KeyPoint, kPrepareTag, "The service completed the file before and it is here as " + held +
                                      ", the changed file goes up as new: " + task->m_sPath);
  m_bNeedUpload = true;
  m_reply = FileReply();
  return -1;
}

int SyncUploadFileOp::ProcessModify(const SyncFileData& row) {
  if (m_bCancel.load() || ChangedMeanwhile()) {
    WriteLog(NormalLog, "SyncUploadPrepareOp::ProcessModify", "CheckFileModify is true and cancel upload  before send request");
    return SYNC_RESULT_CANCEL;
  }
  if (const int r = EnsureTaskMD5()) return r;
  UpSyncTask* task = Task();
  UpdateFileContentRequest request(*m_pRequestHeader, row.m_FileID, row.m_CreateID, Utf8(row.m_OwnerAccount),
                                   Utf8(row.m_VersionValue), Utf8(task->m_sMd5), static_cast<int>(task->m_nSize),
                                   row.m_SizeLimit, Utf8(task->m_sPath), row.m_Duration, row.m_RenewLimit, true, 1);
  WriteMessageLog(ErrorLog, "Upload Modify Request, VersionValue is " + row.m_VersionValue + "ID is " +
                                juce::String(row.m_FileID));
  if (PostUpRequest(new SyncUploadModifyTask("SyncUploadModifyTask", request), m_reply)) return SYNC_RESULT_SUCCESS;
  WriteMessageLog(ErrorLog, "Upload Modify File Error");
  m_nServerCode = m_reply.code;
  return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
}

int SyncUploadFileOp::ProcessToken() {
  const int type = m_reply.type;
  WriteLog(KeyPoint, kTokenTag, "Prepare return Type  is " + juce::String(type));
  if (type == 3) {
    m_nUploadState = UPLOAD_NOTHING_KNOWN;
    return SYNC_RESULT_SUCCESS;
  }
  if (type == 5) {
    m_nUploadState = UPLOAD_NOTHING_UNCHANGED;
    return SYNC_RESULT_SUCCESS;
  }
  if (type == 1 || type == 2 || type == 4 || type == 6) {
    WriteLog(ErrorLog, kTokenTag, "Prepare return Type error, type is " + juce::String(type));
    return SYNC_RESULT_ERROR_REMOVE;
  }
  if (type == 0 && m_reply.file.doc.completed) {
    m_nUploadState = UPLOAD_CONTENT_HELD;
    return SYNC_RESULT_SUCCESS;
  }
  if (CheckFileModify() || m_bCancel.load()) WriteLog(NormalLog, kTokenTag, "CheckFileModify is true and cancel upload");
  const int r = ProcessUploadTransportToken();
  m_nUploadState = UPLOAD_SEND_CONTENT;
  m_nResumeAt = ResumePosition();
  if (m_nResumeAt > 0)
    WriteLog(KeyPoint, kTokenTag,
             "The service holds " + juce::String(m_nResumeAt) + " bytes of the content, the upload goes on from there: " +
                 Task()->m_sPath);
  return r;
}

int SyncUploadFileOp::ResumePosition() const {
  // The service names how far it holds the content it was announced. Only
  // that same content (digest and size) goes on from there: bytes of another
  // content must never stand before this file's.
  const ServerDocInfo& doc = m_reply.file.doc;
  const UpSyncTask* task = Task();
  if (doc.completed || doc.position <= 0 || !task || doc.position > task->m_nSize || doc.size != task->m_nSize ||
      !juce::String(doc.md5).equalsIgnoreCase(task->m_sMd5))
    return 0;
  return doc.position;
}

juce::int64 SyncUploadFileOp::ReplyFileID() const { return m_reply.file.id != 0 ? m_reply.file.id : m_reply.id; }

int SyncUploadFileOp::ProcessUploadTransportToken() {
  for (;;) {
    if (m_bCancel.load() || ChangedMeanwhile()) {
      WriteLog(3, kTransportTag, "CheckFileModify is true and cancel upload");
      return SYNC_RESULT_CANCEL;
    }
    UploadFileControlRequest request;
    request.header = *m_pRequestHeader;
    request.id = ReplyFileID();
    request.fileId = ReplyFileID();
    request.ownerId = m_pRequestHeader->userId;
    TransportTokenReply reply;
    const bool success = PostUpRequest(new SyncUploadPZTask("SyncUploadPZTask", request), reply);
    if (success) {
      m_token = reply.token;
    } else {
      WriteMessageLog(ErrorLog, "Upload Get Upload Transport Token Error");
      m_nServerCode = reply.code;
    }
    if (m_bCancel.load() || ChangedMeanwhile()) return SYNC_RESULT_CANCEL;
    if (success) return SYNC_RESULT_SUCCESS;
    if (++m_nTokenFailures > kMaxTokenFailures) {
      WriteLog(ErrorLog, kTransportTag, "GetTransportToken failed three times, return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK");
      return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
    }
  }
}

int SyncUploadFileOp::Execute_SyncOperation() {
  // With the content already held by the service (or nothing to send) the
  // content step has nothing to do: sending it again would go with no token.
  if (!m_bNeedUpload || m_nUploadState != UPLOAD_SEND_CONTENT) return SYNC_RESULT_SUCCESS;
  return UploadFileContent();
}

int SyncUploadFileOp::UploadFileContent() {
  UpSyncTask* task = Task();
  const juce::File file(task->m_sPath);
  if (!file.existsAsFile()) {
    WriteLog(ErrorLog, "SyncUploadTotalFile::UploadFileContent", "File not Exist: " + task->m_sPath);
    return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
  }
  // A paused engine holds the content back until it continues.
  if (!WaitWhilePaused()) return m_bCancel.load() ? SYNC_RESULT_CANCEL : SYNC_RESULT_SUCCESS;
  FileBlockUpload upload(*m_pRequestHeader, m_token, file);
  upload.m_onBlockSent = [](int length) {
    if (SyncStatusTracker* tracker = GetSyncStatusTracker()) tracker->AddUpBytes(length);
  };
  // Before every block: a pause or a lost network holds the transfer where
  // it is, and a file changed meanwhile is not sent on (a newer task carries
  // it).
  upload.m_beforeBlock = [this] {
    if (!WaitWhilePausedOrOffline()) return false;
    if (!ChangedMeanwhile()) return true;
    WriteLog(NormalLog, "SyncUploadTotalFile::UploadFileContent", "CheckFileModify is true and cancel upload");
    return false;
  };
  const TransferResult result = upload.Run(task->m_nSize, [this] { return ShouldEnd(); }, m_nResumeAt);
  if (result == TransferResult::Cancelled) return SYNC_RESULT_CANCEL;
  if (result == TransferResult::Done) return ChangedMeanwhile() ? SYNC_RESULT_CANCEL : SYNC_RESULT_SUCCESS;
  m_nServerCode = upload.GetServerCode();
  DeleteInCompleted();
  return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
}

void SyncUploadFileOp::DeleteInCompleted() {
  DelFileIncompleteRequest request;
  request.header = *m_pRequestHeader;
  request.id = ReplyFileID();
  request.ownerId = m_pRequestHeader->userId;
  auto* task = new DeleteIncompleteFileTask("DeleteInCompleted", request);
  GetUpThreadsPool()->PostWorkTask(task, true);
  task->WaitExecuteFinishEvent();
  task->SignReleaseEvent();
}

int SyncUploadFileOp::After_SyncOperation() {
  if (!m_bNeedUpload || m_nUploadState == UPLOAD_NOTHING_KNOWN || m_nUploadState == UPLOAD_NOTHING_UNCHANGED)
    return SYNC_RESULT_SUCCESS;
  return CompleteUpload();
}

CompleteFileRequest SyncUploadFileOp::MakeCompleteRequest(juce::int64 id) const {
  CompleteFileRequest request;
  request.header = *m_pRequestHeader;
  request.id = id;
  request.nameConflictPolicy = 1;
  request.renamePolicy = 0;
  request.conflictPolicy = 1;
  request.checkIfCompleted = true;
  return request;
}

int SyncUploadFileOp::CompleteUpload() {
  FileReply reply;
  if (!PostUpRequest(new UploadFileCompletedTask("UploadFileCompletedTask", MakeCompleteRequest(ReplyFileID())),
                     reply)) {
    WriteMessageLog(ErrorLog, "Upload Completed Error");
    // The service may have completed the file and only the answer was lost:
    // the retry asks for the file by its id (the folder's listing no longer
    // holds it once another device moved it), or looks at the folder afresh.
    // An answer with a code of its own is no lost answer.
    if (NoAnswer(reply.code) && !SyncFileDataManager::IsFileInDB(Task()->m_sPath)) {
      Task()->m_nUnansweredID = ReplyFileID();
      Task()->m_sUnansweredMd5 = Task()->m_sMd5;
    }
    ServiceFolderNames::Get().Forget(m_nParentID);
    m_nServerCode = reply.code;
    return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
  }
  if (reply.type != 1 && reply.type != 6) {
    WriteLog(ErrorLog, "SyncUploadFileCompletedOp::Success_SyncOperation",
             "Normal upload return type error, type is " + juce::String(reply.type));
    return SYNC_RESULT_ERROR_REMOVE;
  }
  // Completed with another content: another device's upload of this file
  // replaced this one on the service (an unfinished new file of one name is
  // one file there, so two devices making it at once share it) and this
  // answer reports that device's content, "already complete" or completed
  // by this very call. Taken for this upload, the row would claim the local
  // file in step and a later download would overwrite it: both sides
  // changed the file.
  const UpSyncTask* task = Task();
  if (task && !juce::String(reply.file.doc.md5).equalsIgnoreCase(task->m_sMd5)) {
    WriteMessageLog(KeyPoint, "The service completed another upload of the file, both sides changed it: " +
                                  task->m_sPath);
    m_nServerCode = kFileVersionConflict;
    return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
  }
  m_nUploadState = reply.type == 1 ? UPLOAD_CONTENT_HELD : UPLOAD_FINISHED;
  m_reply = reply;
  return SYNC_RESULT_SUCCESS;
}

int SyncUploadFileOp::Success_SyncOperation() {
  if (!m_bNeedUpload || m_nUploadState == UPLOAD_SEND_CONTENT) return SYNC_RESULT_SUCCESS;
  const juce::String serverName = juce::String::fromUTF8(m_reply.file.fileName.c_str());
  if (serverName == Common::String_GetFileName(Task()->m_sPath)) return FinishUpload();
  return FinishRenamedUpload();
}

void SyncUploadFileOp::WriteUploadedRecord(const juce::String& path, bool nameTaken) {
  SyncFileData row;
  SyncHelper::ServerFileToSyncFileData(m_reply.file, row);
  row.m_FilePath = path;
  const bool elsewhere = m_nParentID > 0 && m_reply.file.parentId != m_nParentID;
  if (elsewhere || nameTaken) {
    WriteLog(KeyPoint, "SyncUploadFileOp::WriteUploadedRecord",
             juce::String(elsewhere ? "The service holds the file in another folder, the pull moves it: "
                                    : "The service's name of the file is another file's here, the pull renames it: ") +
                 path);
    // A new file was never pulled: any version the pull has passed is older
    // than the move.
    SyncFileData before;
    if (elsewhere) row.m_ParentID = m_nParentID;
    row.m_VersionValue = SyncFileDataManager::SelectSyncFileData(Task()->m_sPath, before)
                             ? before.m_VersionValue
                             : SyncRootFolder::GetInstance()->GetGlobalVersion();
  }
  SaveSyncFileData(row);
}

int SyncUploadFileOp::FinishUpload(bool nameTaken) {
  UpSyncTask* task = Task();
  WriteUploadedRecord(task->m_sPath, nameTaken);
  LogSuccess("Upload File", task->m_sPath, m_reply.file.id, juce::String(m_reply.file.versionValue));
  ReportPathDone(task->m_sPath, task->m_nOp, 0);
  RemoveFromTips(task->m_sPath);
  return SYNC_RESULT_SUCCESS;
}

int SyncUploadFileOp::FinishRenamedUpload() {
  UpSyncTask* task = Task();
  if (!juce::File(task->m_sPath).existsAsFile()) {
    // The user renamed, moved or removed the file while it went up: its row
    // keeps the name the upload began with, so that the change queued for
    // that name takes the service's file along instead of leaving it there
    // as a copy.
    WriteLog(KeyPoint, "SyncUploadFileOp::FinishRenamedUpload",
             "The file went while it went up, its row keeps its local name: " + task->m_sPath);
    return FinishUpload();
  }
  juce::String newPath;
  const int r = ProcessNameConflict(newPath, task->m_sPath, juce::String::fromUTF8(m_reply.file.fileName.c_str()),
                                    m_nParentID);
  if (r == SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK && newPath.isNotEmpty() && juce::File(task->m_sPath).existsAsFile()) {
    // The service's name for the file (another device's rename of it, or the
    // free name the service chose for a new file) is another file's here, or
    // was at the try: that file may have left the name a moment later
    // (another upload renamed it), and the watcher's report of it leaving
    // may still be on its way, so the name is not taken now either. The
    // service holds this content now: an edit sent again would meet its own
    // version as another device's edit and be kept as a copy of itself, a
    // new file sent again would stand on the service twice under two free
    // names. It stays under its name here until the pull brings the rename.
    return FinishUpload(true);
  }
  if (r != SYNC_RESULT_SUCCESS) return r;
  ProcessUploadConflict(task->m_sPath);
  LogSuccess("Upload File", newPath, m_reply.file.id, juce::String(m_reply.file.versionValue));
  ReportPathDone(newPath, task->m_nOp, 0);
  RemoveFromTips(newPath);
  WriteUploadedRecord(newPath);
  return SYNC_RESULT_SUCCESS;
}

int SyncUploadFileOp::Error_BeforeSyncOperation(int result) {
  if (m_nServerCode.load() == kFileVersionConflict) return KeepBothVersions(result);
  return SyncUpFileBaseOperation::Error_BeforeSyncOperation(result);
}

int SyncUploadFileOp::KeepBothVersions(int result) {
  static const char* const kTag = "SyncUploadFileOp::KeepBothVersions";
  UpSyncTask* task = Task();
  if (!task) return result;
  const juce::String path = task->m_sPath;
  SyncFileData row;
  if (!SyncFileDataManager::SelectSyncFileData(path, row) || !juce::File(path).existsAsFile()) return result;
  // The local file may already hold the service's content (the program ended
  // after a download replaced it, before its row was written): in step, not
  // a conflict.
  ServerFileInfo current;
  const juce::String name = Common::String_GetFileName(path);
  if (ServiceFolderNames::Get().FindCurrentFile(*m_pRequestHeader, row.m_ParentID, name, current) &&
      juce::String(current.doc.md5) == SyncHelper::GetFileMD5(path)) {
    WriteLog(KeyPoint, kTag, "The local file holds the service's content already, its row is written: " + path);
    m_reply.file = current;
    FinishUpload();
    return SYNC_RESULT_CANCEL;
  }
  // The same item under another name (another device renamed it, perhaps
  // after a first try of this upload went through unanswered): in step as
  // well, and the file takes the service's name as an upload's answer gives it.
  if (row.m_FileID > 0 &&
      ServiceFolderNames::Get().FindCurrentFileByID(*m_pRequestHeader, row.m_ParentID, row.m_FileID, current) &&
      juce::String::fromUTF8(current.fileName.c_str()) != name &&
      juce::String(current.doc.md5) == SyncHelper::GetFileMD5(path)) {
    WriteLog(KeyPoint, kTag, "The service holds this content under another name, the file takes it: " + path);
    m_reply.file = current;
    const int finished = FinishRenamedUpload();
    return finished == SYNC_RESULT_SUCCESS ? SYNC_RESULT_CANCEL : finished;
  }
  // The same item in another folder, with this content: a first try of this
  // edit went through unanswered and another device then moved the file. The
  // folder's listing no longer holds it, so the service is asked by its id;
  // the pull brings the move.
  if (row.m_FileID > 0 && HeldElsewhereWithContent(row.m_FileID, SyncHelper::GetFileMD5(path), current)) {
    WriteLog(KeyPoint, kTag, "The service holds this content in another folder, the pull moves the file: " + path);
    m_reply.file = current;
    FinishUpload();
    return SYNC_RESULT_CANCEL;
  }
  const juce::String kept = SyncHelper::FreeCopyPath(path);
  if (kept.isEmpty()) return result;
  AnnounceChange(path, kept);
  if (!SyncHelper::MoveWithoutReplace(path, kept)) {
    ForgetChange(path, kept);
    // Held by another program: tried again later, nothing is lost meanwhile.
    return SyncHelper::IsFileOccupied(path) ? SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN : result;
  }
  WriteLog(KeyPoint, kTag, "Both sides changed " + path + ", the local version is kept as " + kept);
  SyncDownloadFileOp::NameFreedForService(path);
  if (auto queue = GetSyncEngineLinks().queueLocalFileAdd) queue(kept);
  // The service's version comes down under the original name.
  ProcessUploadConflict(path);
  // Told at once, not gathered with the down changes: a summary balloon
  // would not say where the local version went.
  GlobalConfig* config = GetGlobalConfig();
  if (ISyncNotifyUI* sink = GetSyncNotifyUI(); sink && config && config->m_bDisplayNotify)
    sink->NotifySyncEvent(SyncNotifyInfo{SNT_ONE_FILE_RENAMED, path, kept});
  return SYNC_RESULT_CANCEL;
}

bool SyncUploadFileOp::HeldElsewhereWithContent(juce::int64 id, const juce::String& md5, ServerFileInfo& file) {
  FileReply reply;
  if (!PostUpRequest(new UploadFileCompletedTask("UploadFileCompletedTask", MakeCompleteRequest(id)), reply)) return false;
  if (reply.file.id != id || !juce::String(reply.file.doc.md5).equalsIgnoreCase(md5)) return false;
  SyncFileData row;
  if (!SyncFileDataManager::SelectSyncFileData(Task()->m_sPath, row) || reply.file.parentId == row.m_ParentID) return false;
  file = reply.file;
  return true;
}

int SyncUploadFileOp::Error_SyncOperation(int result) {
  MarkCancelTokenPath(Task());
  if (m_nSizeOutOfLimit == 1 && Task()) SyncHelper::ReportFileTooBig(Task()->m_sPath);
  return result;
}
