#pragma once
// Where the window manager has the program's managed windows, against where the program
// asked for them. The manager moves and sizes such a window on its own too (a drag it
// runs, a window kept inside the screen): the program's rectangle follows those, and only
// those; the server's word on a place the program asked for itself is no news, even when it
// comes late. Shared by the presenter, its input thread and the tasks they hand the
// windows' threads (which may outlive both). Thread-safe.
#include <deque>
#include <map>
#include <mutex>

#include "win32/WinUser.h"

namespace display {

class X11Placements {
 public:
  // The window is the manager's from now on (until Forget).
  void Manage(HWND hwnd, const RECT& rect);
  bool Managed(HWND hwnd) const;
  void Forget(HWND hwnd);
  // The program wants the window at `rect`: true when the server is to be asked (the
  // window is known elsewhere), which the caller then does.
  bool Ask(HWND hwnd, const RECT& rect);
  // The server says where the window is now. Non-zero (a generation) when that is the
  // manager's own doing, which the window's rectangle is to follow (Follows).
  unsigned long Told(HWND hwnd, const RECT& rect);
  // Whether nothing newer was asked or told since `generation`.
  bool Follows(HWND hwnd, unsigned long generation) const;

 private:
  struct Place {
    RECT known{};              // where the server has it, or will once it has done what it was asked
    std::deque<RECT> asked;    // asked of the server, oldest first, the last one kept
    unsigned long generation = 0;
  };
  mutable std::mutex m_lock;
  std::map<HWND, Place> m_places;
  unsigned long m_generation = 0;
};

}  // namespace display
