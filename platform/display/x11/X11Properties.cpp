/*
 * Reads what the window manager and panels publish on the root window, all through LongsOf, which
 * fetches one 32-bit property as longs and returns empty when the atom, the property or a 32-bit
 * format is missing. HasWindowManager and ManagerSupports ask it for the manager's check window
 * and its _NET_SUPPORTED list. WorkAreaOf starts from the current desktop's _NET_WORKAREA entry
 * and trims it by the strips of shown dock windows. Nothing is cached, so each call goes to the
 * server again.
 */
#include "display/x11/X11Properties.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

namespace display {

std::vector<long> LongsOf(Display* display, Window window, const char* name, Atom type) {
  std::vector<long> values;
  // Passing True makes Xlib return None for an atom no client has made, so an absent name costs no
  // new atom and gives an empty result.
  Atom property = XInternAtom(display, name, True);
  if (!property) return values;
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actual, &format, &count, &after, &data) ==
          Success &&
      data && format == 32) {
    // Xlib hands format-32 data to the client as an array of long, even where long is 64 bits, so
    // the longs are copied as they are.
    const long* longs = reinterpret_cast<const long*>(data);
    values.assign(longs, longs + count);
  }
  if (data) XFree(data);
  return values;
}

bool HasWindowManager(Display* display) {
  return LongsOf(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).size() == 1;
}

bool ManagerSupports(Display* display, const char* name) {
  if (!HasWindowManager(display)) return false;
  const Atom wanted = XInternAtom(display, name, True);
  if (!wanted) return false;
  const std::vector<long> supported = LongsOf(display, DefaultRootWindow(display), "_NET_SUPPORTED", XA_ATOM);
  return std::find(supported.begin(), supported.end(), static_cast<long>(wanted)) != supported.end();
}

RECT WorkAreaOf(Display* display) {
  const int screen = DefaultScreen(display);
  const long width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
  RECT area{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
  const Window root = DefaultRootWindow(display);
  const std::vector<long> all = LongsOf(display, root, "_NET_WORKAREA", XA_CARDINAL);
  const std::vector<long> current = LongsOf(display, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
  // _NET_WORKAREA holds four longs (x, y, width, height) per desktop; on desktop 2 the entry
  // starts at index 8. An index past the list falls back to the first desktop's entry.
  size_t at = current.empty() || current[0] < 0 ? 0 : static_cast<size_t>(current[0]) * 4;
  if (at + 4 > all.size()) at = 0;
  if (all.size() >= at + 4 && all[at + 2] > 0 && all[at + 3] > 0)
    area = RECT{static_cast<LONG>(all[at]), static_cast<LONG>(all[at + 1]), static_cast<LONG>(all[at] + all[at + 2]),
                static_cast<LONG>(all[at + 1] + all[at + 3])};
  const Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", True);
  if (!dock) return area;
  // Only docks that are viewable count. Each is taken as a strip along the edge it touches and
  // lies in the half of. On a screen 1080 high, a panel at y 1040 and 40 high ends at 1080 and
  // starts below 540, so it cuts the bottom to 1040.
  for (long client : LongsOf(display, root, "_NET_CLIENT_LIST", XA_WINDOW)) {
    const std::vector<long> types = LongsOf(display, static_cast<Window>(client), "_NET_WM_WINDOW_TYPE", XA_ATOM);
    if (std::find(types.begin(), types.end(), static_cast<long>(dock)) == types.end()) continue;
    XWindowAttributes state{};
    if (!XGetWindowAttributes(display, static_cast<Window>(client), &state) || state.map_state != IsViewable) continue;
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, static_cast<Window>(client), root, 0, 0, &x, &y, &child);
    const long right = x + state.width, bottom = y + state.height;
    // A strip along an edge, longer than it is thick.
    if (state.width >= state.height) {
      if (bottom >= height && y > height / 2) area.bottom = std::min<LONG>(area.bottom, y);
      else if (y <= 0 && bottom < height / 2) area.top = std::max<LONG>(area.top, static_cast<LONG>(bottom));
    } else {
      if (right >= width && x > width / 2) area.right = std::min<LONG>(area.right, x);
      else if (x <= 0 && right < width / 2) area.left = std::max<LONG>(area.left, static_cast<LONG>(right));
    }
  }
  // Docks that leave no area give back the whole screen.
  if (area.right <= area.left || area.bottom <= area.top) area = RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
  return area;
}

}  // namespace display
