// The main form as the engine and the shell see it: the tray icon that stands
// for the engine's state (with the syncing animation on the test clock), the
// overlay status of finished paths, the balloons of the engine's
// notifications and their clicks, the tray's status text and the web pages.
// Everything runs against the shipped theme's string table, the process's tray
// area and the launcher in record mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "client/core/GlobalConfig.h"
#include "client/core/account/AccountData.h"
#include "client/core/context/GlobalContext.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/SyncLogic.h"
#include "client/sync/records/SyncRootFolder.h"
#include "client/sync/status/CStatusCache.h"
#include "client/sync/status/SyncPathList.h"
#include "client/sync/status/SyncStatusTracker.h"
#include "client/windows/AppMessages.h"
#include "client/windows/MainForm.h"
#include "client/windows/TableFormat.h"
#include "client/windows/TrayIcons.h"
#include "client/windows/TrayStatusTip.h"
#include "client/windows/WebLinks.h"
#include "common/AppPaths.h"
#include "common/MutiLanSupport.h"
#include "common/StringConvert.h"
#include "display/Desktop.h"
#include "net/CurlGlobal.h"
#include "ui/skin/UISkinManager.h"
#include "win32/Launcher.h"
#include "win32/ManualClock.h"
#include "win32/Windows.h"

namespace {

// Looks a key up in the string table the environment loaded. Tests build their expected texts
// through this table rather than from literal wording, so they hold for whatever the shipped table
// says.
CString Str(const wchar_t* key) { return Common::CMutiLanSupport::GetInstance()->GetStringViaID(key); }

// Fills a table text with CString::Format's printf-style specifiers. Format is variadic and
// unchecked, so each argument must match its specifier in kind: LPCTSTR for %s, an int for %d,
// juce::int64 for %I64d, double for %f.
template <typename... Args>
CString Fmt(const wchar_t* key, const Args&... args) {
  CString text;
  text.Format(Str(key), args...);
  return text;
}

// Rereads the whole log from its first line on every call and counts the lines that contain text.
// Lines from earlier tests stay in the file, so tests take a count before an action and compare
// after it. If the log can't be opened, the loop never runs and the count is 0.
int CountLogLines(const std::string& text) {
  CString folder;
  Common::GetAppDataPath(folder);
  std::ifstream log(std::filesystem::path(folder.GetString()) / "dorv.log");
  int count = 0;
  for (std::string line; std::getline(log, line);)
    if (line.find(text) != std::string::npos) ++count;
  return count;
}

// Runs the display's message loop until nothing is pending. Work handed to the window from other
// threads, and timers that fell due after a clock Advance, take effect only inside this call.
void Pump() { display::Desktop::Get().PumpUntilIdle(); }

// The process's clock for every test here. It outlives the tests: the status
// cache's threads, started by the first test that needs them, wait on it
// until the process ends.
win32::ManualClock& TestClock() {
  // A function-local static is initialised once, on the first call. SetClock therefore runs before
  // any caller gets the clock, and the object is never deleted.
  static auto* clock = [] {
    auto* installed = new win32::ManualClock();
    win32::SetClock(installed);
    return installed;
  }();
  return *clock;
}

// Set up once, before any test: the clock first, then the string table, skin, sync engine and a
// recording launcher. Each ASSERT_EQ against 1 treats 1 as the loader's success value.
class MainFormEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    const std::filesystem::path theme = std::filesystem::path(DORV_BIN_DIR) / "Theme" / "gdstrings.ini";
    TestClock();
    ASSERT_EQ(Common::CMutiLanSupport::GetInstance()->LoadStringTable(CString(theme.wstring().c_str())), 1);
    ASSERT_EQ(UI::CUISkinManager::GetInstance()->InitSkinData(), 1);
    InstallSyncEngine();
    GetGlobalContext()->CreateSyncLogic();
    win32::Launcher::SetMode(win32::Launcher::Mode::Record);
  }
};
// gtest takes ownership of the environment and calls its SetUp before the first test in the
// process.
const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new MainFormEnvironment);

// Each test gets a new main form. Before the form is created, the process-wide tracker, tip list,
// account and launcher record are reset, so nothing one test pushed leaks into the next form's
// first state.
class MainFormTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(GetSyncLogic(), nullptr);
    m_tracker = GetSyncStatusTracker();
    // The tracker is shared by every test, so stale engine, sync or transfer states would
    // otherwise shape the new form's first tip.
    m_tracker->Reset();
    GetSyncTipList()->Clear();
    // Signed out but with an account name: the first tip is the please-login text, while links can
    // still be built from the name.
    GetAccountData()->SetLoggedIn(false);
    SetAccount("someone@halvorn.com");
    win32::Launcher::ClearRecorded();
    // The form is reference-counted: TearDown ends it with Release, not delete.
    m_form = new CMainForm();
    ASSERT_EQ(m_form->Create(), 1);
  }
  void TearDown() override {
    // Only the root this test set is cleared, because SyncRootFolder is one instance for the whole
    // process.
    if (m_rootSet) SyncRootFolder::GetInstance()->ClearRootPath();
    // One pump runs before DestroyWindow and one after it, so messages queued for the form are
    // handled while it still exists, and those its destruction posts are handled before the next
    // test.
    Pump();
    m_form->DestroyWindow();
    static_cast<UI::CUIControl*>(m_form)->Release();
    Pump();
  }

  // The tests here read only FullName. The web links take their host and username from it, so
  // swapping it changes the upgrade link's behaviour.
  static void SetAccount(const char* fullName) {
    AccountSnapshot snapshot;
    snapshot.FullName = fullName;
    snapshot.m_sPassword = "0123456789abcdef0123456789abcdef";
    GetAccountData()->SetSnapshot(snapshot);
  }

  // Matches both the window and kTrayIconId. On a miss it returns an empty record after a
  // non-fatal failure, so the caller's EXPECT shows the mismatch instead of crashing.
  win32::TrayIcon Tray() const {
    for (const win32::TrayIcon& icon : win32::TrayIcons())
      if (icon.window == m_form->m_hWnd && icon.id == kTrayIconId) return icon;
    ADD_FAILURE() << "the form's icon is not in the tray";
    return {};
  }
  // Counts every record the form owns, whatever its id, so a duplicate add after TaskbarCreated
  // would show up as 2.
  size_t TrayCount() const {
    size_t count = 0;
    for (const win32::TrayIcon& icon : win32::TrayIcons()) count += icon.window == m_form->m_hWnd;
    return count;
  }
  // Goes in through NotifySyncEvent, the engine's entry point. type is the engine's notification
  // number; a is usually a path, and b is a detail such as "File" or "Folder", a size, or a count.
  void Notify(int type, const juce::String& a, const juce::String& b = {}) {
    m_form->NotifySyncEvent(SyncNotifyInfo{type, a, b});
  }
  // Imitates the shell reporting a balloon click: the icon id in wParam, NIN_BALLOONUSERCLICK in
  // lParam. SendMessage is synchronous, so any launch is already recorded when it returns.
  void ClickBalloon() {
    m_form->SendMessage(WM_TRAY_CALLBACK, kTrayIconId, NIN_BALLOONUSERCLICK);
  }
  // Returns a copy of the launches recorded since the last ClearRecorded, which SetUp also calls.
  std::vector<win32::LaunchRequest> Launches() const { return win32::Launcher::Recorded(); }
  // The sync root the located files must lie in; cleared at the end of the test.
  void SetSyncRoot(const std::filesystem::path& root) {
    // The existing folder data is passed back unchanged; only the path and the id text are
    // replaced.
    SyncRootFolder* record = SyncRootFolder::GetInstance();
    record->SetRootFolder(juce::String(root.string()), "0|0", record->GetFolderData());
    m_rootSet = true;
  }

  // The one process clock. Advance moves time for the form's timers, which then fire during the
  // next Pump.
  win32::ManualClock& m_clock = TestClock();
  CMainForm* m_form = nullptr;
  SyncStatusTracker* m_tracker = nullptr;
  bool m_rootSet = false;
};

// ---- Bandwidth -------------------------------------------------------------

// The settings keep kilobytes per second; the network library counts bytes.
TEST_F(MainFormTest, TheBandwidthLimitsReachTheNetworkLibraryInBytes) {
  GlobalConfig* config = GetGlobalConfig();
  config->m_bBandWidthLimit = 1;
  config->m_nUploadLimit = 100;
  config->m_nDownloadLimit = 250;
  // The message makes the form reread the config and hand the limits on in bytes per second: 100
  // KB/s becomes 100 * 1024 = 102400, and 250 becomes 256000.
  m_form->SendMessage(WM_NOTIFY_BANDWIDTH_CHANGED, 0, 0);
  EXPECT_EQ(Net::detail::UploadSpeedLimit(), 100 * 1024);
  EXPECT_EQ(Net::detail::DownloadSpeedLimit(), 250 * 1024);
  config->m_bBandWidthLimit = 0;
  m_form->SendMessage(WM_NOTIFY_BANDWIDTH_CHANGED, 0, 0);
  // -1 is what the library holds once limiting is switched off.
  EXPECT_EQ(Net::detail::UploadSpeedLimit(), -1);
  EXPECT_EQ(Net::detail::DownloadSpeedLimit(), -1);
  // A new start applies the stored limits before anything is transferred.
  config->m_bBandWidthLimit = 1;
  config->m_nUploadLimit = 9999;
  // Recreating the form checks that Create itself applies the stored limit: 9999 * 1024 = 10238976
  // bytes/s.
  TearDown();
  SetUp();
  EXPECT_EQ(Net::detail::UploadSpeedLimit(), 9999 * 1024);
  // The config is process-wide, so the limit is switched off again for the tests that follow.
  config->m_bBandWidthLimit = 0;
  m_form->SendMessage(WM_NOTIFY_BANDWIDTH_CHANGED, 0, 0);
}

// ---- Tray icon ------------------------------------------------------------

TEST_F(MainFormTest, CreateInstallsTheOfflineIconAndHandsTheFormToTheEngine) {
  // The cast compares the form's ISyncNotifyUI base address, which may differ from the CMainForm
  // pointer under multiple inheritance.
  EXPECT_EQ(GetSyncNotifyUI(), static_cast<ISyncNotifyUI*>(m_form));
  win32::TrayIcon icon = Tray();
  EXPECT_EQ(icon.icon, LoadTrayIcon(IDI_TRAY_OFFLINE));
  EXPECT_EQ(icon.callbackMessage, WM_TRAY_CALLBACK);
  EXPECT_EQ(icon.tip, std::wstring(Str(L"STRID_TRAYICONTIPINFO_PLEASELOGIN").GetString()));
  // GE rather than EQ, because every earlier form in this process also logged its install.
  EXPECT_GE(CountLogLines("InstallIcon Succeed !"), 1);
  // A second install while shown sends nothing; the shell's "TaskbarCreated"
  // removes and adds it again.
  EXPECT_FALSE(m_form->InstallIcon(L"x", LoadTrayIcon(IDI_TRAY_SYNCED), false));
  EXPECT_EQ(Tray().tip, icon.tip);
  // The count is taken first, so the check below sees exactly the one reinstall the TaskbarCreated
  // message causes.
  const int reinstalled = CountLogLines("Reinstall TrayIcon,Result - 1");
  // RegisterWindowMessageW returns the same number to every caller asking for the same name, so
  // this reaches the form's handler for the shell's restart message.
  m_form->SendMessage(::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_EQ(TrayCount(), 1u);
  EXPECT_EQ(Tray().tip, L"");
  EXPECT_EQ(CountLogLines("Reinstall TrayIcon,Result - 1"), reinstalled + 1);
}

TEST_F(MainFormTest, TheReinstallTimerTriesUntilTheIconIsIn) {
  // Removing the icon first gives the timer handler something to reinstall.
  ASSERT_TRUE(m_form->RemoveIcon());
  // The area refuses the add while another record holds the form's icon id.
  NOTIFYICONDATAW holder{};
  holder.cbSize = sizeof holder;
  holder.hWnd = m_form->m_hWnd;
  holder.uID = kTrayIconId;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &holder));
  const int failed = CountLogLines("InstallIcon failed , Try again after 20 seconds");
  const int succeeded = CountLogLines("InstallIcon Succeed !");
  // Sending WM_TIMER directly runs one retry at once, with no wait on the clock.
  m_form->SendMessage(WM_TIMER, TIMER_REINSTALL_TRAY_ICON, 0);
  EXPECT_FALSE(m_form->IsTrayIconShown());
  EXPECT_EQ(CountLogLines("InstallIcon failed , Try again after 20 seconds"), failed + 1);
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &holder));
  m_form->SendMessage(WM_TIMER, TIMER_REINSTALL_TRAY_ICON, 0);
  EXPECT_TRUE(m_form->IsTrayIconShown());
  EXPECT_EQ(CountLogLines("InstallIcon Succeed !"), succeeded + 1);
  EXPECT_EQ(Tray().tip, std::wstring(Str(L"STRID_SYNDIRNOTFOUNDFORM_TIETLE").GetString()));
  EXPECT_EQ(Tray().icon, LoadTrayIcon(IDI_TRAY_OFFLINE));
}

TEST_F(MainFormTest, EachStateShowsItsIconAndSyncingAnimatesEvery125Ms) {
  // Each id passed to SetTrayIcon is loaded and shown as it is. The id goes into the failure
  // message.
  for (int id : {130, 131, 135, 136}) {
    m_form->SetTrayIcon(id);
    EXPECT_EQ(Tray().icon, LoadTrayIcon(id)) << id;
  }
  m_form->SetTrayIcon(IDI_TRAY_SYNCING);
  EXPECT_EQ(Tray().icon, LoadTrayIcon(136));  // 132 itself is no image
  // s_nTrayFrame is static and carries over between tests, so expected frames are taken relative
  // to its value here. frame(step) is (start + step + 8) % 8; for example, start 6 and step 3 give
  // 1, that is IDI_TRAY_FRAME_FIRST + 1.
  const int start = CMainForm::s_nTrayFrame;
  auto frame = [start](int step) { return LoadTrayIcon(IDI_TRAY_FRAME_FIRST + (start + step + 8) % 8); };
  // 124 ms is one short of the 125 ms period, so no frame has changed yet. The next 1 ms reaches
  // the first tick, and each further 125 ms adds one frame.
  m_clock.Advance(124);
  Pump();
  EXPECT_EQ(Tray().icon, LoadTrayIcon(136));
  for (int step = 1; step <= 3; ++step) {
    m_clock.Advance(step == 1 ? 1 : 125);
    Pump();
    EXPECT_EQ(Tray().icon, frame(step)) << step;
  }
  // Another state stops the animation and shows itself.
  m_form->SetTrayIcon(IDI_TRAY_SYNCED);
  // 1000 ms would be eight ticks if the timer were still running, so an unchanged icon shows the
  // animation stopped.
  m_clock.Advance(1000);
  Pump();
  EXPECT_EQ(Tray().icon, LoadTrayIcon(IDI_TRAY_SYNCED));
  // Started again, it goes on with the frame after the last one shown.
  m_form->SetTrayIcon(IDI_TRAY_SYNCING);
  // frame(4) follows frame(3): the stop did not reset the frame counter.
  m_clock.Advance(125);
  Pump();
  EXPECT_EQ(Tray().icon, frame(4));
  // Leaves the form offline, so no animation carries into teardown.
  m_form->SetTrayIcon(IDI_TRAY_OFFLINE);
}

// The tip follows each state the engine pushes, from whichever thread, with no
// pointer on the icon: the first look at it (a host on the bus reads it once)
// tells the state of now, not that of start-up.
TEST_F(MainFormTest, EachPushedStateUpdatesTheTipAtOnce) {
  // The version line comes first, then a newline and the state's text; the expectation below joins
  // the two the same way.
  const CString version =
      Fmt(L"STRID_TRAYICONTIPINFO_VERSION", static_cast<LPCTSTR>(GetGlobalConfig()->m_strVersion));
  ASSERT_EQ(Tray().tip, std::wstring(Str(L"STRID_TRAYICONTIPINFO_PLEASELOGIN").GetString()));
  const struct {
    int engine, sync, transfer;
    const wchar_t* key;
  } cases[] = {
      {SyncStatusTracker::ENGINE_SIGNING_IN, 0, 0, L"STRID_TRAYICONTIPINFO_AUTOLOGIN"},
      {SyncStatusTracker::ENGINE_RUNNING, SyncStatusTracker::SYNC_SYNCING, SyncStatusTracker::TRANSFER_IDLE,
       L"STRID_TRAYICONTIPINFO_CHECKFILECHANGE"},  // the animation: the icon itself stays
      {SyncStatusTracker::ENGINE_RUNNING, SyncStatusTracker::SYNC_SYNCED, SyncStatusTracker::TRANSFER_IDLE,
       L"STRID_TRAYICONTIPINFO_SYNCCOMPLETE"},
      {SyncStatusTracker::ENGINE_PAUSED, SyncStatusTracker::SYNC_SYNCED, SyncStatusTracker::TRANSFER_IDLE,
       L"STRID_TRAYICONTIPINFO_SYNCSOTP"},
      {SyncStatusTracker::ENGINE_NONE, 0, 0, L"STRID_TRAYICONTIPINFO_PLEASELOGIN"},
  };
  for (const auto& c : cases) {
    // The push comes from another thread and is joined before the check. The tip is compared only
    // after Pump, which applies the work the window's thread was handed.
    std::thread([&] {
      m_tracker->m_nEngineState = c.engine;
      m_tracker->m_nSyncState = c.sync;
      m_tracker->m_nTransferState = c.transfer;
      m_tracker->PushTrayState();
    }).join();
    Pump();
    EXPECT_EQ(Tray().tip, std::wstring((version + L"\n" + Str(c.key)).GetString())) << c.engine << c.sync;
  }
}

// The requested time is held between 10 and 30 s: 0 becomes 10000 ms, 20000 stays as it is, and
// 45000 and UINT max (the cast of -1) become 30000. Each case checks 1 ms before the end and at
// the end.
TEST_F(MainFormTest, ABalloonGoesDownAfterItsTimeHeldBetween10And30Seconds) {
  const struct {
    UINT elapse;
    ULONGLONG shownMs;
  } cases[] = {{0, 10000}, {20000, 20000}, {45000, 30000}, {static_cast<UINT>(-1), 30000}};
  for (const auto& c : cases) {
    ASSERT_TRUE(m_form->ShowBalloon(L"title", c.elapse, L"text", 2));
    EXPECT_EQ(Tray().balloonText, L"text");
    m_clock.Advance(c.shownMs - 1);
    Pump();
    EXPECT_EQ(Tray().balloonText, L"text") << c.elapse;
    m_clock.Advance(1);
    Pump();
    EXPECT_EQ(Tray().balloonText, L"") << c.elapse;
  }
  // Texts longer than the record's fields are cut; kind 7 keeps the last icon.
  const std::wstring title(70, L'T');
  m_form->ShowBalloon(title.c_str(), 0, L"text", 1);
  // 63 characters: NOTIFYICONDATAW's title field holds 64 wide characters, including the
  // terminator.
  EXPECT_EQ(Tray().balloonTitle, title.substr(0, 63));
  EXPECT_EQ(Tray().balloonFlags, NIIF_ERROR);
  m_form->ShowBalloon(L"t", 0, L"text", 7);
  EXPECT_EQ(Tray().balloonFlags, NIIF_ERROR);
}

// ---- Path status ----------------------------------------------------------

TEST_F(MainFormTest, FinishedPathsGoIntoTheStatusCacheWithTheirLogLines) {
  // The files exist under a root published to the cache, so the recorded states refer to real
  // paths.
  dorvtest::TempDir dir("mainformstatus");
  const std::filesystem::path root = dir.path() / "Sync";
  std::filesystem::create_directories(root);
  std::ofstream(root / "done.txt") << "1";
  std::ofstream(root / "bad.txt") << "2";
  CStatusCache* cache = CStatusCache::GetInstance();
  const juce::String rootText(root.string());
  // The cache answers only for paths under the published root. ReleaseRoot at the end keeps the
  // root from reaching later tests.
  cache->PublishRoot(rootText);
  const juce::String done(root / "done.txt"), bad(root / "bad.txt");
  // SYNC_PATH_SYNCED is recorded as STATUS_NORMAL and SYNC_PATH_FAILED as STATUS_ERROR. Each
  // writes one log line with the path, and the checks below expect exactly one.
  m_form->NotifyPathStatus(done, SYNC_PATH_SYNCED);
  m_form->NotifyPathStatus(bad, SYNC_PATH_FAILED);
  EXPECT_EQ(cache->GetRecordedFileState(done), CStatusCache::STATUS_NORMAL);
  EXPECT_EQ(cache->GetRecordedFileState(bad), CStatusCache::STATUS_ERROR);
  EXPECT_EQ(CountLogLines(("Path is " + done + ", status: dorv_status_normal").toStdString()), 1);
  EXPECT_EQ(CountLogLines(("Path is " + bad + ", status: dorv_status_error").toStdString()), 1);
  // Other states change nothing.
  m_form->NotifyPathStatus(bad, 1);
  EXPECT_EQ(cache->GetRecordedFileState(bad), CStatusCache::STATUS_ERROR);
  cache->ReleaseRoot();
}

// ---- Notifications --------------------------------------------------------

TEST_F(MainFormTest, EachNotificationShowsItsTextsKindAndTime) {
  const juce::String path = "/home/u/Sync/docs/report.doc";
  // The two limits are set so that types 19 and 26 can show them: 5000 is passed as an int and 800
  // as the text "800", each matching its own table text's specifier.
  GetAccountData()->UpdateUserConfig([](UserConfigInfo& config) {
    config.UC_FilesTotalNumLimit = 5000;
    config.UC_TotalDirsNumLinit = 800;
  });
  const struct Case {
    int type;
    juce::String a, b;
    CString title, text;
    DWORD flags;
  } cases[] = {
      {0, path, "100", Str(L"STRID_TRAYICONNOTIFYINFO_TITLEFILESYNCFAILED"),
       Fmt(L"STRID_TRAYICONNOTIFYINFO_INFOFILETOOBIG", L"report.doc", L"100"), NIIF_ERROR},
      {1, path, "File", Str(L"STRID_TRAYICONNOTIFYINFO_TITLEFILESYNCFAILED"),
       Fmt(L"STRID_TRAYICONNOTIFYINFO_INFOFILEBEOCCUPIED", L"report.doc"), NIIF_ERROR},
      {1, path, "Folder", Str(L"STRID_TRAYICONNOTIFYINFO_TITLEFILESYNCFAILED"),
       Fmt(L"STRID_TRAYICONNOTIFYINFO_INFOFOLDERBEOCCUPIED", L"report.doc"), NIIF_ERROR},
      {4, {}, {}, Str(L"STRID_TRAYICONNOTIFYINFO_TITLESERVERERROR"), Str(L"STRID_TRAYICONNOTIFYINFO_INFOSERVERERROR"),
       NIIF_ERROR},
      {5, path, "/home/u/Sync/docs/old.doc", Str(L"STRID_TRAYICONNOTIFYINFO_TITLEFILERENAME"),
       Fmt(L"STRID_TRAYICONNOTIFYINFO_INFOFILERENAME", L"old.doc", L"report.doc") +
           Str(L"STRID_TRAYICONNOTIFYINFO_CLICKTOLOCATE"),
       NIIF_INFO},
      {6, path, {}, Str(L"STRID_TRAYICONNOTIFYINFO_TITLEFILEDELETE"),
       Fmt(L"STRID_TRAYICONNOTIFYINFO_INFOFILEDELETE", L"report.doc"), NIIF_INFO},
      {7, path, {}, Str(L"STRID_TRAYICONNOTIFYINFO_TITLEFILEMODIFY"),
       Fmt(L"STRID_TRAYICONNOTIFYINFO_INFOFILEMODIFY", L"report.doc") + Str(L"STRID_TRAYICONNOTIFYINFO_CLICKTOLOCATE"),
       NIIF_INFO},
      {14, "12", "0", Str(L"STRID_TRAYICONNOTIFYINFO_TITLEFILEADD"),
       Fmt(L"STRID_TRAYICONNOTIFYINFO_ADD_STATIC", L"12"), NIIF_INFO},
      {17, "2", "3", Str(L"STRID_TRAYICONNOTIFYINFO_TITLEFILERENAME"),
       Fmt(L"STRID_TRAYICONNOTIFYINFO_RENAMESTATICS_FILEANDFOLDER", L"2", L"3"), NIIF_INFO},
      {17, "2", "0", Str(L"STRID_TRAYICONNOTIFYINFO_TITLEFILERENAME"),
       Fmt(L"STRID_TRAYICONNOTIFYINFO_RENAMESTATICS_ONLYFILE", L"2"), NIIF_INFO},
      {17, "0", "3", Str(L"STRID_TRAYICONNOTIFYINFO_TITLEFILERENAME"),
       Fmt(L"STRID_TRAYICONNOTIFYINFO_RENAMESTATICS_ONLYFOLDER", L"3"), NIIF_INFO},
      {18, "0", "0", Str(L"STRID_TRAYICONNOTIFYINFO_TITLESYNCCOMPLETED"),
       Fmt(L"STRID_TRAYICONNOTIFYINFO_INFODOWNSTATICS_ONLYFOLDER", L"0"), NIIF_INFO},
      {19, path, {}, Str(L"STRID_TRAYICONNOTIFYINFO_TITLEEXCEEDFILENUMLIMIT"),
       Fmt(L"STRID_TRAYICONNOTIFYINFO_INFOEXCEEDFILENUMLIMIT", 5000, L"report.doc"), NIIF_ERROR},
      {24, {}, {}, Str(L"STRID_TRAYICONNOTIFYINFO_TITLENETERROR"), Str(L"STRID_TRAYICONNOTIFYINFO_INFONETERROR"),
       NIIF_ERROR},
      {28, {}, {}, Str(L"STRID_TRAYICONNOTIFYINFO_TITLEPROXYERROR"), Str(L"STRID_TRAYICONNOTIFYINFO_INFOPROXYERROR"),
       NIIF_ERROR},
      {25, "/home/u/Sync/a_very_long_file_name_indeed.document", "File",
       Str(L"STRID_TRAYICONNOTIFYINFO_TITLEFILESYNCFAILED"),
       Fmt(L"STRID_TRAYICONNOTIFYINFO_FILE_NAME_TOLONG",
           static_cast<LPCTSTR>(Common::String_To_CString(
               SyncHelper::ShortenFileName("a_very_long_file_name_indeed.document")))),
       NIIF_ERROR},
      {26, path, {}, Str(L"STRID_TRAYICONNOTIFYINFO_TITLEFILESYNCFAILED"),
       Fmt(L"STRID_TRAYICONNOTIFYINFO_FOLDER_EXCEEDNUMLIMIT", L"800", L"report.doc"), NIIF_ERROR},
      {27, path, "Folder", Str(L"STRID_TRAYICONNOTIFYINFO_TITLEFILESYNCFAILED"),
       Fmt(L"STRID_TRAYICONNOTIFYINFO_DOWN_FOLDER_PATH_TOLONG", L"report.doc"), NIIF_ERROR},
  };
  // Each case is shown and then checked for title, text and flag. Only the path's last component,
  // such as "report.doc", appears in the texts.
  for (const Case& c : cases) {
    Notify(c.type, c.a, c.b);
    win32::TrayIcon icon = Tray();
    EXPECT_EQ(icon.balloonTitle, std::wstring(c.title.GetString())) << c.type;
    // Cut to 255 characters: the record's text field holds 256 wide characters, including the
    // terminator.
    EXPECT_EQ(icon.balloonText, std::wstring(c.text.GetString()).substr(0, 255)) << c.type;
    EXPECT_FALSE(icon.balloonText.empty()) << c.type;
    EXPECT_EQ(icon.balloonFlags, c.flags) << c.type;
    m_clock.Advance(30000);  // gone, so that a notice after an error shows at once
    Pump();
  }
  // The file-change balloons stay 10 s, the failures 30 s.
  Notify(7, path);
  m_clock.Advance(10000);
  Pump();
  EXPECT_EQ(Tray().balloonText, L"");
  // Type 2 is held the full 30 s: still up at 29999 ms, gone at 30000.
  Notify(2, path);
  m_clock.Advance(29999);
  Pump();
  EXPECT_NE(Tray().balloonText, L"");
  m_clock.Advance(1);
  Pump();
  EXPECT_EQ(Tray().balloonText, L"");
}

// A failure's balloon stays its whole time: the routine notices that come
// meanwhile wait, and the newest shows when the error's time is up; a click
// on the error acts on the error. Another failure shows at once.
TEST_F(MainFormTest, AnErrorStaysItsWholeTimeAndRoutineNoticesWaitBehindIt) {
  // The expected texts are built as the form builds them: the formatted message with the click
  // hint appended.
  const CString quota = Fmt(L"STRID_TRAYICONNOTIFYINFO_INFOSERVERSPACENOTENOUGH", L"big.iso") +
                        Str(L"STRID_TRAYICONNOTIFYINFO_CLICKTOEXCHANGE");
  const CString added = Fmt(L"STRID_TRAYICONNOTIFYINFO_INFOFILEADD", L"b.txt") +
                        Str(L"STRID_TRAYICONNOTIFYINFO_CLICKTOLOCATE");
  // The error is shown at time 0. The two notices come 50 ms later from another thread; only the
  // newer one, b.txt, should appear afterwards, and a.txt is dropped.
  Notify(SNT_SERVER_SPACE_FULL, "/home/u/Sync/big.iso");
  m_clock.Advance(50);
  Pump();
  std::thread([this] {
    Notify(SNT_ONE_FILE_ADDED, "/home/u/Sync/a.txt");
    Notify(SNT_ONE_FILE_ADDED, "/home/u/Sync/b.txt");
  }).join();
  Pump();
  EXPECT_EQ(Tray().balloonText, std::wstring(quota.GetString()));
  EXPECT_EQ(Tray().balloonFlags, NIIF_ERROR);
  ClickBalloon();  // the credit guide of the error, not the file of the notice
  ASSERT_EQ(Launches().size(), 1u);
  EXPECT_NE(Launches()[0].file.find(L"target=upgrade"), std::wstring::npos);
  // 30000 - 50 - 1 brings the clock to 29999 ms after the error appeared, one short of its end.
  // The next 1 ms lets the waiting notice take its place.
  m_clock.Advance(30000 - 50 - 1);
  Pump();
  EXPECT_EQ(Tray().balloonText, std::wstring(quota.GetString()));
  m_clock.Advance(1);
  Pump();
  EXPECT_EQ(Tray().balloonText, std::wstring(added.GetString()));
  EXPECT_EQ(Tray().balloonFlags, NIIF_INFO);
  // The notice then has its own 10 s.
  m_clock.Advance(9999);
  Pump();
  EXPECT_EQ(Tray().balloonText, std::wstring(added.GetString()));
  m_clock.Advance(1);
  Pump();
  EXPECT_EQ(Tray().balloonText, L"");

  // A failure replaces a notice, and another failure, at once.
  Notify(SNT_ONE_FILE_ADDED, "/home/u/Sync/b.txt");
  // Nothing holds the balloon, so the notice shows at once. The network error then replaces it,
  // and the server error replaces the network error.
  Notify(SNT_LOCAL_NETWORK_ERROR, {});
  EXPECT_EQ(Tray().balloonText, std::wstring(Str(L"STRID_TRAYICONNOTIFYINFO_INFONETERROR").GetString()));
  Notify(SNT_SERVER_ERROR, {});
  EXPECT_EQ(Tray().balloonText, std::wstring(Str(L"STRID_TRAYICONNOTIFYINFO_INFOSERVERERROR").GetString()));
  // With nothing waiting, the failure simply goes after its 10 s.
  m_clock.Advance(10000);
  Pump();
  EXPECT_EQ(Tray().balloonText, L"");
}

TEST_F(MainFormTest, ReservedAndUnknownTypesTakeTheBalloonDown) {
  // Each round first shows a type-7 balloon, so that taking it down can be seen; then the reserved
  // or unknown type must clear both the text and the title.
  for (int type : {11, 12, 13, 29, -1}) {
    Notify(7, "/x/a.txt");
    ASSERT_NE(Tray().balloonText, L"");
    Notify(type, "/x/b.txt", "File");
    EXPECT_EQ(Tray().balloonText, L"") << type;
    EXPECT_EQ(Tray().balloonTitle, L"") << type;
  }
}

TEST_F(MainFormTest, AClickLocatesTheChangedFileOnlyWhenTheBalloonOfferedIt) {
  dorvtest::TempDir dir("mainformlocate");
  SetSyncRoot(dir / "Sync");
  std::filesystem::create_directories(dir / "Sync");
  const std::filesystem::path file = dir / "Sync" / "report.doc";
  std::ofstream(file) << "1";
  const juce::String path(file.string());
  // A path outside the sync root, or through a link, is not shown.
  std::ofstream(dir / "elsewhere.doc") << "1";
  // The link inside the root points back to the temporary folder, so Sync/out/elsewhere.doc reads
  // as inside the root yet resolves outside it. Neither path may be launched.
  std::filesystem::create_directory_symlink(dir.path(), dir / "Sync" / "out");
  for (const std::filesystem::path& outside : {dir / "elsewhere.doc", dir / "Sync" / "out" / "elsewhere.doc"}) {
    Notify(SNT_ONE_FILE_MODIFIED, juce::String(outside.string()));
    ClickBalloon();
    EXPECT_TRUE(Launches().empty()) << outside;
  }
  Notify(SNT_ONE_FILE_MODIFIED, path);
  ClickBalloon();
  std::vector<win32::LaunchRequest> launches = Launches();
  ASSERT_EQ(launches.size(), 1u);
  // A click inside the root launches one "select" request for the file itself, shown normally.
  EXPECT_EQ(launches[0], (win32::LaunchRequest{L"select", file.wstring(), L"", L"", SW_SHOWNORMAL}));
  // A deletion stores its path but offers no click.
  win32::Launcher::ClearRecorded();
  Notify(SNT_ONE_FILE_DELETED, path);
  ClickBalloon();
  EXPECT_TRUE(Launches().empty());
  // Nor does a click on another icon.
  Notify(SNT_ONE_FILE_ADDED, path);
  // The id is one past the form's icon id. The click is ignored even though the add balloon
  // offered to locate the file.
  m_form->SendMessage(WM_TRAY_CALLBACK, kTrayIconId + 1, NIN_BALLOONUSERCLICK);
  EXPECT_TRUE(Launches().empty());
}

TEST_F(MainFormTest, StorageFullOffersTheCreditGuideOnlyToOrdinaryAccounts) {
  Notify(SNT_SERVER_SPACE_FULL, "/home/u/Sync/big.iso");
  EXPECT_EQ(Tray().balloonText, std::wstring((Fmt(L"STRID_TRAYICONNOTIFYINFO_INFOSERVERSPACENOTENOUGH", L"big.iso") +
                                              Str(L"STRID_TRAYICONNOTIFYINFO_CLICKTOEXCHANGE"))
                                                 .GetString()));
  ClickBalloon();
  std::vector<win32::LaunchRequest> launches = Launches();
  ASSERT_EQ(launches.size(), 1u);
  // The upgrade page names the account and opens maximised.
  EXPECT_EQ(launches[0].file, L"http://pan.halvorn.com/netfolder/web/entry.do?username=someone@halvorn.com&target=upgrade");
  EXPECT_EQ(launches[0].show, SW_SHOWMAXIMIZED);

  win32::Launcher::ClearRecorded();
  // With the second account name, the same notification comes without the click hint, and a click
  // launches nothing.
  SetAccount("boss@vip.halvorn.com");
  Notify(SNT_SERVER_SPACE_FULL, "/home/u/Sync/big.iso");
  EXPECT_EQ(Tray().balloonText,
            std::wstring(Fmt(L"STRID_TRAYICONNOTIFYINFO_INFOSERVERSPACENOTENOUGH", L"big.iso").GetString()));
  ClickBalloon();
  EXPECT_TRUE(Launches().empty());
}

TEST_F(MainFormTest, NotificationsWhileTheIconIsGoneShowNothingButKeepTheTarget) {
  // With the icon removed, the notice adds no record (TrayCount stays 0) but still stores its
  // path. LocateNotifiedFile then launches it, since the file lies inside the root that was set.
  ASSERT_TRUE(m_form->RemoveIcon());
  dorvtest::TempDir dir("mainformhidden");
  SetSyncRoot(dir.path());
  const std::filesystem::path file = dir.path() / "a.txt";
  std::ofstream(file) << "1";
  Notify(SNT_ONE_FILE_ADDED, juce::String(file.string()));
  EXPECT_EQ(TrayCount(), 0u);
  m_form->LocateNotifiedFile();
  EXPECT_EQ(Launches().size(), 1u);
}

TEST_F(MainFormTest, EngineThreadsCallAtOnceAndTheWindowThreadAppliesTheirWorkInOrder) {
  // Eight threads each make 200 rounds of three calls, 1600 calls per entry point, all racing the
  // window thread's queue.
  constexpr int kThreads = 8, kCalls = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([this, t] {
      for (int i = 0; i < kCalls; ++i) {
        // i % 2 picks SYNCED on odd rounds. Every thread's last round is 199, which is odd, so
        // however the threads interleave, the last icon applied is SYNCED.
        m_form->SetTrayIcon(i % 2 ? IDI_TRAY_SYNCED : IDI_TRAY_ERROR);
        m_form->NotifySyncEvent(SyncNotifyInfo{SNT_ONE_FILE_ADDED, "/s/t" + juce::String(t) + "_" + juce::String(i), {}});
        // State 7 on a path under no root: this only loads the queue.
        m_form->NotifyPathStatus("/nowhere/" + juce::String(i), 7);
      }
    });
  // Every call returned without the window's thread doing anything.
  for (std::thread& thread : threads) thread.join();
  // Nothing has been pumped yet, so no balloon has been applied.
  EXPECT_EQ(Tray().balloonText, L"");
  Pump();
  win32::TrayIcon icon = Tray();
  // The last work of each thread was an icon 131 then a balloon of its last file.
  EXPECT_EQ(icon.icon, LoadTrayIcon(IDI_TRAY_SYNCED));
  // The final balloon belongs to whichever thread's work was applied last. Each thread's last file
  // is t<k>_199, so the check accepts any k.
  bool someLast = false;
  for (int t = 0; t < kThreads; ++t)
    someLast |= icon.balloonText ==
                std::wstring(Fmt(L"STRID_TRAYICONNOTIFYINFO_INFOFILEADD",
                                 static_cast<LPCTSTR>(Common::String_To_CString("t" + juce::String(t) + "_199")))
                                 .GetString()) +
                    Str(L"STRID_TRAYICONNOTIFYINFO_CLICKTOLOCATE").GetString();
  EXPECT_TRUE(someLast) << juce::String(icon.balloonText.c_str());
  // A syncing state from an engine thread starts the animation on the window's timer.
  std::thread([this] { m_form->SetTrayIcon(IDI_TRAY_SYNCING); }).join();
  Pump();
  m_clock.Advance(125);
  Pump();
  EXPECT_EQ(Tray().icon, LoadTrayIcon(IDI_TRAY_FRAME_FIRST + CMainForm::s_nTrayFrame));
  // Offline stops the animation before teardown.
  std::thread([this] { m_form->SetTrayIcon(IDI_TRAY_OFFLINE); }).join();
  Pump();
}

TEST_F(MainFormTest, TheNotificationSwitchKeepsTheEnginesChangeBalloonsAway) {
  GlobalConfig* config = GetGlobalConfig();
  // The config is process-wide and the switch is left on at the end. With it off, flushed change
  // notes produce no balloon; with it on, the same note shows the add title.
  config->m_bDisplayNotify = 0;
  m_tracker->AddChangeNote("/s/new.txt", "/s/new.txt", "/s/new.txt", 1);
  m_tracker->FlushChangeNotes();
  Pump();
  EXPECT_EQ(Tray().balloonText, L"");
  config->m_bDisplayNotify = 1;
  m_tracker->AddChangeNote("/s/new.txt", "/s/new.txt", "/s/new.txt", 1);
  m_tracker->FlushChangeNotes();
  Pump();
  EXPECT_EQ(Tray().balloonTitle, std::wstring(Str(L"STRID_TRAYICONNOTIFYINFO_TITLEFILEADD").GetString()));
}

// ---- Status text ----------------------------------------------------------

TEST(TrayStatusTipTest, TransferLinesPickTheirUnitsAndRoundHalvesToEven) {
  // rate is bytes per second and seconds is the time left. Speed switches to MB at 1048576, so
  // 1048575 stays KB at 1023.999…. Minutes and hours round halves to even: 90 s is 1.5 min and
  // gives 2, 150 s is 2.5 and gives 2, 210 s is 3.5 and gives 4, and 5400 s is 1.5 h and gives 2.
  const struct {
    juce::int64 rate, seconds;
    double speed;
    const wchar_t* speedUnit;
    juce::int64 left;
    const wchar_t* timeKey;
  } cases[] = {
      {1048575, 59, 1048575 / 1024.0, L"KB", 59, L"STRID_TRAYICONTIPINFO_SECOND"},
      {1048576, 90, 1.0, L"MB", 2, L"STRID_TRAYICONTIPINFO_MINUTES"},
      {2048, 150, 2.0, L"KB", 2, L"STRID_TRAYICONTIPINFO_MINUTES"},
      {2048, 210, 2.0, L"KB", 4, L"STRID_TRAYICONTIPINFO_MINUTES"},
      {2048, 3600, 2.0, L"KB", 1, L"STRID_TRAYICONTIPINFO_HOUR"},
      {2048, 5400, 2.0, L"KB", 2, L"STRID_TRAYICONTIPINFO_HOUR"},
  };
  for (const auto& c : cases) {
    CString line;
    // true selects the upload line; 3 is the file count shown in it.
    FormatTransferTip(true, line, c.rate, 3, c.seconds);
    const CString expected = Fmt(L"STRID_TRAYICONTIPINFO_UPLOADING", juce::int64{3}, c.speed, c.speedUnit, c.left,
                                 static_cast<LPCTSTR>(Str(c.timeKey)));
    EXPECT_EQ(line, expected) << c.seconds;
  }
  CString line;
  // A rate of 0 gives the form without a speed; only the count 4 appears.
  FormatTransferTip(false, line, 0, 4, 100);
  EXPECT_EQ(line, Fmt(L"STRID_TRAYICONTIPINFO_DOWNLOADINGNOSPEED", juce::int64{4}));
  EXPECT_NE(line.Find(L"4"), -1);
}

// A net state from 1 to 3 has its own text whatever the engine says. With net 0 the engine state
// decides; engine 4 defers to the sync state, and sync 2 to the transfer state. Values with no
// text (sync 9, engine 7) give an empty string.
TEST_F(MainFormTest, TheStatusTextFollowsTheNetworkEngineAndSyncStates) {
  struct Case {
    int net, engine, sync, transfer;
    const wchar_t* key;
  } cases[] = {
      {1, 1, 1, 1, L"STRID_TRAYICONTIPINFO_CONNECTING"},  // the network overrides a pause
      {2, 4, 1, 1, L"STRID_TRAYICONTIPINFO_CONNECTINGSERVER"},
      {3, 4, 1, 1, L"STRID_TRAYICONTIPINFO_PROXYUNREACHABLE"},
      {0, 0, 1, 1, L"STRID_TRAYICONTIPINFO_PLEASELOGIN"},
      {0, 1, 1, 1, L"STRID_TRAYICONTIPINFO_SYNCSOTP"},
      {0, 2, 1, 1, L"STRID_TRAYICONTIPINFO_AUTOLOGIN"},
      {0, 3, 1, 1, L"STRID_MENU_TRAYICON_SETTING"},
      {0, 4, 1, 1, L"STRID_TRAYICONTIPINFO_SYNCCOMPLETE"},
      {0, 4, 2, 1, L"STRID_TRAYICONTIPINFO_CHECKFILECHANGE"},
      {0, 4, 2, 9, L"STRID_TRAYICONTIPINFO_SYNCING"},
      {0, 4, 3, 1, L"STRID_TRAYICONTIPINFO_UNKNOWNERROR"},
      {0, 4, 2, 2, nullptr},  // uploading, but no uploads: nothing to say
      {0, 4, 9, 1, nullptr},
      {0, 7, 1, 1, nullptr},
  };
  for (const Case& c : cases) {
    m_tracker->m_nNetState = c.net;
    m_tracker->m_nEngineState = c.engine;
    m_tracker->m_nSyncState = c.sync;
    m_tracker->m_nTransferState = c.transfer;
    CString text;
    m_form->BuildStatusTip(text, 0);
    EXPECT_EQ(text, c.key ? Str(c.key) : CString()) << c.net << c.engine << c.sync << c.transfer;
  }
  // Both directions without uploads: the download line after a line break.
  m_tracker->AddDownFile(7, 1000);
  m_tracker->m_nTransferState = SyncStatusTracker::TRANSFER_BOTH;
  m_tracker->m_nSyncState = SyncStatusTracker::SYNC_SYNCING;
  m_tracker->m_nEngineState = 4;
  CString text;
  m_form->BuildStatusTip(text, 0);
  EXPECT_EQ(text, L"\n" + Fmt(L"STRID_TRAYICONTIPINFO_DOWNLOADINGNOSPEED", juce::int64{1}));
  // With nothing to say the tip is the version line alone.
  m_tracker->ClearTransfers();
  m_tracker->m_nSyncState = SyncStatusTracker::SYNC_SYNCING;
  m_tracker->m_nTransferState = SyncStatusTracker::TRANSFER_UP;
  // A mouse move over the icon refreshes its tip. With no uploads and no entries, only the version
  // line is left, with no trailing newline.
  m_form->SendMessage(WM_TRAY_CALLBACK, kTrayIconId, WM_MOUSEMOVE);
  EXPECT_EQ(Tray().tip,
            std::wstring(Fmt(L"STRID_TRAYICONTIPINFO_VERSION", static_cast<LPCTSTR>(GetGlobalConfig()->m_strVersion))
                             .GetString()));
}

TEST_F(MainFormTest, RecentEntriesFollowTheStateWithinTheTipsLength) {
  SyncPathList* tips = GetSyncTipList();
  // AddUnique adds three distinct paths. The composed entries begin with a line break, which the
  // error text drops.
  for (int i = 0; i < 3; ++i) tips->AddUnique("/home/u/Sync/file" + juce::String(i) + ".txt", TIP_OCCUPIED);
  CString entries;
  ASSERT_TRUE(tips->ComposeTipText(entries, 1));
  ASSERT_EQ(entries[0], L'\n');
  // An error with entries: only the entries, without the leading break.
  m_tracker->m_nEngineState = 4;
  m_tracker->m_nSyncState = SyncStatusTracker::SYNC_ERROR;
  CString text;
  m_form->BuildStatusTip(text, 0);
  // The expected text is the entries without their leading break and without any trailing one.
  CString expected = entries.Mid(1);
  if (expected.Right(1) == L"\n") expected = expected.Left(expected.GetLength() - 1);
  EXPECT_EQ(text, expected);
  // Synced: the synced text, then one entry per line.
  m_tracker->m_nSyncState = SyncStatusTracker::SYNC_SYNCED;
  m_form->BuildStatusTip(text, 0);
  // Synced: the text begins with the synced message and does not end in a line break.
  EXPECT_EQ(text.Left(Str(L"STRID_TRAYICONTIPINFO_SYNCCOMPLETE").GetLength()), Str(L"STRID_TRAYICONTIPINFO_SYNCCOMPLETE"));
  EXPECT_NE(text.Right(1), L"\n");
  // The whole tip fits the record's 127 characters.
  m_form->RefreshTrayTip();
  EXPECT_LE(Tray().tip.size(), 127u);
  EXPECT_NE(Tray().tip.find(L"\n"), std::wstring::npos);
  // The tip list is process-wide, so it is emptied for later tests.
  tips->Clear();
}

TEST(TableFormatTest, ATextIsFormattedOnlyWhenItsSpecifiersTakeTheArguments) {
  // kinds gives one letter per argument. As these cases show, D takes %I64d, d alone does not, s
  // takes %s, and f takes %f. Fewer specifiers than arguments pass; more specifiers, a mismatch,
  // %n or a lone trailing % fail.
  const struct {
    const wchar_t* format;
    const char* kinds;
    bool takes;
  } cases[] = {
      {L"%I64d files, %.1f%s/s, %I64d%s", "DfsDs", true},
      {L"100%% of %s", "s", true},
      {L"only %s", "ss", true},   // fewer is fine
      {L"no arguments", "", true},
      {L"%d of %s", "ss", false},  // an integer where text comes
      {L"%s %s %s", "ss", false},  // more than given
      {L"%s and %n", "ss", false},
      {L"%I64d", "d", false},
      {L"ends with %", "s", false},
      {L"%-8.3ls", "s", true},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatTakes(c.format, c.kinds), c.takes) << juce::String(c.format);
  // A text that doesn't fit is shown as it is, and logged.
  EXPECT_EQ(FormatTableText(L"%d files in %s", "ss", L"a", L"b"), CString(L"%d files in %s"));
  EXPECT_GE(CountLogLines("String table text does not take its arguments: %d files in %s"), 1);
  EXPECT_EQ(FormatTableText(L"%s files in %s", "ss", L"3", L"b"), CString(L"3 files in b"));
}

// ---- Web links ------------------------------------------------------------

TEST(WebLinksTest, TheWebHostComesFromTheLastAtSignsDomainInLowerCase) {
  // The host is taken from the part after the last '@' and compared case-insensitively, so
  // a@b@domain maps like b@domain.
  EXPECT_EQ(GetURLHead("a@b@halvorn.com"), "pan.halvorn.com");
  EXPECT_EQ(GetURLHead("Someone@HALVORN.NET"), GetURLHead("someone@halvorn.net"));
  EXPECT_FALSE(GetURLHead("someone@halvorn.net").isEmpty());
  const int before = CountLogLines("GetURLHead username is Error, UserName is @halvorn.com");
  // An empty name before the '@' gives an empty host and logs once. No '@', or an unknown domain,
  // also gives an empty host.
  EXPECT_EQ(GetURLHead("@halvorn.com"), "");
  EXPECT_EQ(GetURLHead("nobody"), "");
  EXPECT_EQ(CountLogLines("GetURLHead username is Error, UserName is @halvorn.com"), before + 1);
  EXPECT_EQ(GetURLHead("x@elsewhere.org"), "");
  EXPECT_GE(CountLogLines("GetURLHead type is Error, UserName is x@elsewhere.org"), 1);
}

// No page gets the password's digest, signed in or not: help and feedback
// are plain addresses, the web site's pages name the account alone.
TEST_F(MainFormTest, WebPagesOpenMaximisedWithoutCredentials) {
  OpenAccountWebsite("someone@halvorn.com", 0);
  OpenAccountWebsite("x@elsewhere.org", 42);
  // Help is opened once signed out and once signed in; both launches are the same plain help
  // address.
  m_form->SendMessage(WM_NOTIFY_OPEN_HELP, 0, 0);
  GetAccountData()->SetLoggedIn(true);
  m_form->SendMessage(WM_NOTIFY_OPEN_HELP, 0, 0);
  OpenFeedbackPage();
  // The credit guide is built from the account SetUp stored.
  m_form->SendMessage(WM_NOTIFY_OPEN_CREDIT_GUIDE, 0, 0);
  const std::vector<std::wstring> expected = {
      L"http://pan.halvorn.com/netfolder/web/entry.do?username=someone@halvorn.com&target=list&dirId=0",
      L"http:///netfolder/web/entry.do?username=x@elsewhere.org&target=list&dirId=42",
      kHelpPageUrl,
      kHelpPageUrl,
      kFeedbackPageUrl,
      L"http://pan.halvorn.com/netfolder/web/entry.do?username=someone@halvorn.com&target=upgrade",
  };
  std::vector<win32::LaunchRequest> launches = Launches();
  ASSERT_EQ(launches.size(), expected.size());
  // Every launch uses the "open" verb and opens maximised, in the order the calls were made.
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(launches[i].file, expected[i]) << i;
    EXPECT_EQ(launches[i].verb, L"open");
    EXPECT_EQ(launches[i].show, SW_SHOWMAXIMIZED);
  }
}

}  // namespace
