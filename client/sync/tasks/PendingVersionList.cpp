/*
 * Counts the queued tasks of each version number and lets the root's version advance only in
 * order. Add and Drop move a number's count up and down; Finish moves a number whose count reaches
 * zero into m_done. StoreDoneLocked then hands store() the newest done version older than every
 * pending one and forgets all done versions up to it. Hold and Release pause that storing while a
 * listing is queued, and all of it runs under m_lock.
 */
#include "client/sync/tasks/PendingVersionList.h"

#include <iterator>
#include <limits>

bool PendingVersionList::ParseVersionNumber(const juce::String& version, juce::int64& number) {
  const int bar = version.indexOfChar('|');
  // indexOfChar gives -1 without a '|', and 0 when the text starts with one; both are refused.
  if (bar < 1) return false;
  const juce::String text = version.substring(bar + 1);
  // At most 19 digits keeps the unsigned sum below 10^19, inside 64 bits, so only the int64 range
  // check below can fail.
  if (text.isEmpty() || text.length() > 19 || !text.containsOnly("0123456789")) return false;
  juce::uint64 value = 0;
  for (auto p = text.getCharPointer(); !p.isEmpty(); ++p) value = value * 10 + static_cast<juce::uint64>(*p - '0');
  if (value > static_cast<juce::uint64>(std::numeric_limits<juce::int64>::max())) return false;
  number = static_cast<juce::int64>(value);
  return true;
}

void PendingVersionList::Add(const juce::String& version) {
  juce::int64 number = 0;
  if (!ParseVersionNumber(version, number)) return;
  const juce::ScopedLock hold(m_lock);
  // The first text listed for a number stands for it; a later text with the same number but
  // another prefix shares that entry.
  Entry& entry = m_versions[number];
  if (entry.count == 0) entry.text = version;
  ++entry.count;
}

void PendingVersionList::Finish(const juce::String& version,
                                const std::function<void(const juce::String&)>& store) {
  juce::int64 number = 0;
  if (!ParseVersionNumber(version, number)) return;
  const juce::ScopedLock hold(m_lock);
  auto found = m_versions.find(number);
  if (found == m_versions.end()) return;
  if (--found->second.count > 0) return;
  // Read before the erase, which invalidates the iterator.
  const bool oldest = found == m_versions.begin();
  const juce::String text = found->second.text;
  m_versions.erase(found);
  // Stored once every older change is applied too, and the listing is whole.
  m_done[number] = text;
  if (oldest && m_holds == 0) StoreDoneLocked(store);
}

void PendingVersionList::StoreDoneLocked(const std::function<void(const juce::String&)>& store) {
  // The newest done version that no pending one precedes.
  const auto limit = m_versions.empty() ? m_done.end() : m_done.lower_bound(m_versions.begin()->first);
  if (limit == m_done.begin()) return;
  const juce::String text = std::prev(limit)->second;
  m_done.erase(m_done.begin(), limit);
  if (store) store(text);
}

void PendingVersionList::Hold() {
  const juce::ScopedLock hold(m_lock);
  ++m_holds;
}

void PendingVersionList::Release(bool complete, const std::function<void(const juce::String&)>& store) {
  const juce::ScopedLock hold(m_lock);
  if (m_holds > 0) --m_holds;
  // A cut-short listing discards the done versions even while other holds remain.
  if (!complete) m_done.clear();
  if (m_holds == 0) StoreDoneLocked(store);
}

void PendingVersionList::Drop(const juce::String& version) {
  juce::int64 number = 0;
  if (!ParseVersionNumber(version, number)) return;
  const juce::ScopedLock hold(m_lock);
  auto found = m_versions.find(number);
  // Unlike Finish, a count that reaches zero here never enters m_done.
  if (found != m_versions.end() && --found->second.count <= 0) m_versions.erase(found);
}

void PendingVersionList::Clear() {
  const juce::ScopedLock hold(m_lock);
  m_versions.clear();
  m_done.clear();
}

juce::StringArray PendingVersionList::GetVersions() {
  const juce::ScopedLock hold(m_lock);
  juce::StringArray texts;
  for (const auto& [number, entry] : m_versions) texts.add(entry.text);
  return texts;
}

int PendingVersionList::GetCount(const juce::String& version) {
  juce::int64 number = 0;
  if (!ParseVersionNumber(version, number)) return 0;
  const juce::ScopedLock hold(m_lock);
  auto found = m_versions.find(number);
  return found == m_versions.end() ? 0 : found->second.count;
}
