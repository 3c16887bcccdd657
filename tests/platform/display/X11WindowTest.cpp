// The program's windows on a real X server (Xvfb): their surfaces drawn into X windows at
// their place, shaped by their regions, removed when they go.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "X11Server.h"
#include "display/Desktop.h"
#include "display/x11/X11Presenter.h"
#include "win32/Windows.h"

// Last: Xlib's macros (None, Bool, True) would spoil the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

LRESULT CALLBACK RedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_PAINT) return DefWindowProcW(hwnd, msg, wParam, lParam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT all{0, 0, 100, 100};
  FillRect(dc, &all, red);
  DeleteObject(red);
  EndPaint(hwnd, &ps);
  return 0;
}

unsigned long PixelAt(Display* d, unsigned long window, int x, int y) {
  XImage* image = XGetImage(d, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0xFFFFFFFF;
  unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

HWND RedWindow(int x, int y, int width, int height, HWND owner = nullptr) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = RedProc;
  wc.lpszClassName = L"X11RedWindow";
  RegisterClassExW(&wc);
  return CreateWindowExW(0, L"X11RedWindow", L"", WS_POPUP | WS_VISIBLE, x, y, width, height, owner, nullptr, nullptr,
                         nullptr);
}

// A modal box over its disabled owner: the owner drawn again stays below it, and a press
// on the owner brings the box forward, over another window that had covered it.
TEST(X11Windows, AModalBoxStaysOverItsOwnerWhichBringsItForwardWhenPressed) {
  auto server = x11test::X11Server::Start(800, 600);
  if (!server) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  display::X11Presenter* x11 = x11test::Present(*server);
  ASSERT_TRUE(x11);
  display::Desktop& desktop = display::Desktop::Get();
  Display* d = XOpenDisplay(server->Name().c_str());
  ASSERT_TRUE(d);

  HWND owner = RedWindow(30, 40, 300, 200);
  HWND box = RedWindow(120, 100, 120, 80, owner);
  EnableWindow(owner, FALSE);
  SetForegroundWindow(box);
  desktop.PumpUntilIdle();
  const unsigned long ownerWindow = x11->XWindowOf(owner), boxWindow = x11->XWindowOf(box);
  ASSERT_NE(ownerWindow, 0u);
  ASSERT_NE(boxWindow, 0u);
  XSync(d, False);
  Window transient = 0;
  EXPECT_TRUE(XGetTransientForHint(d, boxWindow, &transient));
  EXPECT_EQ(transient, ownerWindow);

  // The owner draws again, as a greyed window does when it loses the activation.
  InvalidateRect(owner, nullptr, TRUE);
  UpdateWindow(owner);
  desktop.PumpUntilIdle();
  XSync(d, False);
  EXPECT_TRUE(x11test::LiesAbove(d, boxWindow, ownerWindow));

  // Another window comes over the box; the user presses the owner where it still shows.
  HWND other = RedWindow(100, 90, 300, 300);
  SetForegroundWindow(other);
  desktop.PumpUntilIdle();
  const unsigned long otherWindow = x11->XWindowOf(other);
  XSync(d, False);
  ASSERT_TRUE(x11test::LiesAbove(d, otherWindow, boxWindow));
  ASSERT_EQ(server->Xdo("mousemove 40 50 click 1"), 0);
  EXPECT_TRUE(x11test::WaitFor([&] { return GetForegroundWindow() == box; }));
  desktop.PumpUntilIdle();
  XSync(d, False);
  EXPECT_TRUE(x11test::LiesAbove(d, boxWindow, otherWindow));
  EXPECT_TRUE(x11test::LiesAbove(d, boxWindow, ownerWindow));

  DestroyWindow(other);
  DestroyWindow(owner);
  desktop.PumpUntilIdle();
  desktop.SetPresenter(nullptr);
  XCloseDisplay(d);
}

TEST(X11Windows, WindowsShowTheirSurfacesUnderTheirRegions) {
  auto server = x11test::X11Server::Start(800, 600);
  if (!server) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  const std::string name = server->Name();
  display::X11Presenter* x11 = x11test::Present(*server);
  ASSERT_TRUE(x11);
  display::Desktop& desktop = display::Desktop::Get();
  Display* d = XOpenDisplay(name.c_str());
  ASSERT_TRUE(d);

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = RedProc;
  wc.lpszClassName = L"X11RedWindow";
  RegisterClassExW(&wc);
  HWND hwnd = CreateWindowExW(0, L"X11RedWindow", L"", WS_POPUP | WS_VISIBLE, 30, 40, 50, 50, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_TRUE(hwnd);
  desktop.PumpUntilIdle();
  unsigned long window = x11->XWindowOf(hwnd);
  ASSERT_NE(window, 0u);
  XSync(d, False);
  XWindowAttributes at{};
  XGetWindowAttributes(d, window, &at);
  RECT shown{};  // on the screen, in a window manager's frame or not
  ASSERT_TRUE(server->Geometry(window, &shown));
  EXPECT_EQ(shown.left, 30);
  EXPECT_EQ(shown.top, 40);
  EXPECT_EQ(at.width, 50);
  EXPECT_EQ(at.map_state, IsViewable);
  EXPECT_EQ(PixelAt(d, window, 10, 10), 0xFF0000u);

  // An exposed window shows again what was last put on the display, never what its thread
  // is still drawing: that is read only once the drawing is done.
  HDC dc = GetDC(hwnd);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  RECT all{0, 0, 50, 50};
  FillRect(dc, &all, blue);
  const unsigned long frames = x11->FramesShown(hwnd);
  XClearArea(d, window, 0, 0, 0, 0, True);
  XFlush(d);
  for (int i = 0; i < 5000 && x11->FramesShown(hwnd) == frames; ++i) usleep(1000);
  ASSERT_GT(x11->FramesShown(hwnd), frames);
  XSync(d, False);
  EXPECT_EQ(PixelAt(d, window, 10, 10), 0xFF0000u);
  ReleaseDC(hwnd, dc);
  DeleteObject(blue);
  desktop.PumpUntilIdle();
  XSync(d, False);
  EXPECT_EQ(PixelAt(d, window, 10, 10), 0x0000FFu);

  // Shaped to its top-left quarter: the screen there is the window, elsewhere not.
  SetWindowRgn(hwnd, CreateRectRgn(0, 0, 25, 25), TRUE);
  desktop.PumpUntilIdle();
  XSync(d, False);
  Window root = DefaultRootWindow(d);
  EXPECT_EQ(PixelAt(d, root, 35, 45), 0xFF0000u);
  EXPECT_NE(PixelAt(d, root, 70, 80), 0xFF0000u);

  // Moves, hiding and showing follow; a destroyed window leaves the screen.
  SetWindowPos(hwnd, nullptr, 100, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // A window manager moves it once it has read the request.
  for (int i = 0; i < 5000 && server->Geometry(window, &shown) && shown.left != 100; ++i) usleep(1000);
  EXPECT_EQ(shown.left, 100);
  EXPECT_EQ(shown.top, 120);
  ShowWindow(hwnd, SW_HIDE);
  XSync(d, False);
  XGetWindowAttributes(d, window, &at);
  EXPECT_EQ(at.map_state, IsUnmapped);
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  SetWindowPos(hwnd, nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  XSync(d, False);
  EXPECT_EQ(PixelAt(d, root, 35, 45), 0xFF0000u);
  DestroyWindow(hwnd);
  EXPECT_EQ(x11->XWindowOf(hwnd), 0u);
  XSync(d, False);
  EXPECT_NE(PixelAt(d, root, 35, 45), 0xFF0000u);

  desktop.SetPresenter(nullptr);
  XCloseDisplay(d);
}

}  // namespace
