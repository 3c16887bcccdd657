// Position, size, visibility, z-order and activation of windows.
#include <algorithm>

#include "display/Desktop.h"
#include "win32/MessageQueue.h"
#include "win32/Metrics.h"
#include "win32/WinError.h"
#include "win32/WindowOps.h"
#include "win32/WindowTable.h"

using win32::Window;
using win32::WindowLock;

namespace {

// The single active top-level window, shared by every thread. Activate sets it, and
// ForgetActivationLocked or hiding that window through SetWindowPos clears it. GetActiveWindow
// filters it by thread.
HWND g_active = nullptr;  // guarded by WindowLock()

// Only for callers that hold WindowLock(). Null when the handle names no window.
Window* Find(HWND hwnd) { return win32::LookupWindowLocked(hwnd); }

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

// Whether `owner` owns `hwnd`, directly or through the windows between them.
bool OwnsLocked(HWND owner, HWND hwnd) {
  // The walk stops after 63 steps, so a loop of owners ends with false instead of spinning
  // forever.
  int steps = 0;  // owners set by hand may go round in a circle
  // Starts at the owner of `hwnd` and climbs; an owner missing from the table ends the walk.
  for (Window* o = Find(hwnd); o && o->owner && ++steps < 64; o = Find(o->owner)) {
    if (o->owner == owner) return true;
  }
  return false;
}

// An owned top-level window is never below its owner: a window placed below its owner goes
// just above it, and the windows a placed window owns come along above it, in their order.
void KeepOwnedAboveLocked(std::vector<HWND>& siblings, Window& w) {
  if (w.owner) {
    auto self = std::find(siblings.begin(), siblings.end(), w.hwnd);
    auto owner = std::find(siblings.begin(), siblings.end(), w.owner);
    // The front of the vector is the top of the z-order, so an owner at a smaller index is above
    // the window.
    if (owner != siblings.end() && owner < self) {
      siblings.erase(self);
      // The owner is looked up again after the erase, and the window is inserted at the owner's
      // index, which puts it just above the owner.
      siblings.insert(std::find(siblings.begin(), siblings.end(), w.owner), w.hwnd);
    }
  }
  // Collects every sibling owned by `w`, directly or through other owners, in its present order.
  std::vector<HWND> owned;
  for (HWND h : siblings) {
    if (OwnsLocked(w.hwnd, h)) owned.push_back(h);
  }
  if (owned.empty()) return;
  // The owned windows are taken out and put back as one block just above `w`. For example, [A, W,
  // B] with B owned by W becomes [A, B, W].
  siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                [&](HWND h) { return std::find(owned.begin(), owned.end(), h) != owned.end(); }),
                 siblings.end());
  siblings.insert(std::find(siblings.begin(), siblings.end(), w.hwnd), owned.begin(), owned.end());
}

// Needs WindowLock(). The window is removed from its sibling list and put back, so it is never
// listed twice.
void PlaceInZOrderLocked(Window& w, HWND after) {
  auto& siblings = win32::SiblingsLocked(w);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), w.hwnd), siblings.end());
  // The band changes before the place is chosen, so the band test below already sees the new
  // WS_EX_TOPMOST state.
  if (after == HWND_TOPMOST) w.exStyle |= WS_EX_TOPMOST;
  if (after == HWND_NOTOPMOST) w.exStyle &= ~WS_EX_TOPMOST;
  auto isTopmost = [](HWND h) {
    Window* s = Find(h);
    return s && (s->exStyle & WS_EX_TOPMOST);
  };
  std::vector<HWND>::iterator at;
  if (after == HWND_BOTTOM) {
    // The end of the list is the bottom, below the topmost windows too.
    at = siblings.end();
  } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    // Top of its band: a topmost window above all, another just below the topmost ones.
    at = (w.exStyle & WS_EX_TOPMOST) ? siblings.begin()
                                     : std::find_if_not(siblings.begin(), siblings.end(), isTopmost);
  } else {
    // The window goes just below `after`. A handle that is not a sibling puts the window first,
    // which is above the topmost band as well.
    at = std::find(siblings.begin(), siblings.end(), after);
    at = at == siblings.end() ? siblings.begin() : at + 1;
  }
  siblings.insert(at, w.hwnd);
  // Only top-level windows keep their owned windows above them; children are reordered alone.
  if (!w.parent) KeepOwnedAboveLocked(siblings, w);
}

// Makes a top-level window the active (foreground) one and tells both windows.
void Activate(HWND top) {
  HWND old;
  {
    // The swap happens under the lock, and an unchanged window returns before any message is sent.
    // The messages go out after the lock is dropped, because their handlers may call functions
    // that take it.
    std::lock_guard guard(WindowLock());
    old = g_active;
    if (old == top) return;
    g_active = top;
  }
  // The old window is told only while it still exists. In both messages, lParam names the other
  // window, which may be null.
  if (old && IsWindow(old)) SendNotifyMessageW(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(top));
  if (top) SendNotifyMessageW(top, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
  // Also reached with null from ActivateNone.
  display::Desktop::Get().WindowActivated(top);  // a display gives it the keyboard
}


}  // namespace

namespace win32 {

// The last active window, if any, gets WA_INACTIVE and nothing becomes active.
void ActivateNone() { Activate(nullptr); }

SIZE ClampToTrackSize(HWND hwnd, SIZE size) {
  // The defaults come from the work area and the system metrics; WM_GETMINMAXINFO then lets the
  // window change them.
  RECT work = display::Desktop::Get().WorkArea();
  DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  MINMAXINFO info{};
  info.ptMaxSize = POINT{Width(work), Height(work)};
  info.ptMaxPosition = POINT{work.left, work.top};
  // Windows with a caption or a sizing frame cannot shrink below the smallest tracking size.
  if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_THICKFRAME))
    info.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  info.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  // The upper bound is raised to the minimum when the window reports a maximum below it, so
  // std::clamp always gets a valid range. For example, a minimum of 200 and a maximum of 150 give
  // the range 200..200, and a width of 100 becomes 200.
  LONG maxX = std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x);
  LONG maxY = std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y);
  return SIZE{std::clamp(size.cx, info.ptMinTrackSize.x, maxX), std::clamp(size.cy, info.ptMinTrackSize.y, maxY)};
}

// True with a sizing frame, or for a window that is neither a popup nor a child. A popup without
// WS_THICKFRAME is false, so ApplyMinMax leaves it alone.
bool HasTrackSize(DWORD style) { return (style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD)); }


// Client coordinates: the origin is 0,0 and the size is the window rect less the insets, never
// negative. A 300x200 window with insets {8,30,8,8} gives {0,0,284,162}.
RECT ClientRectLocked(const Window& w) {
  return RECT{0, 0, std::max<LONG>(0, Width(w.rect) - w.insets.left - w.insets.right),
              std::max<LONG>(0, Height(w.rect) - w.insets.top - w.insets.bottom)};
}

POINT WindowScreenOriginLocked(const Window& w) {
  // A child's rect is relative to its parent's client area, so each parent's client origin is
  // added, recursing up to the top level. Top-level and message-only children keep their rect as
  // it is.
  POINT p{w.rect.left, w.rect.top};
  if (w.parent && w.parent != HWND_MESSAGE) {
    if (const Window* parent = Find(w.parent)) {
      POINT origin = ClientScreenOriginLocked(*parent);
      p.x += origin.x;
      p.y += origin.y;
    }
  }
  return p;
}

POINT ClientScreenOriginLocked(const Window& w) {
  POINT p = WindowScreenOriginLocked(w);
  // The client origin is the window origin moved by the left and top insets.
  return POINT{p.x + w.insets.left, p.y + w.insets.top};
}

void RecalcNonClient(HWND hwnd) {
  RECT window;
  {
    std::lock_guard guard(WindowLock());
    Window* w = Find(hwnd);
    if (!w) return;
    window = w->rect;
  }
  RECT client = window;
  SendMessageW(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
  std::lock_guard guard(WindowLock());
  // The window may have gone while the message ran. Each inset is the gap between the two rects,
  // floored at 0: window {0,0,300,200} and client {8,30,292,192} give insets {8,30,8,8}.
  if (Window* w = Find(hwnd)) {
    w->insets = RECT{std::max<LONG>(0, client.left - window.left), std::max<LONG>(0, client.top - window.top),
                     std::max<LONG>(0, window.right - client.right), std::max<LONG>(0, window.bottom - client.bottom)};
  }
}

void ForgetActivationLocked(HWND hwnd) {
  // Needs WindowLock(). Afterwards GetForegroundWindow no longer returns `hwnd`.
  if (g_active == hwnd) g_active = nullptr;
}

bool IsVisibleLocked(const Window& w) {
  // The window and each ancestor must all have WS_VISIBLE. The walk stops at a missing parent or
  // at HWND_MESSAGE.
  for (const Window* p = &w; p; p = p->parent && p->parent != HWND_MESSAGE ? Find(p->parent) : nullptr) {
    if (!(p->style & WS_VISIBLE)) return false;
  }
  // A window whose parent is HWND_MESSAGE is never visible.
  return w.parent != HWND_MESSAGE;
}

void ApplyMinMax(HWND hwnd) {
  RECT rect{};
  {
    std::lock_guard guard(WindowLock());
    Window* w = Find(hwnd);
    if (!w || !HasTrackSize(w->style)) return;
    rect = w->rect;
  }
  SIZE size = ClampToTrackSize(hwnd, SIZE{Width(rect), Height(rect)});
  std::lock_guard guard(WindowLock());
  if (Window* w = Find(hwnd)) {
    // The left and top edges stay put; only the right and bottom edges move.
    w->rect.right = w->rect.left + size.cx;
    w->rect.bottom = w->rect.top + size.cy;
  }
}

}  // namespace win32

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  bool topLevel;
  {
    // The first phase, under the lock, checks the handle and fills in the values that SWP_NOMOVE
    // and SWP_NOSIZE keep, so WINDOWPOS always carries a complete rect.
    std::lock_guard guard(WindowLock());
    Window* w = win32::LookupWindowOrFailLocked(hwnd);
    if (!w) return FALSE;
    if (hwnd == win32::DesktopHandle()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (flags & SWP_NOMOVE) {
      x = w->rect.left;
      y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
      cx = Width(w->rect);
      cy = Height(w->rect);
    }
    // Whether the window is top-level is decided here, before the handler runs.
    topLevel = !w->parent;
  }
  // Negative sizes become 0.
  WINDOWPOS pos{hwnd, insertAfter, x, y, std::max(cx, 0), std::max(cy, 0), flags};
  // DefWindowProcW keeps the size within the window's tracking limits here.
  SendMessageW(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  bool invalidate = false;
  bool frame = false;
  bool shown = false;
  {
    std::lock_guard guard(WindowLock());
    // The second phase applies what the handler left in `pos`; its flags, z-order target and rect
    // all count, not the caller's.
    Window* w = win32::LookupWindowOrFailLocked(hwnd);
    if (!w) return FALSE;
    RECT old = w->rect;
    RECT now{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
    bool moved = now.left != old.left || now.top != old.top;
    bool sized = Width(now) != Width(old) || Height(now) != Height(old);
    // The rect is written unless both SWP_NOMOVE and SWP_NOSIZE are set.
    if (!(pos.flags & SWP_NOMOVE) || !(pos.flags & SWP_NOSIZE)) w->rect = now;
    if (!(pos.flags & SWP_NOZORDER)) PlaceInZOrderLocked(*w, pos.hwndInsertAfter);
    // `shown` is set only for a window that was hidden, so showing twice repaints and activates
    // once.
    if ((pos.flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE)) {
      w->style |= WS_VISIBLE;
      shown = true;
    }
    if ((pos.flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE)) {
      w->style &= ~WS_VISIBLE;
      // Hiding the active window leaves no window active, and no WM_ACTIVATE is sent for it.
      if (g_active == hwnd) g_active = nullptr;
    }
    // Without SWP_FRAMECHANGED, WM_WINDOWPOSCHANGED is told SWP_NOMOVE or SWP_NOSIZE when nothing
    // actually moved or resized.
    if (!moved && !(pos.flags & SWP_FRAMECHANGED)) pos.flags |= SWP_NOMOVE;
    if (!sized && !(pos.flags & SWP_FRAMECHANGED)) pos.flags |= SWP_NOSIZE;
    // The insets are recomputed after a resize or a frame change, and the whole window is
    // invalidated unless SWP_NOREDRAW is set.
    frame = sized || (pos.flags & SWP_FRAMECHANGED);
    invalidate = (frame || shown) && !(pos.flags & SWP_NOREDRAW);
  }
  // These calls run after the lock is released, because they send messages of their own.
  if (frame) win32::RecalcNonClient(hwnd);
  if (invalidate) InvalidateRect(hwnd, nullptr, TRUE);
  SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  // Activation follows the caller's SWP_NOACTIVATE, not the flags the handler changed.
  if (topLevel && shown && !(flags & SWP_NOACTIVATE)) Activate(hwnd);
  if (topLevel) display::Desktop::Get().WindowChanged(hwnd);  // moved, shown or hidden on a display too
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  // No z-order change and no activation; a FALSE `repaint` adds SWP_NOREDRAW.
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL ShowWindow(HWND hwnd, int command) {
  DWORD style;
  bool topLevel;
  RECT normal, target;
  const RECT work = display::Desktop::Get().WorkArea();  // the desktop's lock is never taken inside ours
  {
    std::lock_guard guard(WindowLock());
    Window* w = win32::LookupWindowOrFailLocked(hwnd);
    if (!w) return FALSE;
    style = w->style;
    topLevel = !w->parent;
    // The rect to restore to: the remembered normal rect while the window is minimized or
    // maximized, otherwise the current rect.
    normal = (style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->normalRect : w->rect;
    // The maximize target: the work area for a top-level window, the parent's client area for a
    // child, or its own rect if the parent is gone.
    if (topLevel) {
      target = work;
    } else if (Window* p = Find(w->parent)) {
      target = win32::ClientRectLocked(*p);
    } else {
      target = w->rect;
    }
  }
  const bool wasVisible = (style & WS_VISIBLE) != 0;
  // The rect is saved as normalRect only when the window leaves the normal state, so going from
  // minimized to maximized keeps the original rect to restore.
  auto setState = [&](DWORD add, DWORD remove) {
    std::lock_guard guard(WindowLock());
    if (Window* w = Find(hwnd)) {
      if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normalRect = w->rect;
      w->style = (w->style & ~remove) | add;
    }
  };
  // Does nothing for a window that was already visible. Otherwise the window gets WM_SHOWWINDOW
  // and a show through SetWindowPos.
  auto showIfHidden = [&](UINT activate) {
    if (wasVisible) return;
    SendMessageW(hwnd, WM_SHOWWINDOW, TRUE, 0);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | activate);
  };
  switch (command) {
    case SW_HIDE:
      // Hiding a hidden window sends nothing and returns FALSE.
      if (!wasVisible) return FALSE;
      SendMessageW(hwnd, WM_SHOWWINDOW, FALSE, 0);
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      // Minimizing keeps the rect as it is. WM_SIZE with SIZE_MINIMIZED is sent only when the
      // window was not already minimized.
      setState(WS_MINIMIZE, WS_MAXIMIZE);
      showIfHidden(SWP_NOACTIVATE);
      if (!(style & WS_MINIMIZE)) SendMessageW(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
      if (topLevel) display::Desktop::Get().WindowChanged(hwnd);  // a display iconifies it
      break;
    case SW_SHOWMAXIMIZED:
      setState(WS_MAXIMIZE, WS_MINIMIZE);
      if (!wasVisible) SendMessageW(hwnd, WM_SHOWWINDOW, TRUE, 0);
      // Moves and sizes the window to the target and raises it to the top of its band, with a
      // frame change so the insets are recomputed.
      SetWindowPos(hwnd, HWND_TOP, target.left, target.top, Width(target), Height(target),
                   SWP_SHOWWINDOW | SWP_FRAMECHANGED);
      if (topLevel) Activate(hwnd);
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
    case SW_SHOWNOACTIVATE:
      // Only a minimized or maximized window gets its normal rect back; a normal one is just
      // shown.
      if (style & (WS_MINIMIZE | WS_MAXIMIZE)) {
        setState(0, WS_MINIMIZE | WS_MAXIMIZE);
        if (!wasVisible) SendMessageW(hwnd, WM_SHOWWINDOW, TRUE, 0);
        SetWindowPos(hwnd, nullptr, normal.left, normal.top, Width(normal), Height(normal),
                     SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOZORDER |
                         (command == SW_SHOWNOACTIVATE ? SWP_NOACTIVATE : 0));
      } else {
        showIfHidden(command == SW_SHOWNOACTIVATE ? SWP_NOACTIVATE : 0);
      }
      if (topLevel && command != SW_SHOWNOACTIVATE) Activate(hwnd);
      break;
    case SW_SHOW:
      showIfHidden(0);
      if (topLevel) Activate(hwnd);
      break;
    case SW_SHOWNA:
      showIfHidden(SWP_NOACTIVATE);
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
  // The result is the visibility before the call, not success. For example, SW_SHOW on a hidden
  // window returns FALSE.
  return wasVisible ? TRUE : FALSE;
}

// Counts the ancestors too, through IsVisibleLocked.
BOOL IsWindowVisible(HWND hwnd) {
  std::lock_guard guard(WindowLock());
  Window* w = Find(hwnd);
  return w && win32::IsVisibleLocked(*w) ? TRUE : FALSE;
}

// These read the style bits that ShowWindow sets.
BOOL IsIconic(HWND hwnd) {
  std::lock_guard guard(WindowLock());
  Window* w = Find(hwnd);
  return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  std::lock_guard guard(WindowLock());
  Window* w = Find(hwnd);
  return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

namespace {

enum class Area { Window, Client };

BOOL GetArea(HWND hwnd, LPRECT rect, Area area) {
  // A null output pointer fails with ERROR_NOACCESS.
  if (!rect) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  // The desktop handle is answered from the display's screen rect, without the window lock.
  if (hwnd == win32::DesktopHandle()) {
    *rect = display::Desktop::Get().ScreenRect();
    return TRUE;
  }
  std::lock_guard guard(WindowLock());
  Window* w = win32::LookupWindowOrFailLocked(hwnd);
  if (!w) return FALSE;
  // The client area is in client coordinates, so its left and top are always 0.
  if (area == Area::Client) {
    *rect = win32::ClientRectLocked(*w);
    return TRUE;
  }
  // The window area is in screen coordinates, found by adding every parent's client origin.
  POINT origin = win32::WindowScreenOriginLocked(*w);
  *rect = RECT{origin.x, origin.y, origin.x + Width(w->rect), origin.y + Height(w->rect)};
  return TRUE;
}

}  // namespace

BOOL GetWindowRect(HWND hwnd, LPRECT rect) { return GetArea(hwnd, rect, Area::Window); }

BOOL GetClientRect(HWND hwnd, LPRECT rect) { return GetArea(hwnd, rect, Area::Client); }

// Adds the client's screen origin: with the client at (108,130), the point (5,5) becomes
// (113,135). On failure the point is left unchanged.
BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  std::lock_guard guard(WindowLock());
  Window* w = win32::LookupWindowOrFailLocked(hwnd);
  if (!w || !point) return FALSE;
  POINT origin = win32::ClientScreenOriginLocked(*w);
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

// The inverse of ClientToScreen: the client's screen origin is subtracted.
BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  std::lock_guard guard(WindowLock());
  Window* w = win32::LookupWindowOrFailLocked(hwnd);
  if (!w || !point) return FALSE;
  POINT origin = win32::ClientScreenOriginLocked(*w);
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

BOOL SetForegroundWindow(HWND hwnd) {
  // Acts on the root ancestor. A null root, such as for a handle that names no window, returns
  // FALSE.
  HWND root = GetAncestor(hwnd, GA_ROOT);
  if (!root) return FALSE;
  {
    std::lock_guard guard(WindowLock());
    // The window is raised in the sibling list only; no WM_WINDOWPOS* messages are sent.
    if (Window* w = Find(root)) PlaceInZOrderLocked(*w, HWND_TOP);
  }
  Activate(root);
  return TRUE;
}

// May return a window of another thread.
HWND GetForegroundWindow() {
  std::lock_guard guard(WindowLock());
  return g_active;
}

HWND SetActiveWindow(HWND hwnd) {
  HWND previous;
  {
    std::lock_guard guard(WindowLock());
    Window* w = win32::LookupWindowOrFailLocked(hwnd);
    if (!w) return nullptr;
    // Only a window owned by the calling thread can be activated here.
    if (w->threadId != GetCurrentThreadId()) {
      SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
      return nullptr;
    }
    // The returned value is the active window before the call, whichever thread it belongs to.
    previous = g_active;
  }
  HWND root = GetAncestor(hwnd, GA_ROOT);
  Activate(root);
  return previous;
}

// Returns null when the active window is gone or belongs to another thread.
HWND GetActiveWindow() {
  std::lock_guard guard(WindowLock());
  Window* w = Find(g_active);
  return w && w->threadId == GetCurrentThreadId() ? g_active : nullptr;
}

BOOL BringWindowToTop(HWND hwnd) {
  // Raises the window to the top of its band. It is not shown, so SetWindowPos does not activate
  // it.
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}
