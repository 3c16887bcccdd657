// Another device of the same account, driven by the admin API: the changes
// follow the same rules as the client's and bump the same versions.
#include "FsService.h"
#include "Ids.h"
#include "Records.h"
#include "ServiceError.h"

namespace devserver {

// Creates a folder as another device would. The name is checked, and the parent must be a live
// folder unless it is the root. The new folder is stamped as created before insertion. The reply
// record is built before CommitAndNotify ends the transaction.
Json::Value FsService::DeviceMkdir(const User& user, int64_t parentId, const std::string& name) {
  CheckName(name, true);
  Transaction tx(m_store);
  Tree tree(m_store, user.id);
  if (parentId != kRootId) RequireLiveDir(tree, parentId);
  PlaceName(tree, parentId, name, true, 0, 0);
  Item dir;
  dir.isDir = true;
  dir.parentId = parentId;
  dir.name = name;
  dir.createTime = NowMs();
  Stamp(tree, dir, kCreated);
  tree.Insert(dir);
  Json::Value record = DirReply(tree, user, dir, 0)["dir"];
  CommitAndNotify(tx, tree);
  return record;
}

Json::Value FsService::DevicePut(const User& user, int64_t parentId, const std::string& name,
                                 const ReceivedFile& content, std::optional<int64_t> seenG) {
  CheckName(name, false);
  Transaction tx(m_store);
  Tree tree(m_store, user.id);
  if (parentId != kRootId) RequireLiveDir(tree, parentId);
  Item file;
  // A live item with this name in the folder is replaced in place, keeping its id and creation
  // time. A folder with that name is refused.
  auto existing = tree.LiveByName(parentId, name);
  if (existing) {
    if (existing->isDir) throw ServiceError(Code::NameConflict, "a folder has that name");
    // seenG guards against overwriting a newer change: with seenG 7, a file at g 9 is refused and
    // one at g 7 is replaced.
    if (seenG && existing->g > *seenG) throw ServiceError(Code::FileVerConflict, "the file changed since it was read");
    file = *existing;
  } else {
    file.parentId = parentId;
    file.name = name;
    file.createTime = NowMs();
  }
  // An upload of this file under way stays: its completion finds the newer
  // content and answers a conflict.
  file.docId = m_transfers.AddReceivedDoc(content);
  file.size = content.size;
  file.md5 = content.md5;
  file.status = kLive;
  Stamp(tree, file, existing ? kChanged : kCreated);
  // The content's version is the change's own g, so later checks against contentG see this content
  // as current.
  file.contentG = file.g;
  if (existing) tree.Save(file);
  else tree.Insert(file);
  CommitAndNotify(tx, tree);
  return FileRecord(file, user, nullptr);
}

// A missing item and an item whose status is not live are reported the same way.
Item FsService::RequireLiveItem(Tree& tree, int64_t id) {
  auto item = tree.Get(id);
  if (!item || item->status != kLive) throw ServiceError(Code::FileNotFound, "no such item");
  return *item;
}

Json::Value FsService::ItemRecord(Tree& tree, const User& user, const Item& item) {
  return item.isDir ? DirReply(tree, user, item, 0)["dir"] : FileRecord(item, user, nullptr);
}

Json::Value FsService::DeviceRename(const User& user, int64_t id, const std::string& name, NameCheck check) {
  Transaction tx(m_store);
  Tree tree(m_store, user.id);
  Item item = RequireLiveItem(tree, id);
  // Checked mode validates the name and lets PlaceName settle it among the siblings, passing the
  // item's own id. Raw mode stores the name untouched.
  if (check == NameCheck::Checked) {
    CheckName(name, item.isDir);
    item.name = PlaceName(tree, item.parentId, name, item.isDir, 0, item.id);
  } else {
    item.name = name;
  }
  Stamp(tree, item, kChanged);
  tree.Save(item);
  Json::Value record = ItemRecord(tree, user, item);
  CommitAndNotify(tx, tree);
  return record;
}

Json::Value FsService::DeviceMove(const User& user, int64_t id, int64_t parentId) {
  Transaction tx(m_store);
  Tree tree(m_store, user.id);
  Item item = RequireLiveItem(tree, id);
  if (parentId != kRootId) RequireLiveDir(tree, parentId);
  // A folder cannot be moved into itself; IsWithin decides whether the target lies within the
  // moved folder.
  if (item.isDir && tree.IsWithin(parentId, item.id))
    throw ServiceError(Code::DirRecursiveActDenied, "cannot move a folder into itself");
  item.name = PlaceName(tree, parentId, item.name, item.isDir, 0, item.id);
  item.movedFrom = item.parentId;
  item.parentId = parentId;
  Stamp(tree, item, kChanged);
  tree.Save(item);
  Json::Value record = ItemRecord(tree, user, item);
  CommitAndNotify(tx, tree);
  return record;
}

Json::Value FsService::DeviceDelete(const User& user, int64_t id, std::optional<int64_t> seenG) {
  Transaction tx(m_store);
  Tree tree(m_store, user.id);
  Item item = RequireLiveItem(tree, id);
  if (seenG) {
    // The item and everything below it as the caller saw them.
    std::vector<Item> below{item};
    // An index loop is used because children are appended to the vector while it is walked, which
    // would invalidate iterators. Every item is checked before anything is deleted: with seenG 10,
    // a child at g 12 refuses the whole delete.
    for (size_t i = 0; i < below.size(); ++i) {
      if (below[i].g > *seenG) throw ServiceError(Code::FileVerConflict, "the item changed since it was read");
      if (below[i].isDir) {
        std::vector<Item> children = tree.Children(below[i].id, true);
        below.insert(below.end(), children.begin(), children.end());
      }
    }
  }
  DeleteTree(tree, item, std::nullopt, {}, false);
  Json::Value record = ItemRecord(tree, user, item);
  CommitAndNotify(tx, tree);
  return record;
}

// Reads without a transaction and lists every item the tree returns, each with its path from the
// root.
Json::Value FsService::DeviceTree(const User& user) {
  Tree tree(m_store, user.id);
  std::vector<Item> items = tree.All();
  std::map<int64_t, const Item*> byId;
  // Pointers into items stay valid because the vector is not changed after this.
  for (const Item& it : items) byId[it.id] = &it;
  auto pathOf = [&](const Item& it) {
    std::string path = it.name;
    int64_t cur = it.parentId;
    // The walk stops at the root, at a parent not in the list, or after 10000 steps if parent
    // links form a loop. A file "a.txt" in the root folder "docs" gets the path "docs/a.txt".
    for (int guard = 0; cur != kRootId && guard < 10000; ++guard) {
      auto p = byId.find(cur);
      if (p == byId.end()) break;
      path = p->second->name + "/" + path;
      cur = p->second->parentId;
    }
    return path;
  };
  Json::Value list(Json::arrayValue);
  for (const Item& it : items) {
    Json::Value e(Json::objectValue);
    e["id"] = Json::Int64(it.id);
    e["isDir"] = it.isDir;
    e["parentId"] = Json::Int64(it.parentId);
    e["name"] = it.name;
    e["path"] = pathOf(it);
    e["status"] = it.status;
    e["version"] = it.Version();
    e["versionType"] = it.vtype;
    e["md5"] = it.md5;
    e["size"] = Json::Int64(it.size);
    list.append(e);
  }
  Json::Value result(Json::objectValue);
  result["g"] = Json::Int64(tree.CurrentG());
  result["items"] = list;
  return result;
}

// Moves the account's g on with no item changed, and returns the new value after the commit.
int64_t FsService::DeviceNotify(const User& user) {
  Transaction tx(m_store);
  Tree tree(m_store, user.id);
  tree.NextG();
  CommitAndNotify(tx, tree);
  return tree.CurrentG();
}

}  // namespace devserver
