/*
 * Helpers behind the file-system operations. Stamp gives a changed item its next version and the
 * account's next counter value; CommitAndNotify commits and wakes the account's polls with that
 * counter. PlaceName settles name clashes, the Require helpers load an item or throw, and
 * CheckFileQuota guards space and file count. DeleteTree marks a subtree deleted, sparing what
 * changed after an optional bound.
 */
#include "FsService.h"

#include "Ids.h"
#include "Query.h"
#include "Records.h"
#include "ServiceError.h"

namespace devserver {

std::optional<int64_t> VersionNumber(const std::string& text) {
  size_t bar = text.find('|');
  return ParseInt64(bar == std::string::npos ? text : text.substr(bar + 1));
}

void FsService::Stamp(Tree& tree, Item& item, int vtype) {
  item.vnum += 1;
  item.g = tree.NextG();
  item.vtype = vtype;
  item.updateTime = NowMs();
}

void FsService::CommitAndNotify(Transaction& tx, Tree& tree) {
  // The counter is read before the commit, so the polls are woken with the value the last Stamp in
  // this transaction gave out.
  int64_t g = tree.CurrentG();
  tx.Commit();
  m_link.Changed(tree.userId(), g);
}

std::string FsService::PlaceName(Tree& tree, int64_t parentId, const std::string& name, bool isDir, int policy,
                                 int64_t self) {
  auto other = tree.LiveByName(parentId, name);
  // The item's own name is no clash, so renaming an item to its current name keeps it.
  if (!other || other->id == self) return name;
  if (policy == 1 || policy == 2) return tree.FreeName(parentId, name, isDir);
  throw ServiceError(Code::NameConflict, "name already exists");
}

Item FsService::RequireLiveFile(Tree& tree, int64_t id) {
  auto file = tree.LiveFile(id);
  if (!file) throw ServiceError(Code::FileNotFound, "file not found");
  return *file;
}

Item FsService::RequireFile(Tree& tree, int64_t id) {
  auto file = tree.Get(id);
  // Unlike RequireLiveFile, any status but deleted passes here, so a file whose first upload is
  // under way is found too.
  if (!file || file->isDir || file->status == kDeleted) throw ServiceError(Code::FileNotFound, "file not found");
  return *file;
}

Item FsService::RequireLiveDir(Tree& tree, int64_t id) {
  auto dir = tree.LiveDir(id);
  if (!dir) throw ServiceError(Code::DirNotExist, "folder not found");
  return *dir;
}

void FsService::CheckFileQuota(Tree& tree, const User& user, int64_t addedSize, bool newFile) {
  UsageCounts usage = tree.Usage();
  // A non-positive addedSize, such as a shrinking file, skips the space check: with 90 used of
  // 100, adding 15 gives 105 and is refused.
  if (addedSize > 0 && usage.spaceUsed + addedSize > user.capacity)
    throw ServiceError(Code::UserCapacityExceed, "capacity exceeded");
  if (newFile && usage.files >= user.fsnm) throw ServiceError(Code::UserFilesNumExceed, "too many files");
}

Json::Value FsService::DirReply(Tree& tree, const User& user, const Item& dir, int type) {
  Json::Value result(Json::objectValue);
  result["id"] = Json::Int64(dir.id);
  result["type"] = type;
  result["message"] = "";
  result["dir"] = DirRecord(dir, user, tree.Stats(dir.id), tree.AncestorPath(dir.parentId));
  return result;
}

Json::Value FsService::FileReply(const User& user, const Item& file, int type, const PendingUpload* pending) {
  Json::Value result(Json::objectValue);
  result["id"] = Json::Int64(file.id);
  result["type"] = type;
  result["message"] = "";
  result["file"] = FileRecord(file, user, pending);
  return result;
}

bool FsService::DeleteTree(Tree& tree, Item& item, std::optional<int64_t> bound,
                           const std::map<int64_t, std::string>& extraFiles, bool reserveStructure) {
  // A folder changed after the bound (moved or renamed in by someone else) was
  // never seen here by the caller: it stays whole, with what it holds.
  if (item.isDir && bound && item.g > *bound) return false;
  bool everythingGone = true;
  if (item.isDir) {
    for (Item& child : tree.Children(item.id, true))
      everythingGone = DeleteTree(tree, child, bound, extraFiles, reserveStructure) && everythingGone;
  }
  bool mayGo = !bound || item.g <= *bound;
  if (!item.isDir && !mayGo) {
    auto extra = extraFiles.find(item.id);
    // A newer file still goes when listed at its current version: with bound 40, g 45 and extra
    // text "3|45", 45 equals g.
    mayGo = extra != extraFiles.end() && VersionNumber(extra->second) == item.g;
  }
  // A folder goes only if all it held went and structure isn't reserved, so kept items keep their
  // folder chain.
  if (item.isDir) mayGo = mayGo && everythingGone && !reserveStructure;
  if (!mayGo) return false;
  item.status = kDeleted;
  Stamp(tree, item, kRemoved);
  tree.Save(item);
  if (!item.isDir) m_transfers.DropUpload(item.id);
  return everythingGone;
}

}  // namespace devserver
