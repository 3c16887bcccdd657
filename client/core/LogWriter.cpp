#include "client/core/LogWriter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/AppPaths.h"
#include "common/PrivateFiles.h"
#include "common/StringConvert.h"

namespace {

// A second start of the program writes its exit's lines into the running
// instance's log, and a trim puts a copy in the file's place: every write
// holds the log folder's lock, which all processes share, so that no line
// lands in a file that is being replaced.
class FolderLock {
 public:
  explicit FolderLock(int fd) : m_fd(fd) {
    if (m_fd < 0) return;  // no folder yet: the log's own creation follows
    while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~FolderLock() {
    if (m_fd >= 0) ::flock(m_fd, LOCK_UN);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  const int m_fd;
};

bool WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

const char* LevelWord(int level) {
  switch (level) {
    case KeyPoint: return "KeyPoint: ";
    case ErrorLog: return "ErrorLog: ";
    case NormalLog: return "NormalLog: ";
    default: return "";
  }
}

// Values in a line come from outside too (paths, replies, requests): control
// characters and Unicode line breaks are written as escapes, so that each
// write stays one line and none can forge another. Works on the line's UTF-8
// bytes: U+0080-U+009F are C2 80-9F there, U+2028 and U+2029 E2 80 A8/A9.
void AppendOneLine(std::string& out, const char* text, size_t length) {
  static const char kHex[] = "0123456789abcdef";
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* const end = p + length;
  while (p < end) {
    // The plain run up to the next byte that may need an escape, copied at once.
    const unsigned char* run = p;
    while (p < end && *p >= 0x20 && *p != 0x7F && *p != 0xC2 && *p != 0xE2) ++p;
    out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
    if (p == end) break;
    const unsigned char c = *p;
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += '\t';
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else if (c == 0xC2 && end - p >= 2 && p[1] >= 0x80 && p[1] <= 0x9F) {
      out += "\\x";
      out += kHex[p[1] >> 4];
      out += kHex[p[1] & 15];
      ++p;
    } else if (c == 0xE2 && end - p >= 3 && p[1] == 0x80 && (p[2] == 0xA8 || p[2] == 0xA9)) {
      out += p[2] == 0xA8 ? "\\u2028" : "\\u2029";
      p += 2;
    } else {
      out += static_cast<char>(c);
    }
    ++p;
  }
}

void AppendOneLine(std::string& out, const juce::String& text) {
  AppendOneLine(out, text.toRawUTF8(), text.getNumBytesAsUTF8());
}


bool IsKnownLevel(int level) { return level >= KeyPoint && level <= NormalLog; }

// "[" + local date and time with seconds, 12-hour clock + "]  ". Made once a
// second per thread: the engine logs many lines a second from each thread.
const std::string& Stamp() {
  thread_local juce::int64 second = -1;
  thread_local std::string text;
  const juce::int64 now = juce::Time::currentTimeMillis() / 1000;
  if (now != second) {
    second = now;
    text = ("[" + juce::Time(now * 1000).toString(true, true, true, false) + "]  ").toStdString();
  }
  return text;
}

// The start of a line: its level word (none for an unknown level) and stamp.
std::string LineStart(int level) {
  std::string line;
  line.reserve(256);
  line += LevelWord(level);
  line += Stamp();
  return line;
}

CLogWriter& ProcessLog() {
  // Never destroyed: threads and static destructors may still write at exit.
  static CLogWriter* log = [] {
    CString folder;
    Common::GetAppDataPath(folder);
    return new CLogWriter(Common::CString_to_String(folder), "dorv.log");
  }();
  return *log;
}

}  // namespace

CLogWriter::CLogWriter(juce::String folder, juce::String fileName)
    : m_folder(std::move(folder)),
      m_fileName(std::move(fileName)),
      m_path(GetFile().getFullPathName().toStdString()) {}

CLogWriter::~CLogWriter() {
  CloseLocked();
  if (m_folderFd >= 0) ::close(m_folderFd);
}

juce::File CLogWriter::GetFile() const { return juce::File(m_folder).getChildFile(m_fileName); }

int CLogWriter::FolderFdLocked() {
  if (m_folderFd < 0) m_folderFd = ::open(m_folder.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return m_folderFd;
}

void CLogWriter::CloseLocked() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

bool CLogWriter::WriteLocked(const juce::String& text) {
  return m_fd >= 0 && WriteAll(m_fd, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

bool CLogWriter::OpenLocked(const juce::String& welcome) {
  if (m_fd >= 0) return true;
  // The log names the user's paths: folder and file are the user's alone.
  if (!Common::MakePrivateFolder(m_folder.toStdString())) return false;
  juce::FileLogger::trimFileSize(GetFile(), kMaxSize);
  m_fd = win32::OpenPrivateFile(m_path, O_WRONLY | O_APPEND | O_CLOEXEC);
  struct stat st = {};
  if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
    CloseLocked();
    return false;
  }
  m_device = st.st_dev;
  m_inode = st.st_ino;
  juce::String header;
  header << "\r\n**********************************************************\r\n"
         << welcome << "\r\nLog started: " << juce::Time::getCurrentTime().toString(true, true) << "\r\n";
  WriteLocked(header);
  return true;
}

bool CLogWriter::ReopenIfReplacedLocked() {
  // Another process's trim, or a user, may have put another file in the
  // log's place: lines go to the file under the name.
  struct stat st = {};
  if (::stat(m_path.c_str(), &st) == 0 && st.st_dev == m_device && st.st_ino == m_inode) return true;
  CloseLocked();
  m_fd = win32::OpenPrivateFile(m_path, O_WRONLY | O_APPEND | O_CLOEXEC);
  if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
    CloseLocked();
    return false;
  }
  m_device = st.st_dev;
  m_inode = st.st_ino;
  return true;
}

void CLogWriter::CheckLogFileSize(int lines) {
  const juce::ScopedLock guard(m_lock);
  const FolderLock processes(FolderFdLocked());
  CheckLogFileSizeLocked(lines);
}

void CLogWriter::CheckLogFileSizeLocked(int lines) {
  m_writeCount += lines;
  if (m_writeCount < kCheckEvery) return;
  TrimLocked();
  m_writeCount = 0;
}

void CLogWriter::TrimLocked() {
  const juce::File file = GetFile();
  if (file.getSize() < kMaxSize) return;
  juce::FileLogger::trimFileSize(file, kTrimmedSize);
  Common::MakePrivateFile(file.getFullPathName().toStdString());  // the trimmed copy is a new file
  ReopenIfReplacedLocked();
}

bool CLogWriter::Init(const juce::String& welcome) {
  const juce::ScopedLock guard(m_lock);
  const FolderLock processes(FolderFdLocked());
  return OpenLocked(welcome);
}

void CLogWriter::Free() {
  const juce::ScopedLock guard(m_lock);
  CloseLocked();
}

void CLogWriter::Append(std::string line) {
  line += "\r\n";
  std::unique_lock<std::mutex> queue(m_queueLock);
  m_pending += line;
  ++m_pendingLines;
  const juce::uint64 mine = ++m_queued;
  // While another thread writes, the line waits to go with the next write.
  m_written.wait(queue, [&] { return m_done >= mine || !m_writing; });
  if (m_done >= mine) return;
  m_writing = true;
  std::string batch;
  batch.swap(m_pending);
  const int lines = m_pendingLines;
  m_pendingLines = 0;
  const juce::uint64 upto = m_queued;
  queue.unlock();
  WriteBatch(batch, lines);
  queue.lock();
  m_done = upto;
  m_writing = false;
  m_written.notify_all();
}

void CLogWriter::WriteBatch(const std::string& batch, int lines) {
  const juce::ScopedLock guard(m_lock);
  const FolderLock processes(FolderFdLocked());
  if (!OpenLocked("ReCreateLog") || !ReopenIfReplacedLocked()) return;
  CheckLogFileSizeLocked(lines);
  WriteAll(m_fd, batch.data(), batch.size());
}

void CLogWriter::Write(int level, const juce::String& function, const juce::String& message) {
  std::string line = LineStart(level);
  line += "Function: ";
  AppendOneLine(line, function);
  line += ",Message: ";
  AppendOneLine(line, message);
  Append(std::move(line));
}

void CLogWriter::WriteErrorCode(const juce::String& function, const juce::String& code, const juce::String& message) {
  std::string line = LineStart(ErrorLog);
  line += "Function: ";
  AppendOneLine(line, function);
  line += ",ErrorCode: ";
  AppendOneLine(line, code);
  line += ",Message: ";
  AppendOneLine(line, message);
  Append(std::move(line));
}

void CLogWriter::WriteMessage(int level, const juce::String& message) {
  std::string line = LineStart(level);
  line += IsKnownLevel(level) ? "Message: " : "Function: Message: ";
  AppendOneLine(line, message);
  Append(std::move(line));
}

bool InitLog(const juce::String& welcome) { return ProcessLog().Init(welcome); }

void WriteLog(int level, const juce::String& function, const juce::String& message) {
  ProcessLog().Write(level, function, message);
}

void WriteErrorCodeLog(const juce::String& function, const juce::String& code, const juce::String& message) {
  ProcessLog().WriteErrorCode(function, code, message);
}

void WriteMessageLog(int level, const juce::String& message) { ProcessLog().WriteMessage(level, message); }

void FreeLog() { ProcessLog().Free(); }
