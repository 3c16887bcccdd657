#include "display/x11/X11Presenter.h"

#include "display/x11/X11Properties.h"
#include "display/x11/X11TextFont.h"
#include "win32/IconPixels.h"
#include "win32/WindowPicture.h"
#include "win32/CodePage.h"
#include "win32/Cursor.h"
#include "win32/GdiDraw.h"
#include "win32/ShellNotify.h"
#include "win32/WindowTable.h"

#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#undef CursorShape  // X.h's constant: the layer's function of that name is meant below
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>

namespace display {

struct X11Presenter::Connection {
  Display* display = nullptr;
  XftFont* font = nullptr;
  Atom deleteWindow = 0;
  Atom netWmName = 0;
  Atom utf8 = 0;
  Atom windowType = 0;
  Atom dialogType = 0;
  Atom normalType = 0;
  Atom takeFocus = 0;
  Atom wmPid = 0;
  Atom wmIcon = 0;
  Atom wmState = 0;
  Atom skipTaskbar = 0;
  Atom motifHints = 0;
  std::map<HWND, Window> windows;  // the program's top-level windows shown
  // Whether each window shown once is the window manager's (a form) or stands over all on
  // its own (a popup: a menu, a tooltip); told when it first shows, and kept.
  std::map<HWND, bool> managed;
  std::map<HWND, HICON> icons;  // the icon each managed window's manager was last told of
  std::map<HWND, std::wstring> titles;
  std::map<HWND, unsigned long> frames;  // pictures put on the display, per window
  // The last picture put on the display, per window: what an exposed window shows again.
  // The surface itself is not read then, as its window's thread may be drawing into it.
  std::map<HWND, win32::WindowPicture> shown;
  std::map<HWND, Window> transientFor;  // the owner's X window each window was last told of
  std::vector<Window> stack;  // the program's shown windows as last stacked, top first
  std::map<HWND, Window> boxes;  // the message box up over a window (its top-level window)
  std::map<HWND, Window> choosers;  // the other program's window standing over a window

  ~Connection() {
    for (auto& [hwnd, window] : windows) XDestroyWindow(display, window);
    if (font) XftFontClose(display, font);
    if (display) XCloseDisplay(display);
  }
};

namespace {

constexpr int kMargin = 16;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 8;
constexpr int kMaxTextWidth = 480;

struct Button {
  int id;
  const wchar_t* label;
};

std::vector<Button> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, L"确定"}, {IDCANCEL, L"取消"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, L"中止"}, {IDRETRY, L"重试"}, {IDIGNORE, L"忽略"}};
    case MB_YESNOCANCEL: return {{IDYES, L"是"}, {IDNO, L"否"}, {IDCANCEL, L"取消"}};
    case MB_YESNO: return {{IDYES, L"是"}, {IDNO, L"否"}};
    case MB_RETRYCANCEL: return {{IDRETRY, L"重试"}, {IDCANCEL, L"取消"}};
    case MB_CANCELTRYCONTINUE: return {{IDCANCEL, L"取消"}, {IDTRYAGAIN, L"重试"}, {IDCONTINUE, L"继续"}};
    default: return {{IDOK, L"确定"}};
  }
}

// What Escape and the window's close button answer: Cancel where there is one, OK for a
// box with OK alone, nothing (0) where the box must be answered.
int CancelAnswer(const std::vector<Button>& buttons) {
  for (const Button& b : buttons) {
    if (b.id == IDCANCEL) return IDCANCEL;
  }
  return buttons.size() == 1 ? buttons[0].id : 0;
}

// The process that made a window, as the server knows it (its X resource extension),
// whether or not the window names one; 0 when it cannot tell.
long ClientPid(Display* display, Window window) {
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XResQueryExtension(display, &event, &error) || !XResQueryVersion(display, &major, &minor) ||
      (major < 1 || (major == 1 && minor < 2)))
    return 0;
  XResClientIdSpec spec{window, XRES_CLIENT_ID_PID_MASK};
  long count = 0;
  XResClientIdValue* ids = nullptr;
  long pid = 0;
  if (XResQueryClientIds(display, 1, &spec, &count, &ids) == Success) {
    for (long i = 0; i < count; ++i) {
      if (XResGetClientIdType(&ids[i]) == XRES_CLIENT_ID_PID) pid = XResGetClientPid(&ids[i]);
    }
    XResClientIdsDestroy(count, ids);
  }
  return pid > 0 ? pid : 0;
}

// Whether process `pid` is `ancestor` or one of its descendants (a program that a wrapper
// script started shows the window).
bool DescendsFrom(long pid, long ancestor) {
  for (int steps = 0; pid > 1 && steps < 32; ++steps) {
    if (pid == ancestor) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return false;
    char state = 0;
    long parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) != 2) return false;
    pid = parent;
  }
  return false;
}

// The shown top-level window of a process (or of a process it started): among the clients
// a window manager lists, or among the root's children when none runs. The process is
// told by the server (a server in another process namespace tells other numbers), or by
// the window where it names its process (_NET_WM_PID). 0 when there is none.
Window ShownWindowOf(Display* display, long pid) {
  const Window root = DefaultRootWindow(display);
  std::vector<Window> candidates;
  for (long client : LongsOf(display, root, "_NET_CLIENT_LIST", XA_WINDOW)) candidates.push_back(client);
  if (candidates.empty()) {
    Window rootBack = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &rootBack, &parent, &children, &count)) candidates.assign(children, children + count);
    if (children) XFree(children);
  }
  for (Window window : candidates) {
    XWindowAttributes state{};
    if (!XGetWindowAttributes(display, window, &state) || state.map_state != IsViewable || state.override_redirect)
      continue;
    const long maker = ClientPid(display, window);
    if (maker && DescendsFrom(maker, pid)) return window;
    const std::vector<long> named = LongsOf(display, window, "_NET_WM_PID", XA_CARDINAL);
    if (!named.empty() && DescendsFrom(named[0], pid)) return window;
  }
  return 0;
}

// Asks the window manager (a client message to the root) for `type` about a window.
void AskManager(Display* display, Window window, const char* type, std::initializer_list<long> data) {
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = window;
  request.xclient.message_type = XInternAtom(display, type, False);
  request.xclient.format = 32;
  int i = 0;
  for (long value : data) request.xclient.data.l[i++] = value;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
}

// Asks the window manager to activate a window; `source` is 1 for an application's own
// wish, 2 for the user's (as a pager asks).
void AskToActivate(Display* display, Window window, long source) {
  AskManager(display, window, "_NET_ACTIVE_WINDOW", {source, CurrentTime});
}

// Asks the window manager to move a window with the pointer, from where its left button
// went down (as a title bar it draws would): a move (8) by the first button, for a
// normal application (1).
void AskToMove(Display* display, Window window, POINT start) {
  AskManager(display, window, "_NET_WM_MOVERESIZE", {start.x, start.y, 8, Button1, 1});
}

// Whether a top-level window is a form, which the window manager frames, stacks, lists and
// focuses, rather than a popup standing over everything on its own (a menu, a tooltip).
bool IsForm(HWND hwnd) {
  return !(static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)) & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST));
}

// Xlib's own handler ends the process on any protocol error; a box that cannot be drawn
// perfectly must not take the program with it.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

std::unique_ptr<X11Presenter> X11Presenter::Open(const char* displayName) {
  static std::once_flag handler;
  std::call_once(handler, [] {
    XInitThreads();  // the input thread shares the display with the windows' threads
    XSetErrorHandler(IgnoreXError);
  });
  auto x = std::make_unique<Connection>();
  x->display = XOpenDisplay(displayName);
  if (!x->display) return nullptr;
  x->font = OpenTextFont(x->display, 14);
  if (!x->font) return nullptr;
  x->deleteWindow = XInternAtom(x->display, "WM_DELETE_WINDOW", False);
  x->netWmName = XInternAtom(x->display, "_NET_WM_NAME", False);
  x->utf8 = XInternAtom(x->display, "UTF8_STRING", False);
  x->windowType = XInternAtom(x->display, "_NET_WM_WINDOW_TYPE", False);
  x->dialogType = XInternAtom(x->display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  x->normalType = XInternAtom(x->display, "_NET_WM_WINDOW_TYPE_NORMAL", False);
  x->takeFocus = XInternAtom(x->display, "WM_TAKE_FOCUS", False);
  x->wmPid = XInternAtom(x->display, "_NET_WM_PID", False);
  x->wmIcon = XInternAtom(x->display, "_NET_WM_ICON", False);
  x->wmState = XInternAtom(x->display, "_NET_WM_STATE", False);
  x->skipTaskbar = XInternAtom(x->display, "_NET_WM_STATE_SKIP_TASKBAR", False);
  x->motifHints = XInternAtom(x->display, "_MOTIF_WM_HINTS", False);
  const RECT area = WorkAreaOf(x->display);
  std::unique_ptr<X11Presenter> presenter(new X11Presenter(std::move(x)));
  X11Presenter* self = presenter.get();
  presenter->m_workArea = area;
  auto order = std::make_shared<X11PointerOrder>();
  X11Input::Hooks hooks;
  hooks.exposed = [self](HWND hwnd) { self->RedrawExposed(hwnd); };
  hooks.workArea = [self](const RECT& changed) {
    std::lock_guard guard(self->m_areaLock);
    self->m_workArea = changed;
  };
  hooks.manager = [self](bool running) { self->m_managerRunning.store(running); };
  presenter->m_input = X11Input::Open(displayName, std::move(hooks), order, presenter->m_placements);
  if (!presenter->m_input) return nullptr;
  // Read once the input's connection hears of changes: a later one reaches the hook.
  presenter->m_managerRunning.store(HasWindowManager(presenter->m_x->display));
  presenter->m_tray = X11Tray::Open(displayName, order);  // none: the icons stay in the process's record
  if (X11Tray* tray = presenter->m_tray.get()) {
    // The input goes before the tray (declared after it), so this never outlives it.
    presenter->m_input->PassGrabbedButtons([tray](int x, int y, unsigned button, bool press, unsigned long time) {
      return tray->TakeButton(x, y, button, press, time);
    });
  }
  presenter->m_busTray = StatusNotifierTray::Open([self] { self->TrayChanged(); });
  return presenter;
}

X11Presenter::X11Presenter(std::unique_ptr<Connection> connection) : m_x(std::move(connection)) {}

X11Presenter::~X11Presenter() = default;

void X11Presenter::UpdateWindow(HWND hwnd) {
  // The picture is taken under the lock: an older one must never be shown over a newer one
  // (the input thread redraws exposed windows meanwhile).
  std::lock_guard guard(m_lock);
  win32::WindowPicture picture;
  const bool alive = win32::PictureOf(hwnd, &picture);
  Display* d = m_x->display;
  auto found = m_x->windows.find(hwnd);
  if (!alive) {
    if (found != m_x->windows.end()) {
      m_input->Forget(found->second);
      XDestroyWindow(d, found->second);
      m_x->windows.erase(found);
      m_x->titles.erase(hwnd);
      m_x->frames.erase(hwnd);
      m_x->shown.erase(hwnd);
      m_x->transientFor.erase(hwnd);
      m_x->choosers.erase(hwnd);
      m_x->managed.erase(hwnd);
      m_x->icons.erase(hwnd);
      m_placements->Forget(hwnd);
      m_stoodOver.erase(hwnd);
      XSync(d, False);
    }
    return;
  }
  const int screen = DefaultScreen(d);
  const int x = picture.rect.left, y = picture.rect.top;
  if (found == m_x->windows.end()) found = m_x->windows.emplace(hwnd, m_input->MakeWindow(hwnd, picture.rect)).first;
  Window window = found->second;
  // The title, for the tools that find windows by name.
  wchar_t title[256] = L"";
  GetWindowTextW(hwnd, title, 256);
  if (m_x->titles[hwnd] != title) {
    m_x->titles[hwnd] = title;
    std::string utf8 = WideToUtf8(title);
    XStoreName(d, window, utf8.c_str());
    XChangeProperty(d, window, m_x->netWmName, m_x->utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
  }
  // The owner's window, which tools and managers keep a dialog over.
  const HWND owner = GetWindow(hwnd, GW_OWNER);
  auto ownerShown = owner ? m_x->windows.find(owner) : m_x->windows.end();
  const Window ownerWindow = ownerShown == m_x->windows.end() ? 0 : ownerShown->second;
  auto told = m_x->transientFor.find(hwnd);
  if (told == m_x->transientFor.end() || told->second != ownerWindow) {
    if (ownerWindow)
      XSetTransientForHint(d, window, ownerWindow);
    else
      XDeleteProperty(d, window, XA_WM_TRANSIENT_FOR);
    m_x->transientFor[hwnd] = ownerWindow;
  }
  auto decided = m_x->managed.find(hwnd);
  const bool form = decided != m_x->managed.end() ? decided->second : IsForm(hwnd);
  if (!picture.visible) {
    // A form leaves the manager's hands too (from its window list when it was iconified).
    if (form) XWithdrawWindow(d, window, screen);
    else XUnmapWindow(d, window);
    XSync(d, False);
    return;
  }
  if (!form && KeepInsideWorkArea(hwnd, picture.rect)) return;  // shown from where it was moved to
  XWindowAttributes state{};
  XGetWindowAttributes(d, window, &state);
  const bool onScreen = state.map_state != IsUnmapped;
  if (!onScreen && decided == m_x->managed.end()) {
    m_x->managed[hwnd] = form;
    if (form) ManageLocked(hwnd, window, RECT{state.x, state.y, state.x + state.width, state.y + state.height});
  }
  const bool managing = form && m_managerRunning.load();
  // A minimized form is iconified by the manager (with none, it stays in sight as before).
  const bool iconic = managing && IsIconic(hwnd);
  const std::vector<long> wmState = onScreen || !managing ? std::vector<long>{} : LongsOf(d, window, "WM_STATE", XInternAtom(d, "WM_STATE", False));
  const bool iconified = !wmState.empty() && wmState[0] == IconicState;
  const bool mapping = !onScreen && !iconic;
  if (form) {
    SetIconLocked(hwnd, window, picture.icon);
    if (!onScreen && !iconified) PlaceHintLocked(window, picture.rect);
  }
  // A form is where the manager has it: the server is asked only for another place.
  if (!form || m_placements->Ask(hwnd, picture.rect)) XMoveResizeWindow(d, window, x, y, picture.width, picture.height);
  if (picture.region) {
    std::vector<XRectangle> parts;
    for (const RECT& r : *picture.region)
      parts.push_back(XRectangle{static_cast<short>(r.left), static_cast<short>(r.top),
                                 static_cast<unsigned short>(r.right - r.left),
                                 static_cast<unsigned short>(r.bottom - r.top)});
    XShapeCombineRectangles(d, window, ShapeBounding, 0, 0, parts.data(), static_cast<int>(parts.size()), ShapeSet,
                            Unsorted);
  } else {
    XShapeCombineMask(d, window, ShapeBounding, 0, 0, 0 /* None: unshaped */, ShapeSet);
  }
  // Stacked as the layer orders the windows before it shows: drawing a window again never
  // lifts it over a box that it owns.
  RestackLocked(false);
  if (iconic && onScreen) {
    XIconifyWindow(d, window, screen);
  } else if (!onScreen && !(iconic && iconified)) {  // shown, restored, or shown iconified
    XWMHints* hints = XAllocWMHints();
    if (hints && form) {
      hints->flags = InputHint | StateHint;
      hints->input = True;
      hints->initial_state = iconic ? IconicState : NormalState;
      XSetWMHints(d, window, hints);
    }
    if (hints) XFree(hints);
    XMapWindow(d, window);
    if (managing && !iconic) AwaitShownLocked(window);
  }
  PutPicture(window, picture);
  m_x->shown[hwnd] = std::move(picture);
  // Done by the server before the window's thread goes on: what others (the input's
  // connection, a test) ask of the display next sees the window as it is now.
  XSync(d, False);
  ++m_x->frames[hwnd];
  if (mapping && !iconic && GetForegroundWindow() == hwnd) {
    if (managing) {
      // The manager maps it first (it reads its requests in order), then activates it.
      AskToActivate(d, window, 2);
      XSync(d, False);
    } else {
      m_input->Focus(window);
    }
  }
}

void X11Presenter::ManageLocked(HWND hwnd, unsigned long window, const RECT& rect) {
  Display* d = m_x->display;
  XSetWindowAttributes attributes{};
  attributes.override_redirect = False;
  XChangeWindowAttributes(d, window, CWOverrideRedirect, &attributes);
  // Undecorated: the program draws its own caption and frame.
  const long motif[5] = {2 /* decorations given */, 0, 0 /* none */, 0, 0};
  XChangeProperty(d, window, m_x->motifHints, m_x->motifHints, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif), 5);
  wchar_t className[256] = L"";
  GetClassNameW(hwnd, className, 256);
  std::string name = WideToUtf8(className);
  std::string program = "Dorv";
  XClassHint hint{name.data(), program.data()};
  XSetClassHint(d, window, &hint);
  const long pid = getpid();
  XChangeProperty(d, window, m_x->wmPid, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  char host[256] = "";
  if (gethostname(host, sizeof host - 1) == 0)
    XChangeProperty(d, window, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(host), static_cast<int>(strlen(host)));
  // A window with an owner is its dialog; the others are the program's main windows.
  const Atom type = GetWindow(hwnd, GW_OWNER) ? m_x->dialogType : m_x->normalType;
  XChangeProperty(d, window, m_x->windowType, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&type), 1);
  Atom protocols[2] = {m_x->deleteWindow, m_x->takeFocus};
  XSetWMProtocols(d, window, protocols, 2);
  // On the taskbar only what asks to be there.
  if (!(static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)) & WS_EX_APPWINDOW))
    XChangeProperty(d, window, m_x->wmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&m_x->skipTaskbar), 1);
  m_placements->Manage(hwnd, rect);
}

void X11Presenter::AwaitShownLocked(unsigned long window) {
  // The manager maps a form when it has framed it: the window's thread goes on once it has
  // (what is asked of the display next finds it shown), or after a while when it never does.
  Display* d = m_x->display;
  for (int waited = 0; waited < 1000; waited += 5) {
    XWindowAttributes state{};
    if (!XGetWindowAttributes(d, window, &state) || state.map_state == IsViewable) return;
    usleep(5000);
  }
}

void X11Presenter::PlaceHintLocked(unsigned long window, const RECT& rect) {
  // Where the program put it, the window itself (not the manager's frame) at that place.
  XSizeHints* hints = XAllocSizeHints();
  if (!hints) return;
  hints->flags = USPosition | PPosition | PWinGravity;
  hints->x = rect.left;
  hints->y = rect.top;
  hints->win_gravity = StaticGravity;
  XSetWMNormalHints(m_x->display, window, hints);
  XFree(hints);
}

void X11Presenter::SetIconLocked(HWND hwnd, unsigned long window, HICON icon) {
  auto told = m_x->icons.find(hwnd);
  if (told != m_x->icons.end() && told->second == icon) return;
  m_x->icons[hwnd] = icon;
  Display* d = m_x->display;
  std::vector<long> data;
  for (int size : {16, 32, 48}) {
    std::vector<BYTE> pixels;
    if (!icon || !win32::IconArgbPixels(icon, size, &pixels)) continue;
    data.push_back(size);
    data.push_back(size);
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
      data.push_back(static_cast<long>((static_cast<unsigned long>(pixels[i]) << 24) | (pixels[i + 1] << 16) |
                                       (pixels[i + 2] << 8) | pixels[i + 3]));
  }
  if (data.empty())
    XDeleteProperty(d, window, m_x->wmIcon);
  else
    XChangeProperty(d, window, m_x->wmIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
}

bool X11Presenter::KeepInsideWorkArea(HWND hwnd, const RECT& rect) {
  // Moved where the window's own thread places it, so that the program's rectangle is
  // where it shows; the update that the move makes shows it.
  if (GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId()) return false;
  RECT area;
  WorkArea(&area);
  LONG dx = 0, dy = 0;
  if (rect.right > area.right) dx = area.right - rect.right;
  if (rect.left + dx < area.left) dx = area.left - rect.left;
  if (rect.bottom > area.bottom) dy = area.bottom - rect.bottom;
  if (rect.top + dy < area.top) dy = area.top - rect.top;
  if (!dx && !dy) return false;
  SetWindowPos(hwnd, nullptr, rect.left + dx, rect.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

bool X11Presenter::WorkArea(RECT* area) {
  std::lock_guard guard(m_areaLock);
  *area = m_workArea;
  return true;
}

void X11Presenter::PutPicture(unsigned long window, win32::WindowPicture& picture) {
  Display* d = m_x->display;
  const int screen = DefaultScreen(d);
  Visual* visual = DefaultVisual(d, screen);
  if (DefaultDepth(d, screen) < 24 || visual->red_mask != 0xFF0000 || visual->blue_mask != 0xFF) return;
  // The surface's rows are the visual's own 32-bit pixels (blue first in memory).
  XImage* image = XCreateImage(d, visual, DefaultDepth(d, screen), ZPixmap, 0,
                               reinterpret_cast<char*>(picture.pixels.data()), picture.width, picture.height, 32,
                               picture.width * 4);
  if (!image) return;
  XPutImage(d, window, DefaultGC(d, screen), image, 0, 0, 0, 0, picture.width, picture.height);
  image->data = nullptr;  // the picture owns the pixels
  XDestroyImage(image);
}

void X11Presenter::RedrawExposed(HWND hwnd) {
  // The input's thread: the last picture shown goes up again. A newer one comes from the
  // window's own thread once it has finished drawing it.
  std::lock_guard guard(m_lock);
  auto window = m_x->windows.find(hwnd);
  auto picture = m_x->shown.find(hwnd);
  if (window == m_x->windows.end() || picture == m_x->shown.end()) return;
  PutPicture(window->second, picture->second);
  XSync(m_x->display, False);
  ++m_x->frames[hwnd];
}

void X11Presenter::RestackLocked(bool raise) {
  // The manager stacks the forms it has among other programs' windows; the program stacks
  // its popups over them, and its forms too where no manager runs.
  const bool managed = m_managerRunning.load();
  std::vector<Window> order;
  for (HWND hwnd : win32::TopLevelWindows()) {
    auto shown = m_x->windows.find(hwnd);
    // A window that another program's chooser stands over stays below it.
    if (shown == m_x->windows.end() || !IsWindowVisible(hwnd) || m_stoodOver.count(hwnd)) continue;
    if (managed && m_placements->Managed(hwnd)) continue;
    order.push_back(shown->second);
  }
  if (order.empty()) {
    m_x->stack.clear();
    return;
  }
  // The top one comes over other programs' windows when it came to the top, or was
  // activated; the others go in order below it.
  if (raise || m_x->stack.empty() || m_x->stack.front() != order.front()) XRaiseWindow(m_x->display, order.front());
  else if (order == m_x->stack) return;
  XRestackWindows(m_x->display, order.data(), static_cast<int>(order.size()));
  m_x->stack = std::move(order);
}

void X11Presenter::CursorChanged() {
  m_input->SetCursorShape(win32::CursorShape(GetCursor()));
  RECT clip;
  // The pointer's grab is made again with the confinement (the capture's, or its own).
  if (m_input->Confine(win32::CursorClip(&clip) ? &clip : nullptr)) CaptureChanged(GetCapture());
}

void X11Presenter::CaptureChanged(HWND hwnd) {
  std::lock_guard guard(m_lock);
  m_capture = hwnd;
  Regrab();
}

void X11Presenter::PointerGrabChanged(HWND popup) {
  std::lock_guard guard(m_lock);
  m_popupGrab = popup;
  Regrab();
}

void X11Presenter::Regrab() {
  std::lock_guard guard(m_lock);
  HWND capture = m_capture && IsWindow(m_capture) ? GetAncestor(m_capture, GA_ROOT) : nullptr;
  unsigned long window = capture ? XWindowOf(capture) : 0;
  if (!window && m_popupGrab) window = XWindowOf(m_popupGrab);  // a capture not on the display: the popup's
  m_input->Grab(window);
}

void X11Presenter::Activated(HWND hwnd) {
  const unsigned long window = hwnd ? XWindowOf(hwnd) : 0;
  if (!window) return;
  {
    std::lock_guard guard(m_lock);
    Display* d = m_x->display;
    RestackLocked(true);
    if (m_placements->Managed(hwnd) && m_managerRunning.load()) {
      // The manager raises and focuses the forms it has (one not mapped yet, once it is);
      // the keyboard is set on a shown one at once too, the manager's account of it aside.
      XWindowAttributes state{};
      const bool shown = !IsIconic(hwnd) && XGetWindowAttributes(d, window, &state) && state.map_state == IsViewable;
      if (shown) AskToActivate(d, window, 2);
      XSync(d, False);
      if (!shown) return;
    } else {
      XSync(d, False);
    }
  }
  m_input->Focus(window);
}

bool X11Presenter::MoveByManager(HWND hwnd, POINT start) {
  std::lock_guard guard(m_lock);
  Display* d = m_x->display;
  auto found = m_x->windows.find(hwnd);
  if (found == m_x->windows.end() || !m_placements->Managed(hwnd) || !ManagerSupports(d, "_NET_WM_MOVERESIZE"))
    return false;
  // Only while the button is still down: a manager would wait for a release that has come.
  Window root = 0, child = 0;
  int x = 0, y = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  if (!XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask) || !(mask & Button1Mask))
    return false;
  m_input->ManagerMoves(found->second);
  m_input->ReleasePointer();  // the press's own grab, for the manager to take the pointer
  AskToMove(d, found->second, start);
  XSync(d, False);
  return true;
}

void X11Presenter::BringForwardOver(HWND disabled) {
  std::lock_guard guard(m_lock);
  Display* d = m_x->display;
  auto box = m_x->boxes.find(disabled);
  auto chooser = m_x->choosers.find(disabled);
  const Window forward = box != m_x->boxes.end()         ? box->second
                         : chooser != m_x->choosers.end() ? chooser->second
                                                          : 0;
  if (!forward) return;
  if (m_managerRunning.load()) {
    // The manager stacks and focuses the windows it frames; asked as by a pager, since the
    // user's own click asks for it.
    AskToActivate(d, forward, 2);
  } else {
    XRaiseWindow(d, forward);
    XSetInputFocus(d, forward, RevertToParent, CurrentTime);
  }
  XSync(d, False);
}

void X11Presenter::TrayChanged() {
  std::lock_guard guard(m_trayRoute);
  const std::vector<win32::TrayIcon> icons = win32::TrayIcons();
  const bool onBus = m_busTray && m_busTray->Update(icons);
  if (!m_tray) return;
  if (!onBus)
    m_tray->Update(icons);
  else if (!m_busTray->ShowsBalloons())  // the display's balloons stand in for notifications
    m_tray->Update(icons, X11Tray::Show::BalloonsOnly);
  else
    m_tray->Update({});
}

bool X11Presenter::ScreenSize(SIZE* size) {
  std::lock_guard guard(m_lock);
  const int screen = DefaultScreen(m_x->display);
  *size = SIZE{DisplayWidth(m_x->display, screen), DisplayHeight(m_x->display, screen)};
  return true;
}

bool X11Presenter::StandOver(long pid, HWND owner) {
  std::lock_guard guard(m_lock);
  Display* d = m_x->display;
  const Window window = ShownWindowOf(d, pid);
  if (!window) return false;
  if (const unsigned long below = owner ? XWindowOf(owner) : 0) {
    m_stoodOver.insert(owner);
    m_x->choosers[owner] = window;
    XSetTransientForHint(d, window, below);
    // A window that is not the manager's to stack steps down itself, so that the chooser
    // is not hidden under it; the manager keeps the chooser over a form by the hint.
    if (!m_placements->Managed(owner) || !m_managerRunning.load()) XLowerWindow(d, below);
  }
  const RECT area = WorkAreaOf(d);
  std::vector<long> frame = LongsOf(d, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);  // left, right, top, bottom
  frame.resize(4, 0);
  const long roomWidth = area.right - area.left - frame[0] - frame[1];
  const long roomHeight = area.bottom - area.top - frame[2] - frame[3];
  XWindowAttributes state{};
  XGetWindowAttributes(d, window, &state);
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  const bool inside = x - frame[0] >= area.left && y - frame[2] >= area.top && x + state.width + frame[1] <= area.right &&
                      y + state.height + frame[3] <= area.bottom;
  if (roomWidth <= 0 || roomHeight <= 0 || inside) {
    XSync(d, False);
    return true;
  }
  // A chooser that remembers a size or place from a larger screen would reach past its
  // edges, its buttons out of sight: it is made to fit, and centred in the work area.
  const long width = std::min<long>(state.width, roomWidth), height = std::min<long>(state.height, roomHeight);
  const long left = area.left + frame[0] + (roomWidth - width) / 2, top = area.top + frame[2] + (roomHeight - height) / 2;
  if (ManagerSupports(d, "_NET_MOVERESIZE_WINDOW")) {
    // The window itself at that place, its frame around it: a plain request would put the
    // frame's corner there (the window's own gravity), and the frame's bottom below the area.
    AskManager(d, window, "_NET_MOVERESIZE_WINDOW",
               {StaticGravity | (0xF << 8) /* x, y, width, height */ | (2 << 12) /* a tool */, left, top, width, height});
  } else {
    XMoveResizeWindow(d, window, static_cast<int>(left), static_cast<int>(top), static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
  }
  XSync(d, False);
  return true;
}

void X11Presenter::ReturnFocus(HWND hwnd) {
  const unsigned long window = hwnd ? XWindowOf(hwnd) : 0;
  if (!window) return;
  {
    std::lock_guard guard(m_lock);
    Display* d = m_x->display;
    m_stoodOver.erase(hwnd);
    m_x->choosers.erase(hwnd);
    RestackLocked(true);  // up again from under the chooser
    if (m_managerRunning.load()) {
      // Asked of the manager, which keeps its own account of the active window.
      AskToActivate(d, window, m_placements->Managed(hwnd) ? 2 : 1);
      XSync(d, False);
    }
  }
  // Set on the window at once too, whatever the manager's account of the focus.
  m_input->Focus(window);
}

unsigned long X11Presenter::XWindowOf(HWND hwnd) {
  std::lock_guard guard(m_lock);
  auto found = m_x->windows.find(hwnd);
  return found == m_x->windows.end() ? 0 : found->second;
}

unsigned long X11Presenter::FramesShown(HWND hwnd) {
  std::lock_guard guard(m_lock);
  auto found = m_x->frames.find(hwnd);
  return found == m_x->frames.end() ? 0 : found->second;
}

void X11Presenter::SetShownHook(std::function<void(const ShownBox&)> hook) {
  std::lock_guard guard(m_lock);
  m_shown = std::move(hook);
}

int X11Presenter::ShowMessageBox(const MessageBoxCall& call) {
  std::lock_guard guard(m_lock);
  Display* d = m_x->display;
  const int screen = DefaultScreen(d);
  const std::vector<Button> buttons = ButtonsOf(call.type);
  size_t focus = std::min(static_cast<size_t>((call.type & MB_DEFMASK) >> 8), buttons.size() - 1);
  const int cancel = CancelAnswer(buttons);

  // Layout.
  std::vector<std::string> lines = WrapLines(d, m_x->font, call.text, kMaxTextWidth);
  const int lineHeight = m_x->font->ascent + m_x->font->descent + 2;
  int textWidth = 0;
  for (const auto& line : lines) textWidth = std::max(textWidth, TextWidth(d, m_x->font, line));
  const int buttonsWidth = static_cast<int>(buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
  // With no window manager to give the box a title bar, it draws its own, as the program's
  // windows do.
  const std::string caption = WideToUtf8(call.caption);
  const int captionHeight = m_managerRunning.load() ? 0 : lineHeight + 10;
  const int width = std::max({textWidth, buttonsWidth, captionHeight ? TextWidth(d, m_x->font, caption) : 0}) + 2 * kMargin;
  const int height = captionHeight + static_cast<int>(lines.size()) * lineHeight + kButtonHeight + 3 * kMargin;
  std::vector<RECT> rects;
  for (size_t i = 0; i < buttons.size(); ++i) {
    int left = width - kMargin - buttonsWidth + static_cast<int>(i) * (kButtonWidth + kButtonGap);
    rects.push_back(RECT{left, height - kMargin - kButtonHeight, left + kButtonWidth, height - kMargin});
  }

  // The window, centred on the screen.
  int x = (DisplayWidth(d, screen) - width) / 2;
  int y = (DisplayHeight(d, screen) - height) / 2;
  unsigned long background = 0xF0F0F0;
  Window window = XCreateSimpleWindow(d, RootWindow(d, screen), x, y, static_cast<unsigned>(width),
                                      static_cast<unsigned>(height), 1, BlackPixel(d, screen), background);
  XStoreName(d, window, caption.c_str());
  XChangeProperty(d, window, m_x->netWmName, m_x->utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(caption.data()), static_cast<int>(caption.size()));
  XChangeProperty(d, window, m_x->windowType, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&m_x->dialogType), 1);
  XSetWMProtocols(d, window, &m_x->deleteWindow, 1);
  XSizeHints hints{};
  hints.flags = PMinSize | PMaxSize | PPosition;
  hints.min_width = hints.max_width = width;
  hints.min_height = hints.max_height = height;
  hints.x = x;
  hints.y = y;
  XSetWMNormalHints(d, window, &hints);
  XSelectInput(d, window, ExposureMask | KeyPressMask | ButtonPressMask | StructureNotifyMask);
  XftDraw* draw = XftDrawCreate(d, window, DefaultVisual(d, screen), DefaultColormap(d, screen));
  XftColor black;
  XftColorAllocName(d, DefaultVisual(d, screen), DefaultColormap(d, screen), "black", &black);
  GC gc = XCreateGC(d, window, 0, nullptr);
  // Kept over its owner's window, and brought forward by a press on it.
  const HWND ownerTop = call.owner ? GetAncestor(call.owner, GA_ROOT) : nullptr;
  auto ownerShown = ownerTop ? m_x->windows.find(ownerTop) : m_x->windows.end();
  const bool overOwner = ownerShown != m_x->windows.end();
  std::optional<Window> boxBefore;
  if (overOwner) {
    XSetTransientForHint(d, window, ownerShown->second);
    auto before = m_x->boxes.find(ownerTop);
    if (before != m_x->boxes.end()) boxBefore = before->second;
    m_x->boxes[ownerTop] = window;
  }
  XMapRaised(d, window);

  // The owner waits, as under a real box.
  bool reenable = call.owner && IsWindowEnabled(call.owner) && EnableWindow(call.owner, FALSE) == FALSE;

  auto paint = [&] {
    XClearWindow(d, window);
    if (captionHeight) {
      const COLORREF bar = GetSysColor(COLOR_ACTIVECAPTION);
      XSetForeground(d, gc, (GetRValue(bar) << 16) | (GetGValue(bar) << 8) | GetBValue(bar));
      XFillRectangle(d, window, gc, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(captionHeight));
      XftDrawStringUtf8(draw, &black, m_x->font, kMargin / 2,
                        (captionHeight + m_x->font->ascent - m_x->font->descent) / 2,
                        reinterpret_cast<const FcChar8*>(caption.data()), static_cast<int>(caption.size()));
    }
    int baseline = captionHeight + kMargin + m_x->font->ascent;
    for (const auto& line : lines) {
      XftDrawStringUtf8(draw, &black, m_x->font, kMargin, baseline, reinterpret_cast<const FcChar8*>(line.data()),
                        static_cast<int>(line.size()));
      baseline += lineHeight;
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
      const RECT& r = rects[i];
      XSetForeground(d, gc, BlackPixel(d, screen));
      XDrawRectangle(d, window, gc, r.left, r.top, kButtonWidth, kButtonHeight);
      if (i == focus) XDrawRectangle(d, window, gc, r.left + 2, r.top + 2, kButtonWidth - 4, kButtonHeight - 4);
      std::string label = WideToUtf8(buttons[i].label);
      int w = TextWidth(d, m_x->font, label);
      XftDrawStringUtf8(draw, &black, m_x->font, r.left + (kButtonWidth - w) / 2,
                        r.top + (kButtonHeight + m_x->font->ascent - m_x->font->descent) / 2,
                        reinterpret_cast<const FcChar8*>(label.data()), static_cast<int>(label.size()));
    }
    XFlush(d);
  };

  int answer = 0;
  bool mapped = false, painted = false, reported = false;
  bool quit = false;
  WPARAM quitCode = 0;
  while (!answer) {
    while (!answer && XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.xany.window != window) continue;
      switch (e.type) {
        case Expose:
          if (e.xexpose.count == 0) {
            paint();
            painted = true;
          }
          break;
        case MapNotify:
          XSetInputFocus(d, window, RevertToParent, CurrentTime);  // the box takes the keyboard
          mapped = true;
          break;
        case KeyPress: {
          KeySym key = XLookupKeysym(&e.xkey, 0);
          if (key == XK_Return || key == XK_KP_Enter || key == XK_space) answer = buttons[focus].id;
          else if (key == XK_Escape) answer = cancel;
          else if (key == XK_Right || key == XK_Tab) focus = (focus + 1) % buttons.size(), paint();
          else if (key == XK_Left) focus = (focus + buttons.size() - 1) % buttons.size(), paint();
          break;
        }
        case ButtonPress:
          if (e.xbutton.button != Button1) break;
          for (size_t i = 0; i < rects.size(); ++i) {
            const RECT& r = rects[i];
            if (e.xbutton.x >= r.left && e.xbutton.x < r.right && e.xbutton.y >= r.top && e.xbutton.y < r.bottom)
              answer = buttons[i].id;
          }
          break;
        case ClientMessage:
          if (static_cast<Atom>(e.xclient.data.l[0]) == m_x->deleteWindow) answer = cancel;
          break;
      }
    }
    if (answer) break;
    if (mapped && painted && !reported) {
      // Drawn and holding the keyboard, as the server sees it, before anyone is told.
      XSync(d, False);
      reported = true;
      std::function<void(const ShownBox&)> hook = m_shown;
      if (hook) hook(ShownBox{window, rects});
    }
    // The thread's own messages go on meanwhile, as in the system's modal loop.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quit = true;
        quitCode = msg.wParam;
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (quit) {
      answer = cancel ? cancel : buttons[focus].id;
      break;
    }
    if (!XPending(d)) {
      pollfd fd{ConnectionNumber(d), POLLIN, 0};
      poll(&fd, 1, 10);  // X input, or a look at the thread's queue again
    }
  }

  XftColorFree(d, DefaultVisual(d, screen), DefaultColormap(d, screen), &black);
  XftDrawDestroy(draw);
  XFreeGC(d, gc);
  XDestroyWindow(d, window);
  XFlush(d);
  if (overOwner) {
    if (boxBefore)
      m_x->boxes[ownerTop] = *boxBefore;
    else
      m_x->boxes.erase(ownerTop);
  }
  if (reenable) EnableWindow(call.owner, TRUE);
  // The keyboard goes back to the program's window, as when a box of the system closes.
  HWND back = call.owner ? GetAncestor(call.owner, GA_ROOT) : GetForegroundWindow();
  auto shown = back ? m_x->windows.find(back) : m_x->windows.end();
  if (shown != m_x->windows.end()) m_input->Focus(shown->second);
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
  return answer;
}

std::unique_ptr<Presenter> MakeSystemPresenter() { return X11Presenter::Open(); }

}  // namespace display
