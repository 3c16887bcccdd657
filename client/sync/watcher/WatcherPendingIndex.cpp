/*
 * Builds and maintains the look-ups behind CWatcherPendingIndex. The constructor numbers each
 * record's path, other path and file name, links the records into a doubly linked list in their
 * original order, and files each record and each adjacent pair under their keys. Erase and Replace
 * first drop every entry that mentions the record, then change the list or the record, and then
 * add back what now holds, so a pair that becomes adjacent through an erase is indexed as well.
 * Each key maps a term to a Positions set: the ordered, live positions that FirstAfter, Has and
 * EraseBetween search.
 */
#include "client/sync/watcher/WatcherPendingIndex.h"

#include <algorithm>

#include "client/sync/watcher/FileSystemEventArgs.h"
#include "common/PathText.h"

namespace {

constexpr wchar_t kSeparator = Common::kPathSeparator;

// Whether Common::ReparsePath leaves the path as it is: no foreign separator,
// no doubled separator (nor a stray NUL, which the text functions stop at).
bool IsNormal(std::wstring_view path) {
  // The doubled separator that IsNormal searches for.
  const wchar_t twice[2] = {kSeparator, kSeparator};
  return path.find(Common::kForeignPathSeparator) == std::wstring_view::npos &&
         path.find(std::wstring_view(twice, 2)) == std::wstring_view::npos &&
         path.find(L'\0') == std::wstring_view::npos;
}

// The view stays valid only while the CString is neither changed nor destroyed.
std::wstring_view ViewOf(const CString& text) { return text.str(); }

}  // namespace

// A path that is not normal, or that ends with the separator, goes through
// Common::GetFileNameFromPath and is held in spare. Otherwise the name is the tail after the last
// separator: for a folder, a separator and c.txt it is c.txt, and a path without a separator is
// its own name.
std::wstring_view FileNameView(const CString& path, CString& spare) {
  std::wstring_view text = ViewOf(path);
  if (!IsNormal(text) || (!text.empty() && text.back() == kSeparator)) {
    spare = Common::GetFileNameFromPath(path);
    return ViewOf(spare);
  }
  size_t cut = text.rfind(kSeparator);
  return cut == std::wstring_view::npos ? text : text.substr(cut + 1);
}

std::wstring_view FileDirView(const CString& path, CString& spare) {
  std::wstring_view text = ViewOf(path);
  if (!IsNormal(text)) {
    spare = Common::GetFileDirFromPath(path);
    return ViewOf(spare);
  }
  size_t cut = text.rfind(kSeparator);
  // Without a separator the folder ends at a drive colon: "C:x" gives "C:", and text with neither
  // gives an empty view.
  if (cut == std::wstring_view::npos) cut = text.rfind(L':');
  return cut == std::wstring_view::npos ? std::wstring_view() : text.substr(0, cut + 1);
}

CWatcherPendingIndex::CWatcherPendingIndex(std::vector<WatcherEvent> records)
    : m_records(std::move(records)),
      m_path(m_records.size()),
      m_other(m_records.size()),
      m_name(m_records.size()),
      m_prev(m_records.size()),
      m_next(m_records.size()) {
  size_t count = m_records.size();
  // Sized for about two texts per record; the map still grows if more are needed.
  m_ids.reserve(count * 2);
  // m_ids is still empty here, so Intern skips its early return and gives the empty text number 0.
  Intern(std::wstring_view());  // number kEmptyText
  for (size_t i = 0; i < count; ++i) {
    MakeTexts(i);
    m_prev[i] = i == 0 ? kNone : i - 1;
    m_next[i] = i + 1 == count ? kNone : i + 1;
  }
  m_head = count ? 0 : kNone;
  for (auto& keys : m_keys) keys.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    // Each record is filed once, and each adjacent pair once, through the pair that starts at it.
    Single(i, Change::kAdd);
    if (m_next[i] != kNone) Pair(i, m_next[i], Change::kAdd);
  }
}

CWatcherPendingIndex::TextId CWatcherPendingIndex::Find(std::wstring_view text) const {
  auto found = m_ids.find(text);
  return found == m_ids.end() ? kUnknownText : found->second;
}

std::wstring_view CWatcherPendingIndex::Keep(std::wstring_view text) {
  constexpr size_t kBlockSize = 64 * 1024;
  // A text that does not fit in the rest of the current block starts a new block, leaving that
  // rest unused. For example, with 100 characters free, a 200-character text gets a new block of
  // 65536 characters, which leaves 65336 free.
  if (text.size() > m_freeCount) {
    // A text longer than a whole block gets a block of exactly its own size.
    size_t size = std::max(kBlockSize, text.size());
    m_blocks.push_back(std::make_unique<wchar_t[]>(size));
    m_free = m_blocks.back().get();
    m_freeCount = size;
  }
  std::copy(text.begin(), text.end(), m_free);
  std::wstring_view kept(m_free, text.size());
  m_free += text.size();
  m_freeCount -= text.size();
  return kept;
}

CWatcherPendingIndex::TextId CWatcherPendingIndex::Intern(std::wstring_view text) {
  if (text.empty() && !m_ids.empty()) return kEmptyText;  // most records have no other path
  auto found = m_ids.find(text);
  if (found != m_ids.end()) return found->second;
  // Numbers are dense, since each new text gets the count so far, so every number is below
  // TextCount.
  TextId id = static_cast<TextId>(m_ids.size());
  // The key is the index's own copy, because the caller's view may not outlive this call.
  m_ids.emplace(Keep(text), id);
  return id;
}

// spare lives only for this call; Intern copies the name before spare is destroyed.
void CWatcherPendingIndex::MakeTexts(size_t at) {
  const WatcherEvent& e = m_records[at];
  CString spare;
  m_path[at] = Intern(ViewOf(e.path));
  m_other[at] = Intern(ViewOf(e.otherPath));
  m_name[at] = Intern(FileNameView(e.path, spare));
}

bool CWatcherPendingIndex::Positions::Contains(size_t at) const {
  return at == m_first || std::binary_search(m_rest.begin(), m_rest.end(), at);
}

// Returns the lowest position above `after`, or kNone. For positions {3, 7, 9} and after = 7,
// m_first is not above 7, so upper_bound finds 9.
size_t CWatcherPendingIndex::Positions::FirstAfter(size_t after) const {
  if (Empty() || m_first > after) return m_first;
  auto next = std::upper_bound(m_rest.begin(), m_rest.end(), after);
  return next == m_rest.end() ? kNone : *next;
}

// Keeps m_first as the lowest position and ignores duplicates. For example, {5, [8]} with 2
// inserted becomes {2, [5, 8]}.
void CWatcherPendingIndex::Positions::Insert(size_t at) {
  if (Empty()) {
    m_first = at;
  } else if (at < m_first) {
    m_rest.insert(m_rest.begin(), m_first);
    m_first = at;
  } else if (at != m_first) {
    auto place = std::lower_bound(m_rest.begin(), m_rest.end(), at);
    if (place == m_rest.end() || *place != at) m_rest.insert(place, at);
  }
}

// Removing the first position promotes the lowest of the rest; a position that is not present is
// left alone.
void CWatcherPendingIndex::Positions::Remove(size_t at) {
  if (at == m_first) {
    m_first = m_rest.empty() ? kNone : m_rest.front();
    if (!m_rest.empty()) m_rest.erase(m_rest.begin());
    return;
  }
  auto place = std::lower_bound(m_rest.begin(), m_rest.end(), at);
  if (place != m_rest.end() && *place == at) m_rest.erase(place);
}

// Adding creates the term's entry on demand. Dropping erases an entry once it is empty, so the
// maps never keep empty sets, and dropping a term that is not present does nothing.
void CWatcherPendingIndex::Apply(Key key, Term term, size_t at, Change change) {
  auto& map = m_keys[key];
  if (change == Change::kAdd) {
    map[term].Insert(at);
    return;
  }
  auto found = map.find(term);
  if (found == map.end()) return;
  found->second.Remove(at);
  if (found->second.Empty()) map.erase(found);
}

// Errors, starts, stops and any other type are not indexed; renames and moves are filed under both
// the path they left and the path they took.
void CWatcherPendingIndex::Single(size_t at, Change change) {
  switch (m_records[at].type) {
    case WATCHER_EVENT_REMOVED:
      Apply(kRemovedByPath, One(m_path[at]), at, change);
      Apply(kRemovedByName, One(m_name[at]), at, change);
      break;
    case WATCHER_EVENT_ADDED:
      Apply(kAddedByPath, One(m_path[at]), at, change);
      Apply(kAddedByName, One(m_name[at]), at, change);
      break;
    case WATCHER_EVENT_MODIFIED:
      Apply(kModifiedByPath, One(m_path[at]), at, change);
      break;
    case WATCHER_EVENT_RENAMED:
    case WATCHER_EVENT_MOVED:
      Apply(kLeftPath, One(m_other[at]), at, change);
      Apply(kTookPath, One(m_path[at]), at, change);
      break;
    default:
      break;
  }
}

// Each adjacent pair gets at most one pair key, tested in this order and filed at the first
// record's position. For example, a removal of a.txt in one folder followed by an addition of
// a.txt in another is filed under the addition's path.
void CWatcherPendingIndex::Pair(size_t first, size_t second, Change change) {
  int b = m_records[first].type;
  int c = m_records[second].type;
  if (b == WATCHER_EVENT_REMOVED && c == WATCHER_EVENT_ADDED && m_name[first] == m_name[second]) {
    Apply(kRemovedThenAddedSameName, One(m_path[second]), first, change);
  } else if (b == WATCHER_EVENT_REMOVED && c == WATCHER_EVENT_RENAMED && m_path[first] == m_path[second]) {
    Apply(kRemovedThenRenamedOntoIt, One(m_other[second]), first, change);
  } else if (b == WATCHER_EVENT_RENAMED && c == WATCHER_EVENT_REMOVED) {
    Apply(kRenamedThenRemoved, Two(m_path[first], m_path[second]), first, change);
  }
}

void CWatcherPendingIndex::Around(size_t at, Change change) {
  Single(at, change);
  if (m_prev[at] != kNone) Pair(m_prev[at], at, change);
  if (m_next[at] != kNone) Pair(at, m_next[at], change);
}

// Entries are dropped while m_prev and m_next still name the old neighbours. For a list 1, 2, 3
// with 2 erased, the pairs (1,2) and (2,3) are dropped and (1,3) is added.
void CWatcherPendingIndex::Erase(size_t at) {
  Around(at, Change::kDrop);
  size_t prev = m_prev[at];
  size_t next = m_next[at];
  if (prev != kNone) m_next[prev] = next;
  else m_head = next;
  if (next != kNone) m_prev[next] = prev;
  m_prev[at] = m_next[at] = kNone;
  if (prev != kNone && next != kNone) Pair(prev, next, Change::kAdd);
}

WatcherEvent CWatcherPendingIndex::TakeOut(size_t at) {
  Erase(at);
  // The slot stays in m_records but can no longer be reached from the list.
  return std::move(m_records[at]);
}

// The position and neighbours are kept. Old entries are dropped before the record is overwritten,
// because Single and Pair read the stored text numbers, and then the texts are numbered again.
void CWatcherPendingIndex::Replace(size_t at, const WatcherEvent& record) {
  Around(at, Change::kDrop);
  m_records[at] = record;
  MakeTexts(at);
  Around(at, Change::kAdd);
}

size_t CWatcherPendingIndex::FirstAfter(Key key, Term term, size_t after) const {
  const auto& map = m_keys[key];
  auto found = map.find(term);
  return found == map.end() ? kNone : found->second.FirstAfter(after);
}

// The search restarts after each erase, because erasing changes the positions under the key. It
// stops at the first position at or beyond `before`, or when none is left.
void CWatcherPendingIndex::EraseBetween(Key key, Term term, size_t after, size_t before) {
  for (;;) {
    size_t at = FirstAfter(key, term, after);
    if (at == kNone || at >= before) return;
    Erase(at);
  }
}

bool CWatcherPendingIndex::Has(Key key, Term term, size_t except) const {
  const auto& map = m_keys[key];
  auto found = map.find(term);
  if (found == map.end()) return false;
  const Positions& positions = found->second;
  // True when the key holds a position other than `except`. For example, positions {4} with except
  // = 4 give 1 > 1, which is false.
  return positions.Size() > (positions.Contains(except) ? 1u : 0u);
}

std::vector<WatcherEvent> CWatcherPendingIndex::TakeRemaining() {
  std::vector<WatcherEvent> live;
  // Records are moved out, leaving their slots empty; this is why the index is spent afterwards.
  for (size_t at = m_head; at != kNone; at = m_next[at]) live.push_back(std::move(m_records[at]));
  return live;
}
