/*
 * Drives the simulation's users. ChooseStep and Chooser::Next pick a random Step against the tree
 * its side sees at that moment. ApplyStep then carries the step out, either on a device's sync
 * folder through Local or on the service through Remote's admin calls. Both report to the Model
 * only what actually happened: each content written, each content a user saw and replaced, each
 * in-place edit, each local rename and each service delete. A step whose target vanished or
 * changed meanwhile ends without touching the model.
 */
#include "SimActions.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <cctype>
#include <vector>

#include "SimTrip.h"
#include "SimOpenFile.h"
#include "SimPaths.h"
#include "SimSave.h"

namespace fs = std::filesystem;

namespace simtest {

namespace {

// Fault specs that ApplyStep sends as they stand to the admin fault call. ChooseStep picks one
// uniformly, so adding an entry changes the later choices made from the same seed.
const char* const kFaults[] = {
    "op=*&http=500&times=3",          "op=uploadFile&drop=1&times=2",     "op=downloadFile&drop=1",
    "op=syncDir&code=500&times=2",    "op=*&delayMs=700&times=6",         "op=completeFile&http=502&afterOp=1",
    "op=createFile&drop=1&afterOp=1", "op=renameFile&drop=1&afterOp=1",   "op=LINK_BEATHEART&http=503&times=2",
    "op=moveFile&code=500",           "op=delDir&drop=1&afterOp=1",       "op=updateFileContent&http=500&times=2",
    // A change notice lost after the service marked it delivered (held
    // long enough that a change comes meanwhile), and one that comes late.
    "op=LINK_BEATHEART&delayMs=1500&drop=1&afterOp=1", "op=LINK_BEATHEART&delayMs=2500&times=2",
    // Folder listings slow until the next quiet point, or their answers lost.
    "op=syncDir&delayMs=1500&times=0", "op=getDirFiles&delayMs=1500&times=0", "op=syncDir&drop=1&afterOp=1&times=2",
    "op=getDirFiles&drop=1&afterOp=1"};

// --- a device's user at its sync folder --------------------------------------

struct Local {
  // One device user's actions for one step. side selects the engine whose root is the sync folder,
  // and index numbers the step in descriptions and trash names.
  World& world;
  Model& model;
  int side;
  int index;

  fs::path Full(const std::string& rel) const { return world.engine(side).root() / rel; }
  std::string How(const std::string& what, const std::string& rel) const {
    // This text is what the model keeps for each live content, so a report of a live content names
    // the side, action, path and step that wrote it.
    return std::string(SideName(side)) + " " + what + " \"" + rel + "\" at step " + std::to_string(index);
  }

  static std::string ReadFd(int fd) {
    std::string bytes;
    char buffer[65536];
    off_t at = 0;
    // Reads by position from offset 0, whatever the descriptor's offset is, until pread returns 0
    // at end of file or -1 on failure. A failure midway returns what was read so far.
    for (ssize_t got; (got = ::pread(fd, buffer, sizeof(buffer), at)) > 0; at += got) bytes.append(buffer, got);
    return bytes;
  }
  static bool WriteFd(int fd, const std::string& bytes, off_t at) {
    // Loops because pwrite may write fewer bytes than asked. A return of 0 or -1 gives up and
    // reports failure, leaving the file partly written.
    for (size_t done = 0; done < bytes.size();) {
      const ssize_t put = ::pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
      if (put <= 0) return false;
      done += static_cast<size_t>(put);
    }
    return true;
  }
  bool IsFile(const fs::path& full) const {
    struct stat info {};
    // Uses lstat, so a symlink at the path is not followed and does not count as a file here,
    // while Exists below counts it as present.
    return ::lstat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  }
  bool Exists(const fs::path& full) const {
    struct stat info {};
    return ::lstat(full.c_str(), &info) == 0;
  }

  // Replaces the content of an existing file in place through one descriptor.
  template <class Change>
  void Edit(const std::string& rel, const char* what, Change change) {
    const fs::path full = Full(rel);
    // Only a regular file is edited, so a missing path, a folder or a symlink makes the step do
    // nothing. O_NOFOLLOW on the open also refuses a symlink swapped in meanwhile.
    if (!IsFile(full)) return;
    const int fd = ::open(full.c_str(), O_RDWR | O_NOFOLLOW);
    if (fd < 0) return;
    const std::string old = ReadFd(fd);
    std::string now;
    // change writes through fd and fills now with what the file should hold. A false return means
    // the file was not changed as planned, and nothing is noted.
    const bool done = change(fd, old, now);
    // The engine may rename the file under the user's hands (a pulled rename):
    // what they read and wrote is theirs all the same.
    const bool mine = done && StillTheUsers(fd, full, world.engine(side).root());
    ::close(fd);
    if (!mine) return;
    // The old content stops being live before the new one is marked live, so an edit that leaves
    // the content the same keeps it live.
    model.Replaced(old);
    model.Wrote(now, How(what, rel));
    model.Edited(old, now);
  }

  void Write(const std::string& rel, const std::string& bytes) {
    const fs::path full = Full(rel);
    // An existing path goes through Edit. A folder there makes the step do nothing, and a file is
    // overwritten in place, keeping its identity.
    if (Exists(full)) {
      Edit(rel, "wrote", [&](int fd, const std::string&, std::string& now) {
        now = bytes;
        // Truncating to zero first keeps a shorter write from leaving an old tail behind.
        return ::ftruncate(fd, 0) == 0 && WriteFd(fd, bytes, 0);
      });
      return;
    }
    std::error_code error;
    // Missing parent folders are created. If that fails, the step does nothing.
    fs::create_directories(full.parent_path(), error);
    if (error) return;
    // O_EXCL makes the open fail if the engine put a file at this name since the Exists check, so
    // that file is never overwritten unseen and nothing is noted.
    const int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
    if (fd < 0) return;
    const bool written = WriteFd(fd, bytes, 0);
    ::close(fd);
    // A new file replaces nothing, so only Wrote is called.
    if (written) model.Wrote(bytes, How("created", rel));
  }

  void AtomicSave(const std::string& rel, const std::string& bytes) {
    const fs::path full = Full(rel);
    // A folder or symlink at the name makes the save do nothing.
    if (Exists(full) && !IsFile(full)) return;
    std::error_code error;
    fs::create_directories(full.parent_path(), error);
    // The temporary name begins with ~, which IsWorkingFile treats as a working file, so no step
    // ever chooses it.
    const fs::path temp = full.parent_path() / ("~" + NameOf(rel) + ".tmp");
    // O_EXCL makes the save do nothing if a temp file of the same name is already there, rather
    // than reusing it.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
    if (fd < 0) return;
    const bool written = WriteFd(fd, bytes, 0);
    ::close(fd);
    if (!written) {
      ::unlink(temp.c_str());
      return;
    }
    if (IsFile(full)) {
      std::string old;
      // SaveOver puts temp over the existing file, and old, passed by reference, is what the model
      // then counts as replaced. On failure the temp is removed and nothing is noted.
      if (!SaveOver(temp, full, world.engine(side).pid(), old)) {
        ::unlink(temp.c_str());
        return;
      }
      model.Replaced(old);
      model.Wrote(bytes, How("saved", rel));
      model.Edited(old, bytes);
    } else if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, full.c_str(), RENAME_NOREPLACE) == 0) {
      model.Wrote(bytes, How("saved", rel));
    } else {
      ::unlink(temp.c_str());
    }
  }

  void Rename(const std::string& from, const std::string& to) {
    // RENAME_NOREPLACE means the user never renames over an item they did not see. A failed rename
    // leaves the step without effect.
    if (::renameat2(AT_FDCWD, Full(from).c_str(), AT_FDCWD, Full(to).c_str(), RENAME_NOREPLACE) != 0) return;
    const fs::path moved = Full(to);
    // The model is told which contents this side relocated, one md5 per regular file, so Settle
    // can match them against service deletes.
    if (IsFile(moved)) {
      model.Relocated(side, Md5Of(ReadWhole(moved)));
      return;
    }
    std::error_code error;
    // For a folder, every regular file below it counts, at any depth. An iteration error ends the
    // walk early.
    for (auto it = fs::recursive_directory_iterator(moved, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
      if (IsFile(it->path())) model.Relocated(side, Md5Of(ReadWhole(it->path())));
  }

  // Takes a file away by moving it out of the sync folder first, so that what
  // was deleted is exactly what the user had.
  void TakeFile(const fs::path& full, int n) {
    // The trash lies under the engine's home, outside the root. The step index and n keep trash
    // names apart within one step.
    const fs::path trash = world.engine(side).home() / "trash" / (std::to_string(index) + "-" + std::to_string(n));
    // If the move fails, nothing counts as deleted.
    if (::rename(full.c_str(), trash.c_str()) != 0) return;
    // The content is read after the move, so whatever the file held at the moment it left the
    // folder is what counts as replaced.
    model.Replaced(ReadWhole(trash));
    ::unlink(trash.c_str());
  }

  void Delete(const std::string& rel, bool wholeFolder) {
    const fs::path full = Full(rel);
    struct stat info {};
    // Nothing at the path means there is nothing to delete.
    if (::lstat(full.c_str(), &info) != 0) return;
    // A file or a symlink is taken on its own.
    if (!S_ISDIR(info.st_mode)) {
      TakeFile(full, 0);
      return;
    }
    if (wholeFolder) {
      // The folder leaves the sync folder in one move.
      const fs::path trash = world.engine(side).home() / "trash" / std::to_string(index);
      // If the folder can't be moved, the step does nothing. Once it is moved, every regular file
      // in it counts as replaced.
      if (::rename(full.c_str(), trash.c_str()) != 0) return;
      std::error_code error;
      for (auto it = fs::recursive_directory_iterator(trash, error); !error && it != fs::recursive_directory_iterator();
           it.increment(error))
        if (it->is_regular_file(error)) model.Replaced(ReadWhole(it->path()));
      fs::remove_all(trash, error);
      return;
    }
    // As rm -r does: the files one by one, then the folders deepest first.
    std::vector<fs::path> entries;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(full, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
      entries.push_back(it->path());
    // Sorts by component count, deepest first, so each folder comes after everything in it; order
    // among equal depths doesn't matter. Example: d/x/f (3 parts) comes before d/x (2 parts).
    std::sort(entries.begin(), entries.end(), [](const fs::path& a, const fs::path& b) {
      return std::distance(a.begin(), a.end()) > std::distance(b.begin(), b.end());
    });
    // The folder itself is handled last.
    entries.push_back(full);
    int n = 0;
    for (const fs::path& entry : entries) {
      struct stat one {};
      // An entry that vanished meanwhile is skipped.
      if (::lstat(entry.c_str(), &one) != 0) continue;
      // rmdir fails on a folder that gained an entry meanwhile, and that failure is ignored, so
      // content that arrived during the delete stays.
      if (S_ISDIR(one.st_mode))
        ::rmdir(entry.c_str());
      else
        TakeFile(entry, n++);
    }
  }
};

// --- the other party, through the service's admin API ------------------------

struct Remote {
  // The service-side party W. Each action reads the service tree afresh and calls the admin API.
  World& world;
  Model& model;
  int index;

  std::string How(const std::string& what, const std::string& rel) const {
    return std::string("W ") + what + " \"" + rel + "\" at step " + std::to_string(index);
  }
  std::string Account() const { return std::string("account=") + World::kAccount; }

  // The id of the folder at rel ("" is the service folder); 0 when there is none.
  std::int64_t FolderId(const Tree& tree, const std::string& rel) const {
    if (rel.empty()) return world.rootId();
    auto it = tree.find(rel);
    // A file at rel is not a folder, so it also gives 0.
    return it != tree.end() && it->second.isDir ? it->second.id : 0;
  }
  std::int64_t ItemId(const Tree& tree, const std::string& rel) const {
    auto it = tree.find(rel);
    return it == tree.end() ? 0 : it->second.id;
  }

  // The party replaces only what it saw: a file that a device's upload put
  // at the name (or changed) after the tree was read at seenG is refused by
  // the service, as it is unknown to the party. Unchecked, that content
  // would be overwritten unseen and counted as lost.
  bool Put(const Tree& tree, std::int64_t seenG, const std::string& rel, const std::string& bytes, const char* what) {
    const std::int64_t parent = FolderId(tree, ParentOf(rel));
    // The write is refused when the parent folder is missing or when ServiceTree left seenG at -1.
    if (parent == 0 || seenG < 0) return false;
    auto it = tree.find(rel);
    // A folder at the name can't be written over.
    if (it != tree.end() && it->second.isDir) return false;
    // The content being replaced is fetched before the put. A new name replaces nothing, so old is
    // empty.
    const std::string old = it != tree.end() ? world.ServiceContent(it->second.id) : std::string();
    const Json::Value reply = world.Admin("put?" + Account() + "&parentId=" + std::to_string(parent) +
                                              "&name=" + Escape(NameOf(rel)) + "&seenG=" + std::to_string(seenG),
                                          bytes);
    // A null reply means the put failed or was refused, and the model is left as it was.
    if (reply.isNull()) return false;
    model.Replaced(old);
    model.Wrote(bytes, How(what, rel));
    model.Edited(old, bytes);
    return true;
  }

  void Write(const std::string& rel, const std::string& bytes) {
    std::int64_t g = -1;
    const Tree tree = world.ServiceTree(&g);
    // On the service, Write and AtomicSave are the same action.
    Put(tree, g, rel, bytes, "put");
  }

  template <class Change>
  void Edit(const std::string& rel, const char* what, Change change) {
    std::int64_t g = -1;
    const Tree tree = world.ServiceTree(&g);
    auto it = tree.find(rel);
    if (it == tree.end() || it->second.isDir) return;
    // change maps the service's current content to the new one. Put refuses it if the file changed
    // since this tree was read.
    Put(tree, g, rel, change(world.ServiceContent(it->second.id)), what);
  }

  void Mkdir(const std::string& rel) {
    const Tree tree = world.ServiceTree();
    const std::int64_t parent = FolderId(tree, ParentOf(rel));
    // A taken name or a missing parent makes this do nothing.
    if (parent == 0 || tree.count(rel)) return;
    world.Admin("mkdir?" + Account() + "&parentId=" + std::to_string(parent) + "&name=" + Escape(NameOf(rel)));
  }

  void Rename(const std::string& from, const std::string& to) {
    const Tree tree = world.ServiceTree();
    const std::int64_t id = ItemId(tree, from);
    if (id == 0 || tree.count(to)) return;
    // With the same parent, this is a rename by id. Otherwise it is a move to the new parent that
    // keeps the old name; ChooseStep only builds such targets with an unchanged name.
    if (ParentOf(from) == ParentOf(to)) {
      world.Admin("rename?" + Account() + "&id=" + std::to_string(id) + "&name=" + Escape(NameOf(to)));
      return;
    }
    const std::int64_t parent = FolderId(tree, ParentOf(to));
    // A missing target folder drops the move.
    if (parent != 0) world.Admin("move?" + Account() + "&id=" + std::to_string(id) + "&parentId=" + std::to_string(parent));
  }

  // Refused, as a write is, when the item or anything in it changed since
  // the tree was read.
  void Delete(const std::string& rel) {
    std::int64_t g = -1;
    const Tree tree = world.ServiceTree(&g);
    const std::int64_t id = ItemId(tree, rel);
    if (id == 0 || g < 0) return;
    if (world.Admin("delete?" + Account() + "&id=" + std::to_string(id) + "&seenG=" + std::to_string(g)).isNull()) return;
    // On success, each file at or below rel in the tree that was read counts as replaced and is
    // noted as deleted on the service, for Settle.
    for (const auto& [path, entry] : tree) {
      if (entry.isDir || !Within(path, rel)) continue;
      model.ReplacedMd5(entry.md5);
      model.DeletedOnService(entry.md5);
    }
  }
};

// Of every 100 rolls, 12 give an empty file, 4 give from 2 MiB up to just under 3.5 MiB, and the
// rest give kHeaderBytes plus 0 to 3999 bytes.
std::int64_t PickSize(std::mt19937_64& random) {
  const int roll = static_cast<int>(random() % 100);
  if (roll < 12) return 0;
  if (roll < 16) return 2 * 1024 * 1024 + static_cast<std::int64_t>(random() % (1536 * 1024));
  return kHeaderBytes + static_cast<std::int64_t>(random() % 4000);
}

template <class T>
const T& Pick(std::mt19937_64& random, const std::vector<T>& from) {
  // from must not be empty. Callers check files and entries first, and folders always holds "".
  return from[random() % from.size()];
}

int RandomPause(std::mt19937_64& random) {
  // Of every 100 pauses, 60 are 0-49, 30 are 50-399 and 10 are 400-1499.
  const int pause = static_cast<int>(random() % 100);
  return pause < 60 ? static_cast<int>(random() % 50) : pause < 90 ? 50 + static_cast<int>(random() % 350)
                                                                   : 400 + static_cast<int>(random() % 1100);
}

// What a side's user sees: the sync folder, or the service folder for W.
Tree UserTree(World& world, int side) {
  return side == kW ? world.ServiceTree() : ReadLocalTree(world.engine(side).root(), false);
}

Step ChooseStep(World& world, std::mt19937_64& random, std::uint64_t tag) {
  Step step;
  step.tag = tag;
  step.pauseMs = RandomPause(random);

  // Weights of the steps, in the order of Op up to ServiceRestart.
  static const int weights[] = {20, 6, 4, 8, 6, 8, 6, 3, 7, 3, 2, 2, 2, 3, 1};
  // The weights add up to 81. Example: a roll of 27 passes 20 and 6 and stops at the third Op,
  // with 1 left over.
  int roll = static_cast<int>(random() % 81);
  int op = 0;
  while (roll >= weights[op]) roll -= weights[op++];
  step.op = static_cast<Op>(op);

  if (step.op == Op::Kill || step.op == Op::Restart) {
    step.side = static_cast<int>(random() % 2);
    // Kill needs a running engine and Restart a stopped one. Otherwise the step becomes a Write,
    // which then gets a side and a path below.
    if (world.engine(step.side).running() != (step.op == Op::Kill)) step.op = Op::Write;
  }
  if (step.op == Op::Fault || step.op == Op::ServiceRestart) {
    step.side = kService;
    if (step.op == Op::Fault) step.text = kFaults[random() % std::size(kFaults)];
    return step;
  }
  if (step.op == Op::Kill || step.op == Op::Restart) return step;

  const int sideRoll = static_cast<int>(random() % 10);
  // Devices A and B each get 4 steps in 10, and W gets 2 in 10.
  step.side = sideRoll < 4 ? kA : sideRoll < 8 ? kB : kW;
  const Tree tree = UserTree(world, step.side);
  std::vector<std::string> folders = {""}, files, entries;
  for (const auto& [path, entry] : tree) {
    // Working files are never a step's target.
    if (IsWorkingFile(path)) continue;
    entries.push_back(path);
    // Only folders under depth 3 take new items, so new files and folders made here have at most 3
    // components.
    if (entry.isDir && Depth(path) < 3) folders.push_back(path);
    if (!entry.isDir) files.push_back(path);
  }
  const bool needsFile = step.op == Op::Append || step.op == Op::Truncate;
  const bool needsEntry = step.op == Op::Rename || step.op == Op::Move || step.op == Op::CaseRename ||
                          step.op == Op::Delete || step.op == Op::Swap;
  // A step with nothing to act on becomes a Write.
  if ((needsFile && files.empty()) || (needsEntry && entries.empty())) step.op = Op::Write;

  switch (step.op) {
    case Op::Write:
    case Op::AtomicSave:
      step.size = PickSize(random);
      // When there are files, 6 times in 10 an existing file is overwritten. Otherwise the name
      // comes from FreeName in a random folder.
      step.path = !files.empty() && random() % 10 < 6 ? Pick(random, files)
                                                      : FreeName(random, tree, Pick(random, folders), false);
      break;
    case Op::Append:
      step.path = Pick(random, files);
      // Appends between kHeaderBytes and kHeaderBytes + 2999 bytes.
      step.size = PickSize(random) % 3000 + kHeaderBytes;
      break;
    case Op::Truncate: {
      step.path = Pick(random, files);
      const std::int64_t size = tree.at(step.path).size;
      // Two times in three, a file longer than kHeaderBytes + 1 keeps between kHeaderBytes and
      // size - 1 bytes; otherwise it is cut to empty. Example: size kHeaderBytes + 10 keeps
      // kHeaderBytes plus 0 to 9.
      step.size = size > kHeaderBytes + 1 && random() % 3 ? kHeaderBytes + static_cast<std::int64_t>(random() % (size - kHeaderBytes)) : 0;
      break;
    }
    case Op::Mkdir:
      step.path = FreeName(random, tree, Pick(random, folders), true);
      break;
    case Op::Rename:
      step.path = Pick(random, entries);
      // The new name is in the same parent and of the same kind, file or folder, as the item.
      step.to = FreeName(random, tree, ParentOf(step.path), tree.at(step.path).isDir);
      break;
    case Op::Move: {
      step.path = Pick(random, entries);
      const std::string target = Pick(random, folders);
      step.to = Join(target, NameOf(step.path));
      // There is no move when the target is the current parent, lies inside the moved item itself,
      // or already holds the name. In those cases to is cleared.
      if (target == ParentOf(step.path) || Within(target, step.path) || tree.count(step.to)) step.to.clear();
      break;
    }
    case Op::CaseRename:
      step.path = Pick(random, entries);
      step.to = Join(ParentOf(step.path), ToggleCase(NameOf(step.path)));
      // A name with no ASCII letter can't change case.
      if (ToggleCase(NameOf(step.path)).empty() || tree.count(step.to)) step.to.clear();
      break;
    case Op::Delete:
      step.path = Pick(random, entries);
      step.size = static_cast<std::int64_t>(random() % 2);  // 1: the folder leaves in one move
      break;
    case Op::Swap:
      step.path = Pick(random, entries);
      // Here size is the length of the content written once the item turns from file to folder or
      // back.
      step.size = PickSize(random);
      break;
    case Op::Burst:
      // Each burst folder takes its name from its step's tag, and holds 10 to 39 files.
      step.path = Join(Pick(random, folders), "burst " + std::to_string(tag % 100000));
      step.size = 10 + static_cast<std::int64_t>(random() % 30);
      break;
    default:
      break;
  }
  // A move or case change with nowhere to go would be no step at all: a new file instead.
  if ((step.op == Op::Move || step.op == Op::CaseRename) && step.to.empty()) {
    step.op = Op::Write;
    step.size = PickSize(random);
    step.path = FreeName(random, tree, Pick(random, folders), false);
  }
  return step;
}

}  // namespace

Chooser::Chooser(World& world, std::mt19937_64& random) : m_world(world), m_random(random) {}

Step Chooser::Next(std::uint64_t tag) {
  // With no trip queued, 1 call in 16 plans one. Queued steps are then handed out in order, ahead
  // of any random choice, each stamped with the current tag.
  if (m_planned.empty() && m_random() % 16 == 0) PlanTrips();
  if (m_planned.empty()) return ChooseStep(m_world, m_random, tag);
  Step step = m_planned.front();
  m_planned.pop_front();
  step.tag = tag;
  return step;
}

void Chooser::PlanTrips() {
  // The trip's side is A or B 4 times in 10 each, and W 2 times in 10.
  const int roll = static_cast<int>(m_random() % 10);
  const int side = roll < 4 ? kA : roll < 8 ? kB : kW;
  std::string origin;
  // origin, passed by reference, is then handed to the rival's trip.
  std::vector<Step> steps = PlanTrip(UserTree(m_world, side), side, {}, m_random, origin);
  if (steps.empty()) return;
  // Only the trip's first step gets a random pause; the rest keep the pauses PlanTrip gave them.
  steps.front().pauseMs = RandomPause(m_random);
  m_planned.assign(steps.begin(), steps.end());
  // Now and then another side takes the same folder on a trip of its own a
  // moment later, before it heard of the first.
  if (m_random() % 5 < 2) {
    // Adding 1 or 2 modulo 3 gives a side other than side.
    const int rival = (side + 1 + static_cast<int>(m_random() % 2)) % 3;
    std::string ignored;
    steps = PlanTrip(UserTree(m_world, rival), rival, origin, m_random, ignored);
    // The rival's first step waits 200 to 1499 before starting.
    if (!steps.empty()) steps.front().pauseMs = 200 + static_cast<int>(m_random() % 1300);
    m_planned.insert(m_planned.end(), steps.begin(), steps.end());
  }
}

void ApplyStep(World& world, Model& model, const Step& step, int index) {
  // Process and service steps never touch the model, and Quiesce does nothing here.
  switch (step.op) {
    case Op::Kill:
      world.engine(step.side).Kill();
      return;
    case Op::Restart:
      world.StartEngine(step.side);
      return;
    case Op::Fault:
      world.Admin("fault?" + step.text);
      return;
    case Op::ServiceRestart:
      world.RestartService();
      return;
    case Op::Quiesce:
      return;
    default:
      break;
  }
  // Each step has one content, built from its tag and size.
  const std::string bytes = Content(step.tag, step.size);

  if (step.side == kW) {
    Remote w{world, model, index};
    switch (step.op) {
      case Op::Write:
      case Op::AtomicSave:
        w.Write(step.path, bytes);
        break;
      case Op::Append:
        // Appends Content(tag, size), the same bytes as bytes above.
        w.Edit(step.path, "appended", [&](const std::string& old) { return old + Content(step.tag, step.size); });
        break;
      case Op::Truncate:
        // Never lengthens a file. A file no longer than size keeps its content, and Put then
        // writes it back unchanged.
        w.Edit(step.path, "truncated", [&](const std::string& old) { return old.substr(0, std::min<size_t>(old.size(), step.size)); });
        break;
      case Op::Mkdir:
        w.Mkdir(step.path);
        break;
      case Op::Rename:
      case Op::Move:
      case Op::CaseRename:
        if (!step.to.empty()) w.Rename(step.path, step.to);
        break;
      case Op::Delete:
        w.Delete(step.path);
        break;
      // If the delete is refused, the old item is still there, so the Mkdir or Write below finds
      // it in the way and does nothing.
      case Op::Swap: {
        const Tree tree = world.ServiceTree();
        auto it = tree.find(step.path);
        if (it == tree.end()) break;
        const bool wasFolder = it->second.isDir;
        w.Delete(step.path);
        if (wasFolder) {
          w.Write(step.path, bytes);
        } else {
          w.Mkdir(step.path);
          w.Write(step.path + "/inner.txt", bytes);
        }
        break;
      }
      case Op::Burst:
        w.Mkdir(step.path);
        for (int i = 0; i < step.size; ++i)
          w.Write(step.path + "/f" + std::to_string(i) + ".txt", Content(step.tag + 1 + i, 64 + i));
        break;
      default:
        break;
    }
    return;
  }

  Local user{world, model, step.side, index};
  switch (step.op) {
    case Op::Write:
      user.Write(step.path, bytes);
      break;
    case Op::Append:
      user.Edit(step.path, "appended", [&](int fd, const std::string& old, std::string& now) {
        now = old + bytes;
        // Only the new bytes are written, at the old end, while the model sees old + bytes.
        return Local::WriteFd(fd, bytes, static_cast<off_t>(old.size()));
      });
      break;
    case Op::Truncate:
      user.Edit(step.path, "truncated", [&](int fd, const std::string& old, std::string& now) {
        // A file no longer than size is left alone, and returning false keeps the model untouched.
        if (static_cast<std::int64_t>(old.size()) <= step.size) return false;
        now = old.substr(0, static_cast<size_t>(step.size));
        return ::ftruncate(fd, step.size) == 0;
      });
      break;
    case Op::AtomicSave:
      user.AtomicSave(step.path, bytes);
      break;
    case Op::Mkdir: {
      std::error_code error;
      // Folders carry no content, so the model isn't told.
      fs::create_directories(user.Full(step.path), error);
      break;
    }
    case Op::Rename:
    case Op::Move:
    case Op::CaseRename:
      if (!step.to.empty()) user.Rename(step.path, step.to);
      break;
    case Op::Delete:
      // A size of 1 moves the folder out whole; 0 removes it entry by entry.
      user.Delete(step.path, step.size == 1);
      break;
    case Op::Swap: {
      const fs::path full = user.Full(step.path);
      if (!user.Exists(full)) break;
      // symlink_status is used, so a symlink to a folder does not count as a folder.
      const bool wasFolder = fs::is_directory(fs::symlink_status(full));
      // The tag's low bit picks how a folder is deleted.
      user.Delete(step.path, (step.tag & 1) != 0);
      if (user.Exists(full)) break;  // something new arrived in the folder meanwhile
      if (wasFolder) {
        user.Write(step.path, bytes);
      } else {
        std::error_code error;
        // If this fails, the Write below creates the folder itself through create_directories.
        fs::create_directory(full, error);
        user.Write(step.path + "/inner.txt", bytes);
      }
      break;
    }
    case Op::Burst:
      // There is no Mkdir first, because Write creates the burst folder along with the first file.
      for (int i = 0; i < step.size; ++i)
        user.Write(step.path + "/f" + std::to_string(i) + ".txt", Content(step.tag + 1 + i, 64 + i));
      break;
    default:
      break;
  }
}

}  // namespace simtest
