#include "client/sync/filter/ProgramChangeIgnoreList.h"

#include <algorithm>

#include "client/sync/SyncEngineLinks.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/watcher/FileSystemEventArgs.h"
#include "common/PathText.h"
#include "win32/Clock.h"

namespace {
ULONGLONG Now() { return win32::CurrentClock().NowMs(); }
bool IsRelocation(int type) { return type == WATCHER_EVENT_RENAMED || type == WATCHER_EVENT_MOVED; }
// A relocation's source as the folders above a path are named.
juce::String SourceKey(const juce::String& path) {
  return path.endsWithChar(Common::kPathSeparator) ? path.dropLastCharacters(1) : path;
}
bool IsArrival(int type) { return type == WATCHER_EVENT_ADDED || type == WATCHER_EVENT_MODIFIED; }
}  // namespace

bool ProgramChangeIgnoreList::TypesMatch(int entryType, int type) {
  if (entryType == type) return true;
  auto contentChange = [](int t) { return t == WATCHER_EVENT_ADDED || t == WATCHER_EVENT_MODIFIED; };
  return contentChange(entryType) && contentChange(type);
}

ULONGLONG ProgramChangeIgnoreList::ExpiryOf(const Entry& e) {
  ULONGLONG expiry = e.addedMs + kEntryLifetimeMs;
  if (e.consumed) expiry = std::min(expiry, e.consumedMs + kContentsWindowMs);
  return expiry;
}

void ProgramChangeIgnoreList::DropExpired(ULONGLONG nowMs) {
  if (nowMs < m_nextExpiryMs) return;
  ULONGLONG next = ~0ULL;
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    const ULONGLONG expiry = ExpiryOf(*it);
    if (nowMs >= expiry) {
      Erase(it++);
    } else {
      next = std::min(next, expiry);
      ++it;
    }
  }
  m_nextExpiryMs = next;
}

void ProgramChangeIgnoreList::Erase(Entries::iterator it) {
  auto remove = [it](std::vector<Entries::iterator>& list) {
    auto at = std::find(list.begin(), list.end(), it);
    if (at != list.end()) list.erase(at);
  };
  auto byPaths = m_byPaths.find(Paths{it->path, it->newPath});
  if (byPaths != m_byPaths.end()) {
    remove(byPaths->second);
    if (byPaths->second.empty()) m_byPaths.erase(byPaths);
  }
  if (it->type == WATCHER_EVENT_REMOVED) remove(m_removals);
  if (IsRelocation(it->type)) {
    remove(m_relocations);
    auto from = m_relocationsFrom.find(SourceKey(it->path));
    if (from != m_relocationsFrom.end()) {
      remove(from->second);
      if (from->second.empty()) m_relocationsFrom.erase(from);
    }
  }
  m_entries.erase(it);
}

ProgramChangeIgnoreList::Entries::iterator ProgramChangeIgnoreList::FindWaiting(const juce::String& path,
                                                                                const juce::String& newPath, int type,
                                                                                bool sameType) {
  auto byPaths = m_byPaths.find(Paths{path, newPath});
  if (byPaths == m_byPaths.end()) return m_entries.end();
  for (Entries::iterator it : byPaths->second) {
    if (it->consumed) continue;
    if (sameType ? it->type == type : TypesMatch(it->type, type)) return it;
  }
  return m_entries.end();
}

void ProgramChangeIgnoreList::Add(const juce::String& path, const juce::String& newPath, int type) {
  const juce::ScopedLock guard(m_lock);
  ULONGLONG now = Now();
  DropExpired(now);
  auto equal = FindWaiting(path, newPath, type, true);
  if (equal != m_entries.end() && !UndoneSince(*equal)) {
    equal->addedMs = now;
    return;
  }
  auto it = m_entries.insert(m_entries.end(), Entry{path, newPath, type, now, m_nextOrder++, false, 0});
  m_byPaths[Paths{path, newPath}].push_back(it);
  if (type == WATCHER_EVENT_REMOVED) m_removals.push_back(it);
  if (IsRelocation(type)) {
    m_relocations.push_back(it);
    m_relocationsFrom[SourceKey(path)].push_back(it);
  }
  m_nextExpiryMs = std::min(m_nextExpiryMs, ExpiryOf(*it));
}

bool ProgramChangeIgnoreList::UndoneSince(const Entry& e) const {
  // The lists are in the order listed: only the entries after e are looked at.
  if (IsArrival(e.type)) {
    for (auto r = m_removals.rbegin(); r != m_removals.rend() && (*r)->order > e.order; ++r)
      if ((*r)->path == e.newPath || SyncHelper::IsUnderFolder((*r)->path, e.newPath)) return true;
    return false;
  }
  if (e.type == WATCHER_EVENT_REMOVED) {
    auto byPaths = m_byPaths.find(Paths{e.path, e.newPath});
    if (byPaths != m_byPaths.end())
      for (Entries::iterator later : byPaths->second)
        if (later->order > e.order && IsArrival(later->type)) return true;
    for (auto r = m_relocations.rbegin(); r != m_relocations.rend() && (*r)->order > e.order; ++r)
      if ((*r)->newPath == e.path) return true;
    return false;
  }
  if (IsRelocation(e.type)) {
    for (auto r = m_relocations.rbegin(); r != m_relocations.rend() && (*r)->order > e.order; ++r)
      if ((*r)->path == e.newPath) return true;
  }
  return false;
}

bool ProgramChangeIgnoreList::CheckAndRemove(const juce::String& path, const juce::String& newPath, int type,
                                             bool coverContents) {
  const juce::ScopedLock guard(m_lock);
  ULONGLONG now = Now();
  DropExpired(now);
  auto it = FindWaiting(path, newPath, type, false);
  // The watcher reports changes in the order they happened, and may fold
  // several into one report (an item made and removed at once comes as its
  // removal, or as nothing). So what the program listed at a path before the
  // change reported is done with: its report came already, or was folded
  // into this one, and will not come on its own. Left waiting, it would take
  // the user's next change there for the program's.
  //
  // The program made or changed an item here and listed its removal since,
  // and something stands here: that is another item, whichever of the
  // program's reports came.
  const ULONGLONG removedAgain =
      it != m_entries.end() && IsArrival(type) && IsArrival(it->type) ? RemovedAgainAt(newPath) : 0;
  if (removedAgain != 0) {
    it = m_entries.end();
    ForgetArrivalsAtOrUnder(newPath, removedAgain);
  }
  const bool own = it != m_entries.end();
  const ULONGLONG ownOrder = own ? it->order : 0;
  std::vector<Entries::iterator> done;
  if (type == WATCHER_EVENT_REMOVED) {
    // What the program made or changed at the path, or inside it, is gone.
    if (own) ForgetArrivalsAtOrUnder(newPath, ownOrder);
  } else if (auto byPaths = m_byPaths.find(Paths{newPath, newPath}); byPaths != m_byPaths.end()) {
    // Something new came to the path: what is removed there from now on is
    // the new item's. (A removal listed after the program's own arrival is
    // still to come.)
    for (Entries::iterator removal : byPaths->second)
      if (removal != it && removal->type == WATCHER_EVENT_REMOVED &&
          (removal->consumed || !own || removal->order < ownOrder))
        done.push_back(removal);
  }
  if (own) {
    if (it->type == WATCHER_EVENT_REMOVED)
      Consume(it, now);  // kept a while for the removals of its contents
    else
      Erase(it);
  }
  for (Entries::iterator e : done) Erase(e);
  if (own) return true;
  if (type == WATCHER_EVENT_REMOVED && coverContents) {
    for (Entries::iterator removal : m_removals) {
      if (!SyncHelper::IsUnderFolder(removal->path, path)) continue;
      // A folder there now is a new one, or one whose removal has not begun:
      // what leaves it is the user's (the program lists each item it removes
      // from a folder on its own).
      if (juce::File(removal->path).isDirectory()) continue;
      return true;
    }
  }
  return false;
}

ULONGLONG ProgramChangeIgnoreList::RemovedAgainAt(const juce::String& path) {
  auto byPaths = m_byPaths.find(Paths{path, path});
  if (byPaths == m_byPaths.end()) return 0;
  Entries::iterator last = m_entries.end();
  for (Entries::iterator e : byPaths->second)
    if (!e->consumed && IsArrival(e->type)) last = e;
  if (last == m_entries.end()) return 0;
  // The removals are in the order listed: only those after the arrival are
  // looked at, the cheap test on the start of the path first.
  for (auto r = m_removals.rbegin(); r != m_removals.rend() && (*r)->order > last->order; ++r) {
    const juce::String& removed = (*r)->path;
    if (path.startsWith(removed) && SyncHelper::IsAtOrUnderFolder(removed, path))
      return juce::File(path).exists() ? (*r)->order : 0;
  }
  return 0;
}

void ProgramChangeIgnoreList::ForgetArrivalsAtOrUnder(const juce::String& path, ULONGLONG before) {
  std::vector<Entries::iterator> gone;
  for (auto e = m_entries.begin(); e != m_entries.end() && e->order < before; ++e) {
    if (e->consumed || !IsArrival(e->type) || !e->newPath.startsWith(path)) continue;
    if (SyncHelper::IsAtOrUnderFolder(path, e->newPath)) gone.push_back(e);
  }
  for (Entries::iterator e : gone) Erase(e);
}

bool ProgramChangeIgnoreList::CheckAndRemoveUnseenRename(const juce::String& path,
                                                          const std::function<bool(const juce::String&)>& ownSource) {
  const juce::ScopedLock guard(m_lock);
  DropExpired(Now());
  for (Entries::iterator relocation : m_relocations) {
    if (relocation->type != WATCHER_EVENT_RENAMED || relocation->newPath != path || !ownSource(relocation->path))
      continue;
    const juce::String source = relocation->path;
    Erase(relocation);
    for (auto added = FindWaiting(source, source, WATCHER_EVENT_ADDED, false); added != m_entries.end();
         added = FindWaiting(source, source, WATCHER_EVENT_ADDED, false))
      Erase(added);
    return true;
  }
  return false;
}

void ProgramChangeIgnoreList::Consume(Entries::iterator removal, ULONGLONG nowMs) {
  removal->consumed = true;
  removal->consumedMs = nowMs;
  m_nextExpiryMs = std::min(m_nextExpiryMs, ExpiryOf(*removal));
}

bool ProgramChangeIgnoreList::Withdraw(const juce::String& path, const juce::String& newPath, int type) {
  const juce::ScopedLock guard(m_lock);
  DropExpired(Now());
  auto it = FindWaiting(path, newPath, type, false);
  if (it == m_entries.end()) return false;
  Erase(it);
  return true;
}

void ProgramChangeIgnoreList::ForgetAdditionsAt(const juce::String& path) {
  const juce::ScopedLock guard(m_lock);
  ForgetArrivalsAtOrUnder(path, m_nextOrder);
}

juce::String ProgramChangeIgnoreList::FollowRelocations(const juce::String& path) {
  const juce::ScopedLock guard(m_lock);
  DropExpired(Now());
  // The relocations apply in the order listed, each to where the path is
  // after the ones before: the next to apply is the first listed after the
  // last applied whose source is a folder above the path as it is now.
  juce::String followed = path;
  ULONGLONG after = 0;
  for (;;) {
    const Entry* next = nullptr;
    for (juce::String folder = Common::String_GetParentPath(followed);;) {
      auto from = m_relocationsFrom.find(folder);
      if (from != m_relocationsFrom.end()) {
        for (Entries::iterator relocation : from->second) {
          if (relocation->order <= after) continue;
          if (!next || relocation->order < next->order) next = &*relocation;
          break;
        }
      }
      const juce::String up = Common::String_GetParentPath(folder);
      if (up == folder) break;
      folder = up;
    }
    if (!next) return followed;
    followed = next->newPath + followed.substring(next->path.length());
    after = next->order;
  }
}

bool ProgramChangeIgnoreList::IsInRelocatedFolderUnreported(const juce::String& path) {
  const juce::ScopedLock guard(m_lock);
  DropExpired(Now());
  // Asked seldom (a missing file), so the relocations are walked whole.
  bool inside = false;
  for (Entries::iterator relocation : m_relocations) {
    if (relocation->path == path) return false;  // a file the program moved aside
    if (SyncHelper::IsUnderFolder(relocation->newPath, path)) inside = true;
  }
  return inside;
}

juce::String ProgramChangeIgnoreList::PlaceAfterOwnMove(const juce::String& path) {
  const juce::ScopedLock guard(m_lock);
  DropExpired(Now());
  auto from = m_relocationsFrom.find(SourceKey(path));
  if (from == m_relocationsFrom.end()) return path;
  const Entry* last = nullptr;
  for (Entries::iterator relocation : from->second)
    if (relocation->path == path && (!last || relocation->order > last->order)) last = &*relocation;
  return last ? last->newPath : path;
}

int ProgramChangeIgnoreList::GetCount() {
  const juce::ScopedLock guard(m_lock);
  DropExpired(Now());
  return static_cast<int>(m_entries.size());
}

void ProgramChangeIgnoreList::InstallAsEngineLink() {
  SyncEngineLinks links;
  links.ignoreProgramChange = [this](const juce::String& oldPath, const juce::String& newPath, int type) {
    Add(oldPath, newPath, type);
  };
  links.unignoreProgramChange = [this](const juce::String& oldPath, const juce::String& newPath, int type) {
    return Withdraw(oldPath, newPath, type);
  };
  links.placeAfterOwnMove = [this](const juce::String& path) { return PlaceAfterOwnMove(path); };
  InstallSyncEngineLinks(links);
}
