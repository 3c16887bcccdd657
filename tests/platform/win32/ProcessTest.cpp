// Tests that start real child processes (tests/platform/win32/Win32Child.cpp).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "win32/Windows.h"

namespace {

// Widens each byte to one wide character, which keeps ASCII paths intact and does not decode other
// bytes.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// WIN32_CHILD is the helper program's path as a narrow string.
const std::wstring kChild = Wide(WIN32_CHILD);

// Starts the child with its mode and arguments; the command line begins with its path.
PROCESS_INFORMATION Start(const std::wstring& arguments) {
  // The program path is quoted so that a path with spaces stays a single word on the child's
  // command line.
  std::wstring line = L"\"" + kChild + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // Handles are not inherited and no window is made; on failure the EXPECT prints the error and
  // the zeroed info is returned.
  EXPECT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                             &startup, &info))
      << GetLastError();
  return info;
}

// Waits without a time limit for the process to end, then closes both handles, so info's handles
// must not be used afterwards.
DWORD Finish(PROCESS_INFORMATION& info) {
  EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  return code;
}

TEST(Processes, ExitCodesAndTheSignalledHandle) {
  PROCESS_INFORMATION info = Start(L"exit 42");
  EXPECT_NE(info.dwProcessId, GetCurrentProcessId());
  EXPECT_EQ(GetProcessId(info.hProcess), info.dwProcessId);
  // The main thread's handle is signalled as well once the process has exited.
  EXPECT_EQ(WaitForSingleObject(info.hThread, INFINITE), WAIT_OBJECT_0);  // the main thread ends with it
  EXPECT_EQ(Finish(info), 42u);

  PROCESS_INFORMATION crash = Start(L"crash");
  // A child that crashes reports the crash's status as its exit code, not a value it chose.
  EXPECT_EQ(Finish(crash), 0xC0000005u);
}

TEST(Processes, MissingProgramsAndBadArguments) {
  STARTUPINFOW startup{};
  PROCESS_INFORMATION info{};
  std::wstring line = L"no-such-program-dorv --x";
  EXPECT_FALSE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  // A bare name that is found nowhere on PATH.
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(CreateProcessW(L"/no/such/dir/prog", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                              &info));
  // A missing folder in the program path gives a path error, not a file error.
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  dorvtest::TempDir dir;
  dorvtest::WriteFile(dir / "plain.txt", "not a program");
  ::chmod((dir / "plain.txt").c_str(), 0755);
  std::wstring plain = Wide((dir / "plain.txt").string());
  // The mode bits mark the file executable, but it is no program, so starting it fails with a
  // format error.
  EXPECT_FALSE(CreateProcessW(plain.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
  // With neither a program nor a command line there is nothing to start.
  EXPECT_FALSE(CreateProcessW(nullptr, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Processes, TheChildSeesTheExactCommandLine) {
  dorvtest::TempDir dir;
  std::string out = (dir / "args.txt").string();
  STARTUPINFOW startup{};
  PROCESS_INFORMATION info{};
  std::wstring normal = L"\"" + kChild + L"\" args " + Wide(out) + LR"( "two words" back\"slash "end\\" x\y)";
  ASSERT_TRUE(CreateProcessW(kChild.c_str(), normal.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &info));
  EXPECT_EQ(Finish(info), 0u);
  std::ifstream in(out);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // Eight lines: the raw line, the program path, "args", the output path, then the four quoted or
  // escaped arguments.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(Wide(lines[0]), normal);
  EXPECT_EQ(lines[1], WIN32_CHILD);
  EXPECT_EQ(lines[2], "args");
  EXPECT_EQ(lines[4], "two words");
  EXPECT_EQ(lines[5], "back\"slash");
  EXPECT_EQ(lines[6], "end\\");
  EXPECT_EQ(lines[7], "x\\y");
}

TEST(Processes, ACommandLineWithoutTheProgramNameReachesTheChildAsItIs) {
  dorvtest::TempDir dir;
  std::string out = (dir / "info.txt").string();
  // The line starts with an argument, not with the program, and the child gets it unchanged, so
  // /info becomes its first parsed word, five lines in all.
  std::wstring line = L"/info \"ProductName:Dorv|Version:2000|\" /dumppath \"" + Wide(out) + L"\"";
  STARTUPINFOW startup{};
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessW(kChild.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                             nullptr, &startup, &info));
  // Returns 0 once the child is waiting for input or has ended.
  EXPECT_EQ(WaitForInputIdle(info.hProcess, INFINITE), 0u);
  EXPECT_EQ(Finish(info), 0u);
  std::ifstream in(out);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(Wide(lines[0]), line);
  EXPECT_EQ(lines[1], "/info");
  EXPECT_EQ(lines[2], "ProductName:Dorv|Version:2000|");
  EXPECT_EQ(lines[3], "/dumppath");
}

TEST(Processes, TheRealLauncherStartsAProgram) {
  // Real mode actually launches programs; the mode is set back right after the call, before any
  // ASSERT can return early, so later tests stay in Record mode.
  win32::Launcher::SetMode(win32::Launcher::Mode::Real);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = kChild.c_str();
  info.lpParameters = L"exit 5";
  info.nShow = 1;
  BOOL started = ShellExecuteExW(&info);
  win32::Launcher::SetMode(win32::Launcher::Mode::Record);
  ASSERT_TRUE(started) << GetLastError();
  // An hInstApp above 32 is ShellExecute's sign of success.
  EXPECT_GT(reinterpret_cast<INT_PTR>(info.hInstApp), 32);
  ASSERT_NE(info.hProcess, nullptr);
  EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(code, 5u);
  CloseHandle(info.hProcess);
}

// A program named only by its name is the one on PATH: one of that name in the
// folder the program was started from, or beside the program, never runs.
TEST(Processes, ABareNameIsLookedUpOnPathAlone) {
  dorvtest::TempDir here, bin;
  // Writes a shell script that exits with the given code and makes it executable for its owner.
  const auto script = [](const std::filesystem::path& file, int code) {
    dorvtest::WriteFile(file, "#!/bin/sh\nexit " + std::to_string(code) + "\n");
    ::chmod(file.c_str(), 0700);
  };
  script(here / "dorv-probe", 9);
  script(here / "dorv-here-only", 9);
  // The copies in the current folder exit with 9 and the one on PATH with 5, so the exit code
  // shows which file ran.
  script(here / "xdg-open", 9);
  script(bin / "dorv-probe", 5);
  const std::filesystem::path started = std::filesystem::current_path();
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The current folder becomes here and PATH holds only bin; both are put back at the end, and the
  // checks in between use EXPECT only, so the restoring is always reached.
  std::filesystem::current_path(here.path());
  ::setenv("PATH", bin.path().c_str(), 1);

  struct Row {
    std::wstring line;
    DWORD expected;  // exit code, or the error when it does not start
    bool starts;
  };
  // Only the helper's file name: its folder is not on PATH, so this bare name must not be found
  // beside the running program.
  const std::wstring child = Wide(std::filesystem::path(WIN32_CHILD).filename().string());
  const Row rows[] = {
      {L"dorv-probe", 5, true},                          // PATH's, not the current folder's
      {L"dorv-here-only", ERROR_FILE_NOT_FOUND, false},  // only in the current folder
      {child + L" exit 7", ERROR_FILE_NOT_FOUND, false},  // only beside the program
      {kChild + L" exit 7", 7, true},                     // an absolute path as given
      {L"./dorv-here-only", 9, true},                     // a relative path as given
  };
  for (const Row& row : rows) {
    std::wstring line = row.line;
    STARTUPINFOW startup{};
    PROCESS_INFORMATION info{};
    const BOOL ok = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info);
    EXPECT_EQ(ok != FALSE, row.starts) << WideToUtf8(row.line);
    if (ok) EXPECT_EQ(Finish(info), row.expected) << WideToUtf8(row.line);
    else EXPECT_EQ(GetLastError(), row.expected) << WideToUtf8(row.line);
  }
  // xdg-open exists only in the current folder, which the lookup skips, so no path comes back.
  EXPECT_EQ(win32::FindProgram(L"xdg-open"), "");

  // The shell's launcher looks a bare name up the same way.
  win32::Launcher::SetMode(win32::Launcher::Mode::Real);
  // The first two rows again through ShellExecuteExW: the copy on PATH runs and exits with 5, and
  // the name found only in the current folder does not start.
  for (const Row& row : {rows[0], rows[1]}) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpFile = row.line.c_str();
    info.nShow = 1;
    const BOOL ok = ShellExecuteExW(&info);
    EXPECT_EQ(ok != FALSE, row.starts) << WideToUtf8(row.line);
    if (!ok) continue;
    EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, row.expected);
    CloseHandle(info.hProcess);
  }
  win32::Launcher::SetMode(win32::Launcher::Mode::Record);
  ::setenv("PATH", path.c_str(), 1);
  std::filesystem::current_path(started);
}

TEST(Processes, TerminateKillsAndSetsTheCode) {
  dorvtest::TempDir dir;
  std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  PROCESS_INFORMATION info = Start(L"hold-event DorvTerminateTest " + Wide(fifo));
  // The child writes to the FIFO once it is up, and opening the reading end blocks until then.
  std::ifstream(fifo).ignore();  // the child is up
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  // A process that is still running reads as STILL_ACTIVE.
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_TRUE(TerminateProcess(info.hProcess, 77));
  EXPECT_EQ(Finish(info), 77u);
}

TEST(NamedEventsAcrossProcesses, SeenFromAnotherProcessAndFreedWhenItIsKilled) {
  dorvtest::TempDir dir;
  std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The child creates the named event and writes "created" followed by its last error to the FIFO.
  PROCESS_INFORMATION info = Start(L"hold-event \"Dorv Start Running Event\" " + Wide(fifo));
  std::string report;
  std::getline(std::ifstream(fifo), report);
  EXPECT_EQ(report, "created 0");

  HANDLE second = CreateEventW(nullptr, TRUE, TRUE, L"Dorv Start Running Event");
  ASSERT_TRUE(second);
  // The child's event is found by name from this process.
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  CloseHandle(second);
  HANDLE opened = OpenEventW(SYNCHRONIZE, FALSE, L"Dorv Start Running Event");
  EXPECT_TRUE(opened);
  CloseHandle(opened);

  ::kill(static_cast<pid_t>(info.dwProcessId), SIGKILL);  // a crash: nothing is closed by the child
  // A process killed by a signal ends with 128 plus the signal number.
  EXPECT_EQ(Finish(info), 128u + SIGKILL);
  // The event went away with its only holder even though the child never closed it, so a new
  // create reports ERROR_SUCCESS.
  EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, L"Dorv Start Running Event"), nullptr);
  HANDLE fresh = CreateEventW(nullptr, TRUE, TRUE, L"Dorv Start Running Event");
  ASSERT_TRUE(fresh);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

  // And the other way round: the child now finds ours.
  PROCESS_INFORMATION child = Start(L"hold-event \"Dorv Start Running Event\" " + Wide(fifo));
  std::getline(std::ifstream(fifo), report);
  // This time the child's code differs from the first run's 0, because the event that this process
  // holds already exists.
  EXPECT_EQ(report, "created 183");
  TerminateProcess(child.hProcess, 1);
  Finish(child);
  CloseHandle(fresh);
}

TEST(RegistryAcrossProcesses, TwoWritersLoseNothing) {
  // Both writers start before either one is waited for, so their writes overlap; each writes 40
  // values.
  PROCESS_INFORMATION a = Start(L"reg-write a 40");
  PROCESS_INFORMATION b = Start(L"reg-write b 40");
  EXPECT_EQ(Finish(a), 0u);
  EXPECT_EQ(Finish(b), 0u);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\dorvtest", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD values = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  // 40 values from each writer: neither lost any to the other.
  EXPECT_EQ(values, 80u);
  DWORD data = 0, size = sizeof data;
  EXPECT_EQ(RegQueryValueExW(key, L"B39", nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &size), ERROR_SUCCESS);
  EXPECT_EQ(data, 39u);
  RegCloseKey(key);
}

}  // namespace
