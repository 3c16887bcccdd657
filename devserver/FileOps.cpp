// File operations of the file-system service: the upload announcement and
// completion, rename, move and delete, and the transfer tokens.
#include "CallArgs.h"
#include "FsService.h"
#include "Ids.h"
#include "JsonIo.h"
#include "Md5.h"
#include "Query.h"
#include "Records.h"
#include "ServiceError.h"

namespace devserver {

namespace {

// Answers of createFile/updateFileContent ("result"."type").
constexpr int kTransferNeeded = 0;
constexpr int kContentKnown = 3;
constexpr int kUnchanged = 5;
// Answers of completeFile.
constexpr int kAlreadyComplete = 1;
constexpr int kCompleted = 6;

// Answers a transfer-token request with type 0 and the token's URL and context.
Json::Value TokenReply(int64_t id, const TransferToken& token) {
  Json::Value result(Json::objectValue);
  result["id"] = Json::Int64(id);
  result["type"] = 0;
  result["message"] = "";
  result["token"]["docURL"] = token.docURL;
  result["token"]["context"] = token.context;
  return result;
}

}  // namespace

// Applies stored content to a file. An incomplete file gets its name placed now, since another
// file may have taken that name during the upload, and the file turns live. The change is stamped
// and contentG is set to the new g. The reply carries type 0, which callers overwrite.
Json::Value FsService::FinishContent(Tree& tree, const User& user, Item& file, int64_t docId, int64_t size,
                                     const std::string& md5, int nameConflictPolicy) {
  bool isNew = file.status == kIncomplete;
  if (isNew) {
    file.name = PlaceName(tree, file.parentId, file.name, false, nameConflictPolicy, file.id);
    file.status = kLive;
  }
  file.docId = docId;
  file.size = size;
  file.md5 = md5;
  Stamp(tree, file, isNew ? kCreated : kChanged);
  file.contentG = file.g;
  tree.Save(file);
  return FileReply(user, file, 0, nullptr);
}

// Announces a new file. The size and quota are checked, the name is placed, and an unfinished
// upload of the same name in the folder is reused. If content with the same MD5 and size is
// already stored, the file is finished at once with no transfer. Otherwise an upload is begun, and
// the reply carries what the transfer needs.
Json::Value FsService::CreateFile(const FsCall& call) {
  const Json::Value& b = call.body;
  int64_t parentId = ReqInt64(b, "file.parentId");
  std::string name = ReqString(b, "file.fileName");
  std::string md5 = ContentMd5(b, "file.doc.md5");
  int64_t size = ContentSize(b, "file.doc.size");
  std::string description = OptString(b, "file.description");
  int type = OptInt32(b, "file.type", 0);
  int policy = OptInt32(b, "nameConflictPolicy", 0);
  bool resume = OptBool(b, "checkIfResume", false);
  OptBool(b, "doUploadControl", false);
  OptBool(b, "checkIfCompleted", false);
  OptInt32(b, "renamePolicy", 0);
  CheckOwner(b, "file.ownerId", call.user);
  CheckName(name, false);

  Transaction tx(m_store);
  Tree tree(m_store, call.user.id);
  if (parentId != kRootId) RequireLiveDir(tree, parentId);
  if (size > call.user.szm) throw ServiceError(Code::FileSizeLimitExceed, "file too large");
  name = PlaceName(tree, parentId, name, false, policy, 0);
  CheckFileQuota(tree, call.user, size, true);

  // An unfinished upload of this name in this folder is the same file again.
  Item file;
  if (auto incomplete = tree.IncompleteByName(parentId, name)) {
    file = *incomplete;
  } else {
    file.parentId = parentId;
    file.name = name;
    file.status = kIncomplete;
    file.createTime = file.updateTime = NowMs();
  }
  file.description = description;
  file.type = type;

  // An empty file never needs a transfer. A new empty document is always added for it, and its MD5
  // becomes the digest of no bytes, whatever the caller sent.
  std::optional<int64_t> known = size == 0 ? std::optional<int64_t>(m_transfers.AddDoc({})) : m_transfers.FindDoc(md5, size);
  if (known) {
    // The file needs an id before DropUpload and FinishContent can refer to it.
    if (file.id == 0) tree.Insert(file);
    m_transfers.DropUpload(file.id);
    Json::Value reply = FinishContent(tree, call.user, file, *known, size, size == 0 ? Md5Hex({}) : md5, policy);
    reply["type"] = kContentKnown;
    CommitAndNotify(tx, tree);
    return reply;
  }
  if (file.id == 0) tree.Insert(file);
  else tree.Save(file);
  // The upload starts from base version 0. Commit is used rather than CommitAndNotify because the
  // file stays incomplete until its upload completes.
  PendingUpload upload = m_transfers.BeginUpload(call.user.id, file.id, md5, size, 0, resume, call.resumeOther);
  tx.Commit();
  return FileReply(call.user, file, kTransferNeeded, &upload);
}

// Replaces the content of a file, live or still incomplete, by the same known-content or upload
// route as CreateFile. The upload remembers contentG as its base, so CompleteFile can spot a
// change made in the meantime.
Json::Value FsService::UpdateFileContent(const FsCall& call) {
  const Json::Value& b = call.body;
  int64_t id = TargetId(call, "file.id");
  std::string version = OptString(b, "file.versionValue");
  std::string md5 = ContentMd5(b, "file.md5");
  int64_t size = ContentSize(b, "file.size");
  bool resume = OptBool(b, "checkIfResume", false);
  OptInt32(b, "conflictPolicy", 0);
  CheckOwner(b, "file.ownerId", call.user);

  Transaction tx(m_store);
  Tree tree(m_store, call.user.id);
  Item file = RequireFile(tree, id);
  if (size > call.user.szm) throw ServiceError(Code::FileSizeLimitExceed, "file too large");
  if (file.status == kLive) {
    if (!version.empty()) {
      // The caller's version must exist and must not be older than the current content: with
      // contentG 5 and g 8, version 6 passes, 4 is a conflict and 9 is not found.
      auto n = VersionNumber(version);
      if (!n || *n > file.g) throw ServiceError(Code::FileVerNotFound, "no such version");
      // The content changed since the version the caller edited: its edit
      // would overwrite the other one.
      if (*n < file.contentG) throw ServiceError(Code::FileVerConflict, "file changed since that version");
    }
    // The same MD5 and size means there is nothing to send: any pending upload is dropped and the
    // file is left untouched.
    if (md5 == file.md5 && size == file.size) {
      m_transfers.DropUpload(file.id);
      tx.Commit();
      return FileReply(call.user, file, kUnchanged, nullptr);
    }
  }
  // For a live file only the growth counts against the quota, so a 100-byte file replaced by 150
  // bytes asks for 50. An incomplete file is counted whole.
  CheckFileQuota(tree, call.user, size - (file.status == kLive ? file.size : 0), file.status != kLive);

  std::optional<int64_t> known = size == 0 ? std::optional<int64_t>(m_transfers.AddDoc({})) : m_transfers.FindDoc(md5, size);
  if (known) {
    m_transfers.DropUpload(file.id);
    Json::Value reply = FinishContent(tree, call.user, file, *known, size, size == 0 ? Md5Hex({}) : md5, 1);
    reply["type"] = kContentKnown;
    CommitAndNotify(tx, tree);
    return reply;
  }
  PendingUpload upload = m_transfers.BeginUpload(call.user.id, file.id, md5, size, file.contentG, resume,
                                                   call.resumeOther);
  tx.Commit();
  return FileReply(call.user, file, kTransferNeeded, &upload);
}

// Finishes an upload. The received bytes must cover the upload's size, and a file that is already
// live must not have had its content changed since the upload began. The name of a new file is
// placed, the stored content is committed under its MD5 check, and FinishContent applies it.
Json::Value FsService::CompleteFile(const FsCall& call) {
  const Json::Value& b = call.body;
  int64_t id = TargetId(call, "file.id");
  int policy = OptInt32(b, "nameConflictPolicy", 0);
  OptInt32(b, "renamePolicy", 0);
  OptInt32(b, "conflictPolicy", 0);
  OptBool(b, "checkIfCompleted", false);
  CheckOwner(b, "file.ownerId", call.user);

  Transaction tx(m_store);
  Tree tree(m_store, call.user.id);
  Item file = RequireFile(tree, id);
  auto upload = m_transfers.FindUpload(id);
  // A digest computed for another upload, or for none when no upload is left, means the upload
  // changed under the caller.
  if (call.digest && call.digest->uploadId != (upload ? upload->id : 0)) throw UploadChanged();
  if (!upload) {
    // A repeated completion of a file that is already finished answers kAlreadyComplete instead of
    // an error.
    if (file.status == kLive) return FileReply(call.user, file, kAlreadyComplete, nullptr);
    throw ServiceError(Code::FileNotComplete, "no upload");
  }
  if (upload->position < upload->size) throw ServiceError(Code::FileNotComplete, "upload not complete");
  // Content committed elsewhere after the upload began wins: with baseG 5 and contentG 9, the
  // upload is dropped, that drop is committed, and the caller gets a conflict.
  if (file.status == kLive && file.contentG > upload->baseG) {
    m_transfers.DropUpload(id);
    tx.Commit();
    throw ServiceError(Code::FileVerConflict, "file changed during the upload");
  }
  if (file.parentId != kRootId) RequireLiveDir(tree, file.parentId);
  CheckFileQuota(tree, call.user, upload->size - (file.status == kLive ? file.size : 0), file.status != kLive);
  // Settle the name before the content moves, so that a conflict leaves the upload as it was.
  if (file.status == kIncomplete) file.name = PlaceName(tree, file.parentId, file.name, false, policy, file.id);

  auto docId = m_transfers.CommitUpload(*upload, call.digest);
  // The transaction is committed before the throw, so its writes stand rather than being rolled
  // back.
  if (!docId) {
    tx.Commit();
    throw ServiceError(Code::ChecksumError, "content does not match its MD5");
  }
  Json::Value reply = FinishContent(tree, call.user, file, *docId, upload->size, upload->md5, policy);
  reply["type"] = kCompleted;
  CommitAndNotify(tx, tree);
  return reply;
}

std::optional<PendingUpload> FsService::UploadToComplete(const FsCall& call) {
  return m_transfers.FindUpload(TargetId(call, "file.id"));
}

Json::Value FsService::RenameFile(const FsCall& call) {
  const Json::Value& b = call.body;
  int64_t id = TargetId(call, "file.id");
  std::string name = ReqString(b, "file.fileName");
  std::string version = OptString(b, "file.versionValue");
  int policy = OptInt32(b, "nameConflictPolicy", 0);
  OptInt32(b, "conflictPolicy", 0);
  OptInt32(b, "renamePolicy", 0);
  CheckOwner(b, "file.ownerId", call.user);
  CheckName(name, false);

  Transaction tx(m_store);
  Tree tree(m_store, call.user.id);
  Item file = RequireLiveFile(tree, id);
  // Any version up to the current g is accepted; an older version is not a conflict for a rename.
  if (!version.empty()) {
    auto n = VersionNumber(version);
    if (!n || *n > file.g) throw ServiceError(Code::FileVerNotFound, "no such version");
  }
  // An unchanged name is answered at once, with nothing stamped or committed.
  if (file.name == name) return FileReply(call.user, file, 0, nullptr);
  file.name = PlaceName(tree, file.parentId, name, false, policy, file.id);
  Stamp(tree, file, kChanged);
  tree.Save(file);
  CommitAndNotify(tx, tree);
  return FileReply(call.user, file, 0, nullptr);
}

Json::Value FsService::MoveFile(const FsCall& call) {
  const Json::Value& b = call.body;
  int64_t id = TargetId(call, "file.id");
  int64_t parentId = ReqInt64(b, "file.parentId");
  std::string version = OptString(b, "file.versionValue");
  int policy = OptInt32(b, "nameConflictPolicy", 0);
  OptInt32(b, "renamePolicy", 0);
  CheckOwner(b, "file.ownerId", call.user);
  std::optional<int64_t> overwrittenId;
  std::string overwrittenVersion;
  if (const Json::Value* ow = FindMember(b, "overwritedFile")) {
    if (!ow->isObject()) throw ServiceError(Code::BadRequest, "overwritedFile is not an object");
    overwrittenId = ReqInt64(*ow, "id");
    overwrittenVersion = OptString(*ow, "versionValue");
    CheckOwner(*ow, "ownerId", call.user);
  }

  Transaction tx(m_store);
  Tree tree(m_store, call.user.id);
  Item file = RequireLiveFile(tree, id);
  if (!version.empty()) {
    auto n = VersionNumber(version);
    if (!n || *n > file.g) throw ServiceError(Code::FileVerNotFound, "no such version");
  }
  if (parentId != kRootId) RequireLiveDir(tree, parentId);
  // A move into the file's current folder is answered at once, with nothing changed.
  if (parentId == file.parentId) return FileReply(call.user, file, 0, nullptr);
  // The caller replaces the file it knew at the target; a newer one stays.
  if (overwrittenId) {
    auto other = tree.LiveFile(*overwrittenId);
    auto n = VersionNumber(overwrittenVersion);
    // The other file is deleted only if it is live, sits in the target folder under the moved
    // file's name, and the caller's version is at least its g. With g 7, version 7 deletes it and
    // version 6 keeps it, leaving PlaceName to settle the clash by policy.
    if (other && other->parentId == parentId && other->name == file.name && n && *n >= other->g) {
      Item gone = *other;
      DeleteTree(tree, gone, std::nullopt, {}, false);
    }
  }
  file.name = PlaceName(tree, parentId, file.name, false, policy, file.id);
  file.movedFrom = file.parentId;
  file.parentId = parentId;
  Stamp(tree, file, kChanged);
  tree.Save(file);
  CommitAndNotify(tx, tree);
  return FileReply(call.user, file, 0, nullptr);
}

Json::Value FsService::DelFile(const FsCall& call) {
  int64_t id = call.query.Int64("id");
  std::string version = call.query.GetOr("version");
  Transaction tx(m_store);
  Tree tree(m_store, call.user.id);
  Item file = RequireLiveFile(tree, id);
  if (!version.empty()) {
    auto n = VersionNumber(version);
    // Here the version must be readable, and a version newer than the file's g still allows the
    // delete.
    if (!n) throw ServiceError(Code::BadRequest, "version not readable");
    // Changed elsewhere since the caller saw it: keep it, so the caller's pull brings it back.
    if (*n < file.g) throw ServiceError(Code::FileVerConflict, "file changed since that version");
  }
  DeleteTree(tree, file, std::nullopt, {}, false);
  CommitAndNotify(tx, tree);
  return FileReply(call.user, file, 0, nullptr);
}

// Abandons an upload. Any pending upload of the file is dropped, and the row is erased only if the
// file never went live, so a live file keeps its current content. The reply is type 0 even when
// nothing was erased.
Json::Value FsService::DelFileIncomplete(const FsCall& call) {
  int64_t id = call.query.Int64("id");
  Transaction tx(m_store);
  Tree tree(m_store, call.user.id);
  auto file = tree.Get(id);
  if (!file || file->isDir) throw ServiceError(Code::FileNotFound, "file not found");
  m_transfers.DropUpload(id);
  if (file->status == kIncomplete) tree.Erase(id);
  tx.Commit();
  Json::Value result(Json::objectValue);
  result["id"] = Json::Int64(id);
  result["type"] = 0;
  result["message"] = "";
  return result;
}

// Issues an upload token covering the whole size of the file's pending upload, which must exist.
Json::Value FsService::UploadFileControl(const FsCall& call) {
  int64_t id = TargetId(call, "file.id");
  CheckOwner(call.body, "file.ownerId", call.user);
  Transaction tx(m_store);
  Tree tree(m_store, call.user.id);
  RequireFile(tree, id);
  auto upload = m_transfers.FindUpload(id);
  if (!upload) throw ServiceError(Code::UploadContextIllegal, "no upload under way");
  TransferToken token = m_transfers.NewToken(call.user.id, id, upload->id, 0, upload->size, true);
  tx.Commit();
  return TokenReply(id, token);
}

Json::Value FsService::DownloadFileControl(const FsCall& call) {
  int64_t id = call.query.Int64("id");
  // ownerId is optional; when it is given it must be the caller.
  if (auto owner = call.query.OptInt64("ownerId"); owner && *owner != call.user.id)
    throw ServiceError(Code::Forbidden, "not the owner");
  int64_t offset = call.query.OptInt64("offset").value_or(0);
  int64_t length = call.query.OptInt64("length").value_or(0);
  if (offset < 0 || length < 0) throw ServiceError(Code::BadRequest, "bad range");
  std::string version = call.query.GetOr("version");
  Transaction tx(m_store);
  Tree tree(m_store, call.user.id);
  Item file = RequireLiveFile(tree, id);
  if (!version.empty()) {
    // Only the current content is kept: a version from before its last change is gone.
    auto n = VersionNumber(version);
    // Only versions from the last content change up to g can be read: with contentG 5 and g 8,
    // versions 5 to 8 pass and version 4 is gone.
    if (!n || *n < file.contentG || *n > file.g) throw ServiceError(Code::FileVerNotFound, "no such version");
  }
  TransferToken token = m_transfers.NewToken(call.user.id, id, 0, file.docId, file.size, false);
  tx.Commit();
  return TokenReply(id, token);
}

Json::Value FsService::GetUser(const FsCall& call) {
  Tree tree(m_store, call.user.id);
  Json::Value result(Json::objectValue);
  result["id"] = Json::Int64(call.user.id);
  result["type"] = 0;
  result["message"] = "";
  // Usage is computed from the account's tree at the time of the call.
  result["user"] = UserRecord(call.user, tree.Usage());
  return result;
}

// Answers with the same reply as GetUser.
Json::Value FsService::GetUserFilesCount(const FsCall& call) { return GetUser(call); }

}  // namespace devserver
