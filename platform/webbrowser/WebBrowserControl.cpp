/*
 * Provides a web browser control as a COM object whose page is shown and run by a separate helper
 * process reached through HelperLink. Activate starts the helper, waits for its Ready, creates a
 * child window and tells the helper where that window sits; the timer and position messages keep
 * that placement current. The reader thread only posts kWake, so the helper's events, key presses
 * and calls into the host are handled on the window's thread by Drain and Handle. Request sends a
 * message and pumps the link on the calling thread until the answer with its id comes. Page
 * objects (Document, Script) each hold a browser reference. The window map lets functions that are
 * given only a window find the control.
 */
#include "webbrowser/WebBrowserControl.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <map>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "display/Desktop.h"
#include "webbrowser/HelperLink.h"
#include "webbrowser/WireValues.h"
#include "win32/CodePage.h"
#include "win32/ConnectionPoint.h"
#include "win32/ExDisp.h"
#include "win32/KeyState.h"
#include "win32/MsHtml.h"
#include "win32/NamedObject.h"
#include "win32/OleControl.h"
#include "win32/Windows.h"

namespace webbrowser {

namespace {

using webhost::WireMessage;
using webhost::WireType;

// WindowProc finds the control through the window's GWLP_USERDATA, which Activate sets after
// creation.
constexpr wchar_t kClassName[] = L"DorvWebBrowser";
// Posted at most once until handled: m_wakePosted guards it in Wake and is reset in OnMessage.
constexpr UINT kWake = WM_USER + 0x3A1;  // the helper's messages are waiting
constexpr UINT_PTR kPlaceTimer = 1;      // follows the form onto the display
constexpr int kStartMs = 60000;          // a first start of the engine on a busy machine is slow
constexpr int kCallMs = 15000;           // a script call or a look-up

class WebBrowser;

std::mutex g_windowsLock;
// Entries are added in Activate and removed in Close or on WM_DESTROY; HelperProcessOf and
// ContainmentOf read the map from any thread.
std::map<HWND, WebBrowser*> g_windows;

std::mutex g_logLock;
std::function<void(const std::string&)>* g_logSink = nullptr;  // null: the standard error
std::set<int32_t>* g_loggedStates = nullptr;                     // containment states the log has

// The helpers' containment reports: the first of each state goes to the log.
void LogContainment(int32_t state, const std::string& account) {
  // The sink is copied under the lock and called after it is released, so a sink that calls
  // SetLogSink does not block on g_logLock.
  std::function<void(const std::string&)> sink;
  {
    std::lock_guard guard(g_logLock);
    if (!g_loggedStates) g_loggedStates = new std::set<int32_t>;
    // insert fails for a state already logged, so only the first report of each state is written
    // until SetLogSink clears the set.
    if (!g_loggedStates->insert(state).second) return;
    if (g_logSink) sink = *g_logSink;
  }
  if (sink) sink(account);
  else std::fprintf(stderr, "dorv: web pages: %s\n", account.c_str());
}

std::string HelperProgram() {
  if (const char* path = std::getenv("DORV_WEBHOST"); path && *path) return path;
  char self[PATH_MAX];
  // readlink does not add a terminator, so the length is taken from its result, with one byte kept
  // spare.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "DorvWebHost";
  std::string folder(self, static_cast<size_t>(n));
  // rfind('/') + 1 keeps the trailing slash: for "/opt/app/bin/prog" the result is "/opt/app/bin/"
  // plus the helper's name. With no slash, npos + 1 is 0 and only the name is left.
  return folder.substr(0, folder.rfind('/') + 1) + "DorvWebHost";
}

std::string Utf8Of(const VARIANT* v) {
  // A by-reference argument (a caller's variable) is unwrapped one level; anything but a non-null
  // BSTR gives an empty string.
  if (v && v->vt == (VT_VARIANT | VT_BYREF)) v = v->pvarVal;
  if (!v || v->vt != VT_BSTR || !v->bstrVal) return {};
  return WideToUtf8(std::wstring_view(v->bstrVal, SysStringLen(v->bstrVal)));
}

LONG LongOf(const VARIANT* v) {
  if (v && v->vt == (VT_VARIANT | VT_BYREF)) v = v->pvarVal;
  if (!v) return 0;
  // VARIANT_TRUE is -1, so a true boolean yields 1. The four integer types share lVal; every other
  // type yields 0.
  if (v->vt == VT_BOOL) return v->boolVal != 0;
  if (v->vt == VT_I2) return v->iVal;
  return v->vt == VT_I4 || v->vt == VT_INT || v->vt == VT_UI4 || v->vt == VT_UINT ? v->lVal : 0;
}

// The argument at `index` in call order.
const VARIANT* Arg(const DISPPARAMS* params, UINT index) {
  if (!params || index >= params->cArgs || !params->rgvarg) return nullptr;
  // DISPPARAMS stores arguments last first: with three arguments, call-order index 0 is rgvarg[2].
  // Named arguments are not considered.
  return &params->rgvarg[params->cArgs - 1 - index];
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The page's script: names of its global functions are given ids here, and calls run in the helper.
class Script;
class Document;

// Each of the four interfaces shares one reference count, and the object serves as its own single
// connection point.
class WebBrowser final : public IDispatch,
                         public IConnectionPointContainer,
                         public IConnectionPoint,
                         public IOleInPlaceControl {
 public:
  // IUnknown (one for every interface)
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    // IUnknown resolves to the IDispatch pointer, so identity checks through IUnknown always see
    // the same pointer.
    if (iid == IID_IUnknown || iid == IID_IDispatch) *out = static_cast<IDispatch*>(this);
    else if (iid == IID_IConnectionPointContainer) *out = static_cast<IConnectionPointContainer*>(this);
    else if (iid == IID_IConnectionPoint) *out = static_cast<IConnectionPoint*>(this);
    else if (iid == IID_IOleInPlaceControl) *out = static_cast<IOleInPlaceControl*>(this);
    else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    ULONG left = --m_refs;
    // At zero the private destructor runs Close, which frees the helper, the window, the sinks and
    // the stored properties.
    if (left == 0) delete this;
    return left;
  }

  // IDispatch: the browser's automation members.
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  // No names resolve, so callers must invoke by the standard dispids.
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                 UINT*) override;

  // IConnectionPointContainer: the browser's events (IID_NULL asks for its default events).
  HRESULT EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
    if (!point) return E_POINTER;
    *point = nullptr;
    if (iid != IID_NULL && iid != DIID_DWebBrowserEvents2) return CONNECT_E_NOCONNECTION;
    *point = this;
    AddRef();
    return S_OK;
  }
  // IConnectionPoint
  HRESULT GetConnectionInterface(IID* iid) override {
    if (!iid) return E_POINTER;
    *iid = DIID_DWebBrowserEvents2;
    return S_OK;
  }
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override {
    if (!container) return E_POINTER;
    *container = this;
    AddRef();
    return S_OK;
  }
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override {
    if (!sink || !cookie) return E_POINTER;
    IDispatch* events = nullptr;
    if (FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&events)))) return CONNECT_E_CANNOTCONNECT;
    *cookie = m_nextCookie++;
    m_sinks.emplace_back(*cookie, events);
    return S_OK;
  }
  HRESULT Unadvise(DWORD cookie) override {
    for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it) {
      if (it->first != cookie) continue;
      IDispatch* sink = it->second;
      m_sinks.erase(it);
      sink->Release();
      return S_OK;
    }
    return CONNECT_E_NOCONNECTION;
  }
  HRESULT EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

  // IOleInPlaceControl
  HRESULT SetSite(IUnknown* site) override {
    if (m_site) m_site->Release();
    // The site is held with one reference and asked for its IDocHostUIHandler whenever needed,
    // through HostHandler.
    m_site = site;
    if (m_site) m_site->AddRef();
    return S_OK;
  }
  HRESULT Activate(HWND parent, const RECT& rect, UINT id, DWORD style, HWND* window) override;
  HRESULT Close() override;

  // The window's messages.
  LRESULT OnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  // Requests that wait for the helper's answer; nothing when it gave none in time.
  std::optional<WireMessage> Request(WireMessage message);
  // False before Activate, after Close or WM_DESTROY, and once the reader has seen the helper's
  // socket end.
  bool HasHelper() const { return m_link && m_link->Alive(); }
  // The script's names, given ids from 1 in the order first asked.
  DISPID ScriptId(const std::string& name) {
    // Ids stay fixed for the control's life, across pages: with "a" and "b" asked first, they get
    // 1 and 2, and "a" asked again still gets 1.
    for (size_t i = 0; i < m_scriptNames.size(); ++i)
      if (m_scriptNames[i] == name) return static_cast<DISPID>(i + 1);
    m_scriptNames.push_back(name);
    return static_cast<DISPID>(m_scriptNames.size());
  }
  const std::string* ScriptName(DISPID id) const {
    // An id of 0, a negative id or one past the list yields null.
    return id >= 1 && static_cast<size_t>(id) <= m_scriptNames.size() ? &m_scriptNames[id - 1] : nullptr;
  }
  pid_t HelperPid() const { return m_link ? m_link->Pid() : 0; }

 private:
  // Private: only Release, at a count of zero, deletes the object.
  ~WebBrowser() {
    Close();
    SetSite(nullptr);
  }
  void Wake() {
    HWND window = m_window.load();
    // The exchange leaves at most one kWake queued; this runs on the reader thread, hence the
    // atomics.
    if (window && !m_wakePosted.exchange(true)) PostMessageW(window, kWake, 0, 0);
  }
  void Drain();
  void Handle(const WireMessage& message);
  void OnEvent(const WireMessage& message);
  void Answer(uint32_t id, HRESULT hr, const VARIANT* value);
  void Fire(DISPID id, std::vector<VARIANT> argsInOrder);
  void SendSettings();
  void Place();
  IDocHostUIHandler* HostHandler();  // a reference, or null
  HRESULT Navigate(const std::string& url);

  // Starts at 1 for the creator; CreateWebBrowser hands that reference over through QueryInterface
  // and Release.
  std::atomic<ULONG> m_refs{1};
  IUnknown* m_site = nullptr;
  std::vector<std::pair<DWORD, IDispatch*>> m_sinks;
  DWORD m_nextCookie = 1;
  std::atomic<HWND> m_window{nullptr};
  std::atomic<bool> m_wakePosted{false};
  std::unique_ptr<HelperLink> m_link;
  // Messages other than results and external calls that Request took off the link while it waited;
  // Drain handles them first, in their order of arrival.
  std::vector<WireMessage> m_deferred;  // arrived while a request waited
  uint32_t m_nextId = 1;
  // The placement last sent, as Place builds it; the initial -1 values make the first comparison
  // differ.
  int32_t m_placed[6] = {-1, -1, -1, -1, -1, -1};
  std::vector<std::string> m_scriptNames;
  Document* m_document = nullptr;  // one reference while a page is there
  std::string m_location;
  bool m_busy = false;
  LONG m_readyState = READYSTATE_UNINITIALIZED;
  std::map<DISPID, VARIANT> m_properties;  // properties the page does not use, kept as set
  friend class Script;
};

// The page's objects: counted, each holding the browser while it lives, answering for
// IUnknown, IDispatch and its own interface `Iid` (IID_IDispatch when it has none).
template <class Interface, const IID& Iid>
class PageObject : public Interface {
 public:
  // Each page object holds the browser, so the browser outlives any Script or Document a caller
  // still holds.
  explicit PageObject(WebBrowser* browser) : m_browser(browser) { m_browser->AddRef(); }
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid != IID_IUnknown && iid != IID_IDispatch && iid != Iid) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

 protected:
  virtual ~PageObject() { m_browser->Release(); }
  WebBrowser* m_browser;

 private:
  std::atomic<ULONG> m_refs{1};
};

class Script final : public PageObject<IDispatch, IID_IDispatch> {
 public:
  using PageObject::PageObject;
  HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (!names || !ids) return E_POINTER;
    HRESULT result = S_OK;
    for (UINT i = 0; i < count; ++i) {
      // Each name is looked up with its own round trip. Any miss makes the call return
      // DISP_E_UNKNOWNNAME, while names that were found keep their ids.
      ids[i] = DISPID_UNKNOWN;
      const std::string name = names[i] ? WideToUtf8(names[i]) : std::string();
      WireMessage ask;
      ask.type = WireType::ScriptLookup;
      ask.text = name;
      auto answer = name.empty() ? std::nullopt : m_browser->Request(ask);
      // n[0] of the answer carries the helper's HRESULT for the lookup.
      if (answer && answer->n[0] == S_OK) ids[i] = m_browser->ScriptId(name);
      else result = DISP_E_UNKNOWNNAME;
    }
    return result;
  }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                 UINT*) override {
    const std::string* name = m_browser->ScriptName(id);
    if (!name) return DISP_E_MEMBERNOTFOUND;
    // Only method calls are served; a property get of a script global finds nothing.
    if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
    WireMessage call;
    call.type = WireType::ScriptCall;
    call.text = *name;
    const UINT count = params ? params->cArgs : 0;
    if (count > webhost::kMaxValues) return DISP_E_BADPARAMCOUNT;
    // Values go out in call order, first argument first.
    for (UINT i = 0; i < count; ++i) call.values.push_back(ToWire(*Arg(params, i)));
    auto answer = m_browser->Request(call);
    if (!answer) return E_FAIL;
    if (FAILED(answer->n[0])) return answer->n[0];
    if (result) {
      VariantClear(result);
      // The first value returned is the call's result; with none, the result stays empty.
      if (!answer->values.empty()) FromWire(answer->values[0], result);
    }
    return S_OK;
  }
};

class Document final : public PageObject<IHTMLDocument2, IID_IHTMLDocument2> {
 public:
  using PageObject::PageObject;
  // Only get_Script is served; every other member reports not found.
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT get_Script(IDispatch** script) override {
    if (!script) return E_POINTER;
    *script = nullptr;
    if (!m_browser->HasHelper()) return E_FAIL;
    *script = new Script(m_browser);
    return S_OK;
  }
};

HRESULT WebBrowser::Activate(HWND parent, const RECT& rect, UINT id, DWORD style, HWND* window) {
  if (!window) return E_POINTER;
  *window = nullptr;
  // A second activation is refused while the first window lives.
  if (m_window.load() || !parent) return E_UNEXPECTED;
  static std::once_flag registered;
  std::call_once(registered, [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowProc;
    wc.lpszClassName = kClassName;
    RegisterClassW(&wc);
  });
  std::vector<std::string> arguments;
  const std::string pages = PageFolder();
  // The pages folder is passed only when PageFolder accepted it.
  if (!pages.empty()) arguments = {"--pages", pages};
  // The callback runs on the reader thread. Close resets m_link, which joins that thread, before
  // this object can go.
  m_link = HelperLink::Start(HelperProgram(), [this] { Wake(); }, arguments);
  if (!m_link) return E_FAIL;
  // The helper says it is ready once its engine runs; one that cannot reach a display ends.
  bool ready = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
  while (!ready) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Wait returns on any message, so the loop runs until Ready arrives, the helper ends or the
    // time runs out. Messages taken before Ready are discarded.
    if (left.count() <= 0 || !m_link->Wait(static_cast<int>(left.count()))) break;
    while (auto message = m_link->Take()) {
      if (message->type == WireType::Ready) ready = true;
    }
  }
  if (!ready) {
    m_link.reset();
    return E_FAIL;
  }
  HWND made = CreateWindowExW(0, kClassName, L"", style | WS_CHILD | WS_CLIPSIBLINGS, rect.left, rect.top,
                              rect.right - rect.left, rect.bottom - rect.top, parent,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
  if (!made) {
    m_link.reset();
    return E_FAIL;
  }
  // Messages sent during creation find no user data yet and go to DefWindowProcW through
  // WindowProc's null check.
  SetWindowLongPtrW(made, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  {
    std::lock_guard guard(g_windowsLock);
    g_windows[made] = this;
  }
  m_window = made;
  // Every 200 ms, catches placement changes that this window gets no message for, such as a move
  // of the top-level window.
  SetTimer(made, kPlaceTimer, 200, nullptr);
  SendSettings();
  Place();
  // Wakes that came before m_window was set found no window to post to.
  Wake();  // anything the helper said meanwhile
  *window = made;
  return S_OK;
}

HRESULT WebBrowser::Close() {
  // The exchange lets Close run from the destructor after an explicit Close or a WM_DESTROY; each
  // later step also tolerates an earlier teardown.
  HWND window = m_window.exchange(nullptr);
  if (window) {
    {
      std::lock_guard guard(g_windowsLock);
      g_windows.erase(window);
    }
    // Cleared before DestroyWindow, so this window's WM_DESTROY goes to DefWindowProcW instead of
    // OnMessage.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    if (IsWindow(window)) DestroyWindow(window);
  }
  m_link.reset();  // the helper ends with its socket
  if (m_document) {
    m_document->Release();
    m_document = nullptr;
  }
  for (auto& [cookie, sink] : m_sinks) sink->Release();
  m_sinks.clear();
  for (auto& [id, value] : m_properties) VariantClear(&value);
  m_properties.clear();
  return S_OK;
}

LRESULT WebBrowser::OnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kWake:
      // Reset before Drain, so a wake that comes during Drain posts a fresh kWake instead of being
      // lost.
      m_wakePosted = false;
      Drain();
      return 0;
    case WM_TIMER:
      if (wParam == kPlaceTimer) Place();
      return 0;
    case WM_WINDOWPOSCHANGED:
    case WM_SHOWWINDOW: {
      // The default handling runs first, so Place reads the window's new rectangle and visibility.
      LRESULT r = DefWindowProcW(hwnd, message, wParam, lParam);
      Place();
      return r;
    }
    // Nothing is drawn here: the helper shows the page at the placement it is sent.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_DESTROY:
      KillTimer(hwnd, kPlaceTimer);
      {
        std::lock_guard guard(g_windowsLock);
        g_windows.erase(hwnd);
      }
      // The parent destroyed the window without Close: the link is dropped here, so the helper
      // ends with its socket.
      m_window = nullptr;
      m_link.reset();
      return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* browser = reinterpret_cast<WebBrowser*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!browser) return DefWindowProcW(hwnd, message, wParam, lParam);
  // The extra reference keeps the object alive even if a handler releases the last reference held
  // elsewhere.
  browser->AddRef();  // a handler may let the control go
  LRESULT r = browser->OnMessage(hwnd, message, wParam, lParam);
  browser->Release();
  return r;
}

void WebBrowser::Place() {
  HWND window = m_window.load();
  if (!window || !m_link) return;
  HWND root = GetAncestor(window, GA_ROOT);
  // A window with no root gives native id 0.
  const unsigned long native = root ? display::Desktop::Get().NativeWindow(root) : 0;
  RECT own{}, top{};
  GetWindowRect(window, &own);
  GetWindowRect(root, &top);
  // For example, with this window at (110,220)-(510,520) and the top-level window at (100,200),
  // the helper gets offset (10,20), size 400 by 300, and the visibility flag.
  const int32_t placed[6] = {static_cast<int32_t>(native), own.left - top.left, own.top - top.top,
                             own.right - own.left, own.bottom - own.top, IsWindowVisible(window) ? 1 : 0};
  // An unchanged placement sends nothing, so the 200 ms timer costs no traffic while the window is
  // still.
  if (std::equal(std::begin(placed), std::end(placed), std::begin(m_placed))) return;
  std::copy(std::begin(placed), std::end(placed), std::begin(m_placed));
  WireMessage place;
  place.type = WireType::Place;
  std::copy(std::begin(placed), std::end(placed), std::begin(place.n));
  m_link->Send(place);
}

IDocHostUIHandler* WebBrowser::HostHandler() {
  IDocHostUIHandler* handler = nullptr;
  // The handler comes back with a reference from QueryInterface, which the caller must release.
  if (m_site) m_site->QueryInterface(IID_IDocHostUIHandler, reinterpret_cast<void**>(&handler));
  return handler;
}

void WebBrowser::SendSettings() {
  if (!m_link) return;
  WireMessage settings;
  settings.type = WireType::Settings;
  // n[0] is the browser's own context menu, n[1] the 3D border, n[2] scrollbars (0 none, 1 normal,
  // 2 flat).
  settings.n[0] = 1;  // without a host the browser shows its own menu
  settings.n[1] = 1;
  settings.n[2] = 1;
  if (IDocHostUIHandler* handler = HostHandler()) {
    DOCHOSTUIINFO info{};
    info.cbSize = sizeof info;
    if (SUCCEEDED(handler->GetHostInfo(&info))) {
      settings.n[1] = (info.dwFlags & DOCHOSTUIFLAG_NO3DBORDER) ? 0 : 1;
      // SCROLL_NO wins over FLAT_SCROLLBAR when the host sets both.
      settings.n[2] = (info.dwFlags & DOCHOSTUIFLAG_SCROLL_NO) ? 0 : (info.dwFlags & DOCHOSTUIFLAG_FLAT_SCROLLBAR) ? 2 : 1;
    }
    // The host answers S_FALSE when the browser is to show its own menu; asked once per
    // page, since the helper cannot wait for this thread while the user clicks.
    POINT at{0, 0};
    settings.n[0] = handler->ShowContextMenu(0, &at, nullptr, nullptr) == S_FALSE ? 1 : 0;
    handler->Release();
  }
  m_link->Send(settings);
}

HRESULT WebBrowser::Navigate(const std::string& url) {
  if (!HasHelper()) return E_FAIL;
  // Settings are sent again before each navigation, so the host's current answers apply to the new
  // page.
  SendSettings();
  WireMessage go;
  go.type = WireType::Navigate;
  go.text = url;
  // Busy until DownloadComplete, or until a sink cancels BeforeNavigate2.
  m_busy = true;
  return m_link->Send(go) ? S_OK : E_FAIL;
}

std::optional<WireMessage> WebBrowser::Request(WireMessage message) {
  // Blocks the calling thread and pumps the link itself, since Drain cannot run while this thread
  // waits.
  if (!HasHelper()) return std::nullopt;
  message.id = m_nextId++;
  if (!m_link->Send(message)) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCallMs);
  for (;;) {
    // Handle can reach code that resets m_link, so the link is checked on every pass.
    while (m_link) {
      auto got = m_link->Take();
      if (!got) break;
      if (got->type == WireType::Result) {
        if (got->id == message.id) return got;
        continue;  // an answer that came too late for its caller
      }
      if (got->type == WireType::ExternalLookup || got->type == WireType::ExternalInvoke) {
        Handle(*got);  // the page calls back into the host while the host waits for it
      } else {
        m_deferred.push_back(std::move(*got));
        // Posts kWake, so Drain handles the deferred messages once the message loop runs again.
        Wake();
      }
    }
    // A helper that has gone ends the wait at once instead of running out the time.
    if (!HasHelper()) return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    // Wait's result is not needed: the loop takes whatever came, then checks the helper and the
    // time again.
    m_link->Wait(static_cast<int>(left.count()));
  }
}

void WebBrowser::Drain() {
  std::vector<WireMessage> deferred;
  // Swapped out first, so any deferral made while these are handled goes to a fresh vector, not
  // the one being walked.
  deferred.swap(m_deferred);
  for (const WireMessage& m : deferred) Handle(m);
  while (m_link) {
    auto got = m_link->Take();
    if (!got) break;
    Handle(*got);
  }
}

void WebBrowser::Answer(uint32_t id, HRESULT hr, const VARIANT* value) {
  if (!m_link) return;
  WireMessage answer;
  answer.type = WireType::Answer;
  answer.id = id;
  // n[0] carries the HRESULT; the helper's own id pairs the answer with its question.
  answer.n[0] = hr;
  if (value) answer.values.push_back(ToWire(*value));
  m_link->Send(answer);
}

void WebBrowser::Handle(const WireMessage& message) {
  switch (message.type) {
    case WireType::Event: OnEvent(message); break;
    case WireType::ExternalLookup:
    case WireType::ExternalInvoke: {
      IDispatch* external = nullptr;
      if (IDocHostUIHandler* handler = HostHandler()) {
        if (FAILED(handler->GetExternal(&external))) external = nullptr;
        handler->Release();
      }
      if (!external) {
        // Without a host handler or an external object, every lookup and call from the page is
        // answered as an unknown name.
        Answer(message.id, DISP_E_UNKNOWNNAME, nullptr);
        break;
      }
      if (message.type == WireType::ExternalLookup) {
        std::wstring name = Utf8ToWide(message.text);
        LPOLESTR names[] = {name.data()};
        DISPID id = DISPID_UNKNOWN;
        HRESULT hr = external->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        // The id is sent even when the lookup failed, as DISPID_UNKNOWN beside the failing
        // HRESULT.
        v.lVal = id;
        Answer(message.id, hr, &v);
      } else {
        std::vector<VARIANT> args(message.values.size());
        // Wire values come in call order and DISPPARAMS wants them last first: values [a, b, c]
        // become args [c, b, a].
        for (size_t i = 0; i < args.size(); ++i) FromWire(message.values[args.size() - 1 - i], &args[i]);
        DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
        VARIANT result;
        VariantInit(&result);
        // Only the method and property-get bits are taken from the helper; with neither set, the
        // call is made as a method.
        const WORD flags = static_cast<WORD>(message.n[1] & (DISPATCH_METHOD | DISPATCH_PROPERTYGET));
        HRESULT hr = external->Invoke(message.n[0], IID_NULL, LOCALE_USER_DEFAULT, flags ? flags : DISPATCH_METHOD,
                                      &params, &result, nullptr, nullptr);
        // The result is sent even when the call failed, as the empty VARIANT.
        Answer(message.id, hr, &result);
        VariantClear(&result);
        for (VARIANT& a : args) VariantClear(&a);
      }
      external->Release();
      break;
    }
    case WireType::Key: {
      HWND window = m_window.load();
      if (!window) break;
      // The key reached the page, which sits on this window: the program sees it as its own
      // input, with the Ctrl state the helper saw.
      const bool wasDown = win32::SetKeyDown(VK_LCONTROL, message.n[1] != 0);
      POINT cursor{};
      GetCursorPos(&cursor);
      win32::PostInput(window, WM_KEYDOWN, static_cast<WPARAM>(message.n[0] & 0xFF), 1, cursor);
      win32::SetKeyDown(VK_LCONTROL, wasDown);
      break;
    }
    case WireType::Containment: LogContainment(message.n[0], message.text); break;
    default: break;  // a late answer, or a second Ready
  }
}

// Builds the DWebBrowserEvents2 argument lists. The by-reference arguments point at locals, which
// stay valid because Fire calls every sink before it returns.
void WebBrowser::OnEvent(const WireMessage& message) {
  auto byRef = [](VARIANT* inner) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_VARIANT | VT_BYREF;
    v.pvarVal = inner;
    return v;
  };
  auto text = [](const std::string& utf8) {
    VARIANT v;
    VariantInit(&v);
    const std::wstring wide = Utf8ToWide(utf8);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    return v;
  };
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_DISPATCH;
  // No reference is added for `self`, so it is not cleared; Fire holds a reference on the browser
  // meanwhile.
  self.pdispVal = this;
  VARIANT url = text(message.text);
  VARIANT empty = text("");
  VARIANT nothing;
  VariantInit(&nothing);
  VARIANT number;
  VariantInit(&number);
  number.vt = VT_I4;
  // n[1] is the status code that NavigateError reports; BeforeNavigate2 sends 0 in this slot
  // instead.
  number.lVal = message.n[1];
  VARIANT_BOOL cancel = VARIANT_FALSE;
  VARIANT cancelRef;
  VariantInit(&cancelRef);
  cancelRef.vt = VT_BOOL | VT_BYREF;
  cancelRef.pboolVal = &cancel;
  switch (message.n[0]) {
    case DISPID_BEFORENAVIGATE2:
      m_busy = true;
      m_readyState = READYSTATE_LOADING;
      number.lVal = 0;
      Fire(DISPID_BEFORENAVIGATE2,
           {self, byRef(&url), byRef(&number), byRef(&empty), byRef(&nothing), byRef(&empty), cancelRef});
      // The helper holds the navigation until it hears the sinks' Cancel.
      if (cancel != VARIANT_FALSE) m_busy = false;
      // A nonzero id means the helper is holding the navigation: it is answered 1 to cancel and 0
      // to go on.
      if (message.id) Answer(message.id, cancel != VARIANT_FALSE ? 1 : 0, nullptr);
      break;
    case DISPID_DOWNLOADBEGIN: Fire(DISPID_DOWNLOADBEGIN, {}); break;
    case DISPID_DOWNLOADCOMPLETE:
      m_busy = false;
      Fire(DISPID_DOWNLOADCOMPLETE, {});
      break;
    case DISPID_DOCUMENTCOMPLETE:
      m_location = message.text;
      m_readyState = READYSTATE_COMPLETE;
      // The Document is made on the first completed page and kept for later pages.
      if (!m_document) m_document = new Document(this);
      Fire(DISPID_DOCUMENTCOMPLETE, {self, byRef(&url)});
      break;
    case DISPID_NAVIGATEERROR:
      m_location = message.text;
      Fire(DISPID_NAVIGATEERROR, {self, byRef(&url), byRef(&empty), byRef(&number), cancelRef});
      break;
    default: break;
  }
  // Only `url` and `empty` own a BSTR; the other locals own nothing that needs clearing.
  VariantClear(&url);
  VariantClear(&empty);
}

void WebBrowser::Fire(DISPID id, std::vector<VARIANT> argsInOrder) {
  // DISPPARAMS wants the arguments last first: BeforeNavigate2's seven arguments end with
  // cancelRef at rgvarg[0].
  std::vector<VARIANT> reversed(argsInOrder.rbegin(), argsInOrder.rend());
  DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  std::vector<IDispatch*> sinks;
  for (auto& [cookie, sink] : m_sinks) {
    // The snapshot holds a reference to each sink, so a sink that unadvises during the loop
    // neither disturbs the walk nor is freed mid-call.
    sink->AddRef();
    sinks.push_back(sink);
  }
  // The browser holds itself, so a sink that releases its last reference to the browser cannot
  // free it while Fire runs.
  AddRef();
  for (IDispatch* sink : sinks) {
    sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    sink->Release();
  }
  Release();
}

HRESULT WebBrowser::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                           UINT*) {
  const bool get = flags & DISPATCH_PROPERTYGET;
  const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
  auto answerLong = [&](LONG v) {
    if (result) {
      VariantClear(result);
      result->vt = VT_I4;
      result->lVal = v;
    }
    return S_OK;
  };
  auto answerBool = [&](bool v) {
    if (result) {
      VariantClear(result);
      result->vt = VT_BOOL;
      result->boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
    }
    return S_OK;
  };
  auto answerText = [&](const std::string& v) {
    if (result) {
      VariantClear(result);
      const std::wstring wide = Utf8ToWide(v);
      result->vt = VT_BSTR;
      result->bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    }
    return S_OK;
  };
  switch (id) {
    case DISPID_WB_NAVIGATE:
    // Only the URL is used, for both methods. Their other arguments are ignored, and a URL that is
    // not text is sent as an empty string.
    case DISPID_WB_NAVIGATE2: return Navigate(Utf8Of(Arg(params, 0)));
    case DISPID_WB_EXECWB:
    case DISPID_WB_GOBACK:
    case DISPID_WB_GOFORWARD:
    case DISPID_WB_REFRESH:
    case DISPID_WB_REFRESH2:
    case DISPID_WB_STOP: {
      if (!HasHelper()) return E_FAIL;
      WireMessage command;
      command.type = WireType::ExecCommand;
      if (id == DISPID_WB_EXECWB) {
        command.n[0] = LongOf(Arg(params, 0));
        // ExecWB passes its command id and option to the helper unchanged.
        command.n[1] = LongOf(Arg(params, 1));
      } else {
        // Refresh and Refresh2 both map to OLECMDID_REFRESH; Refresh2's level is not sent.
        command.n[0] = id == DISPID_WB_STOP ? OLECMDID_STOP
                       : id == DISPID_WB_GOBACK ? webhost::kGoBack
                       : id == DISPID_WB_GOFORWARD ? webhost::kGoForward
                                                   : OLECMDID_REFRESH;
      }
      return m_link->Send(command) ? S_OK : E_FAIL;
    }
    // Every command is reported as supported and enabled.
    case DISPID_WB_QUERYSTATUSWB: return answerLong(OLECMDF_SUPPORTED | OLECMDF_ENABLED);
    case DISPID_WB_DOCUMENT:
      if (result) {
        VariantClear(result);
        result->vt = VT_DISPATCH;
        // Before the first completed page, this is a null dispatch pointer.
        result->pdispVal = m_document;
        if (m_document) m_document->AddRef();
      }
      return S_OK;
    case DISPID_WB_APPLICATION:
      if (result) {
        VariantClear(result);
        result->vt = VT_DISPATCH;
        result->pdispVal = this;
        AddRef();
      }
      return S_OK;
    case DISPID_WB_LOCATIONURL:
    // The name and the URL both answer with the last location the helper reported.
    case DISPID_WB_LOCATIONNAME: return answerText(m_location);
    case DISPID_WB_TYPE: return answerText(m_document ? "HTML Document" : "");
    case DISPID_WB_BUSY: return answerBool(m_busy);
    case DISPID_WB_READYSTATE: return answerLong(m_readyState);
    case DISPID_WB_HWND: return answerLong(static_cast<LONG>(reinterpret_cast<intptr_t>(m_window.load())));
    case DISPID_WB_NAME: return answerText("Microsoft Web Browser Control");
    case DISPID_WB_GOHOME:
    case DISPID_WB_GOSEARCH:
    case DISPID_WB_QUIT:
    case DISPID_WB_CLIENTTOWINDOW:
    case DISPID_WB_PUTPROPERTY:
    case DISPID_WB_GETPROPERTY:
    case DISPID_WB_SHOWBROWSERBAR:
    case DISPID_WB_PARENT:
    case DISPID_WB_CONTAINER:
    case DISPID_WB_TOPLEVELCONTAINER:
    case DISPID_WB_FULLNAME:
    case DISPID_WB_PATH:
      // These are accepted and do nothing; any result is left empty.
      if (result) VariantClear(result);
      return S_OK;
    case DISPID_WB_LEFT:
    case DISPID_WB_TOP:
    case DISPID_WB_WIDTH:
    case DISPID_WB_HEIGHT:
    case DISPID_WB_VISIBLE:
    case DISPID_WB_STATUSBAR:
    case DISPID_WB_STATUSTEXT:
    case DISPID_WB_TOOLBAR:
    case DISPID_WB_MENUBAR:
    case DISPID_WB_FULLSCREEN:
    case DISPID_WB_OFFLINE:
    case DISPID_WB_SILENT:
    case DISPID_WB_REGISTERASBROWSER:
    case DISPID_WB_REGISTERASDROPTARGET:
    case DISPID_WB_THEATERMODE:
    case DISPID_WB_ADDRESSBAR:
    case DISPID_WB_RESIZABLE: {
      // A zeroed VARIANT is VT_EMPTY, so a get before any put returns empty.
      VARIANT& stored = m_properties.try_emplace(id, VARIANT{}).first->second;
      if (put) {
        const VARIANT* value = Arg(params, 0);
        if (!value) return DISP_E_BADPARAMCOUNT;
        // A by-reference value is unwrapped first, so what is stored is a copy of the value, not a
        // pointer to the caller's variable.
        if (value->vt == (VT_VARIANT | VT_BYREF)) value = value->pvarVal;
        return VariantCopy(&stored, value);
      }
      // A put returns above, so a call that carries both flags only stores.
      if (get && result) return VariantCopy(result, &stored);
      return S_OK;
    }
    default: return DISP_E_MEMBERNOTFOUND;
  }
}

}  // namespace

HRESULT CreateWebBrowser(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  auto* browser = new WebBrowser();
  HRESULT hr = browser->QueryInterface(iid, out);
  // The caller keeps the reference QueryInterface added; if the interface is refused, this Release
  // drops the count to zero and deletes the object.
  browser->Release();
  return hr;
}

pid_t HelperProcessOf(HWND hwnd) {
  std::lock_guard guard(g_windowsLock);
  auto found = g_windows.find(hwnd);
  return found == g_windows.end() ? 0 : found->second->HelperPid();
}

std::string PageFolder() {
  const std::string runtime = win32::RuntimeFolder();
  if (runtime.empty()) return {};
  const std::string folder = runtime + "/pages";
  ::mkdir(folder.c_str(), 0700);
  struct stat info {};
  // lstat does not follow a symbolic link, so a link fails S_ISDIR. The owner must be the
  // effective user and group and others must have no bits: 0700 passes, while 0750 fails, since
  // 0750 & 077 is 050.
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
      (info.st_mode & 077) != 0)
    return {};
  return folder;
}

void SetLogSink(std::function<void(const std::string&)> sink) {
  std::lock_guard guard(g_logLock);
  delete g_logSink;
  // An empty function leaves the sink null, so reports go to the standard error.
  g_logSink = sink ? new std::function<void(const std::string&)>(std::move(sink)) : nullptr;
  if (g_loggedStates) g_loggedStates->clear();  // a new log has heard nothing yet
}

int ContainmentOf(HWND hwnd, std::string* account) {
  WebBrowser* browser = nullptr;
  {
    std::lock_guard guard(g_windowsLock);
    auto found = g_windows.find(hwnd);
    if (found != g_windows.end()) browser = found->second;
  }
  if (account) account->clear();
  if (!browser) return webhost::kContainmentUnknown;
  // The reference keeps the browser alive through Request, which waits on this thread and pumps
  // the link.
  browser->AddRef();
  WireMessage ask;
  ask.type = WireType::AskContainment;
  auto answer = browser->Request(ask);
  browser->Release();
  if (!answer) return webhost::kContainmentUnknown;
  if (account && !answer->values.empty()) *account = answer->values[0].text;
  // n[1] of the answer is the state, and its first value's text the account; no window or no
  // answer in time gives kContainmentUnknown.
  return answer->n[1];
}

}  // namespace webbrowser
