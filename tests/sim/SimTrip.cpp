/*
 * Plans a trip on a copy of one side's tree, without working files. Plan updates that copy and the
 * folder's current path after every step it adds, so each later step names paths as the earlier
 * ones leave them and a move that cannot happen there is not planned. PlanTrip picks the folder,
 * then alternates moves from MoveOnce with changes from ChangeInside.
 */
#include "SimTrip.h"

#include "SimPaths.h"

namespace simtest {

namespace {

// Relocate refuses a target deeper than this.
constexpr int kMaxDepth = 4;

template <class T>
const T& Pick(std::mt19937_64& random, const std::vector<T>& from) {
  // The vector must not be empty; each caller here makes sure it is not.
  return from[random() % from.size()];
}

struct Plan {
  Tree tree;  // the side's tree as the steps planned so far leave it
  int side;
  std::mt19937_64& random;
  std::string origin, folder;  // where the folder was, where it is now
  std::vector<Step> steps;

  // Steps get no tag and no pause here.
  void Add(Op op, const std::string& path, const std::string& to = {}, std::int64_t size = 0) {
    Step step;
    step.op = op;
    step.side = side;
    step.path = path;
    step.to = to;
    step.size = size;
    steps.push_back(step);
  }

  // Renames or moves what is at from, with all below it.
  bool Relocate(Op op, const std::string& from, const std::string& to) {
    // Refused: an empty or unchanged target, a taken name, a move into itself (a to a/b), or too
    // deep.
    if (to.empty() || to == from || tree.count(to) || Within(to, from) || Depth(to) > kMaxDepth) return false;
    // The target's parent must already exist, unless the target is at the top.
    if (!ParentOf(to).empty() && !tree.count(ParentOf(to))) return false;
    Add(op, from, to);
    Tree moved;
    for (auto it = tree.begin(); it != tree.end();) {
      if (Within(it->first, from)) {
        // The prefix is rewritten: moving a/b to x turns a/b/c.txt into x/c.txt.
        moved[to + it->first.substr(from.size())] = it->second;
        it = tree.erase(it);
      } else {
        ++it;
      }
    }
    tree.merge(moved);
    // The folder follows when it or a folder above it moved.
    if (Within(folder, from)) folder = to + folder.substr(from.size());
    return true;
  }

  // Everything under top of one kind (folders or files), top itself excluded.
  std::vector<std::string> Below(const std::string& top, bool folders) const {
    std::vector<std::string> out;
    for (const auto& [path, entry] : tree)
      if (path != top && Within(path, top) && entry.isDir == folders) out.push_back(path);
    return out;
  }

  // Into a sibling or a sibling's folder, up to the grandparent, or into a
  // sibling of the parent; into a new sibling when there is none.
  bool MoveAside() {
    const std::string parent = ParentOf(folder), name = NameOf(folder);
    std::vector<std::string> targets;
    // The grandparent, when the folder has a parent.
    if (!parent.empty()) targets.push_back(ParentOf(parent));
    for (const auto& [path, entry] : tree) {
      // Not the parent (the move would change nothing), and not the folder or anything in it.
      if (!entry.isDir || path == parent || Within(path, folder)) continue;
      const std::string above = ParentOf(path);
      if (above == parent || ParentOf(above) == parent || (!parent.empty() && above == ParentOf(parent)))
        targets.push_back(path);
    }
    // With no target, a new sibling is made by a planned Mkdir first.
    if (targets.empty()) {
      const std::string sibling = FreeName(random, tree, parent, true);
      Add(Op::Mkdir, sibling);
      tree[sibling].isDir = true;
      targets.push_back(sibling);
    }
    // Can still fail, for one when the target folder already holds the name.
    return Relocate(Op::Move, folder, Join(Pick(random, targets), name));
  }

  // A folder above renamed: now and then to the name the folder left free.
  bool RenameAbove() {
    std::vector<std::string> above;
    for (std::string at = ParentOf(folder); !at.empty(); at = ParentOf(at)) above.push_back(at);
    if (above.empty()) return false;
    const std::string& renamed = Pick(random, above);
    const std::string freed = Join(ParentOf(renamed), NameOf(origin));
    // Half the time, when the folder has left its origin and the renamed folder sits beside it:
    // origin p/f moved to p/g/f, p/g renamed to p/f, leaves the folder at p/f/f.
    if (folder != origin && ParentOf(renamed) == ParentOf(origin) && !tree.count(freed) && random() % 2)
      return Relocate(Op::Rename, renamed, freed);
    return Relocate(Op::Rename, renamed, FreeName(random, tree, ParentOf(renamed), true));
  }

  // A file inside renamed, deleted, appended to, or a new one written.
  void ChangeInside() {
    const std::vector<std::string> files = Below(folder, false);
    // With no files only a new one can be written. Sizes run from the header's length to 1999
    // bytes more.
    const int kind = files.empty() ? 3 : static_cast<int>(random() % 4);
    const std::int64_t size = kHeaderBytes + static_cast<std::int64_t>(random() % 2000);
    if (kind == 0) {
      const std::string& file = Pick(random, files);
      Relocate(Op::Rename, file, FreeName(random, tree, ParentOf(file), false));
    } else if (kind == 1) {
      const std::string& file = Pick(random, files);
      Add(Op::Delete, file);
      tree.erase(file);
    } else if (kind == 2) {
      Add(Op::Append, Pick(random, files), {}, size);
    } else {
      std::vector<std::string> folders = Below(folder, true);
      folders.push_back(folder);
      const std::string file = FreeName(random, tree, Pick(random, folders), false);
      Add(Op::Write, file, {}, size);
      // The planned tree tracks only paths, so the entry carries no content.
      tree[file] = Entry{};
    }
  }

  void MoveOnce() {
    // Kinds 2 and 3 both move aside, so that one comes up twice as often.
    const int kind = static_cast<int>(random() % 6);
    bool done = false;
    if (kind == 0) done = Relocate(Op::Rename, folder, FreeName(random, tree, ParentOf(folder), true));
    const std::string toggled = ToggleCase(NameOf(folder));  // empty for a name without letters
    if (kind == 1 && !toggled.empty() && Relocate(Op::CaseRename, folder, Join(ParentOf(folder), toggled))) {
      ChangeInside();  // a change right after a case-only rename
      done = true;
    }
    if (kind == 2 || kind == 3) done = MoveAside();
    if (kind == 4) done = RenameAbove();
    if (kind == 5 && ParentOf(folder) != ParentOf(origin))
      done = Relocate(Op::Move, folder, Join(ParentOf(origin), NameOf(folder)));  // straight back
    // Any kind that did not happen falls back to a move aside, whose own result is not checked.
    if (!done) MoveAside();
  }
};

}  // namespace

std::vector<Step> PlanTrip(const Tree& tree, int side, const std::string& focus, std::mt19937_64& random,
                            std::string& origin) {
  // The plan starts empty and is filled from the side's tree below.
  Plan plan{{}, side, random, {}, {}, {}};
  std::vector<std::string> folders;
  for (const auto& [path, entry] : tree) {
    // Working files are left out, so no step of the trip names one.
    if (IsWorkingFile(path)) continue;
    plan.tree[path] = entry;
    if (entry.isDir) folders.push_back(path);
  }
  if (folders.empty()) return {};
  auto it = plan.tree.find(focus);
  // The focus is used only when it is a folder in the tree.
  origin = it != plan.tree.end() && it->second.isDir ? focus : Pick(random, folders);
  plan.origin = plan.folder = origin;
  // One trip in three starts with a change inside.
  if (random() % 3 == 0) plan.ChangeInside();
  // One to four moves, each followed by a change at two in five.
  for (int moves = 1 + static_cast<int>(random() % 4); moves > 0; --moves) {
    plan.MoveOnce();
    if (random() % 5 < 2) plan.ChangeInside();
  }
  return plan.steps;
}

}  // namespace simtest
