// The program's windows under a window manager (openbox) with a system tray along the
// screen's bottom (trayer), on a real X server, worked by xdotool as a user would and read
// back from the manager's own properties: the settings form is listed with its title and
// icon, stacked among another program's windows, moved by its caption, minimized by its
// skin and brought back from the tray's menu; a box over it stands above it and holds the
// keyboard, whatever was raised meanwhile; the refusal of a folder chosen in the chooser
// is answered with Enter; the tray's menu and the chooser keep clear of the tray's strip.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "ChildProcess.h"
#include "Eventually.h"
#include "TempDir.h"
#include "X11FormInput.h"
#include "X11Server.h"
#include "client/core/account/AccountData.h"
#include "client/core/context/GlobalContext.h"
#include "client/core/protocol/ServerList.h"
#include "client/sync/SyncLogic.h"
#include "client/sync/records/SyncRootFolder.h"
#include "client/sync/status/SyncStatusTracker.h"
#include "client/windows/DorvMessageBox.h"
#include "client/windows/FolderPicker.h"
#include "client/windows/MainForm.h"
#include "client/windows/SyncFolderChecks.h"
#include "client/windows/TrayIcons.h"
#include "client/windows/settings/SetForm.h"
#include "client/windows/wizard/InitSetForm.h"
#include "common/MutiLanSupport.h"
#include "display/Desktop.h"
#include "display/x11/X11Presenter.h"
#include "ui/menu/IMenu.h"
#include "ui/menu/MenuItem.h"
#include "ui/menu/UIMenu.h"
#include "ui/skin/UISkinManager.h"
#include "win32/Launcher.h"
#include "win32/WindowTable.h"

// Last: Xlib's macros (None, Bool, True) would spoil the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using display::Desktop;

CString Str(const wchar_t* key) { return Common::CMutiLanSupport::GetInstance()->GetStringViaID(key); }

using x11formtest::At;
using x11formtest::Pump;
using x11formtest::RowPoint;
using x11formtest::WaitFor;

bool Installed(const char* program) { return std::system(("command -v " + std::string(program) + " >/dev/null").c_str()) == 0; }

class WindowManagerX11Test : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"openbox", "trayer", "xmessage"})
      if (!Installed(program)) GTEST_SKIP() << program << " is not installed (scripts/setup installs it)";
    m_server = x11test::X11Server::Start(1280, 800);
    if (!m_server) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    m_d = XOpenDisplay(m_server->Name().c_str());
    ASSERT_TRUE(m_d);
    const std::string display = "DISPLAY=" + m_server->Name() + " exec ";
    m_manager = std::make_unique<wintest::ChildProcess>("/bin/sh", std::vector<std::string>{"-c", display + "openbox"});
    ASSERT_TRUE(dorvtest::Eventually([&] { return !RootLongs("_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty(); }));
    ASSERT_TRUE(StartTray(display));

    m_x11 = x11test::Present(*m_server);
    ASSERT_TRUE(m_x11);
    const fs::path strings = fs::path(DORV_BIN_DIR) / "Theme" / "gdstrings.ini";
    ASSERT_EQ(Common::CMutiLanSupport::GetInstance()->LoadStringTable(CString(strings.wstring().c_str())), 1);
    ASSERT_EQ(UI::CUISkinManager::GetInstance()->InitSkinData(), 1);
    dorvtest::WriteFile(m_dir / "server_list.xml",
                        "<servers><app_server url=\"http://127.0.0.1:1/app/service/\"/>"
                        "<rpc_server url=\"http://127.0.0.1:1/fs/service/\"/></servers>");
    ServerList::LoadInstance(juce::File((m_dir / "server_list.xml").string()));
    InstallSyncEngine();
    GetGlobalContext()->CreateSyncLogic();
    win32::Launcher::SetMode(win32::Launcher::Mode::Record);
    GetSyncStatusTracker()->Reset();
    AccountSnapshot account;
    account.FullName = "someone@halvorn.com";
    GetAccountData()->SetSnapshot(account);
    m_form = new CMainForm();
    ASSERT_EQ(m_form->Create(), 1);
    if (CInitSetForm* wizard = m_form->GetInitSetForm()) wizard->PostMessage(WM_CLOSE);
    ASSERT_TRUE(WaitFor([&] { return m_form->GetInitSetForm() == nullptr; }));
    ASSERT_TRUE(m_x11->Tray());
    m_icon = m_x11->Tray()->WindowOf(m_form->m_hWnd, kTrayIconId);
    ASSERT_NE(m_icon, 0u);
  }

  void TearDown() override {
    if (!m_x11) return;
    Pump();
    if (m_form) {
      if (UI::CUIMenu* menu = m_form->GetActiveMenu()) menu->ReleaseAll();
      m_form->DestroyWindow();
      static_cast<UI::CUIControl*>(m_form)->Release();
      Pump();
    }
    Desktop::Get().SetPresenter(nullptr);
    SyncRootFolder::GetInstance()->ClearRootPath();
    DeleteGlobalContext();
    ServerList::DeleteInstance();
    if (m_d) XCloseDisplay(m_d);
  }

  void Xdo(const std::string& args) { ASSERT_EQ(m_server->Xdo(args), 0) << args; }

  std::vector<long> Longs(unsigned long window, const char* name, Atom type) const {
    std::vector<long> values;
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XSync(m_d, False);
    if (XGetWindowProperty(m_d, window, XInternAtom(m_d, name, False), 0, 1 << 16, False, type, &actual, &format,
                           &count, &after, &data) == Success &&
        data && format == 32)
      values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    if (data) XFree(data);
    return values;
  }
  std::vector<long> RootLongs(const char* name, Atom type) const { return Longs(DefaultRootWindow(m_d), name, type); }
  bool Listed(unsigned long window) const {
    const std::vector<long> clients = RootLongs("_NET_CLIENT_LIST", XA_WINDOW);
    return std::find(clients.begin(), clients.end(), static_cast<long>(window)) != clients.end();
  }
  // Whether the manager stacks `upper` above `lower` (both listed).
  bool StackedAbove(unsigned long upper, unsigned long lower) const {
    const std::vector<long> stack = RootLongs("_NET_CLIENT_LIST_STACKING", XA_WINDOW);  // bottom first
    auto u = std::find(stack.begin(), stack.end(), static_cast<long>(upper));
    auto l = std::find(stack.begin(), stack.end(), static_cast<long>(lower));
    return u != stack.end() && l != stack.end() && u > l;
  }
  long WmState(unsigned long window) const {
    const std::vector<long> state = Longs(window, "WM_STATE", XInternAtom(m_d, "WM_STATE", False));
    return state.empty() ? -1 : state[0];
  }
  unsigned long Focused() const {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_d, &focus, &revert);
    return focus;
  }
  std::string Utf8(unsigned long window, const char* name) const {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(m_d, window, XInternAtom(m_d, name, False), 0, 1024, False,
                           XInternAtom(m_d, "UTF8_STRING", False), &actual, &format, &count, &after, &data) == Success &&
        data)
      text.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    return text;
  }
  // The listed client of another program whose class is `name` (0: none yet).
  unsigned long ClientOfClass(const char* name) const {
    for (long client : RootLongs("_NET_CLIENT_LIST", XA_WINDOW)) {
      XClassHint hint{};
      if (!XGetClassHint(m_d, static_cast<Window>(client), &hint)) continue;
      const bool match = hint.res_name && std::string(hint.res_name) == name;
      if (hint.res_name) XFree(hint.res_name);
      if (hint.res_class) XFree(hint.res_class);
      if (match) return static_cast<unsigned long>(client);
    }
    return 0;
  }
  // The tray as a panel of its own at the screen's bottom right, reserving no strut. The panel
  // is another program: once in a long while (a loaded machine) it has not come up at its place
  // within a minute, so a panel that has not settled is started again, and what was seen is told.
  bool StartTray(const std::string& display) {
    const Atom tray = XInternAtom(m_d, "_NET_SYSTEM_TRAY_S0", False);
    for (int attempt = 1; attempt <= 3; ++attempt) {
      m_trayer = std::make_unique<wintest::ChildProcess>(
          "/bin/sh", std::vector<std::string>{"-c", display + "trayer --edge bottom --align right --widthtype pixel"
                                                               " --width 120 --height 24"});
      if (dorvtest::Eventually([&] { return XGetSelectionOwner(m_d, tray) != 0 && StripTop() < 800; },
                               std::chrono::seconds(20)))
        return true;
      std::fprintf(stderr, "tray not settled (attempt %d): %s, selection owner %lu, panel at %s\n", attempt,
                   m_trayer->Exited() ? "panel ended" : "panel running",
                   static_cast<unsigned long>(XGetSelectionOwner(m_d, tray)), PanelPlace().c_str());
      m_trayer.reset();
      EXPECT_TRUE(dorvtest::Eventually([&] { return XGetSelectionOwner(m_d, tray) == 0; }));
    }
    return false;
  }
  // Where the panel's listed windows stand.
  std::vector<RECT> PanelBounds() const {
    std::vector<RECT> bounds;
    for (long client : RootLongs("_NET_CLIENT_LIST", XA_WINDOW)) {
      XClassHint hint{};
      if (!XGetClassHint(m_d, static_cast<Window>(client), &hint)) continue;
      const bool trayer = hint.res_class && std::string(hint.res_class) == "trayer";
      if (hint.res_name) XFree(hint.res_name);
      if (hint.res_class) XFree(hint.res_class);
      RECT at{};
      if (trayer && m_server->Geometry(static_cast<unsigned long>(client), &at)) bounds.push_back(at);
    }
    return bounds;
  }
  std::string PanelPlace() const {
    std::string place;
    for (const RECT& at : PanelBounds())
      place += "(" + std::to_string(at.left) + "," + std::to_string(at.top) + ")-(" + std::to_string(at.right) + "," +
               std::to_string(at.bottom) + ") ";
    return place.empty() ? "no listed panel" : place;
  }
  // The top of the tray's strip along the screen's bottom (the screen's height without it).
  int StripTop() const {
    for (const RECT& at : PanelBounds())
      if (at.bottom == 800) return at.top;
    return 800;
  }
  POINT Centre(unsigned long window) const {
    RECT at{};
    EXPECT_TRUE(m_server->Geometry(window, &at));
    return POINT{(at.left + at.right) / 2, (at.top + at.bottom) / 2};
  }
  POINT OnScreen(HWND form, CRect bounds, int dx = -1) const {
    POINT p = dx < 0 ? bounds.CenterPoint() : CPoint(bounds.left + dx, bounds.CenterPoint().y);
    ::ClientToScreen(form, &p);
    return p;
  }
  // Another program's window, listed and shown.
  unsigned long StartOtherProgram() {
    m_other = std::make_unique<wintest::ChildProcess>(
        "/bin/sh", std::vector<std::string>{"-c", "DISPLAY=" + m_server->Name() +
                                                      " exec xmessage -geometry 300x120+150+560 another program"});
    unsigned long other = 0;
    EXPECT_TRUE(dorvtest::Eventually([&] { return (other = ClientOfClass("xmessage")) != 0; }));
    return other;
  }
  // A right click on the icon in the tray; the menu once it shows.
  UI::CUIMenu* TrayMenu() {
    Xdo("mousemove " + At(Centre(m_icon)) + " click 3");
    UI::CUIMenu* menu = nullptr;
    EXPECT_TRUE(WaitFor([&] {
      menu = m_form->GetActiveMenu();
      return menu && m_x11->XWindowOf(menu->m_hWnd) != 0 && ::IsWindowVisible(menu->m_hWnd);
    }));
    return menu;
  }
  CSetForm* OpenSettings() {
    m_form->ShowSettingsForm();
    auto* settings = dynamic_cast<CSetForm*>(m_form->m_pSetForm);
    EXPECT_TRUE(settings);
    if (!settings) return nullptr;
    EXPECT_TRUE(WaitFor([&] {
      const unsigned long window = m_x11->XWindowOf(settings->m_hWnd);
      return window && Listed(window) && WmState(window) == NormalState;
    }));
    return settings;
  }
  // The box (a dialog of the manager's) over `owner` while it is up (0: none).
  unsigned long BoxOver(unsigned long owner) const {
    for (long client : RootLongs("_NET_CLIENT_LIST", XA_WINDOW)) {
      Window over = 0;
      if (XGetTransientForHint(m_d, static_cast<Window>(client), &over) && over == owner)
        return static_cast<unsigned long>(client);
    }
    return 0;
  }

  std::unique_ptr<x11test::X11Server> m_server;
  Display* m_d = nullptr;
  std::unique_ptr<wintest::ChildProcess> m_manager, m_trayer, m_other;
  display::X11Presenter* m_x11 = nullptr;
  dorvtest::TempDir m_dir{"dorv-wm-x11"};
  CMainForm* m_form = nullptr;
  unsigned long m_icon = 0;
};

TEST_F(WindowManagerX11Test, TheSettingsFormIsListedStackedMovedMinimizedAndBroughtBackFromTheTray) {
  // The tray's menu opens clear of the tray's strip, and its settings entry opens the form.
  UI::CUIMenu* menu = TrayMenu();
  ASSERT_NE(menu, nullptr);
  RECT shown{}, placed{};
  ASSERT_TRUE(m_server->Geometry(m_x11->XWindowOf(menu->m_hWnd), &shown));
  ::GetWindowRect(menu->m_hWnd, &placed);
  EXPECT_LE(shown.bottom, StripTop()) << "the menu reaches into the tray's strip";
  EXPECT_EQ(shown.top, placed.top);
  EXPECT_EQ(shown.left, placed.left);
  EXPECT_TRUE(m_server->Screen().WritePng(DORV_SCREENSHOTS "/wm-traymenu-x11.png"));
  Xdo("mousemove " + At(RowPoint(menu, CMainForm::kTrayMenuSettings)) + " sleep 0.05 click 1");
  CSetForm* settings = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    settings = dynamic_cast<CSetForm*>(m_form->m_pSetForm);
    return settings && m_x11->XWindowOf(settings->m_hWnd);
  }));
  const HWND form = settings->m_hWnd;
  const unsigned long window = m_x11->XWindowOf(form);

  // Listed by the manager with its title and icon, undecorated, and active.
  ASSERT_TRUE(WaitFor([&] { return Listed(window) && WmState(window) == NormalState; }));
  EXPECT_EQ(Utf8(window, "_NET_WM_NAME"), std::string(juce::String(Str(L"STRID_SETFORM_TITLE").GetString()).toUTF8()));
  const std::vector<long> icon = Longs(window, "_NET_WM_ICON", XA_CARDINAL);  // width, height, pixels...
  ASSERT_GE(icon.size(), 2u);
  ASSERT_GT(icon[0], 0);
  ASSERT_GE(icon.size(), static_cast<size_t>(icon[0] * icon[1] + 2));
  EXPECT_TRUE(std::any_of(icon.begin() + 2, icon.end(), [](long argb) { return (argb >> 24) & 0xFF; }))
      << "the icon shows nothing";
  EXPECT_EQ(Longs(window, "_NET_FRAME_EXTENTS", XA_CARDINAL), (std::vector<long>{0, 0, 0, 0}));
  EXPECT_TRUE(WaitFor([&] { return RootLongs("_NET_ACTIVE_WINDOW", XA_WINDOW) == std::vector<long>{static_cast<long>(window)}; }));

  // Another program's window, clicked, comes above it; a click on the form brings it back up.
  const unsigned long other = StartOtherProgram();
  ASSERT_NE(other, 0u);
  Xdo("mousemove " + At(Centre(other)) + " click 1");
  EXPECT_TRUE(WaitFor([&] { return StackedAbove(other, window); }));
  EXPECT_TRUE(WaitFor([&] { return ::GetForegroundWindow() != form; })) << "the form still takes the keys";
  RECT before{};
  ::GetWindowRect(form, &before);
  Xdo("mousemove " + At(POINT{before.left + 20, (before.top + before.bottom) / 2}) + " click 1");
  EXPECT_TRUE(WaitFor([&] { return StackedAbove(window, other) && ::GetForegroundWindow() == form; }));

  // Dragged by its caption, it moves, and the program's rectangle with it.
  UI::CUIControl* caption = settings->FindControlRecusive(L"FormCaption");
  ASSERT_NE(caption, nullptr);
  const POINT grip = OnScreen(form, caption->GetBounds(), 60);
  Xdo("mousemove " + At(grip) + " mousedown 1 sleep 0.1 mousemove " + At(POINT{grip.x + 30, grip.y + 20}) +
      " sleep 0.1 mousemove " + At(POINT{grip.x + 80, grip.y + 50}) + " sleep 0.1 mouseup 1");
  RECT moved{}, seen{};
  EXPECT_TRUE(WaitFor([&] {
    ::GetWindowRect(form, &moved);
    return moved.left == before.left + 80 && moved.top == before.top + 50 && m_server->Geometry(window, &seen) &&
           seen.left == moved.left && seen.top == moved.top;
  })) << moved.left - before.left << "," << moved.top - before.top << " shown at " << seen.left << "," << seen.top;
  EXPECT_FALSE(::GetAsyncKeyState(VK_LBUTTON) < 0) << "the button's release was lost";

  // The skin's minimize iconifies it; the tray menu's settings entry brings it back.
  UI::CUIControl* minimize = settings->FindControlRecusive(L"SysButtonMin");
  ASSERT_NE(minimize, nullptr);
  Xdo("mousemove " + At(OnScreen(form, minimize->GetBounds())) + " click 1");
  EXPECT_TRUE(WaitFor([&] { return WmState(window) == IconicState && ::IsIconic(form); }));
  menu = TrayMenu();
  ASSERT_NE(menu, nullptr);
  Xdo("mousemove " + At(RowPoint(menu, CMainForm::kTrayMenuSettings)) + " sleep 0.05 click 1");
  EXPECT_TRUE(WaitFor([&] {
    return WmState(window) == NormalState && !::IsIconic(form) && StackedAbove(window, other) &&
           RootLongs("_NET_ACTIVE_WINDOW", XA_WINDOW) == std::vector<long>{static_cast<long>(window)};
  }));
  EXPECT_TRUE(m_server->Screen().WritePng(DORV_SCREENSHOTS "/wm-setform-x11.png"));
}

TEST_F(WindowManagerX11Test, BoxesOverTheSettingsFormHoldTheKeyboardAndTheChooserKeepsClearOfTheTray) {
  CSetForm* settings = OpenSettings();
  ASSERT_NE(settings, nullptr);
  const HWND form = settings->m_hWnd;
  const unsigned long window = m_x11->XWindowOf(form);
  const unsigned long other = StartOtherProgram();
  ASSERT_NE(other, 0u);
  RECT rect{};
  ::GetWindowRect(form, &rect);
  const POINT onForm{rect.left + 20, (rect.top + rect.bottom) / 2};

  // The change-account box: above the form and holding the keyboard when it opens, and
  // again after another program's window was raised over both and the greyed form clicked.
  CDorvMessageBox box;
  box.SetContent(1, Str(L"STRID_CHANGEACCOUNTFORM_TIETLE"), L"InnerPanelChangeAccount");
  ASSERT_EQ(box.Create(settings), 1);
  const HWND boxWindow = box.m_hWnd;
  std::atomic<bool> checked{false};
  std::thread user([&] {
    unsigned long box = 0;
    EXPECT_TRUE(dorvtest::Eventually([&] { return (box = BoxOver(window)) != 0; }, std::chrono::seconds(10)));
    if (box) {
      EXPECT_TRUE(dorvtest::Eventually([&] { return StackedAbove(box, window) && Focused() == box; }, std::chrono::seconds(10)))
          << "focus on " << Focused();
      EXPECT_EQ(Longs(box, "_NET_WM_WINDOW_TYPE", XA_ATOM),
                std::vector<long>{static_cast<long>(XInternAtom(m_d, "_NET_WM_WINDOW_TYPE_DIALOG", False))});
      m_server->Xdo("mousemove " + At(Centre(other)) + " click 1");
      EXPECT_TRUE(dorvtest::Eventually([&] { return StackedAbove(other, box); }, std::chrono::seconds(10)));
      m_server->Xdo("mousemove " + At(onForm) + " click 1");
      EXPECT_TRUE(dorvtest::Eventually([&] { return StackedAbove(box, other) && Focused() == box; },
                                       std::chrono::seconds(10)))
          << "focus on " << Focused();
    }
    m_server->Xdo("key Escape");
    // Closed all the same when Escape went elsewhere, so that the test goes on.
    if (!dorvtest::Eventually([&] { return !::IsWindowVisible(boxWindow); }, std::chrono::seconds(5))) {
      ADD_FAILURE() << "Escape did not reach the box";
      ::PostMessageW(boxWindow, WM_CLOSE, 0, 0);
    }
    checked = true;
  });
  box.DoModal();
  user.join();
  EXPECT_TRUE(checked);

  // The chooser, a program of its own, keeps its whole frame clear of the tray's strip;
  // the refusal of the folder it answers (a system folder) takes Enter.
  dorvtest::TempDir bin;
  fs::create_symlink(CHOOSER_STANDIN_PATH, bin / "zenity");
  const fs::path report = bin / "report";
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin.path().string() + ":" + path).c_str(), 1);
  ::setenv("DISPLAY", m_server->Name().c_str(), 1);
  ::setenv("CHOOSER_REPORT", report.c_str(), 1);
  ::setenv("CHOOSER_ANSWER", "/etc", 1);
  win32::Launcher::SetMode(win32::Launcher::Mode::Real);
  FolderPicker picker(form, L"选择文件夹", "");
  const int chosen = picker.Run();
  win32::Launcher::SetMode(win32::Launcher::Mode::Record);
  ::setenv("PATH", path.c_str(), 1);
  ::unsetenv("CHOOSER_REPORT");
  ::unsetenv("CHOOSER_ANSWER");
  std::ifstream in(report);
  std::stringstream seen;
  seen << in.rdbuf();
  ASSERT_EQ(chosen, 1) << seen.str();
  int x = 0, y = 0, left = 0, right = 0, top = 0, bottom = 0;
  unsigned width = 0, height = 0;
  const std::string line = seen.str();
  ASSERT_EQ(std::sscanf(line.c_str() + line.find(" at "), " at %d,%d %ux%u frame=%d,%d,%d,%d", &x, &y, &width, &height,
                        &left, &right, &top, &bottom),
            8)
      << line;
  EXPECT_GE(x - left, 0) << line;
  EXPECT_GE(y - top, 0) << line;
  EXPECT_LE(x + static_cast<int>(width) + right, 1280) << line;
  EXPECT_LE(y + static_cast<int>(height) + bottom, StripTop()) << line;

  checked = false;
  std::thread answer([&] {
    unsigned long refusal = 0;
    EXPECT_TRUE(dorvtest::Eventually([&] { return (refusal = BoxOver(window)) != 0 && Focused() == refusal; },
                                     std::chrono::seconds(10)))
        << "focus on " << Focused();
    // Its only button has the keyboard: Enter presses it.
    m_server->Xdo("key Return");
    if (!dorvtest::Eventually([&] { return !refusal || !Listed(refusal); }, std::chrono::seconds(10))) {
      ADD_FAILURE() << "the keys did not answer the box";
      for (HWND top : win32::TopLevelWindows())
        if (::GetWindow(top, GW_OWNER) == form && ::IsWindowVisible(top)) ::PostMessageW(top, WM_CLOSE, 0, 0);
    }
    checked = true;
  });
  CheckSyncFolder(picker.GetPath(), settings);
  answer.join();
  EXPECT_TRUE(checked);
  EXPECT_TRUE(::IsWindowEnabled(form));
}

}  // namespace
