/*
 * Carries out shell launch requests made of a verb, a file, parameters and a folder. In Real mode
 * they map to native actions: addresses, documents and folders go to xdg-open, explorer and
 * iexplore are emulated, and executables are spawned. In Record mode each request is appended to
 * an in-memory list and a journal file, and it is answered by an optional responder, with an
 * already-ended process handed back. The mode comes from the DORV_LAUNCHER environment variable on
 * first use unless SetMode sets it before that. All shared state sits behind one mutex.
 */
#include "win32/Launcher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <mutex>

#include "win32/CommandLine.h"
#include "win32/NamedObject.h"
#include "win32/NativePath.h"
#include "win32/Process.h"
#include "win32/WinError.h"

namespace win32 {
namespace {

// Every field is read and written only under lock.
struct State {
  std::mutex lock;
  bool modeSet = false;
  Launcher::Mode mode = Launcher::Mode::Real;
  std::vector<LaunchRequest> recorded;
  std::function<DWORD(const LaunchRequest&)> responder;
};

State& Shared() {
  // The object is never deleted, so calls made while other statics are being destroyed still find
  // it.
  static State* state = new State;
  return *state;
}

// The caller holds s.lock. The environment is read only once, and only the exact value "record"
// selects Record mode; unset or any other text gives Real.
Launcher::Mode ModeLocked(State& s) {
  if (!s.modeSet) {
    const char* setting = std::getenv("DORV_LAUNCHER");
    s.mode = setting && std::string(setting) == "record" ? Launcher::Mode::Record : Launcher::Mode::Real;
    s.modeSet = true;
  }
  return s.mode;
}

// Only ASCII letters are folded, which is enough for the verbs and program names compared against.
std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
  return text;
}

// Fields are tab-separated and records are newline-terminated, so a backslash, tab or newline
// inside a field is escaped. For example, a tab inside a file name is written as a backslash
// followed by t.
std::string Escape(const std::wstring& field) {
  std::string out;
  for (char c : NativePath(field.c_str())) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

void Journal(const LaunchRequest& r) {
  std::string line = Escape(r.verb) + "\t" + Escape(r.file) + "\t" + Escape(r.parameters) + "\t" +
                     Escape(r.directory) + "\t" + std::to_string(r.show) + "\n";
  // Appending lets launches from several processes share one journal.
  int fd = OpenRuntimeFile(Launcher::JournalPath(), O_WRONLY | O_APPEND, RuntimeOpen::CreateIfMissing);
  if (fd < 0) return;
  ssize_t written = ::write(fd, line.data(), line.size());  // one write: lines of processes don't mix
  (void)written;
  ::close(fd);
}

// A web address or another URL: a scheme of two or more letters and a colon
// (one letter and a colon is a drive).
bool IsUrl(const std::wstring& file) {
  size_t colon = file.find(L':');
  if (colon == std::wstring::npos || colon < 2) return false;
  for (size_t i = 0; i < colon; ++i) {
    wchar_t c = file[i];
    bool ok = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
              (i > 0 && ((c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == L'.'));
    if (!ok) return false;
  }
  return true;
}

// The file's own name, for the programs the shell stands in for.
std::wstring BaseName(const std::wstring& file) {
  size_t cut = file.find_last_of(L"\\/");
  return Lower(cut == std::wstring::npos ? file : file.substr(cut + 1));
}

std::vector<std::wstring> SplitParameters(const std::wstring& parameters) {
  // A placeholder program name is put in front so the parameters are split as the arguments that
  // follow a program name; the placeholder is then removed.
  std::vector<std::wstring> args = SplitCommandLine(L"x " + parameters);
  args.erase(args.begin());
  return args;
}

DWORD OpenWithDesktop(const std::string& target) {
  // Without xdg-open on PATH, no request can be handed to the desktop, which is reported as
  // ERROR_NO_ASSOCIATION.
  std::string opener = FindProgram(L"xdg-open");
  if (opener.empty()) return ERROR_NO_ASSOCIATION;
  HANDLE process = SpawnProcess(opener, {"xdg-open", target}, nullptr, nullptr, nullptr, nullptr);
  if (!process) return GetLastError();
  CloseHandle(process);  // the layer reaps it
  return ERROR_SUCCESS;
}

// The opener takes a text that starts with a scheme for an address: a local
// path goes to it only when absolute, which no address is.
DWORD OpenPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return ERROR_PATH_NOT_FOUND;
  return OpenWithDesktop(path);
}

std::string ParentFolder(const std::string& path) {
  size_t slash = path.rfind('/');
  // Examples: "/a/b" gives "/a", "/a" gives "/", and "a" gives ".".
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// "explorer.exe /select, "path"" shows the folder of the path; "explorer.exe path" the path.
DWORD Explore(const std::wstring& parameters) {
  // Arguments are scanned in order, and the last matching one wins. "/select" may carry its path
  // after a comma in the same argument: "/select,C:\x" drops the 7 characters of "/select" and
  // then the comma. A lone "," is skipped. An argument starting with "/" is taken as a native
  // absolute path unless it begins like the /e or /root switches.
  std::wstring target;
  bool select = false;
  for (const std::wstring& arg : SplitParameters(parameters)) {
    std::wstring lower = Lower(arg);
    if (lower.rfind(L"/select", 0) == 0) {
      select = true;
      std::wstring rest = arg.substr(7);
      if (!rest.empty() && rest[0] == L',') rest.erase(0, 1);
      if (!rest.empty()) target = rest;
    } else if (!arg.empty() && arg[0] != L'/' && arg != L",") {
      target = arg;
    } else if (!arg.empty() && arg[0] == L'/' && arg.size() > 1 && lower.rfind(L"/e", 0) != 0 &&
               lower.rfind(L"/root", 0) != 0) {
      target = arg;  // an absolute path of ours
    }
  }
  std::string path = NativePath(target.c_str());
  // With no target, explorer opens the home folder, or "/" when HOME is unset.
  if (path.empty()) {
    const char* home = std::getenv("HOME");
    path = home ? home : "/";
  } else if (select) {
    path = ParentFolder(path);
  }
  return OpenPath(path);
}

DWORD LaunchForReal(const LaunchRequest& r, HANDLE* process) {
  std::wstring verb = Lower(r.verb);
  // The "select" verb opens the folder that holds the file.
  if (verb == L"select") return OpenPath(ParentFolder(NativePath(r.file.c_str())));
  // An empty verb acts as "open", and "runas" and "explore" go the same way. Any other verb has no
  // handler.
  if (!verb.empty() && verb != L"open" && verb != L"runas" && verb != L"explore") return ERROR_NO_ASSOCIATION;
  if (r.file.empty()) return ERROR_FILE_NOT_FOUND;
  if (IsUrl(r.file)) return OpenWithDesktop(NativePath(r.file.c_str()));
  std::wstring base = BaseName(r.file);
  if (base == L"explorer.exe" || base == L"explorer") return Explore(r.parameters);
  // For iexplore, the parameters are the address to open.
  if (base == L"iexplore.exe") return OpenWithDesktop(NativePath(r.parameters.c_str()));

  std::string path = NativePath(r.file.c_str());
  std::string folder = NativePath(r.directory.c_str());
  // A relative file is taken from the request's folder when one is given.
  if (path[0] != '/' && !folder.empty()) path = folder + "/" + path;
  // A bare name is a program on PATH, never a file of the current folder.
  if (path.find('/') == std::string::npos) path = FindProgram(r.file);
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) {
    SetLastErrorForPath(ENOENT, path.empty() ? NativePath(r.file.c_str()) : path);
    return GetLastError();
  }
  // Folders, and anything asked for with the "explore" verb, go to the desktop opener rather than
  // being run.
  if (S_ISDIR(st.st_mode) || verb == L"explore") return OpenPath(path);
  if (::access(path.c_str(), X_OK) != 0) return OpenPath(path);  // a document
  std::vector<std::string> args{path};
  for (const auto& a : SplitParameters(r.parameters)) args.push_back(NativePath(a.c_str()));
  // The child's Windows-style command line: the file quoted by JoinCommandLine, followed by the
  // parameters exactly as given.
  std::wstring line = JoinCommandLine({r.file}) + (r.parameters.empty() ? L"" : L" " + r.parameters);
  HANDLE started = SpawnProcess(path, args, nullptr, folder.empty() ? nullptr : &folder, &line, nullptr);
  if (!started) return GetLastError();
  // Without a place to return the handle, it is closed at once; the reaper thread started by
  // SpawnProcess still collects the child.
  if (process)
    *process = started;
  else
    CloseHandle(started);
  return ERROR_SUCCESS;
}

}  // namespace

Launcher::Mode Launcher::GetMode() {
  State& s = Shared();
  std::lock_guard guard(s.lock);
  return ModeLocked(s);
}

void Launcher::SetMode(Mode mode) {
  State& s = Shared();
  std::lock_guard guard(s.lock);
  s.mode = mode;
  s.modeSet = true;
}

// The mode check, recording and journal write happen under the lock. The responder and a real
// launch run after the lock is released, so a responder may call Recorded or SetResponder without
// deadlocking. The responder is copied so a concurrent SetResponder cannot replace it mid-call.
DWORD Launcher::Launch(const LaunchRequest& request, HANDLE* process) {
  if (process) *process = nullptr;
  std::function<DWORD(const LaunchRequest&)> responder;
  bool record = false;
  {
    State& s = Shared();
    std::lock_guard guard(s.lock);
    record = ModeLocked(s) == Mode::Record;
    if (record) {
      s.recorded.push_back(request);
      responder = s.responder;
      Journal(request);
    }
  }
  if (!record) return LaunchForReal(request, process);
  // With no responder, every recorded request succeeds. A successful answer gives an already-ended
  // process with exit code 0, so a caller that waits on it returns at once.
  DWORD answer = responder ? responder(request) : ERROR_SUCCESS;
  if (answer == ERROR_SUCCESS && process) *process = MakeEndedProcess(0);
  return answer;
}

std::vector<LaunchRequest> Launcher::Recorded() {
  State& s = Shared();
  std::lock_guard guard(s.lock);
  // Returns a copy, so callers can read it while other threads keep launching.
  return s.recorded;
}

void Launcher::ClearRecorded() {
  State& s = Shared();
  std::lock_guard guard(s.lock);
  s.recorded.clear();
}

void Launcher::SetResponder(std::function<DWORD(const LaunchRequest&)> responder) {
  State& s = Shared();
  std::lock_guard guard(s.lock);
  s.responder = std::move(responder);
}

std::string Launcher::JournalPath() { return RuntimePath("launches"); }

}  // namespace win32
