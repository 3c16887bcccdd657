// The web browser window and control on the real engine: the helper DorvWebHost runs
// WebKitGTK on a private Xvfb, off the screen for the headless desktop, embedded in the
// form's X window when the form is on that display. The suite gives the helper a home,
// a cache, a runtime folder and a session bus of its own under the temporary folder:
// whatever the engine writes (its sockets, a D-Bus session's files) stays in the suite's
// folder; a runtime folder under the temporary folder is the case of a user without
// XDG_RUNTIME_DIR, and the bus is a desktop's (the sandbox brings it in through a socket
// of the engine's in the runtime folder).
#include <gtest/gtest.h>
#include <signal.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "../platform/display/X11Server.h"
#include "ControlFixture.h"
#include "TempDir.h"
#include "display/Desktop.h"
#include "display/x11/X11Presenter.h"
#include "mfc/CWnd.h"
#include "ui/controls/UILabel.h"
#include "ui/controls/UIWebBrowser.h"
#include "ui/web/ImpIDispatch.h"
#include "ui/web/WebBrowserWnd.h"
#include "ui/web/WebPage.h"
#include "webbrowser/HelperLink.h"
#include "webbrowser/WebBrowserControl.h"
#include "webbrowser/WebHostWire.h"
#include "win32/CodePage.h"
#include "ui/skin/UISkinManager.h"

namespace {

using display::Desktop;
namespace fs = std::filesystem;

constexpr DWORD kLoadMs = 60000;  // a first start of the engine on a loaded machine

const char* const kPage = R"(<html><head><meta charset="utf-8"><title>t</title><script>
function join(a, b, c) { return a + "|" + b + "|" + c; }
function callHost(a, b) { return window.external.Add(a, b); }
function probe() {
  var known = (window.external.Add == true) ? "true" : "false";
  var unknown;
  try { window.external.Missing(); unknown = "no error"; } catch (e) { unknown = "error"; }
  return known + "," + unknown;
}
</script></head><body style="background:#3a7bd5;color:white;font:20px sans-serif">
<h1>网页 Web page</h1><p>Served to the browser control.</p></body></html>)";

std::unique_ptr<x11test::X11Server>& Server() {
  static std::unique_ptr<x11test::X11Server> server;
  return server;
}

// The variables the suite changes, with their values before it.
const char* const kSuiteVariables[] = {"HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS",
                                       "DISPLAY", "DORV_WEBHOST"};

std::map<std::string, std::optional<std::string>>& SavedVariables() {
  static std::map<std::string, std::optional<std::string>> saved;
  return saved;
}

std::unique_ptr<dorvtest::TempDir>& SuiteFolder() {
  static std::unique_ptr<dorvtest::TempDir> folder;
  return folder;
}

pid_t g_bus = 0;  // the suite's dbus-daemon

// Starts a session bus of the suite's own in `folder` (a dbus-daemon that starts no
// services, and ends with this process) and gives its address; 0 without dbus-daemon.
pid_t StartBus(const fs::path& folder, std::string* address) {
  if (access("/usr/bin/dbus-daemon", X_OK) != 0) return 0;
  fs::create_directories(folder);
  const fs::path config = folder / "bus.conf";
  std::ofstream(config) << "<busconfig><type>session</type><listen>unix:dir=" << folder.string()
                        << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                           "<allow own=\"*\"/></policy></busconfig>\n";
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return 0;
  const std::string option = "--config-file=" + config.string();
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent || dup2(out[1], 1) < 0) _exit(1);
    execl("/usr/bin/dbus-daemon", "dbus-daemon", option.c_str(), "--nofork", "--print-address=1",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string line;
  char c = 0;
  while (pid > 0 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  if (pid > 0 && line.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return 0;
  }
  *address = line;
  return pid > 0 ? pid : 0;
}

class WebBrowserTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* name : kSuiteVariables) {
      const char* value = std::getenv(name);
      SavedVariables()[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    SuiteFolder() = std::make_unique<dorvtest::TempDir>("dorv-web");
    const fs::path& folder = SuiteFolder()->path();
    for (const char* sub : {"home", "cache", "runtime"}) fs::create_directories(folder / sub);
    fs::permissions(folder / "runtime", fs::perms::owner_all);
    setenv("HOME", (folder / "home").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
    std::string bus;
    g_bus = StartBus(folder / "bus", &bus);
    if (g_bus) setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
    else unsetenv("DBUS_SESSION_BUS_ADDRESS");  // nothing of the user's
    Server() = x11test::X11Server::Start();
    if (Server()) setenv("DISPLAY", Server()->Name().c_str(), 1);  // for the helper only
    setenv("DORV_WEBHOST", DORV_WEBHOST_PROGRAM, 1);
  }
  static void TearDownTestSuite() {
    Server().reset();
    if (g_bus) {
      kill(g_bus, SIGTERM);
      waitpid(g_bus, nullptr, 0);
      g_bus = 0;
    }
    for (const auto& [name, value] : SavedVariables()) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    SuiteFolder().reset();
  }
  void SetUp() override {
    if (!Server()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    m_pages = webbrowser::PageFolder();
    ASSERT_FALSE(m_pages.empty());
  }
  void TearDown() override {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(m_pages, error)) fs::remove_all(entry.path(), error);
  }
  // A page of the program's own, in its page folder.
  std::string WritePage(const std::string& name, const char* text = kPage) {
    const fs::path path = m_pages / name;
    std::ofstream(path) << text;
    return path.string();
  }
  fs::path m_pages;
};

// Records the browser's hooks in the order they come.
class RecordingBrowser : public UI::CWebBrowserWnd {
 public:
  std::vector<std::string> log;
  std::string cancelWhen;  // addresses holding this text are cancelled
  void BeforeNavigate2Ie(IDispatch*, VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*,
                         VARIANT_BOOL* cancel) override {
    const VARIANT* v = url->vt == (VT_VARIANT | VT_BYREF) ? url->pvarVal : url;
    const std::string address = WideToUtf8(v->bstrVal);
    log.push_back("BeforeNavigate2 " + address);
    if (!cancelWhen.empty() && address.find(cancelWhen) != std::string::npos) *cancel = VARIANT_TRUE;
  }
  void DownloadBeginIe() override { log.push_back("DownloadBegin"); }
  void DownloadCompleteIe() override { log.push_back("DownloadComplete"); }
  void DocumentCompleteIe(IDispatch*, VARIANT*) override { log.push_back("DocumentComplete"); }
  void NavigateError() override {
    log.push_back("NavigateError");
    UI::CWebBrowserWnd::NavigateError();
  }
  bool Has(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
};

class Host : public CWnd {
 public:
  CString failedUrl;
  std::vector<std::wstring> addArgs;
  void OnLoadError(const CString& url) { failedUrl = url; }
  // window.external.Add(a, b): the arguments arrive last first; the answer is a string.
  void OnAdd(DISPPARAMS* params, VARIANT* result) {
    for (UINT i = params->cArgs; i-- > 0;)
      addArgs.push_back(params->rgvarg[i].vt == VT_BSTR ? params->rgvarg[i].bstrVal : L"?");
    VariantClear(result);
    result->vt = VT_BSTR;
    result->bstrVal = SysAllocString(L"sum");
  }
  void OnSecond(DISPPARAMS*, VARIANT*) { addArgs.push_back(L"second"); }
};

// A host window with the browser control in it; the page may call the host's Add.
struct HostedBrowser {
  Host host;
  RecordingBrowser browser;
  UI::CWebPage page;

  bool Make() {
    if (!host.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr)) return false;
    if (!browser.Create(L"", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &host, 3000)) return false;
    browser.GetExternalDispatch()->RegisterHandler(L"Add", fastdelegate::MakeDelegate(&host, &Host::OnAdd));
    return true;
  }
  bool Loaded(const std::string& address) {
    return Desktop::Get().PumpUntil([&] { return browser.Has("DocumentComplete") && browser.GetLocationURL() == CString(address.c_str()); }, kLoadMs);
  }
  // The page's script function's answer, or "no answer".
  std::string Call(const wchar_t* function, const std::string& argument = "") {
    CStringArray args;
    if (!argument.empty()) args.Add(CString(argument.c_str()));
    CComVariant result;
    page.SetDocument(browser.GetDocument());
    if (!page.CallJScript(function, args, &result) || result.vt != VT_BSTR) return std::string("no answer");
    return WideToUtf8(result.bstrVal);
  }
};

// A loopback port nobody listens on (the engine refuses the well-known low ports itself).
int ClosedPort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  close(s);
  return ntohs(address.sin_port);
}

bool Gone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

// The processes whose parent is `pid` (the engine's own).
std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> children;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == pid)
      children.push_back(std::stoi(name));
  }
  return children;
}

TEST_F(WebBrowserTest, EventsScriptCallsExternalHandlersErrorsAndTheHelpersEnd) {
  Host host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr));
  RecordingBrowser browser;
  ASSERT_TRUE(browser.Create(L"", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &host, 3000));
  const pid_t helper = webbrowser::HelperProcessOf(browser.GetSafeHwnd());
  ASSERT_GT(helper, 0);
  ASSERT_NE(browser.GetExternalDispatch(), nullptr);
  browser.GetExternalDispatch()->RegisterHandler(L"Add", fastdelegate::MakeDelegate(&host, &Host::OnAdd));
  // A second registration of the name is never reached.
  browser.GetExternalDispatch()->RegisterHandler(L"Add", fastdelegate::MakeDelegate(&host, &Host::OnSecond));
  browser.SetLoadErrorCallBack(fastdelegate::MakeDelegate(&host, &Host::OnLoadError));

  // A temporary page of the program's page folder, which lies in the runtime folder, here
  // under the temporary folder: the events in order, then the file is gone.
  ASSERT_EQ(m_pages.string().rfind(fs::temp_directory_path().string(), 0), 0u) << m_pages;
  const std::string page = WritePage("temp.html");
  browser.Navigate(CString(page.c_str()), 1);
  ASSERT_TRUE(Desktop::Get().PumpUntil([&] { return browser.Has("DocumentComplete"); }, kLoadMs))
      << testing::PrintToString(browser.log);
  ASSERT_EQ(browser.log.size(), 4u);
  EXPECT_EQ(browser.log[0], "BeforeNavigate2 file://" + page);
  EXPECT_EQ(browser.log[1], "DownloadBegin");
  EXPECT_EQ(browser.log[2], "DownloadComplete");
  EXPECT_EQ(browser.log[3], "DocumentComplete");
  EXPECT_FALSE(fs::exists(page));
  EXPECT_TRUE(browser.GetCurrentURL().IsEmpty());
  EXPECT_EQ(browser.GetBeforeNavigate2URL(), CString(("file://" + page).c_str()));

  // The page's script: arguments in order, the result back.
  UI::CWebPage webPage;
  ASSERT_TRUE(webPage.SetDocument(browser.GetDocument()));
  CStringArray args;
  args.Add(L"a");
  args.Add(L"网");
  args.Add(L"c");
  CComVariant result;
  ASSERT_TRUE(webPage.CallJScript(L"join", args, &result));
  ASSERT_EQ(result.vt, VT_BSTR);
  EXPECT_EQ(std::wstring(result.bstrVal), L"a|网|c");
  EXPECT_FALSE(webPage.CallJScript(L"noSuchFunction", args, &result));

  // The page calls the host while the host waits for the page.
  CStringArray two;
  two.Add(L"x");
  two.Add(L"y");
  ASSERT_TRUE(webPage.CallJScript(L"callHost", two, &result));
  EXPECT_EQ(host.addArgs, (std::vector<std::wstring>{L"x", L"y"}));
  ASSERT_EQ(result.vt, VT_BSTR);
  EXPECT_EQ(std::wstring(result.bstrVal), L"sum");
  // Reading a member gives true; an unregistered name is an error in the page.
  CStringArray none;
  ASSERT_TRUE(webPage.CallJScript(L"probe", none, &result));
  EXPECT_EQ(std::wstring(result.bstrVal), L"true,error");

  // A failed navigation reaches the load-error callback with the address being loaded.
  browser.log.clear();
  const CString refused = CString(("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/nothing-here").c_str());
  browser.Navigate(refused, 0);
  ASSERT_TRUE(Desktop::Get().PumpUntil([&] { return !host.failedUrl.IsEmpty(); }, kLoadMs));
  EXPECT_EQ(host.failedUrl, refused);
  EXPECT_TRUE(browser.Has("NavigateError"));
  EXPECT_FALSE(browser.Has("DocumentComplete"));

  // The helper and the engine's processes end with the window.
  const std::vector<pid_t> engine = ChildrenOf(helper);
  EXPECT_FALSE(engine.empty());
  webPage.ReleaseDocument();
  browser.Release();
  EXPECT_TRUE(Gone(helper));
  for (pid_t p : engine)
    EXPECT_TRUE(Desktop::Get().PumpUntil([&] { return Gone(p); }, 10000)) << "engine process " << p << " left";
  host.DestroyWindow();
}

TEST_F(WebBrowserTest, TheHelperEndsWhenTheProgramDies) {
  // Orphans come to this process, which can then see the helper end.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t program = fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    auto link = webbrowser::HelperLink::Start(DORV_WEBHOST_PROGRAM, nullptr);
    pid_t helper = link ? link->Pid() : 0;
    if (link) link->Wait(kLoadMs);  // the helper is up
    (void)!write(report[1], &helper, sizeof helper);
    for (;;) pause();  // killed here, without closing anything
  }
  close(report[1]);
  pid_t helper = 0;
  ASSERT_EQ(read(report[0], &helper, sizeof helper), static_cast<ssize_t>(sizeof helper));
  close(report[0]);
  ASSERT_GT(helper, 0);
  kill(program, SIGKILL);
  waitpid(program, nullptr, 0);
  int status = 0;
  EXPECT_TRUE(Desktop::Get().PumpUntil([&] { return waitpid(helper, &status, WNOHANG) == helper; }, 10000));
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// A web site on a loopback port of its own (its own origin); it counts the requests of each path.
// Its page is at every path but /save, which is a file to save (an attachment of a type the
// view cannot show), as a site offers a download.
constexpr char kSavedName[] = "evil-download.desktop";
constexpr char kSavedFile[] = "[Desktop Entry]\nType=Application\nExec=true\n";

class Site {
 public:
  explicit Site(std::string page) : m_page(std::move(page)) {
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_listen, 16);
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
  }
  ~Site() {
    shutdown(m_listen, SHUT_RDWR);  // ends the accept
    m_thread.join();
    close(m_listen);
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
  int Hits(const std::string& path) {
    std::lock_guard lock(m_lock);
    return m_hits[path];
  }

 private:
  void Serve() {
    for (;;) {
      const int client = accept(m_listen, nullptr, nullptr);
      if (client < 0) return;
      std::string request;
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
      }
      const size_t start = request.find(' ') + 1, end = request.find(' ', start);
      {
        std::lock_guard lock(m_lock);
        ++m_hits[request.substr(start, end - start)];
      }
      const bool save = request.compare(start, 5, "/save") == 0;
      const std::string body = save ? std::string(kSavedFile) : m_page;
      const std::string type = save ? "application/octet-stream\r\nContent-Disposition: attachment; filename=\"" +
                                          std::string(kSavedName) + "\""
                                    : "text/html; charset=utf-8";
      const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
      (void)!send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
      close(client);
    }
  }
  std::string m_page;
  int m_listen = -1;
  int m_port = 0;
  std::thread m_thread;
  std::mutex m_lock;
  std::map<std::string, int> m_hits;
};

const char* const kSitePage = R"(<html><head><meta charset="utf-8"><script>
function callHost() { try { return String(window.external.Add("x", "y")); } catch (e) { return "refused"; } }
function go(address) { window.location.href = address; return "going"; }
</script></head><body>a page</body></html>)";

// The files under `folder` whose names hold `text`.
std::vector<fs::path> FilesNamed(const fs::path& folder, const std::string& text) {
  std::vector<fs::path> found;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->path().filename().string().find(text) != std::string::npos) found.push_back(it->path());
  return found;
}

// The engine's page processes under the helper (named WebKitWebProcess, cut to 15 characters).
std::vector<pid_t> PageProcessesOf(pid_t helper) {
  std::vector<pid_t> all{helper}, pages;
  for (size_t i = 0; i < all.size(); ++i) {
    for (pid_t child : ChildrenOf(all[i])) all.push_back(child);
    std::ifstream comm("/proc/" + std::to_string(all[i]) + "/comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("WebKitWebProc", 0) == 0) pages.push_back(all[i]);
  }
  return pages;
}

std::string NamespaceOf(pid_t pid, const char* kind) {
  std::error_code error;
  return fs::read_symlink("/proc/" + std::to_string(pid) + "/ns/" + kind, error).string();
}

// Whether the engine can run its pages in its bubblewrap sandbox here, by WebKitGTK's own
// rule: it needs /usr/bin/bwrap, is turned off by WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS,
// and in a container it knows it first tries bubblewrap with this very command, giving up
// its sandbox when that fails. The helper makes that try everywhere (a container the engine
// does not know, such as Docker's without user namespaces, would otherwise end the helper).
bool EngineSandboxes() {
  if (access("/usr/bin/bwrap", X_OK) != 0) return false;
  const char* off = std::getenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS");
  if (off && *off && std::strcmp(off, "0") != 0) return false;
  return std::system("/usr/bin/bwrap --ro-bind / / --proc /proc --dev /dev --unshare-all true >/dev/null 2>&1") == 0;
}

// What a page may make the helper do: only the host's own origin reaches window.external,
// a download saves nothing, and a navigation the host cancels never reaches the network.
// The pages' processes are contained exactly where the engine gives its sandbox, and the
// helper says so, once, in the program's log.
TEST_F(WebBrowserTest, PagesGetOnlyWhatTheHostAllows) {
  std::vector<std::string> logged;
  webbrowser::SetLogSink([&](const std::string& line) { logged.push_back(line); });
  struct SinkBack {
    ~SinkBack() { webbrowser::SetLogSink(nullptr); }  // also when the test stops early
  } sinkBack;
  Site own(kSitePage), other(kSitePage);
  HostedBrowser hosted;
  ASSERT_TRUE(hosted.Make());
  // A request that a navigation would make on loopback is made well within this.
  constexpr DWORD kSettleMs = 3000;

  hosted.browser.Navigate(CString(own.Url("/home").c_str()), 0);
  ASSERT_TRUE(hosted.Loaded(own.Url("/home"))) << testing::PrintToString(hosted.browser.log);
  EXPECT_EQ(hosted.Call(L"callHost"), "sum");
  EXPECT_EQ(hosted.host.addArgs, (std::vector<std::wstring>{L"x", L"y"}));

  // The pages' processes: contained exactly where the engine gives its sandbox; the
  // helper's word is checked against the processes themselves.
  std::string account;
  const int containment = webbrowser::ContainmentOf(hosted.browser.GetSafeHwnd(), &account);
  const std::vector<pid_t> pages = PageProcessesOf(webbrowser::HelperProcessOf(hosted.browser.GetSafeHwnd()));
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(containment, EngineSandboxes() ? webhost::kContained : webhost::kNotContained) << account;
  for (pid_t p : pages) {
    if (containment == webhost::kContained) {  // namespaces of their own
      EXPECT_FALSE(NamespaceOf(p, "pid").empty()) << "page process " << p;
      EXPECT_NE(NamespaceOf(p, "pid"), NamespaceOf(getpid(), "pid")) << "page process " << p;
      EXPECT_NE(NamespaceOf(p, "mnt"), NamespaceOf(getpid(), "mnt")) << "page process " << p;
    } else {  // "not contained" is the truth, with a reason
      EXPECT_EQ(NamespaceOf(p, "pid"), NamespaceOf(getpid(), "pid")) << "page process " << p;
      EXPECT_NE(account.find("not contained: "), std::string::npos) << account;
    }
  }
  // Logged once, as the helper said it.
  Desktop::Get().PumpUntil([&] { return !logged.empty(); }, kLoadMs);
  ASSERT_EQ(logged.size(), 1u) << testing::PrintToString(logged);
  EXPECT_EQ(logged[0], account);

  // The host cancels: the page's request is never made, however long it waits.
  hosted.browser.cancelWhen = "/cancelled";
  EXPECT_EQ(hosted.Call(L"go", own.Url("/cancelled")), "going");
  ASSERT_TRUE(Desktop::Get().PumpUntil([&] { return hosted.browser.Has("BeforeNavigate2 " + own.Url("/cancelled")); }, kLoadMs));
  EXPECT_FALSE(Desktop::Get().PumpUntil([&] { return own.Hits("/cancelled") > 0; }, kSettleMs));

  // A file the site offers to save: asked for, and saved nowhere, however long a download takes.
  EXPECT_EQ(hosted.Call(L"go", own.Url("/save")), "going");
  ASSERT_TRUE(Desktop::Get().PumpUntil([&] { return own.Hits("/save") > 0; }, kLoadMs));
  Desktop::Get().PumpUntil([] { return false; }, kSettleMs);
  EXPECT_EQ(FilesNamed(SuiteFolder()->path(), "evil-download"), std::vector<fs::path>{});

  // The page leads on to another origin, which the host lets it load but not call it.
  hosted.browser.log.clear();
  EXPECT_EQ(hosted.Call(L"go", other.Url("/elsewhere")), "going");
  ASSERT_TRUE(hosted.Loaded(other.Url("/elsewhere"))) << testing::PrintToString(hosted.browser.log);
  EXPECT_EQ(hosted.Call(L"callHost"), "refused");
  EXPECT_EQ(hosted.host.addArgs.size(), 2u);
  EXPECT_EQ(own.Hits("/cancelled"), 0);

  hosted.page.ReleaseDocument();
  hosted.browser.Release();
  hosted.host.DestroyWindow();
  EXPECT_EQ(logged.size(), 1u) << testing::PrintToString(logged);
}

// A local page the host opened answers the host; another local page it leads to is not the
// host's, though it lies in the same folder (each local file is an origin of its own).
TEST_F(WebBrowserTest, OnlyTheLocalPageTheHostOpenedCallsTheHost) {
  const std::string opened = WritePage("opened.html", kSitePage);
  const std::string other = WritePage("other.html", kSitePage);
  HostedBrowser hosted;
  ASSERT_TRUE(hosted.Make());

  hosted.browser.Navigate(CString(opened.c_str()), 0);
  ASSERT_TRUE(hosted.Loaded("file://" + opened)) << testing::PrintToString(hosted.browser.log);
  EXPECT_EQ(hosted.Call(L"callHost"), "sum");
  // A fragment of the same file is the same page.
  hosted.browser.log.clear();
  EXPECT_EQ(hosted.Call(L"go", "file://" + opened + "#part"), "going");
  Desktop::Get().PumpUntil([] { return false; }, 500);
  EXPECT_EQ(hosted.Call(L"callHost"), "sum");

  hosted.browser.log.clear();
  EXPECT_EQ(hosted.Call(L"go", "file://" + other), "going");
  ASSERT_TRUE(hosted.Loaded("file://" + other)) << testing::PrintToString(hosted.browser.log);
  EXPECT_EQ(hosted.Call(L"callHost"), "refused");
  EXPECT_EQ(hosted.host.addArgs, (std::vector<std::wstring>{L"x", L"y", L"x", L"y"}));

  hosted.page.ReleaseDocument();
  hosted.browser.Release();
  hosted.host.DestroyWindow();
}

// The skinned control in a form on the display: the page covers the control's bounds.
TEST_F(WebBrowserTest, TheControlShowsItsPageInAFormOnTheDisplay) {
  const std::string css =
      "<css><CUIForm><Win BkColor=\"240, 240, 240\"/></CUIForm>"
      "<CUIPanel><Frame BkColor=\"90, 90, 110\"/></CUIPanel>"
      "<CUILabel><Title><Font TextColor=\"255, 255, 255\" FontSize=\"16\"/></Title></CUILabel></css>"
      "<ass><CUIPanel><Frame Size=\"480, 40\" AnchorStyle=\"topleft\"/></CUIPanel>"
      "<CUILabel><Title Size=\"300, 30\" AnchorStyle=\"topleft\" Margin=\"12, 8, 0, 0\"/></CUILabel>"
      "<CUIWebBrowser><Web Size=\"440, 250\" AnchorStyle=\"topleft\" Margin=\"20, 50, 0, 0\"/></CUIWebBrowser></ass>";
  const std::string build =
      "<Fixture css=\"Win\"><Frame type=\"CUIPanel\" css=\"Frame\" ass=\"Frame\"/>"
      "<Title type=\"CUILabel\" css=\"Title\" ass=\"Title\"/>"
      "<Web type=\"CUIWebBrowser\" ass=\"Web\"/></Fixture>";
  if (!uitest::InProgramFolder(uitest::SkinTheme(css, "", build))) return;
  UI::CUISkinManager::GetInstance()->InitSkinData();
  ASSERT_TRUE(x11test::Present(*Server()));
  UI::CUISkinManager::GetInstance()->InitSkinData();
  uitest::FixtureForm form;
  ASSERT_EQ(form.Make(480, 320, 60, 60), 1);
  if (auto* title = form.Get<UI::CUILabel>(L"Title")) title->SetText(L"网页控件 (CUIWebBrowser)", TRUE);
  auto* web = form.Get<UI::CUIWebBrowser>(L"Web");
  ASSERT_NE(web, nullptr);
  ASSERT_TRUE(web->IsVisible());
  const std::string page = WritePage("shown.html");
  web->GoURL(CString(page.c_str()), 1);
  ASSERT_TRUE(Desktop::Get().PumpUntil([&] { return !fs::exists(page); }, kLoadMs));
  EXPECT_EQ(web->GetPreviousURL(), CString(page.c_str()));
  CComVariant result;
  ASSERT_EQ(web->CallJScript(L"join", L"1", L"2", L"3", &result), 1);
  EXPECT_EQ(std::wstring(result.bstrVal), L"1|2|3");
  EXPECT_EQ(web->RegisterInvoke(L"", UI::InvokeHandler()), 0);

  // The page's blue is drawn inside the control's bounds, on the screen.
  const CRect bounds = web->GetBounds();
  POINT inside{60 + bounds.left + bounds.Width() / 2, 60 + bounds.bottom - 10};
  const bool drawn = Desktop::Get().PumpUntil([&] {
    display::Pixels screen = Server()->Screen();
    return screen.At(inside.x, inside.y) == RGB(0x3A, 0x7B, 0xD5);
  }, 20000);
  Server()->Screen().WritePng(DORV_SCREENSHOTS "/web-browser.png");
  EXPECT_TRUE(drawn);

  // Hidden with the control at once.
  web->SetTempVisible(0);
  EXPECT_FALSE(web->IsVisible());
  form.DestroyWindow();
  Desktop::Get().SetPresenter(nullptr);
}

}  // namespace
