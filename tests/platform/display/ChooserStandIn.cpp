// Stands in for the folder chooser program (zenity) in the x11 tests. Like zenity's, its
// window names neither its process (_NET_WM_PID) nor a window it belongs to, and it is
// larger than the screen's work area. It waits until the program that started it has
// attached it (WM_TRANSIENT_FOR), stacked it over the window given as --attach=ID and
// fitted it, frame and all, into the work area, then writes what it saw to the file named
// by $CHOOSER_REPORT (with the frame a window manager put around it: left, right, top,
// bottom) and answers $CHOOSER_ANSWER on its output. When that has not come
// within 10 s, it reports and ends without an answer, as a cancelled chooser does.
#include "X11Server.h"
#include "display/x11/X11Properties.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A 32-bit property of the window, `count` longs (zeros where it has none).
std::vector<long> Longs(Display* d, Window window, const char* name, size_t count) {
  std::vector<long> values(count, 0);
  Atom type = 0;
  int format = 0;
  unsigned long got = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, window, XInternAtom(d, name, False), 0, static_cast<long>(count), False, XA_CARDINAL,
                         &type, &format, &got, &after, &data) == Success &&
      data && format == 32 && got == count)
    values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
  if (data) XFree(data);
  return values;
}

}  // namespace

int main(int argc, char** argv) {
  Window attach = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--attach=", 9) == 0) attach = std::strtoul(argv[i] + 9, nullptr, 0);
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 2;
  const int screen = DefaultScreen(d);
  // Taller and wider than the screen, from near its top: its buttons would be out of sight.
  Window window = XCreateSimpleWindow(d, RootWindow(d, screen), 92, 20, DisplayWidth(d, screen) + 100,
                                      DisplayHeight(d, screen) - 5, 0, 0, WhitePixel(d, screen));
  XClassHint hint{const_cast<char*>("zenity"), const_cast<char*>("Zenity")};
  XSetClassHint(d, window, &hint);
  XStoreName(d, window, "Choose a folder");
  XSelectInput(d, window, PropertyChangeMask | StructureNotifyMask);
  // Restacking the owner is told to the root's listeners.
  XSelectInput(d, RootWindow(d, screen), SubstructureNotifyMask);
  XMapWindow(d, window);
  XSync(d, False);

  Window transient = 0;
  int x = 0, y = 0;
  unsigned int width = 0, height = 0;
  bool above = false, inside = false;
  auto look = [&] {
    transient = 0;
    XGetTransientForHint(d, window, &transient);
    Window child = 0, root = 0;
    unsigned int border = 0, depth = 0;
    int wx = 0, wy = 0;
    XGetGeometry(d, window, &root, &wx, &wy, &width, &height, &border, &depth);
    XTranslateCoordinates(d, window, root, 0, 0, &x, &y, &child);
    // The whole frame (a window manager's around it) inside the work area, as the program
    // reckons it (the panels' strips left out).
    const std::vector<long> frame = Longs(d, window, "_NET_FRAME_EXTENTS", 4);  // left, right, top, bottom
    const RECT area = display::WorkAreaOf(d);
    inside = x - frame[0] >= area.left && y - frame[2] >= area.top &&
             x + static_cast<long>(width) + frame[1] <= area.right && y + static_cast<long>(height) + frame[3] <= area.bottom;
    above = attach && x11test::LiesAbove(d, window, attach);
    return transient == attach && attach && inside && above;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool done = false;
  for (;;) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
    }
    if ((done = look()) || std::chrono::steady_clock::now() >= deadline) break;
    if (XPending(d)) continue;  // came while looking
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(std::max<long long>(left.count(), 0)) + 1);
  }
  const std::vector<long> frame = Longs(d, window, "_NET_FRAME_EXTENTS", 4);
  if (const char* report = std::getenv("CHOOSER_REPORT")) {
    if (FILE* out = std::fopen(report, "w")) {
      std::fprintf(out, "transient=%lu above=%d inside=%d at %d,%d %ux%u frame=%ld,%ld,%ld,%ld\n", transient,
                   above ? 1 : 0, inside ? 1 : 0, x, y, width, height, frame[0], frame[1], frame[2], frame[3]);
      std::fclose(out);
    }
  }
  XCloseDisplay(d);
  if (!done) return 1;
  const char* answer = std::getenv("CHOOSER_ANSWER");
  std::printf("%s\n", answer ? answer : "");
  return 0;
}
