#pragma once
// What the window manager and the panels publish on the root window, read the same way by
// the presenter and its input thread.
#include <vector>

#include "win32/WinUser.h"

struct _XDisplay;  // Xlib's Display

namespace display {

// A 32-bit property of a window as longs (empty when it has none).
std::vector<long> LongsOf(_XDisplay* display, unsigned long window, const char* name, unsigned long type);
// Whether a window manager runs (it names its window on the root).
bool HasWindowManager(_XDisplay* display);
// Whether the running window manager offers a feature (_NET_SUPPORTED names it).
bool ManagerSupports(_XDisplay* display, const char* name);
// The screen's work area: what the manager publishes (_NET_WORKAREA of the current desktop),
// less the strips of the panels it lists along a screen edge that reserve none (a tray
// docked at the bottom). The whole screen where no one says otherwise.
RECT WorkAreaOf(_XDisplay* display);

}  // namespace display
