// The folder chooser on a real X server: it stands over its owner's window, and the owner
// has the keyboard again once it closes, wherever the chooser left it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "TempDir.h"
#include "X11Server.h"
#include "display/Desktop.h"
#include "display/x11/X11Presenter.h"
#include "win32/Choosers.h"
#include "win32/Launcher.h"
#include "win32/Windows.h"

// Last: Xlib's macros (None, Bool, True) would spoil the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;

HWND ShowWindowOnDisplay(const wchar_t* cls, int x) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = cls;
  RegisterClassExW(&wc);
  HWND hwnd = CreateWindowExW(0, cls, L"", WS_POPUP | WS_VISIBLE, x, 40, 80, 60, nullptr, nullptr, nullptr, nullptr);
  display::Desktop::Get().PumpUntilIdle();
  return hwnd;
}

class X11Chooser : public testing::Test {
 protected:
  void SetUp() override {
    m_server = x11test::X11Server::Start(800, 600);
    if (!m_server) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    m_x11 = x11test::Present(*m_server);
    ASSERT_TRUE(m_x11);
    m_d = XOpenDisplay(m_server->Name().c_str());
    ASSERT_TRUE(m_d);
  }
  void TearDown() override {
    display::Desktop::Get().PumpUntilIdle();
    display::Desktop::Get().SetPresenter(nullptr);
    if (m_d) XCloseDisplay(m_d);
  }

  // Asks for a folder for `owner` as a program would, with the "zenity" found first on the
  // PATH being the one in `bin`, and the chooser on the test's display.
  win32::Choosers::Answer Ask(HWND owner, const fs::path& bin) {
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    const char* display = std::getenv("DISPLAY");
    const std::string oldDisplay = display ? display : "";
    ::setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    ::setenv("DISPLAY", m_server->Name().c_str(), 1);
    win32::Launcher::SetMode(win32::Launcher::Mode::Real);
    win32::ChooserRequest request;
    request.owner = owner;
    const win32::Choosers::Answer answer = win32::Choosers::Ask(request);
    win32::Launcher::SetMode(win32::Launcher::Mode::Record);
    ::setenv("PATH", path.c_str(), 1);
    if (display) ::setenv("DISPLAY", oldDisplay.c_str(), 1); else ::unsetenv("DISPLAY");
    return answer;
  }

  std::unique_ptr<x11test::X11Server> m_server;
  display::X11Presenter* m_x11 = nullptr;
  Display* m_d = nullptr;
};

TEST_F(X11Chooser, TheChooserIsAttachedToItsOwnerWhichTakesTheKeyboardBack) {
  HWND owner = ShowWindowOnDisplay(L"X11ChooserOwner", 20);
  HWND other = ShowWindowOnDisplay(L"X11ChooserOther", 200);
  const unsigned long ownerWindow = m_x11->XWindowOf(owner), otherWindow = m_x11->XWindowOf(other);
  ASSERT_NE(ownerWindow, 0u);
  ASSERT_NE(otherWindow, 0u);
  SetForegroundWindow(owner);
  display::Desktop::Get().PumpUntilIdle();

  // Stands in for zenity: notes its arguments, leaves the keyboard on another window (as a
  // window manager does when a dialog goes) and answers.
  dorvtest::TempDir dir;
  const fs::path args = dir / "args";
  dorvtest::WriteFile(dir / "zenity", "#!/bin/sh\necho \"$@\" > \"" + args.string() +
                                          "\"\nxdotool windowfocus --sync " + std::to_string(otherWindow) +
                                          "\necho /home/someone/Chosen\n");
  fs::permissions(dir / "zenity", fs::perms::owner_all);
  const win32::Choosers::Answer answer = Ask(owner, dir.path());

  EXPECT_EQ(answer, std::optional<std::wstring>(L"/home/someone/Chosen"));
  std::ifstream in(args);
  std::stringstream given;
  given << in.rdbuf();
  EXPECT_NE(given.str().find("--attach=" + std::to_string(ownerWindow)), std::string::npos) << given.str();
  XSync(m_d, False);
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(m_d, &focus, &revert);
  EXPECT_EQ(focus, ownerWindow);

  DestroyWindow(other);
  DestroyWindow(owner);
}

// A chooser like zenity's names neither its process nor its owner on its window, and may
// open taller than the work area (a panel takes the screen's bottom): it is found all the
// same, attached to its owner, stacked over it and fitted into the work area.
TEST_F(X11Chooser, AChooserThatNamesNoProcessIsFoundAttachedAndFittedIntoTheWorkArea) {
  // The work area a panel along the bottom leaves, as a window manager publishes it.
  const long area[4] = {0, 0, 800, 576};
  XChangeProperty(m_d, DefaultRootWindow(m_d), XInternAtom(m_d, "_NET_WORKAREA", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(area), 4);
  XSync(m_d, False);
  HWND owner = ShowWindowOnDisplay(L"X11ChooserFittedOwner", 20);
  const unsigned long ownerWindow = m_x11->XWindowOf(owner);
  ASSERT_NE(ownerWindow, 0u);
  SetForegroundWindow(owner);
  display::Desktop::Get().PumpUntilIdle();

  dorvtest::TempDir dir;
  fs::create_symlink(CHOOSER_STANDIN_PATH, dir / "zenity");
  const fs::path report = dir / "report";
  ::setenv("CHOOSER_REPORT", report.c_str(), 1);
  ::setenv("CHOOSER_ANSWER", "/home/someone/Fitted", 1);
  const win32::Choosers::Answer answer = Ask(owner, dir.path());
  ::unsetenv("CHOOSER_REPORT");
  ::unsetenv("CHOOSER_ANSWER");

  std::ifstream in(report);
  std::stringstream seen;
  seen << in.rdbuf();
  // The stand-in answers only once it is attached to the owner, over it and inside the area.
  EXPECT_EQ(answer, std::optional<std::wstring>(L"/home/someone/Fitted")) << seen.str();
  EXPECT_NE(seen.str().find("transient=" + std::to_string(ownerWindow) + " above=1 inside=1"), std::string::npos)
      << seen.str();
  DestroyWindow(owner);
}

}  // namespace
