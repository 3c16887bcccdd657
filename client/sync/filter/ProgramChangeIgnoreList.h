#pragma once
// The changes the program is about to make to the local disk itself (a
// download, a local create, rename, move or delete for the service), listed
// before the disk is touched so that the watcher's report of them is not sent
// back to the service. The file-watch message filter consumes an entry when
// the matching report arrives; the code that added it removes it again when
// its change did not happen.
//
// Entries do not live for ever: one whose report never came is dropped after
// kEntryLifetimeMs, so a stale entry cannot swallow a later change the user
// makes. The removal of a folder also covers the removals of what was inside
// it, which arrive as reports of their own, for kContentsWindowMs after the
// folder's own report (or until the entry expires), while no folder is at its
// path again. A removal whose path was filled again since is done with,
// whether or not its own report came. Time is the process clock.
//
// Any thread; one lock makes Add and CheckAndRemove atomic with each other.
//
// A burst of downloads lists thousands of entries before the watcher's reports
// of them come through; entries are found by their paths, and the list is
// walked for expired entries only once one may have expired.
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

#include <juce_core/juce_core.h>

#include "win32/WinDef.h"

class ProgramChangeIgnoreList {
 public:
  static constexpr ULONGLONG kEntryLifetimeMs = 10 * 60 * 1000;
  static constexpr ULONGLONG kContentsWindowMs = 60 * 1000;

  // Types are the watcher's: 1 added, 2 removed, 3 modified (path = new path
  // = the changed path), 4 renamed, 5 moved (path = old, new path = new).
  // An equal entry that is still waiting is not listed twice (its time starts
  // again), unless the program listed the change's undoing since (the
  // removal of what it made, an arrival where it removed, the move back):
  // the change is then made anew, and its report comes on its own.
  void Add(const juce::String& path, const juce::String& newPath, int type);
  // True when a waiting entry matches (and is consumed): equal paths, exactly,
  // and the same type, where additions and modifications match each other. A
  // removal also matches when a removal of a folder above it is listed and
  // no folder stands at that folder's path.
  //
  // The watcher reports in order, and may fold an item made and removed at
  // once into its removal or into nothing, so a report settles what the
  // program listed at the path before: the program's removal ends its
  // additions and changes at and inside the path listed before it; a report
  // of something new coming to a path ends the removals of that path listed
  // before it. An addition or change reported while something stands at a
  // path where the program listed a removal after its own last addition is
  // not the program's: the program removed what it made there.
  //
  // Without coverContents, a removal matches only an entry of its own path:
  // the caller knows the item was not in the folder when the program removed
  // it.
  bool CheckAndRemove(const juce::String& path, const juce::String& newPath, int type, bool coverContents = true);

  // The watcher reported an addition at path where the program renamed one
  // of its own files (a source that ownSource accepts) and never reported the
  // rename: a folder made a moment before was first listed after the rename,
  // so the listing found the file at its last name and the making and the
  // rename under the old name went unseen. The rename's entry and the
  // additions listed at its source are consumed. True when one was.
  bool CheckAndRemoveUnseenRename(const juce::String& path, const std::function<bool(const juce::String&)>& ownSource);

  // The change announced did not happen: the first waiting entry that
  // matches as in CheckAndRemove is dropped whole (a removal is not kept for
  // contents that stay). True when one was.
  bool Withdraw(const juce::String& path, const juce::String& newPath, int type);

  // The user removed what stands at the path: an addition or change of it,
  // or of anything inside a folder there, that the program announced and
  // whose report is still to come is no longer the program's, and does not
  // swallow what the user puts there next.
  void ForgetAdditionsAt(const juce::String& path);

  // The path a file inside a folder the program renamed or moved has now,
  // while the watcher's report of that folder's relocation is still to come:
  // path rewritten by the waiting renames and moves above it, in the order
  // listed (path itself when none is).
  juce::String FollowRelocations(const juce::String& path);

  // A folder above the path is one the program renamed or moved to its place,
  // that relocation's report still to come, and the program moved nothing
  // away from the path itself: an item the rows place there and that is
  // missing left the folder here at the user's hand.
  bool IsInRelocatedFolderUnreported(const juce::String& path);

  // Where the program moved the item at path itself, while the watcher's
  // report of that move is still to come: the newest waiting rename or move
  // listed from path (path itself when none is).
  juce::String PlaceAfterOwnMove(const juce::String& path);

  // Entries still listed (waiting or covering a folder's contents).
  int GetCount();

  // Makes this list the one the engine's operations and registries add to and
  // withdraw from (SyncEngineLinks::ignoreProgramChange and
  // unignoreProgramChange); the owner clears the links before the list ends.
  void InstallAsEngineLink();

 private:
  struct Entry {
    juce::String path;
    juce::String newPath;
    int type = 0;
    ULONGLONG addedMs = 0;
    ULONGLONG order = 0;  // the place in the order listed (several may be listed in one millisecond)
    bool consumed = false;  // a folder removal kept for its contents
    ULONGLONG consumedMs = 0;
  };

  using Entries = std::list<Entry>;
  using Paths = std::pair<juce::String, juce::String>;  // path, new path
  struct PathsHash {
    size_t operator()(const Paths& paths) const {
      // Unsigned, so the mixing wraps instead of overflowing.
      return static_cast<size_t>(paths.first.hashCode64()) * 31 + static_cast<size_t>(paths.second.hashCode64());
    }
  };

  static bool TypesMatch(int entryType, int type);
  static ULONGLONG ExpiryOf(const Entry& e);
  // The program listed the undoing of e's change after e: the same change
  // listed again is made anew.
  bool UndoneSince(const Entry& e) const;
  void DropExpired(ULONGLONG nowMs);
  // The first waiting entry with these paths whose type matches, in the order listed.
  Entries::iterator FindWaiting(const juce::String& path, const juce::String& newPath, int type, bool sameType);
  void Erase(Entries::iterator it);
  // A removal's report came (or was folded into another): it stays a while
  // for the removals of what the folder held.
  void Consume(Entries::iterator removal, ULONGLONG nowMs);
  // Something stands at the path, and the program listed the removal of the
  // item it last announced there (or of a folder above it) after announcing
  // it: what stands there now is not the program's. The order of that
  // removal; 0 when the item standing may be the program's.
  ULONGLONG RemovedAgainAt(const juce::String& path);
  // Drops the waiting additions and changes at the path or inside it that
  // were listed before `before`.
  void ForgetArrivalsAtOrUnder(const juce::String& path, ULONGLONG before);

  juce::CriticalSection m_lock;
  Entries m_entries;  // in the order they were listed
  // The entries of each pair of paths, in the order they were listed.
  std::unordered_map<Paths, std::vector<Entries::iterator>, PathsHash> m_byPaths;
  std::vector<Entries::iterator> m_removals;  // the removals, in the order they were listed
  std::vector<Entries::iterator> m_relocations;  // the renames and moves, in the order they were listed
  // The renames and moves by the path they left (no trailing separator), each
  // list in the order listed: a path is followed by looking up the folders
  // above it, not by going through every download's rename.
  struct StringHash {
    size_t operator()(const juce::String& s) const { return static_cast<size_t>(s.hashCode64()); }
  };
  std::unordered_map<juce::String, std::vector<Entries::iterator>, StringHash> m_relocationsFrom;
  ULONGLONG m_nextOrder = 1;
  // No entry expires before this time (it may be earlier than the first expiry).
  ULONGLONG m_nextExpiryMs = ~0ULL;
};
