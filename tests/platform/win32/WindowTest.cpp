// Windows: classes, creation and destruction order, state, placement, painting, look-up.
#include <gtest/gtest.h>

#include <thread>

#include "WindowTestSupport.h"
#include "display/Desktop.h"
#include "win32/WindowTable.h"

using wintest::MakeWindow;
using wintest::Recorder;

namespace {

// Clears the recorder before and after each test, and on teardown runs the desktop's pump until
// idle so nothing a test left pending is handled while the next one records.
class WindowTest : public testing::Test {
 protected:
  void SetUp() override { Recorder::Get().Clear(); }
  void TearDown() override {
    Recorder::Get().Clear();
    display::Desktop::Get().PumpUntilIdle();
  }
  Recorder& rec() { return Recorder::Get(); }
};

// The reaction copies the CREATESTRUCTW fields while WM_CREATE is being handled; returning false
// lets the recorder's normal handling continue.
TEST_F(WindowTest, CreateSendsNcCreateCreateSizeMoveWithTheCreateRecord) {
  static LPVOID seenParam = nullptr;
  static std::wstring seenName, seenClass;
  rec().SetReaction([](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT&) {
    if (msg == WM_CREATE) {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
      seenParam = cs->lpCreateParams;
      seenName = cs->lpszName;
      seenClass = cs->lpszClass;
    }
    return false;
  });
  // The address of marker goes in as lpParam and must come back unchanged as lpCreateParams.
  int marker = 0;
  HWND hwnd = CreateWindowExW(0, L"recorderclass", L"Title", WS_OVERLAPPED, 5, 6, 70, 80, nullptr, nullptr,
                              nullptr, &marker);
  ASSERT_TRUE(hwnd);
  // WM_SHOWWINDOW is among the filtered messages, so its absence shows that creating without
  // WS_VISIBLE shows nothing.
  EXPECT_EQ(rec().Messages(hwnd, {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}),
            (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
  EXPECT_EQ(seenParam, &marker);
  EXPECT_EQ(seenName, L"Title");
  EXPECT_EQ(seenClass, L"recorderclass");
  EXPECT_FALSE(IsWindowVisible(hwnd));
  DestroyWindow(hwnd);
}

TEST_F(WindowTest, CreateFailsWhenCreateReturnsMinusOneOrNcCreateFalse) {
  // Runs twice: once answering WM_CREATE with -1, once answering WM_NCCREATE with FALSE; either
  // one makes creation return null.
  for (UINT refuse : {WM_CREATE, WM_NCCREATE}) {
    rec().Clear();
    rec().SetReaction([refuse](HWND, UINT msg, WPARAM, LPARAM, LRESULT& result) {
      if (msg != refuse) return false;
      result = refuse == WM_CREATE ? -1 : FALSE;
      return true;
    });
    EXPECT_EQ(MakeWindow(L"refused"), nullptr);
    auto all = rec().All();
    ASSERT_FALSE(all.empty());
    // The caller never receives the handle, so it is taken from the first message the recorder
    // saw.
    HWND hwnd = all.front().hwnd;
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(rec().Count(hwnd, WM_NCDESTROY), 1);
    // WM_NCDESTROY comes in both cases, but WM_DESTROY only when the refusal came at WM_CREATE.
    EXPECT_EQ(rec().Count(hwnd, WM_DESTROY), refuse == WM_CREATE ? 1 : 0);
    EXPECT_EQ(FindWindowW(Recorder::ClassName(), L"refused"), nullptr);
  }
}

TEST_F(WindowTest, CreateRefusesUnknownClassesAndChildrenWithoutParent) {
  SetLastError(0);
  EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
  Recorder::Get();
  // Last error is not reset after the first call, so ERROR_TLW_WITH_WSCHILD here proves the
  // child-without-parent call set it.
  EXPECT_EQ(CreateWindowExW(0, Recorder::ClassName(), L"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), ERROR_TLW_WITH_WSCHILD);
}

TEST_F(WindowTest, DestroySendsDestroyParentFirstAndNcDestroyChildrenFirst) {
  HWND parent = MakeWindow(L"parent");
  HWND child = MakeWindow(L"child", parent);
  HWND grandchild = MakeWindow(L"grandchild", child);
  HWND owned = MakeWindow(L"owned", nullptr, WS_POPUP);
  // For a popup, setting GWLP_HWNDPARENT sets its owner, so destroying parent must take owned
  // along.
  SetWindowLongPtrW(owned, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(parent));
  rec().Clear();
  // A child must still exist while its parent handles WM_DESTROY.
  static bool childAliveInParentDestroy = false;
  // Static so the reaction can read the handle without capturing it.
  static HWND s_child;
  s_child = child;
  rec().SetReaction([parent](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT&) {
    if (hwnd == parent && msg == WM_DESTROY) childAliveInParentDestroy = IsWindow(s_child);
    return false;
  });
  ASSERT_TRUE(DestroyWindow(parent));
  using P = std::pair<HWND, UINT>;
  // The owned window goes first and completely; then WM_DESTROY runs parent to grandchild and
  // WM_NCDESTROY grandchild back to parent.
  EXPECT_EQ(rec().Sequence({WM_DESTROY, WM_NCDESTROY}),
            (std::vector<P>{{owned, WM_DESTROY}, {owned, WM_NCDESTROY}, {parent, WM_DESTROY}, {child, WM_DESTROY},
                            {grandchild, WM_DESTROY}, {grandchild, WM_NCDESTROY}, {child, WM_NCDESTROY},
                            {parent, WM_NCDESTROY}}));
  EXPECT_TRUE(childAliveInParentDestroy);
  for (HWND h : {parent, child, grandchild, owned}) EXPECT_FALSE(IsWindow(h));
  SetLastError(0);
  // A second destroy of the same handle fails with ERROR_INVALID_WINDOW_HANDLE.
  EXPECT_FALSE(DestroyWindow(parent));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WindowTest, DestroyFromAnotherThreadIsRefused) {
  HWND hwnd = MakeWindow();
  BOOL result = TRUE;
  DWORD error = 0;
  // The window belongs to the creating thread; the other thread's DestroyWindow is refused with
  // ERROR_ACCESS_DENIED and the window lives on, so this thread still has to destroy it.
  std::thread([&] {
    result = DestroyWindow(hwnd);
    error = GetLastError();
  }).join();
  EXPECT_FALSE(result);
  EXPECT_EQ(error, ERROR_ACCESS_DENIED);
  EXPECT_TRUE(IsWindow(hwnd));
  DestroyWindow(hwnd);
}

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

// "PLAINCLASS" clashes with "PlainClass" because names compare without case; GetClassNameW still
// returns the registered spelling and its length of 10 without the terminator.
TEST_F(WindowTest, ClassesAreFoundWithoutCaseAndRefuseDuplicatesAndRemovalWhileInUse) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = L"PlainClass";
  ATOM atom = RegisterClassW(&wc);
  ASSERT_NE(atom, 0);
  wc.lpszClassName = L"PLAINCLASS";
  EXPECT_EQ(RegisterClassW(&wc), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  HWND hwnd = CreateWindowExW(0, MAKEINTATOM(atom), L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(hwnd);
  wchar_t name[64];
  EXPECT_EQ(GetClassNameW(hwnd, name, 64), 10);
  EXPECT_STREQ(name, L"PlainClass");
  // Unregistering fails with ERROR_CLASS_HAS_WINDOWS while a window of the class exists, succeeds
  // once it is gone, and then fails with ERROR_CLASS_DOES_NOT_EXIST.
  EXPECT_FALSE(UnregisterClassW(L"plainclass", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
  DestroyWindow(hwnd);
  EXPECT_TRUE(UnregisterClassW(L"plainclass", nullptr));
  EXPECT_FALSE(UnregisterClassW(L"plainclass", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
}

TEST_F(WindowTest, WindowLongsHoldUserDataProcedureStylesAndExtraBytes) {
  HWND hwnd = MakeWindow();
  // 0 is both the old value and the failure value, so the last error being ERROR_SUCCESS is what
  // tells success apart.
  EXPECT_EQ(SetWindowLongPtrW(hwnd, GWLP_USERDATA, 1234), 0);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 1234);

  // Subclassing: the new procedure sees messages first and can pass them on.
  static WNDPROC previous;
  // These are statics because the +-converted lambda becomes a plain function pointer and so
  // cannot capture.
  static int subclassed;
  subclassed = 0;
  previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_USER + 7) ++subclassed;
        return CallWindowProcW(previous, h, m, w, l);
      })));
  // Replacing the procedure returns the one replaced, here the recorder's.
  EXPECT_EQ(previous, &Recorder::Proc);
  SendMessageW(hwnd, WM_USER + 7, 0, 0);
  EXPECT_EQ(subclassed, 1);
  // The recorder still saw the message exactly once, passed on through CallWindowProcW.
  EXPECT_EQ(rec().Count(hwnd, WM_USER + 7), 1);

  LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  SetWindowLongPtrW(hwnd, GWL_STYLE, style | WS_THICKFRAME);
  EXPECT_TRUE(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_THICKFRAME);
  // A style change is bracketed by WM_STYLECHANGING before and WM_STYLECHANGED after.
  EXPECT_EQ(rec().Messages(hwnd, {WM_STYLECHANGING, WM_STYLECHANGED}),
            (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
  SetWindowLongPtrW(hwnd, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWL_EXSTYLE), static_cast<LONG_PTR>(WS_EX_TOOLWINDOW));

  // A non-negative index is a byte offset into the class's extra bytes: offset sizeof(LONG_PTR)
  // lies inside them, 2 * sizeof(LONG_PTR) lies beyond and fails with ERROR_INVALID_INDEX.
  SetWindowLongPtrW(hwnd, sizeof(LONG_PTR), 77);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, sizeof(LONG_PTR)), 77);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, 2 * sizeof(LONG_PTR)), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
  DestroyWindow(hwnd);
  // After destruction every read fails with ERROR_INVALID_WINDOW_HANDLE and returns 0.
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WindowTest, ShowWindowReportsPreviousStateAndSendsShowAndSizeTypes) {
  HWND hwnd = MakeWindow();
  // ShowWindow returns the previous visibility: FALSE the first time, TRUE the second, and the
  // repeated show sends no second WM_SHOWWINDOW.
  EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_TRUE(ShowWindow(hwnd, SW_SHOW));
  EXPECT_EQ(rec().Count(hwnd, WM_SHOWWINDOW), 1);
  EXPECT_EQ(GetForegroundWindow(), hwnd);

  rec().Clear();
  ShowWindow(hwnd, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(hwnd));
  RECT r;
  GetWindowRect(hwnd, &r);
  RECT work = display::Desktop::Get().WorkArea();
  // A maximised window's outer rectangle matches the work area in width and height.
  EXPECT_EQ(r.right - r.left, work.right - work.left);
  EXPECT_EQ(r.bottom - r.top, work.bottom - work.top);
  auto sizes = rec().All();
  bool maximizedSize = false;
  for (auto& s : sizes) maximizedSize |= s.msg == WM_SIZE && s.wParam == SIZE_MAXIMIZED;
  EXPECT_TRUE(maximizedSize);

  ShowWindow(hwnd, SW_RESTORE);
  EXPECT_FALSE(IsZoomed(hwnd));
  GetWindowRect(hwnd, &r);
  // Restoring returns the window to the placement it had before maximising: left 10, width 200.
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.right - r.left, 200);

  rec().Clear();
  ShowWindow(hwnd, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(hwnd));
  // Minimising sends exactly one WM_SIZE, and the last recorded message carries SIZE_MINIMIZED.
  ASSERT_EQ(rec().Count(hwnd, WM_SIZE), 1);
  EXPECT_EQ(rec().All().back().wParam, SIZE_MINIMIZED);

  // A minimised window still counts as visible, so hiding it returns TRUE and hiding again returns
  // FALSE.
  EXPECT_TRUE(ShowWindow(hwnd, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_FALSE(ShowWindow(hwnd, SW_HIDE));
  DestroyWindow(hwnd);
}

TEST_F(WindowTest, MoveAndSizeSendMoveAndSizeAndKeepToTheMinMaxLimits) {
  HWND parent = MakeWindow();  // overlapped: a caption and a fixed frame
  HWND child = MakeWindow(L"", parent);
  const LONG frame = GetSystemMetrics(SM_CXFIXEDFRAME), caption = GetSystemMetrics(SM_CYCAPTION);
  rec().Clear();
  // Raising the minimum track size to 150 by 120 turns the 100-wide move into 150, while the
  // height of 300 is already above the minimum and stays.
  rec().SetReaction([](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT&) {
    if (msg == WM_GETMINMAXINFO) reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{150, 120};
    return false;
  });
  MoveWindow(parent, 30, 40, 100, 300, TRUE);
  RECT r;
  GetWindowRect(parent, &r);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.right - r.left, 150);  // widened to the minimum
  EXPECT_EQ(r.bottom - r.top, 300);
  GetClientRect(parent, &r);
  // The client area is the window less a frame on each side and the caption on top, for example a
  // width of 150 - 2 * frame.
  EXPECT_EQ(r.right, 150 - 2 * frame);
  EXPECT_EQ(r.bottom, 300 - 2 * frame - caption);
  GetWindowRect(child, &r);
  // The child sits at (10, 20) in the parent's client area, so its screen position follows the
  // parent's client origin.
  EXPECT_EQ(r.left, 30 + frame + 10);  // in the parent's client area
  EXPECT_EQ(r.top, 40 + frame + caption + 20);
  ASSERT_EQ(rec().Count(parent, WM_SIZE), 1);
  for (auto& s : rec().All()) {
    if (s.hwnd == parent && s.msg == WM_SIZE) {
      // WM_SIZE packs the client width into the low word of lParam and the client height into the
      // high word.
      EXPECT_EQ(s.lParam, static_cast<LPARAM>(MAKELONG(150 - 2 * frame, 300 - 2 * frame - caption)));
    }
    if (s.hwnd == parent && s.msg == WM_MOVE) {  // where the client area went
      EXPECT_EQ(s.lParam, static_cast<LPARAM>(MAKELONG(30 + frame, 40 + frame + caption)));
    }
  }
  rec().Clear();
  // With SWP_NOMOVE and SWP_NOSIZE neither WM_SIZE nor WM_MOVE is sent.
  SetWindowPos(parent, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(rec().Count(parent, WM_SIZE) + rec().Count(parent, WM_MOVE), 0);
  POINT p{5, 5};
  // ClientToScreen adds the child's client origin, and ScreenToClient takes it off again.
  ClientToScreen(child, &p);
  EXPECT_EQ(p.x, 30 + frame + 10 + 5);
  ScreenToClient(child, &p);
  EXPECT_EQ(p.x, 5);
  // A popup without a frame has no limits of its own and no non-client area.
  HWND popup = MakeWindow(L"", nullptr, WS_POPUP);
  // The reaction still raises the minimum track size, yet this frameless popup keeps 20 by 10.
  MoveWindow(popup, 0, 0, 20, 10, TRUE);
  GetClientRect(popup, &r);
  EXPECT_EQ(r.right, 20);
  EXPECT_EQ(r.bottom, 10);
  DestroyWindow(popup);
  DestroyWindow(parent);
}

TEST_F(WindowTest, FramesFollowOneModelAndAWindowMayTakeItsWholeRectangle) {
  RECT r{0, 0, 100, 100};
  // A 100 by 100 client grows by 8 on the left, right and bottom and by 30 on top.
  AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
  EXPECT_EQ(r.left, -8);
  EXPECT_EQ(r.top, -30);
  EXPECT_EQ(r.right, 108);
  EXPECT_EQ(r.bottom, 108);
  HWND sizable = CreateWindowExW(0, Recorder::ClassName(), L"", WS_POPUP | WS_THICKFRAME | WS_CAPTION, 100, 100,
                                 300, 200, nullptr, nullptr, nullptr, nullptr);
  RECT client;
  GetClientRect(sizable, &client);
  // The sizable popup with a caption loses the same margins: 2 * 8 across and 30 + 8 down.
  EXPECT_EQ(client.right, 300 - 16);
  EXPECT_EQ(client.bottom, 200 - 38);
  struct Row {
    POINT at;
    LRESULT hit;
  };
  // Screen points against the window at 100..400 by 100..300: (200,115) is in the 30-pixel top
  // band, (102,200) within the 8-pixel left edge, (398,298) the bottom-right corner, (200,102) the
  // top edge, and (50,50) lies outside.
  for (const Row& row : {Row{{200, 200}, HTCLIENT}, Row{{200, 115}, HTCAPTION}, Row{{102, 200}, HTLEFT},
                         Row{{398, 298}, HTBOTTOMRIGHT}, Row{{200, 102}, HTTOP}, Row{{50, 50}, HTNOWHERE}}) {
    // WM_NCHITTEST takes screen x in the low word of lParam and y in the high word.
    EXPECT_EQ(SendMessageW(sizable, WM_NCHITTEST, 0, MAKELONG(row.at.x, row.at.y)), row.hit)
        << row.at.x << "," << row.at.y;
  }
  DestroyWindow(sizable);

  // A skinned window draws its own frame: it answers WM_NCCALCSIZE with the whole rectangle.
  rec().SetReaction([](HWND, UINT msg, WPARAM, LPARAM, LRESULT& result) {
    result = 0;
    return msg == WM_NCCALCSIZE;
  });
  HWND skinned = CreateWindowExW(0, Recorder::ClassName(), L"", WS_POPUP | WS_THICKFRAME, 0, 0, 300, 200, nullptr,
                                 nullptr, nullptr, nullptr);
  GetClientRect(skinned, &client);
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 200);
  DestroyWindow(skinned);
}

TEST_F(WindowTest, TheMonitorAndTheWorkAreaAreTheDesktops) {
  RECT work;
  // SPI_GETWORKAREA and the monitor's rcWork both report the desktop's work area.
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  RECT expected = display::Desktop::Get().WorkArea();
  EXPECT_EQ(work.bottom, expected.bottom);
  HWND hwnd = MakeWindow();
  HMONITOR monitor = MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST);
  // cbSize is filled in before the call, and the record is otherwise zeroed.
  MONITORINFO info{sizeof info, {}, {}, 0};
  ASSERT_TRUE(GetMonitorInfoW(monitor, &info));
  EXPECT_EQ(info.rcWork.bottom, expected.bottom);
  EXPECT_EQ(info.rcMonitor.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
  // For a point far off the screen, MONITOR_DEFAULTTONULL gives null, while
  // MONITOR_DEFAULTTONEAREST falls back to the one monitor.
  EXPECT_EQ(MonitorFromPoint(POINT{-5000, -5000}, MONITOR_DEFAULTTONULL), nullptr);
  EXPECT_EQ(MonitorFromPoint(POINT{-5000, -5000}, MONITOR_DEFAULTTONEAREST), monitor);
  DestroyWindow(hwnd);
}

TEST_F(WindowTest, ParentOwnerAndRelations) {
  HWND top = MakeWindow();
  HWND a = MakeWindow(L"a", top);
  HWND b = MakeWindow(L"b", top);
  // The popup is created with the child a as its owner.
  HWND popup = CreateWindowExW(0, Recorder::ClassName(), L"", WS_POPUP, 0, 0, 1, 1, a, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetParent(a), top);
  EXPECT_EQ(GetParent(popup), top);  // a popup's owner is the top-level window of the one given
  EXPECT_EQ(GetWindow(popup, GW_OWNER), top);
  EXPECT_EQ(GetParent(top), nullptr);
  EXPECT_EQ(GetAncestor(a, GA_ROOT), top);
  // A top-level window has no parent through GetParent, but GetAncestor with GA_PARENT gives the
  // desktop window.
  EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());
  EXPECT_TRUE(IsChild(top, a));
  EXPECT_FALSE(IsChild(top, popup));
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);  // a new child starts below its older siblings
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  // SetParent returns the old parent, top, and b becomes a's child.
  EXPECT_EQ(SetParent(b, a), top);
  EXPECT_TRUE(IsChild(a, b));
  EXPECT_EQ(SetParent(a, b), nullptr);  // would make a cycle
  // GWLP_ID sets the control id that GetDlgItem and GetDlgCtrlID use.
  SetWindowLongPtrW(a, GWLP_ID, 42);
  EXPECT_EQ(GetDlgItem(top, 42), a);
  EXPECT_EQ(GetDlgCtrlID(a), 42);
  DestroyWindow(top);
  // Destroying top also destroyed the popup it owned.
  EXPECT_FALSE(IsWindow(popup));
}

TEST_F(WindowTest, TextEnableAndActivation) {
  HWND first = MakeWindow(L"first");
  HWND second = MakeWindow(L"second");
  EXPECT_TRUE(SetWindowTextW(first, L"renamed"));
  wchar_t buf[5];
  EXPECT_EQ(GetWindowTextW(first, buf, 5), 4);  // truncated to the buffer
  EXPECT_STREQ(buf, L"rena");
  // The length counts all 7 characters, whatever buffer was used before.
  EXPECT_EQ(GetWindowTextLengthW(first), 7);

  // EnableWindow returns whether the window was disabled before the call.
  EXPECT_FALSE(EnableWindow(first, FALSE));  // was enabled
  EXPECT_FALSE(IsWindowEnabled(first));
  EXPECT_TRUE(EnableWindow(first, TRUE));  // was disabled
  // Each change of enabled state sends WM_ENABLE, two here.
  EXPECT_EQ(rec().Count(first, WM_ENABLE), 2);

  SetForegroundWindow(first);
  rec().Clear();
  HWND child = MakeWindow(L"", second);
  // Asking for a child makes its top-level window, second, the foreground one.
  EXPECT_TRUE(SetForegroundWindow(child));
  EXPECT_EQ(GetForegroundWindow(), second);
  std::vector<wintest::Seen> all;
  for (auto& s : rec().All()) {
    if (s.msg == WM_ACTIVATE) all.push_back(s);
  }
  // Exactly two WM_ACTIVATE: first is deactivated with lParam naming second, then second is
  // activated with lParam naming first.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].hwnd, first);
  EXPECT_EQ(all[0].wParam, WA_INACTIVE);
  EXPECT_EQ(all[0].lParam, reinterpret_cast<LPARAM>(second));
  EXPECT_EQ(all[1].hwnd, second);
  EXPECT_EQ(all[1].lParam, reinterpret_cast<LPARAM>(first));
  DestroyWindow(second);
  // Destroying the foreground window leaves no foreground window rather than handing it on to
  // first.
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  DestroyWindow(first);
}

TEST_F(WindowTest, FocusAndCaptureTellBothWindowsAndEndWithTheWindow) {
  HWND top = MakeWindow(L"top", nullptr, WS_VISIBLE);
  HWND a = MakeWindow(L"a", top);
  HWND b = MakeWindow(L"b", top);
  rec().Clear();
  EXPECT_EQ(SetFocus(a), nullptr);
  EXPECT_EQ(GetFocus(), a);
  EXPECT_EQ(SetFocus(b), a);
  using P = std::pair<HWND, UINT>;
  // Moving focus sends WM_KILLFOCUS to the old window before WM_SETFOCUS to the new one.
  EXPECT_EQ(rec().Sequence({WM_SETFOCUS, WM_KILLFOCUS}),
            (std::vector<P>{{a, WM_SETFOCUS}, {a, WM_KILLFOCUS}, {b, WM_SETFOCUS}}));
  EnableWindow(a, FALSE);
  EXPECT_EQ(SetFocus(a), nullptr);  // a disabled window takes no keyboard
  EXPECT_EQ(GetFocus(), b);
  HWND other = nullptr;
  // The windows belong to this thread, so SetFocus from another thread returns null and focus
  // stays on b.
  std::thread([&] { other = SetFocus(b); }).join();
  EXPECT_EQ(other, nullptr);  // another thread's window
  EXPECT_EQ(GetFocus(), b);

  rec().Clear();
  EXPECT_EQ(SetCapture(a), nullptr);
  EXPECT_EQ(SetCapture(b), a);
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(GetCapture(), nullptr);
  auto changes = rec().Sequence({WM_CAPTURECHANGED});
  // Each capture change tells the window losing the capture: a when b takes it, then b on release.
  EXPECT_EQ(changes, (std::vector<P>{{a, WM_CAPTURECHANGED}, {b, WM_CAPTURECHANGED}}));
  SetCapture(b);
  // Destroying the window holding focus and capture clears both.
  DestroyWindow(b);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
  DestroyWindow(top);
}

TEST_F(WindowTest, PaintMergesInvalidRectanglesAndPaintsOnlyVisibleWindows) {
  HWND hwnd = MakeWindow();
  InvalidateRect(hwnd, nullptr, TRUE);
  display::Desktop::Get().PumpUntilIdle();
  // The invalid area of a hidden window is not painted; showing it brings exactly one WM_PAINT.
  EXPECT_EQ(rec().Count(hwnd, WM_PAINT), 0);  // hidden

  ShowWindow(hwnd, SW_SHOW);
  display::Desktop::Get().PumpUntilIdle();
  EXPECT_EQ(rec().Count(hwnd, WM_PAINT), 1);
  rec().Clear();
  static RECT painted;
  rec().SetReaction([](HWND h, UINT msg, WPARAM, LPARAM, LRESULT&) {
    if (msg != WM_PAINT) return false;
    PAINTSTRUCT ps;
    // BeginPaint hands over the pending update rectangle and EndPaint closes the paint, so
    // handling WM_PAINT this way leaves nothing to repaint.
    EXPECT_TRUE(BeginPaint(h, &ps));
    EXPECT_EQ(GetObjectType(ps.hdc), OBJ_DC);  // a device context the drawing functions take
    painted = ps.rcPaint;
    EndPaint(h, &ps);
    return true;
  });
  RECT a{10, 10, 20, 20}, b{50, 5, 60, 15};
  InvalidateRect(hwnd, &a, FALSE);
  InvalidateRect(hwnd, &b, FALSE);
  std::thread([&] { InvalidateRect(hwnd, &a, FALSE); }).join();  // from any thread
  display::Desktop::Get().PumpUntilIdle();
  // Three invalidations, one from another thread, are merged into one WM_PAINT whose rcPaint is
  // their bounding box: left 10 and bottom 20 from a, top 5 and right 60 from b.
  EXPECT_EQ(rec().Count(hwnd, WM_PAINT), 1);
  EXPECT_EQ(painted.left, 10);
  EXPECT_EQ(painted.top, 5);
  EXPECT_EQ(painted.right, 60);
  EXPECT_EQ(painted.bottom, 20);

  rec().Clear();
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);  // paints at once, without the queue
  EXPECT_EQ(rec().Count(hwnd, WM_PAINT), 1);
  RECT update;
  // UpdateWindow's paint left the update region empty, so GetUpdateRect returns FALSE.
  EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE));
  DestroyWindow(hwnd);
}

TEST_F(WindowTest, FindWindowMatchesClassAndTitleWithoutCase) {
  HWND one = MakeWindow(L"Dorv");
  HWND two = MakeWindow(L"Other");
  HWND three = MakeWindow(L"dorv");
  HWND child = MakeWindow(L"Dorv", one);
  // Both class and title match without case.
  EXPECT_EQ(FindWindowW(L"RECORDERCLASS", L"other"), two);
  // With no parent, only top-level windows are searched, so the child also titled "Dorv" is not
  // among the matches; one and three may come in either order.
  HWND first = FindWindowExW(nullptr, nullptr, Recorder::ClassName(), L"DORV");
  HWND next = FindWindowExW(nullptr, first, Recorder::ClassName(), L"DORV");
  EXPECT_NE(first, next);
  EXPECT_TRUE((first == one && next == three) || (first == three && next == one));
  EXPECT_EQ(FindWindowExW(nullptr, next, Recorder::ClassName(), L"DORV"), nullptr);
  // With parent one and no class given, the search covers one's children and matches on title
  // alone.
  EXPECT_EQ(FindWindowExW(one, nullptr, nullptr, L"Dorv"), child);
  EXPECT_EQ(FindWindowW(L"NoSuchClass", nullptr), nullptr);
  for (HWND h : {one, two, three}) DestroyWindow(h);
  // The child went with one, so no "Dorv" remains.
  EXPECT_EQ(FindWindowW(Recorder::ClassName(), L"Dorv"), nullptr);
}

TEST_F(WindowTest, TopmostWindowsStayAboveOthers) {
  HWND normal = MakeWindow();
  HWND topmost = MakeWindow();
  // HWND_TOPMOST sets WS_EX_TOPMOST, and a normal window raised with HWND_TOP still lands just
  // below it.
  SetWindowPos(topmost, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_TRUE(GetWindowLongPtrW(topmost, GWL_EXSTYLE) & WS_EX_TOPMOST);
  SetWindowPos(normal, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(normal, GW_HWNDPREV), topmost);
  // HWND_NOTOPMOST clears the style again.
  SetWindowPos(topmost, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_FALSE(GetWindowLongPtrW(topmost, GWL_EXSTYLE) & WS_EX_TOPMOST);
  DestroyWindow(normal);
  DestroyWindow(topmost);
}

TEST_F(WindowTest, AnOwnedWindowStaysAboveItsOwner) {
  HWND owner = MakeWindow(L"owner", nullptr, WS_POPUP | WS_VISIBLE);
  HWND box = CreateWindowExW(0, wintest::Recorder::ClassName(), L"box", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, owner,
                             nullptr, nullptr, nullptr);
  HWND inner = CreateWindowExW(0, wintest::Recorder::ClassName(), L"inner", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, box,
                               nullptr, nullptr, nullptr);
  HWND other = MakeWindow(L"other", nullptr, WS_POPUP | WS_VISIBLE);
  // Keeps only the four test windows, in the order TopLevelWindows gives them, the topmost first.
  auto order = [&] {
    std::vector<HWND> ours;
    for (HWND h : win32::TopLevelWindows()) {
      if (h == owner || h == box || h == inner || h == other) ours.push_back(h);
    }
    return ours;
  };
  // The owner brought up (clicked, activated, redrawn over) brings what it owns along above it.
  SetForegroundWindow(owner);
  EXPECT_EQ(order(), (std::vector<HWND>{inner, box, owner, other}));
  // other is raised first, so the expected order below shows that raising owner brings box and
  // inner with it above other.
  BringWindowToTop(other);
  SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(order(), (std::vector<HWND>{inner, box, owner, other}));
  // An owned window put below its owner stays just above it.
  SetWindowPos(box, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // HWND_BOTTOM on box leaves it just above owner, so the order is unchanged.
  EXPECT_EQ(order(), (std::vector<HWND>{inner, box, owner, other}));
  DestroyWindow(other);
  DestroyWindow(owner);
}

}  // namespace

namespace {

TEST(RectTest, SetOperationsFollowWindowsEmptyRules) {
  struct Row {
    const char* name;
    RECT a, b;
    BOOL intersects;
    RECT intersection, unionRect;
  };
  // Each row gives two rectangles with the expected intersection result, intersection and union; a
  // non-meeting pair yields an all-zero intersection.
  const Row rows[] = {
      {"overlapping", {0, 0, 10, 10}, {5, 5, 20, 20}, TRUE, {5, 5, 10, 10}, {0, 0, 20, 20}},
      {"touching edges do not meet", {0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, {0, 0, 0, 0}, {0, 0, 20, 10}},
      {"an empty one adds nothing", {0, 0, 10, 10}, {30, 30, 30, 40}, FALSE, {0, 0, 0, 0}, {0, 0, 10, 10}},
  };
  for (const Row& row : rows) {
    RECT r;
    EXPECT_EQ(IntersectRect(&r, &row.a, &row.b), row.intersects) << row.name;
    // The output is zeroed even when the rectangles do not meet.
    EXPECT_TRUE(EqualRect(&r, &row.intersection)) << row.name;
    UnionRect(&r, &row.a, &row.b);
    EXPECT_TRUE(EqualRect(&r, &row.unionRect)) << row.name;
  }
  // Traced: {0,0,10,10} offset by (5,-5) becomes {5,-5,15,5}, and inflating by (1,2) makes it
  // {4,-7,16,7}.
  RECT r{0, 0, 10, 10};
  OffsetRect(&r, 5, -5);
  InflateRect(&r, 1, 2);
  const RECT moved{4, -7, 16, 7};
  EXPECT_TRUE(EqualRect(&r, &moved));
  // The left and top edges are inside.
  EXPECT_TRUE(PtInRect(&r, POINT{4, -7}));
  EXPECT_FALSE(PtInRect(&r, POINT{16, 0}));  // the right and bottom edges are outside
  const RECT flat{5, 5, 5, 9};
  // Zero width is enough to make a rectangle empty.
  EXPECT_TRUE(IsRectEmpty(&flat));
}

}  // namespace

namespace {

TEST_F(WindowTest, AWindowKeepsItsSmallAndBigIconsAndReturnsTheOneReplaced) {
  HWND hwnd = MakeWindow();
  HICON small = reinterpret_cast<HICON>(0x10), big = reinterpret_cast<HICON>(0x20);
  // WM_SETICON returns the icon of that kind it replaces, 0 the first time for each.
  EXPECT_EQ(SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small)), 0);
  EXPECT_EQ(SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big)), 0);
  EXPECT_EQ(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0), reinterpret_cast<LRESULT>(small));
  // Setting the big icon to 0 returns the old one and clears it.
  EXPECT_EQ(SendMessageW(hwnd, WM_SETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(big));
  EXPECT_EQ(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0), 0);
  // A kind that is neither small nor big gives 0.
  EXPECT_EQ(SendMessageW(hwnd, WM_GETICON, 7, 0), 0);
  DestroyWindow(hwnd);
}

}  // namespace
