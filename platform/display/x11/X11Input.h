#pragma once
// The input of the program's windows on an X display, read on a thread of its own over a
// connection of its own, and handed to each window's thread as the headless desktop's
// injection (Desktop::MouseDown, KeyDown, TypeText...), so that a real click or key reaches
// a window as exactly the messages a test's injected one does. Typed text comes through the
// X input method as UTF-8. It also gives the display what the layer decides: the keyboard
// focus, the pointer grab of a window holding the capture, the pointer's shape.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "display/x11/X11Placements.h"
#include "display/x11/X11PointerOrder.h"
#include "win32/WinUser.h"

namespace display {

class X11Input {
 public:
  // What the input thread tells of the display, called on that thread: a window must be
  // drawn again; the screen's work area changed.
  struct Hooks {
    std::function<void(HWND)> exposed;
    std::function<void(const RECT&)> workArea;
    // A window manager started or ended (whether one runs now).
    std::function<void(bool)> manager;
  };
  // Connects to `displayName`; null when that fails. The pointer's moves take their place in
  // `order` (shared with the display's other readers of the pointer). The rectangles of the
  // windows in `placements` follow where the window manager puts them.
  static std::unique_ptr<X11Input> Open(const char* displayName, Hooks hooks, std::shared_ptr<X11PointerOrder> order,
                                        std::shared_ptr<X11Placements> placements);
  ~X11Input();

  // Makes the X window that shows `hwnd` (override-redirect until its presenter says
  // otherwise before mapping it) and takes its input. It is this connection's: the window
  // manager's messages to it (WM_PROTOCOLS) come here.
  unsigned long MakeWindow(HWND hwnd, const RECT& rect);
  // Stops taking the input of an X window.
  void Forget(unsigned long window);
  // Lets the pointer go (the press's own grab too), for the window manager to take it.
  void ReleasePointer();
  // The window manager moves the window with the pointer from now on: the left button's
  // release, which the manager takes, is told to the program when it gives the pointer back.
  void ManagerMoves(unsigned long window);
  // Gives the window the keyboard.
  void Focus(unsigned long window);
  // Sends all pointer input to the window, outside the program's windows too (0: stops).
  // A grab that another client holds up is taken as soon as it lets go; one on a window
  // that goes ends with it (the server's rule, as on a closed connection).
  void Grab(unsigned long window);
  // Keeps the pointer inside a screen rectangle (null: frees it), as ClipCursor asks; true
  // when that changed the confinement. The confinement holds under the next pointer grab
  // (Grab), and with no window to grab for, under a grab of its own.
  bool Confine(const RECT* rect);
  // Shows the system cursor `shape` (an IDC_* id; 0: the default) over the program's windows.
  void SetCursorShape(WORD shape);
  // A button press or release that the grab took is offered to `take` first (root position,
  // X button, press or release, the server's time); when it takes it, the program's windows
  // never see it. Called on the input thread.
  using ButtonTaker = std::function<bool(int x, int y, unsigned button, bool press, unsigned long time)>;
  void PassGrabbedButtons(ButtonTaker take);

 private:
  struct Connection;
  X11Input(std::unique_ptr<Connection> connection, Hooks hooks, std::shared_ptr<X11PointerOrder> order,
           std::shared_ptr<X11Placements> placements);
  void WatchLocked(unsigned long window, HWND hwnd);
  void Run();
  HWND WindowOf(unsigned long window);
  void TakeGrabLocked();
  // The window the pointer is confined to (0: none), and the grab a confinement alone makes
  // (false: there is none to make).
  unsigned long ConfineToLocked() const;
  bool GrabConfinedLocked();

  std::mutex m_lock;  // the connection, between the input thread and the callers
  std::unique_ptr<Connection> m_x;
  Hooks m_hooks;
  std::shared_ptr<X11PointerOrder> m_order;
  std::shared_ptr<X11Placements> m_placements;
  unsigned long m_managerMove = 0;  // the window the manager moves with the pointer
  std::map<unsigned long, HWND> m_windows;
  unsigned long m_grab = 0;  // the window that is to hold the pointer
  ButtonTaker m_takeGrabbed;
  bool m_grabWaiting = false;  // for another client to let the pointer go
  // The request number of the last keyboard focus the program set: a window's gain of the
  // keyboard that the server told of before it is stale. Shared with the tasks that act on it.
  std::shared_ptr<std::atomic<unsigned long>> m_focusSerial = std::make_shared<std::atomic<unsigned long>>(0);
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

}  // namespace display
