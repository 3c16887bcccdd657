// Pointer input through the headless desktop: hit tests, capture, activation, double clicks.
#include <gtest/gtest.h>

#include <algorithm>

#include "WindowTestSupport.h"
#include "display/Desktop.h"
#include "win32/ManualClock.h"

using display::Desktop;
using wintest::MakeWindow;
using wintest::Recorder;

namespace {

// Builds a top window with a child, both of the Recorder class, which logs every message its
// procedure receives; tests drive the pointer through Desktop and read the log with Last.
class MouseTest : public testing::Test {
 protected:
  void SetUp() override {
    Recorder::Get().Clear();
    // An overlapped window at (100,100) 300x200, and a child at (10,10) 50x40 of its client area.
    m_top = CreateWindowExW(0, Recorder::ClassName(), L"top", WS_OVERLAPPED | WS_VISIBLE, 100, 100, 300, 200,
                            nullptr, nullptr, nullptr, nullptr);
    m_child = CreateWindowExW(0, Recorder::ClassName(), L"child", WS_CHILD | WS_VISIBLE, 10, 10, 50, 40, m_top,
                              nullptr, nullptr, nullptr);
    // ClientToScreen on the origin gives the top window's client corner in screen coordinates;
    // tests place the pointer relative to it, so they do not depend on the size of the frame.
    POINT origin{0, 0};
    ClientToScreen(m_top, &origin);
    m_client = origin;
    // Creation messages are pumped and then cleared, so each test counts only what its own input
    // caused.
    Desktop::Get().PumpUntilIdle();
    Recorder::Get().Clear();
  }
  void TearDown() override {
    // Releases any capture a test left behind so the next test's moves are not redirected;
    // destroying the top window also destroys its child.
    ReleaseCapture();
    DestroyWindow(m_top);
    Desktop::Get().PumpUntilIdle();
    Recorder::Get().Clear();
  }
  // The last message of a kind that a window got.
  const wintest::Seen* Last(HWND hwnd, UINT msg) {
    // Copies the log into m_seen so that the returned pointer stays valid until the next call to
    // Last, which overwrites it.
    m_seen = Recorder::Get().All();
    for (auto it = m_seen.rbegin(); it != m_seen.rend(); ++it) {
      if (it->hwnd == hwnd && it->msg == msg) return &*it;
    }
    return nullptr;
  }
  HWND m_top = nullptr, m_child = nullptr;
  // Screen position of the top window's client origin, set in SetUp.
  POINT m_client{};
  std::vector<wintest::Seen> m_seen;
};

TEST_F(MouseTest, MovesGoToTheDeepestWindowInClientOrScreenCoordinates) {
  // Client point (15,12) lies inside the child, which starts at (10,10), so the child gets the
  // move at its own (5,2).
  Desktop::Get().MouseMove(m_client.x + 15, m_client.y + 12);
  Desktop::Get().PumpUntilIdle();
  const wintest::Seen* move = Last(m_child, WM_MOUSEMOVE);
  ASSERT_TRUE(move);
  EXPECT_EQ(move->lParam, MAKELONG(5, 2));
  EXPECT_TRUE(Last(m_child, WM_SETCURSOR));
  // The move goes only to the deepest window, not also to its parent.
  EXPECT_FALSE(Last(m_top, WM_MOUSEMOVE));

  // Over the caption: a non-client message with the hit and the screen position.
  Desktop::Get().MouseMove(200, 110);
  Desktop::Get().PumpUntilIdle();
  const wintest::Seen* nc = Last(m_top, WM_NCMOUSEMOVE);
  ASSERT_TRUE(nc);
  // Non-client messages carry the screen point itself, here (200,110), rather than client
  // coordinates; the point sits just below the window's top edge at 100.
  EXPECT_EQ(nc->wParam, static_cast<WPARAM>(HTCAPTION));
  EXPECT_EQ(nc->lParam, MAKELONG(200, 110));
  POINT cursor;
  GetCursorPos(&cursor);
  EXPECT_EQ(cursor.x, 200);

  // A disabled child's input goes to its parent; outside every window, to nobody.
  EnableWindow(m_child, FALSE);
  // With the child disabled, the same point hits the top window; (5,5) lies outside both windows.
  EXPECT_EQ(WindowFromPoint(POINT{m_client.x + 15, m_client.y + 12}), m_top);
  EXPECT_EQ(WindowFromPoint(POINT{5, 5}), nullptr);
}

TEST_F(MouseTest, TheCaptureTakesEveryMoveWherever) {
  // Under capture the child gets moves outside its rectangle: client (200,100) minus the child's
  // (10,10) gives (190,90).
  SetCapture(m_child);
  Desktop::Get().MouseMove(m_client.x + 200, m_client.y + 100);
  Desktop::Get().PumpUntilIdle();
  const wintest::Seen* move = Last(m_child, WM_MOUSEMOVE);
  ASSERT_TRUE(move);
  EXPECT_EQ(move->lParam, MAKELONG(190, 90));
  Desktop::Get().MouseMove(m_client.x - 30, m_client.y + 5);  // left of the child: negative
  Desktop::Get().PumpUntilIdle();
  move = Last(m_child, WM_MOUSEMOVE);
  // Client x of -30 minus the child's 10 gives -40; the low word has to be read as signed, because
  // LOWORD alone yields a large unsigned number.
  EXPECT_EQ(static_cast<SHORT>(LOWORD(move->lParam)), -40);
}

TEST_F(MouseTest, APressActivatesUnlessTheWindowDeclinesAndEatsIt) {
  HWND other = MakeWindow(L"other", nullptr, WS_VISIBLE | WS_POPUP);
  MoveWindow(other, 600, 100, 100, 100, TRUE);
  // other is made foreground first, so the press has to bring m_top forward for the check below to
  // pass.
  SetForegroundWindow(other);
  Desktop::Get().MouseDown(Desktop::Button::Left, m_client.x + 15, m_client.y + 12);
  Desktop::Get().MouseUp(Desktop::Button::Left, m_client.x + 15, m_client.y + 12);
  Desktop::Get().PumpUntilIdle();
  EXPECT_EQ(GetForegroundWindow(), m_top);
  const wintest::Seen* down = Last(m_child, WM_LBUTTONDOWN);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->wParam, MK_LBUTTON);
  EXPECT_TRUE(Last(m_child, WM_LBUTTONUP));

  SetForegroundWindow(other);
  Recorder::Get().Clear();
  // Answers only WM_MOUSEACTIVATE, with MA_NOACTIVATEANDEAT: the window stays inactive and the
  // press that asked is dropped.
  Recorder::Get().SetReaction([](HWND, UINT msg, WPARAM, LPARAM, LRESULT& result) {
    result = MA_NOACTIVATEANDEAT;
    return msg == WM_MOUSEACTIVATE;
  });
  Desktop::Get().MouseDown(Desktop::Button::Left, m_client.x + 15, m_client.y + 12);
  Desktop::Get().MouseUp(Desktop::Button::Left, m_client.x + 15, m_client.y + 12);
  Desktop::Get().PumpUntilIdle();
  EXPECT_EQ(GetForegroundWindow(), other);
  EXPECT_FALSE(Last(m_child, WM_LBUTTONDOWN));
  DestroyWindow(other);
}

TEST_F(MouseTest, APressOnAWindowWaitingOnABoxBringsTheBoxForward) {
  // A popup created with m_top as its parent is owned by it; disabling m_top below makes it a
  // window that waits on this box.
  HWND box = CreateWindowExW(0, Recorder::ClassName(), L"box", WS_POPUP | WS_VISIBLE, 600, 100, 100, 100, m_top,
                             nullptr, nullptr, nullptr);
  HWND other = MakeWindow(L"other", nullptr, WS_VISIBLE | WS_POPUP);
  MoveWindow(other, 800, 100, 100, 100, TRUE);
  EnableWindow(m_top, FALSE);
  SetForegroundWindow(other);
  Desktop::Get().PumpUntilIdle();
  Recorder::Get().Clear();
  Desktop::Get().MouseMove(m_client.x + 15, m_client.y + 12);
  Desktop::Get().MouseDown(Desktop::Button::Left, m_client.x + 15, m_client.y + 12);
  Desktop::Get().MouseUp(Desktop::Button::Left, m_client.x + 15, m_client.y + 12);
  Desktop::Get().PumpUntilIdle();
  EXPECT_EQ(GetForegroundWindow(), box);
  // Expected order from the front is box, other, then m_top: the press raised only the box.
  EXPECT_EQ(GetWindow(GetWindow(box, GW_HWNDNEXT), GW_HWNDNEXT), m_top);  // other, between
  // The waiting window takes none of it: it is only told that the pointer is refused there.
  for (UINT msg : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEACTIVATE}) {
    EXPECT_FALSE(Last(m_child, msg)) << msg;
    EXPECT_FALSE(Last(m_top, msg)) << msg;
  }
  const std::vector<wintest::Seen> seen = Recorder::Get().All();
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const wintest::Seen& s) {
    // The refused press shows up only as WM_SETCURSOR, with HTERROR in the low word and the
    // refused message in the high word.
    return s.hwnd == m_top && s.msg == WM_SETCURSOR &&
           s.lParam == static_cast<LPARAM>(MAKELONG(static_cast<WORD>(HTERROR), WM_LBUTTONDOWN));
  }));
  EnableWindow(m_top, TRUE);
  DestroyWindow(other);
}

TEST_F(MouseTest, ASecondPressSoonAndNearIsADoubleClickForClassesThatWantThem) {
  // The manual clock stands still between calls, so the time between two presses is exactly what
  // Advance adds.
  win32::ManualClock clock;
  win32::ScopedClock use(clock);
  WNDCLASSW wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = Recorder::Proc;
  wc.lpszClassName = L"DoubleClickClass";
  RegisterClassW(&wc);
  HWND target = CreateWindowExW(0, L"DoubleClickClass", L"", WS_POPUP | WS_VISIBLE, 700, 500, 50, 50, nullptr,
                                nullptr, nullptr, nullptr);
  auto click = [&](int x, int y) {
    Desktop::Get().MouseDown(Desktop::Button::Left, x, y);
    Desktop::Get().MouseUp(Desktop::Button::Left, x, y);
    Desktop::Get().PumpUntilIdle();
  };
  click(710, 510);
  // A gap of exactly the double-click time still counts, and (711,511) is one pixel from the first
  // press.
  clock.Advance(GetDoubleClickTime());
  click(711, 511);
  EXPECT_EQ(Recorder::Get().Count(target, WM_LBUTTONDBLCLK), 1);
  // One millisecond past the limit makes the next press a plain one; (730,530) is then 19 pixels
  // from (711,511), too far even though no time passed.
  clock.Advance(GetDoubleClickTime() + 1);
  click(711, 511);  // too late
  click(730, 530);  // too far
  EXPECT_EQ(Recorder::Get().Count(target, WM_LBUTTONDBLCLK), 1);
  // Three plain presses: the first one, the late one and the far one; the second press arrived as
  // the double click instead.
  EXPECT_EQ(Recorder::Get().Count(target, WM_LBUTTONDOWN), 3);
  // Without CS_DBLCLKS two quick presses stay two presses.
  click(m_client.x + 100, m_client.y + 100);
  click(m_client.x + 100, m_client.y + 100);
  // The clock has not moved, so these two presses happen at the same instant, and only the class
  // style keeps them apart.
  EXPECT_EQ(Recorder::Get().Count(m_top, WM_LBUTTONDOWN), 2);
  DestroyWindow(target);
  UnregisterClassW(L"DoubleClickClass", nullptr);
}

TEST_F(MouseTest, TheWheelGoesToTheFocusWithTheScreenPosition) {
  SetFocus(m_top);
  Desktop::Get().MouseWheel(-WHEEL_DELTA, m_client.x + 15, m_client.y + 12);  // over the child
  Desktop::Get().PumpUntilIdle();
  const wintest::Seen* wheel = Last(m_top, WM_MOUSEWHEEL);
  ASSERT_TRUE(wheel);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel->wParam), -WHEEL_DELTA);
  // The wheel's lParam holds the screen point, not a client point as the move and button messages
  // do.
  EXPECT_EQ(GET_X_LPARAM(wheel->lParam), m_client.x + 15);
  EXPECT_FALSE(Last(m_child, WM_MOUSEWHEEL));
  SetFocus(nullptr);
}

}  // namespace

namespace {

TEST_F(MouseTest, TrackingTellsOfLeavingAndOfRestingOnTheClock) {
  win32::ManualClock clock;
  win32::ScopedClock use(clock);
  Desktop& d = Desktop::Get();
  d.MouseMove(m_client.x + 100, m_client.y + 100);  // on the top window's client area
  TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE | TME_HOVER, m_top, 1};  // a 1 ms hover, as popup menus ask
  // The pointer was put on the top window first, so the leave request has a window under it to
  // watch.
  ASSERT_TRUE(TrackMouseEvent(&tme));
  TRACKMOUSEEVENT query{sizeof query, TME_QUERY, nullptr, 0};
  // TME_QUERY fills the struct with the request in force, giving its window and its flags.
  TrackMouseEvent(&query);
  EXPECT_EQ(query.hwndTrack, m_top);
  EXPECT_EQ(query.dwFlags, TME_LEAVE | TME_HOVER);
  d.PumpUntilIdle();
  // No time has passed since the request, so no hover has fired yet.
  EXPECT_EQ(Recorder::Get().Count(m_top, WM_MOUSEHOVER), 0);
  clock.Advance(1);
  d.PumpUntilIdle();
  const wintest::Seen* hover = Last(m_top, WM_MOUSEHOVER);
  ASSERT_TRUE(hover);
  // The hover lParam is client (100,100), where the pointer rests.
  EXPECT_EQ(hover->lParam, MAKELONG(100, 100));
  clock.Advance(100);
  d.PumpUntilIdle();
  EXPECT_EQ(Recorder::Get().Count(m_top, WM_MOUSEHOVER), 1);  // once per request

  d.MouseMove(m_client.x + 15, m_client.y + 12);  // onto the child: the top window is left
  d.PumpUntilIdle();
  EXPECT_EQ(Recorder::Get().Count(m_top, WM_MOUSELEAVE), 1);
  d.MouseMove(m_client.x + 100, m_client.y + 100);
  d.PumpUntilIdle();
  EXPECT_EQ(Recorder::Get().Count(m_top, WM_MOUSELEAVE), 1);  // the request was used up

  // Asking to track a window the pointer is not on answers at once.
  TRACKMOUSEEVENT away{sizeof away, TME_LEAVE, m_child, HOVER_DEFAULT};
  // Only TME_LEAVE is set, so the HOVER_DEFAULT in the hover field plays no part.
  ASSERT_TRUE(TrackMouseEvent(&away));
  d.PumpUntilIdle();
  EXPECT_EQ(Recorder::Get().Count(m_child, WM_MOUSELEAVE), 1);
}

}  // namespace
