/*
 * Tells apart where the server reports a managed window: a rectangle the program asked for is its
 * echo, any other is the window manager's own move. Ask records requests, Told checks reports
 * against them, and each change stamps the window with a fresh number from one counter shared by
 * all windows, which Follows compares. One mutex guards all state.
 */
#include "display/x11/X11Placements.h"

#include <algorithm>

namespace display {

namespace {

constexpr size_t kAskedKept = 64;  // a manager that answers none of them does not make it grow

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

void X11Placements::Manage(HWND hwnd, const RECT& rect) {
  std::lock_guard guard(m_lock);
  Place& place = m_places[hwnd];
  place.known = rect;
  place.asked.assign(1, rect);
  place.generation = ++m_generation;
}

bool X11Placements::Managed(HWND hwnd) const {
  std::lock_guard guard(m_lock);
  return m_places.count(hwnd) != 0;
}

void X11Placements::Forget(HWND hwnd) {
  std::lock_guard guard(m_lock);
  m_places.erase(hwnd);
}

bool X11Placements::Ask(HWND hwnd, const RECT& rect) {
  std::lock_guard guard(m_lock);
  auto found = m_places.find(hwnd);
  // An unmanaged window is always sent to the server.
  if (found == m_places.end()) return true;
  Place& place = found->second;
  // Already known there: no request is sent, so no echo is expected.
  if (Same(place.known, rect)) return false;
  place.known = rect;
  place.asked.push_back(rect);
  // The 65th request drops the oldest one.
  if (place.asked.size() > kAskedKept) place.asked.pop_front();
  place.generation = ++m_generation;
  return true;
}

unsigned long X11Placements::Told(HWND hwnd, const RECT& rect) {
  std::lock_guard guard(m_lock);
  auto found = m_places.find(hwnd);
  if (found == m_places.end()) return 0;
  Place& place = found->second;
  auto asked = std::find_if(place.asked.begin(), place.asked.end(), [&](const RECT& r) { return Same(r, rect); });
  if (asked != place.asked.end()) {
    // One the program asked for: those before it are done with (it stays, as the server
    // may tell of it twice).
    place.asked.erase(place.asked.begin(), asked);
    return 0;
  }
  // Not asked for: the manager moved it, so older requests no longer count as echoes.
  place.known = rect;
  place.asked.assign(1, rect);
  place.generation = ++m_generation;
  return place.generation;
}

bool X11Placements::Follows(HWND hwnd, unsigned long generation) const {
  std::lock_guard guard(m_lock);
  auto found = m_places.find(hwnd);
  return found != m_places.end() && found->second.generation == generation;
}

}  // namespace display
