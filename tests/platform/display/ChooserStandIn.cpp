// Stands in for the folder chooser program (zenity) in the x11 tests. Like zenity's, its
// window names neither its process (_NET_WM_PID) nor a window it belongs to, and it is
// larger than the screen's work area. It waits until the program that started it has
// attached it (WM_TRANSIENT_FOR), stacked it over the window given as --attach=ID and
// fitted it into the work area (_NET_WORKAREA), then writes what it saw to the file named
// by $CHOOSER_REPORT and answers $CHOOSER_ANSWER on its output. When that has not come
// within 10 s, it reports and ends without an answer, as a cancelled chooser does.
#include "X11Server.h"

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

std::vector<long> WorkArea(Display* d) {
  const int screen = DefaultScreen(d);
  std::vector<long> area{0, 0, DisplayWidth(d, screen), DisplayHeight(d, screen)};
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_WORKAREA", False), 0, 4, False, XA_CARDINAL,
                         &type, &format, &count, &after, &data) == Success &&
      data && format == 32 && count == 4)
    area.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + 4);
  if (data) XFree(data);
  return area;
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
    const std::vector<long> area = WorkArea(d);
    inside = x >= area[0] && y >= area[1] && x + static_cast<long>(width) <= area[0] + area[2] &&
             y + static_cast<long>(height) <= area[1] + area[3];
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
  if (const char* report = std::getenv("CHOOSER_REPORT")) {
    if (FILE* out = std::fopen(report, "w")) {
      std::fprintf(out, "transient=%lu above=%d inside=%d at %d,%d %ux%u\n", transient, above ? 1 : 0, inside ? 1 : 0,
                   x, y, width, height);
      std::fclose(out);
    }
  }
  XCloseDisplay(d);
  if (!done) return 1;
  const char* answer = std::getenv("CHOOSER_ANSWER");
  std::printf("%s\n", answer ? answer : "");
  return 0;
}
