// The update offer's dialog, driven on the headless desktop as a user would,
// with the installer served by a loopback HTTP server. The Update folder is
// the one beside this test program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <juce_cryptography/juce_cryptography.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "../../platform/net/TestServer.h"
#include "DialogDriver.h"
#include "UpdateSigning.h"
#include "client/app/Dorv_WinApp.h"
#include "client/windows/ExeDirectory.h"
#include "client/windows/UpdateForm.h"
#include "client/windows/UpdateInfo.h"
#include "client/windows/UpdatePackage.h"
#include "net/ProxySocket.h"
#include "win32/Launcher.h"

namespace fs = std::filesystem;
using dorvtest::DialogDriver;

namespace {

const wchar_t* const kTitle = L"Dorv 更新程序";

// Hex MD5 of the bytes, the form the offer's m_sMD5 takes; a digest of other bytes is how a case
// makes the downloaded file fail its check.
std::string Md5Hex(const std::string& bytes) { return juce::MD5(bytes.data(), bytes.size()).toHexString().toStdString(); }

// Turned into a path so that the Update folder and the lock file can be joined onto it with the /
// operator.
fs::path ExeDir() { return fs::path(GetExeDirectory().toStdString()); }

bool Visible(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; }

// The prompt line: the one text of the controls without an id.
HWND Prompt(HWND dialog) {
  // Each FindWindowExW call starts after the previous child, so this walks every static child in
  // turn and returns the first with id -1 and non-empty text, skipping any empty one.
  for (HWND child = FindWindowExW(dialog, nullptr, WC_STATICW, nullptr); child;
       child = FindWindowExW(dialog, child, WC_STATICW, nullptr))
    if (GetDlgCtrlID(child) == -1 && !DialogDriver::Text(child).empty()) return child;
  return nullptr;
}

class UpdateDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    // The test cases run as separate processes beside one program folder:
    // one at a time.
    m_lock = open((ExeDir() / ".update-dialog-tests.lock").c_str(), O_CREAT | O_RDWR, 0644);
    ASSERT_GE(m_lock, 0);
    // LOCK_EX blocks until no other process holds the lock; the lock is dropped when TearDown
    // closes the descriptor or the process ends.
    ASSERT_EQ(flock(m_lock, LOCK_EX), 0);
    // Removes any installer left by an earlier case, so the file checks see only this run's
    // download.
    fs::remove_all(ExeDir() / "Update");
    // In Record mode the tests read launches back through Recorded(); clearing the list here means
    // each case sees only its own launches.
    win32::Launcher::SetMode(win32::Launcher::Mode::Record);
    win32::Launcher::ClearRecorded();
    win32::Launcher::SetResponder(nullptr);
    m_info.m_sVersionID = "2.0.0";
    // The form turns each "***" into a blank line, so the description control shows
    // "New\r\n\r\nBetter", as the first case checks.
    m_info.m_sDescription = "New***Better";
    // Not silent, so the dialog waits for the user's choice.
    m_info.m_bSilent = false;
  }
  void TearDown() override {
    // Drops connections still open, so that a transfer the dialog cut short reaches no later case.
    Net::ProxySocket::CloseAllConnect();
    fs::remove_all(ExeDir() / "Update");
    if (m_lock >= 0) close(m_lock);
  }

  // Offers the package at the server's path and runs the dialog with the
  // steps. Signed by default as a release is, over the server's data, with
  // the key the test trusts.
  int Offer(const std::string& path, const std::string& md5, std::vector<DialogDriver::Step> steps,
            const std::string& signature = dorvtest::SignOfferWithTestKey(TestServer::Data(), "2.0.0", false)) {
    // The loopback server answers by path: "/data" serves TestServer::Data(), "/status/404" fails,
    // and "/hold" keeps the request open.
    m_info.m_sURL = m_server.Url(path);
    m_info.m_sMD5 = md5;
    m_info.m_sOfferSignature = signature;
    // The package trusts only the test key and is built from the fields set just above, so they
    // must be set before it.
    UpdatePackage package(m_info.m_sURL, m_info.Offer(), {dorvtest::TestUpdateKey()});
    // The driver is made before the modal call so its steps run while ShowUpdateForm blocks, and
    // Finished() then tells whether every step ran.
    DialogDriver driver(kTitle, std::move(steps));
    // The cases expect 1 when the installer was started and 0 when the program's start goes on
    // without it.
    const int result = CDorv_WinApp::ShowUpdateForm(0, m_info, package);
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(FindWindowW(L"#32770", kTitle), nullptr);  // the dialog is gone
    return result;
  }

  TestServer m_server;
  UpdateInfo m_info;
  int m_lock = -1;
};

TEST_F(UpdateDialogTest, LaterClosesTheOfferAndTheStartGoesOn) {
  std::wstring description, prompt;
  bool offerState = false;
  const int result = Offer("/data", Md5Hex(TestServer::Data()),
                           {[&](HWND dialog) {
                              description = DialogDriver::Text(GetDlgItem(dialog, UpdateForm::IDC_DESCRIPTION));
                              prompt = DialogDriver::Text(Prompt(dialog));
                              // The offer state: both offer buttons are shown, while the stop
                              // button and the progress bar stay hidden.
                              offerState = Visible(dialog, IDOK) && Visible(dialog, IDCANCEL) &&
                                           !Visible(dialog, UpdateForm::IDC_STOP_DOWNLOAD) &&
                                           !Visible(dialog, UpdateForm::IDC_PROGRESS);
                              // IDCANCEL is the Later button.
                              DialogDriver::Click(dialog, IDCANCEL);
                              return true;
                            }});
  EXPECT_EQ(result, 0);
  EXPECT_EQ(description, L"New\r\n\r\nBetter");
  EXPECT_EQ(prompt, L"您的版本过低，检测到新的版本，是否选择升级：");
  EXPECT_TRUE(offerState);
  // Choosing Later sends no request at all.
  EXPECT_EQ(m_server.RequestCount(), 0);
  EXPECT_TRUE(win32::Launcher::Recorded().empty());
}

// The download ends the dialog by itself; the installer is then started shown.
TEST_F(UpdateDialogTest, UpdateNowDownloadsThenStartsTheInstaller) {
  const int result = Offer("/data", Md5Hex(TestServer::Data()), {[](HWND dialog) {
                             DialogDriver::Click(dialog, IDOK);
                             return true;
                           }});
  EXPECT_EQ(result, 1);
  const fs::path installer = ExeDir() / "Update" / "Update.exe";
  // The saved installer has exactly the served bytes, so its size equals the data's.
  EXPECT_EQ(fs::file_size(installer), TestServer::Data().size());
  const auto launches = win32::Launcher::Recorded();
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].file, installer.wstring());
  // The installer is passed /D= followed by the program's own folder as its parameter.
  EXPECT_EQ(launches[0].parameters, L"/D=" + std::wstring(GetExeDirectory().toWideCharPointer()));
  EXPECT_EQ(launches[0].show, SW_SHOW);
}

// A transfer that arrives but does not match its digest, or carries no valid
// signature of this offer (a silent one is another offer), is a failed
// download: the dialog says so, the file is not kept,
// nothing is started, and the start goes on rather than ending with nothing
// running.
TEST_F(UpdateDialogTest, ADownloadThatFailsItsDigestOrSignatureStartsNothing) {
  const std::string md5 = Md5Hex(TestServer::Data());
  const std::string signature = dorvtest::SignOfferWithTestKey(TestServer::Data(), "2.0.0", false);
  // Each row must fail: a digest of other bytes, no signature, an unknown key, a signature of the
  // silent offer, and a signature of the bytes alone rather than the offer.
  const std::pair<std::string, std::string> rows[] = {
      {Md5Hex("something else"), signature},
      {md5, ""},
      {md5, dorvtest::SignOfferWithUnknownKey(TestServer::Data(), "2.0.0", false)},
      {md5, dorvtest::SignOfferWithTestKey(TestServer::Data(), "2.0.0", true)},
      {md5, dorvtest::SignBytesWithTestKey(TestServer::Data())},
  };
  for (const auto& [digest, signed_] : rows) {
    // Names the failing row by its signature.
    SCOPED_TRACE(signed_);
    const int result = Offer("/data", digest,
                             {[](HWND dialog) {
                                DialogDriver::Click(dialog, IDOK);
                                return true;
                              },
                              [](HWND dialog) {
                                // Returns false until the failure prompt appears; only then is the
                                // stop button clicked to close the dialog.
                                if (DialogDriver::Text(Prompt(dialog)) != L"下载出错，请稍候重试") return false;
                                DialogDriver::Click(dialog, UpdateForm::IDC_STOP_DOWNLOAD);
                                return true;
                              }},
                             signed_);
    EXPECT_EQ(result, 0);
    // A file that failed its checks is not left behind.
    EXPECT_FALSE(fs::exists(ExeDir() / "Update" / "Update.exe"));
    EXPECT_TRUE(win32::Launcher::Recorded().empty());
  }
}

TEST_F(UpdateDialogTest, AFailedDownloadSaysSoAndOnlyClosing) {
  std::wstring prompt, stopText;
  bool failedState = false;
  const int result = Offer("/status/404", Md5Hex(TestServer::Data()),
                           {[](HWND dialog) {
                              DialogDriver::Click(dialog, IDOK);
                              return true;
                            },
                            [&](HWND dialog) {
                              prompt = DialogDriver::Text(Prompt(dialog));
                              if (prompt != L"下载出错，请稍候重试") return false;
                              stopText = DialogDriver::Text(GetDlgItem(dialog, UpdateForm::IDC_STOP_DOWNLOAD));
                              // The failed state: the offer buttons are hidden, and the stop
                              // button and the bar are shown, with the stop button's text changed
                              // as checked below.
                              failedState = !Visible(dialog, IDOK) && !Visible(dialog, IDCANCEL) &&
                                            Visible(dialog, UpdateForm::IDC_STOP_DOWNLOAD) &&
                                            Visible(dialog, UpdateForm::IDC_PROGRESS);
                              DialogDriver::Click(dialog, UpdateForm::IDC_STOP_DOWNLOAD);
                              return true;
                            }});
  EXPECT_EQ(result, 0);
  EXPECT_EQ(stopText, L"确定");
  EXPECT_TRUE(failedState);
  EXPECT_FALSE(fs::exists(ExeDir() / "Update" / "Update.exe"));
  EXPECT_TRUE(win32::Launcher::Recorded().empty());
}

// Enter while the transfer runs starts no second one; Escape stops it and
// closes the dialog.
TEST_F(UpdateDialogTest, EscapeStopsARunningDownloadAndEnterStartsNoSecond) {
  // "/hold" keeps the transfer running, so both key presses come while the download is still in
  // progress.
  const int result = Offer("/hold", Md5Hex(TestServer::Data()),
                           {[](HWND dialog) {
                              SetForegroundWindow(dialog);
                              display::Desktop::Get().KeyPress(VK_RETURN);
                              return true;
                            },
                            [&](HWND dialog) {
                              // Waits until the request has reached the server, which shows the
                              // transfer has begun.
                              if (m_server.RequestCount() < 1) return false;
                              EXPECT_TRUE(Visible(dialog, UpdateForm::IDC_STOP_DOWNLOAD));
                              EXPECT_FALSE(Visible(dialog, IDOK));
                              display::Desktop::Get().KeyPress(VK_RETURN);
                              // A count of 1 afterwards shows that this Enter started no second
                              // request.
                              display::Desktop::Get().KeyPress(VK_ESCAPE);
                              return true;
                            }});
  EXPECT_EQ(result, 0);
  EXPECT_EQ(m_server.RequestCount(), 1);
  // The held reply is let go only after the dialog has closed.
  m_server.ReleaseHeld();
  EXPECT_TRUE(win32::Launcher::Recorded().empty());
}

// The download thread's reports set the bar synchronously, in percent.
class ProgressForm : public UpdateForm {
 public:
  using UpdateForm::UpdateForm;
  using UpdateForm::OnDownloadProgress;
};

// Position is received*100/total: 50/200 gives 25 and 100/200 gives 50; 300/200 leaves the bar at
// 50, 1/3 truncates to 33, and 0/0 gives 0.
TEST(UpdateDialogProgressTest, ReportsSetTheBarInWholePercent) {
  // Nothing listens on port 1; the package only lets the form be built, and no download runs.
  UpdatePackage package("http://127.0.0.1:1/setup.exe", {}, {});
  ProgressForm form(L"", &package);
  std::vector<int> seen;
  std::atomic<bool> done{false};
  std::thread reporter;
  DialogDriver driver(kTitle, {[&](HWND dialog) {
                                 HWND bar = GetDlgItem(dialog, UpdateForm::IDC_PROGRESS);
                                 // The reports come from another thread, as the download's do;
                                 // reading PBM_GETPOS right after each one checks that the bar is
                                 // set before OnDownloadProgress returns.
                                 reporter = std::thread([&, bar] {
                                   const int reports[][2] = {{50, 200}, {100, 200}, {300, 200}, {1, 3}, {0, 0}};
                                   for (const auto& r : reports) {
                                     form.OnDownloadProgress("", r[0], r[1]);
                                     seen.push_back(static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0)));
                                   }
                                   done = true;
                                 });
                                 return true;
                               },
                               [&](HWND dialog) {
                                 if (!done) return false;
                                 // Joined before the close, so that the thread no longer touches
                                 // the form when DoModal returns.
                                 reporter.join();
                                 PostMessageW(dialog, WM_CLOSE, 0, 0);
                                 return true;
                               }});
  // The posted WM_CLOSE ends the modal loop with IDCANCEL.
  EXPECT_EQ(form.DoModal(), IDCANCEL);
  EXPECT_EQ(seen, (std::vector<int>{25, 50, 50, 33, 0}));
}

}  // namespace
