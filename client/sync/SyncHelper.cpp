#include "client/sync/SyncHelper.h"

#include <netdb.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <limits>

#include <juce_cryptography/juce_cryptography.h>

#include "client/core/LogWriter.h"
#include "client/core/account/AccountData.h"
#include "client/core/protocol/ServerDirInfo.h"
#include "client/core/protocol/ServerFileInfo.h"
#include "client/sync/SyncEngineLinks.h"
#include "client/sync/SyncLogic.h"
#include "client/sync/filter/FileWatchMessageFilter.h"
#include "client/sync/filter/ServerUpdateMessageFilter.h"
#include "client/sync/records/OwedFullPull.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/records/SyncRootFolder.h"
#include "client/sync/status/SyncPathList.h"
#include "client/sync/status/SyncStatusTracker.h"
#include "common/AppPaths.h"
#include "common/Md5.h"
#include "common/PathText.h"
#include "common/PrivateFiles.h"
#include "common/StringConvert.h"
#include "win32/Windows.h"

namespace SyncHelper {
namespace {

const juce::String kSeparator = juce::String::charToString(Common::kPathSeparator);

juce::String WithSeparator(juce::String folder) {
  if (!folder.endsWith(kSeparator)) folder += kSeparator;
  return folder;
}

// The service's mail domains whose accounts are VIP accounts.
const char* const kVipMailDomains[] = {"vip.halvorn.com", "vip.halvorn.net", "vip.halvorn.cn", "halvorn.vip"};

juce::String Text(const std::string& text) { return Common::Stdstring_To_String(text); }

// A name holding a NUL would be cut short at it: it becomes the empty name,
// which the pulls refuse as they refuse every name that is no file name.
juce::String NameText(const std::string& name) {
  return name.find('\0') == std::string::npos ? Text(name) : juce::String();
}

}  // namespace

juce::String GetFileMD5(const juce::String& path) {
  // A file that can't be opened or read whole has no digest: none that
  // callers could take for a content. Never waits on a pipe at the path.
  const int fd = open(path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat info {};
  juce::String md5;
  juce::int64 size = 0;
  const bool read = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && DigestOpenFile(fd, md5, size);
  close(fd);
  return read ? md5 : juce::String();
}

int GetPathType(const juce::String& path) {
  const juce::File file(path);
  if (file.exists()) return file.isDirectory() ? PATH_FOLDER : PATH_FILE;
  if (SyncFileDataManager::IsFileInDB(path)) return PATH_FILE;
  if (SyncFileDataManager::IsFolderInDB(path)) return PATH_FOLDER;
  return PATH_UNKNOWN;
}

std::string GetLocalIP() {
  WSADATA data;
  if (WSAStartup(MAKEWORD(1, 1), &data) != 0) return {};
  std::string address;
  char host[256] = {};
  addrinfo hints = {};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (gethostname(host, sizeof host - 1) == 0 && getaddrinfo(host, nullptr, &hints, &found) == 0 && found) {
    char dotted[INET_ADDRSTRLEN] = {};
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    if (inet_ntop(AF_INET, &ipv4->sin_addr, dotted, sizeof dotted)) address = dotted;
  }
  if (found) freeaddrinfo(found);
  WSACleanup();
  return address;
}

juce::String GetLocalComputerName() {
  wchar_t name[80] = {};
  DWORD size = 80;
  if (!GetComputerNameW(name, &size)) return {};
  return juce::String(name);
}

bool IsFileSizeChanged(juce::int64 size, const juce::String& path) { return GetFileSize(path) != size; }

namespace {

juce::int64 ModifiedNs(const struct stat& info) {
  return static_cast<juce::int64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

}  // namespace

bool DigestOpenFile(int fd, juce::String& md5, juce::int64& size) {
  md5_ctxt context;
  md5_init(&context);
  size = 0;
  char buffer[65536];
  for (;;) {
    const ssize_t got = pread(fd, buffer, sizeof buffer, static_cast<off_t>(size));
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    md5_loop(&context, reinterpret_cast<const uint8_t*>(buffer), static_cast<unsigned int>(got));
    size += got;
  }
  uint8_t digest[16];
  md5_result(digest, &context);
  md5 = juce::String::toHexString(digest, sizeof digest, 0);
  return true;
}

bool CopyOpenFile(int fd, const juce::String& path) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return false;
  const int out = open(path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, info.st_mode & 0777);
  if (out < 0) return false;
  char buffer[65536];
  bool written = true;
  for (off_t at = 0; written;) {
    const ssize_t got = pread(fd, buffer, sizeof buffer, at);
    if (got == 0) break;
    if (got < 0) {
      written = errno == EINTR;
      continue;
    }
    for (ssize_t done = 0; written && done < got;) {
      const ssize_t put = write(out, buffer + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      written = put > 0;
      if (written) done += put;
    }
    at += got;
  }
  written = written && fdatasync(out) == 0;
  written = close(out) == 0 && written;
  if (!written) unlink(path.toRawUTF8());
  return written;
}

bool ReadFileOnce(const juce::String& path, FileSnapshot& out, bool& unchanged) {
  // Never waits on a pipe at the path: anything but a plain file is refused below.
  const int fd = open(path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat before {}, after {};
  FileSnapshot read;
  const bool whole = fstat(fd, &before) == 0 && S_ISREG(before.st_mode) && DigestOpenFile(fd, read.md5, read.size) &&
                     fstat(fd, &after) == 0;
  close(fd);
  if (!whole) return false;
  // Unchanged while read: the size read is the file's, and its time then
  // tells a later change from this content.
  unchanged = after.st_size == read.size && ModifiedNs(after) == ModifiedNs(before) &&
              after.st_ctim.tv_sec == before.st_ctim.tv_sec && after.st_ctim.tv_nsec == before.st_ctim.tv_nsec;
  if (unchanged) read.modifiedNs = ModifiedNs(after);
  out = read;
  return true;
}

bool TakeFileSnapshot(const juce::String& path, FileSnapshot& out) {
  // A file written all the time is caught between two writes, or not at all.
  for (int attempt = 0; attempt < 3; ++attempt) {
    FileSnapshot read;
    bool unchanged = false;
    if (!ReadFileOnce(path, read, unchanged)) return false;
    if (unchanged) {
      out = read;
      return true;
    }
  }
  return false;
}

bool HasFileChangedSince(const juce::String& path, juce::int64 size, juce::int64 modifiedNs) {
  struct stat info {};
  if (lstat(path.toRawUTF8(), &info) != 0 || !S_ISREG(info.st_mode)) return true;
  return info.st_size != size || ModifiedNs(info) != modifiedNs;
}

juce::String GetUserFolder(const juce::String& account) {
  CString appData;
  Common::GetAppDataPath(appData);
  return WithSeparator(Common::CString_to_String(appData)) + "users" + kSeparator + account + kSeparator;
}

juce::String GetUserDBPath(const juce::String& account) { return GetUserFolder(account) + "user.db"; }

void ServerDirToSyncFolderData(const ServerDirInfo& dir, SyncFolderData& row) {
  row.m_FolderID = dir.id;
  row.m_OwnerID = dir.ownerId;
  row.m_OwnerAccount = Text(dir.owner);
  row.m_ParentID = dir.parentId;
  row.m_ParentPath = Text(dir.path);
  row.m_FolderName = NameText(dir.dirName);
  row.m_FolderMeno = Text(dir.description);
  row.m_FolderType = dir.type;
  row.m_FolderSysType = dir.sysType;
  row.m_FolderStatus = dir.status;
  row.m_FileSize = dir.filesSize;
  row.m_FileCount = dir.filesCount;
  row.m_FileTotalSize = dir.filesTotalSize;
  row.m_FileTotalCount = dir.filesTotalCount;
  row.m_CreateTime = dir.createTime;
  row.m_UpdateTime = dir.updateTime;
  row.m_VersionValue = Text(dir.versionValue);
  row.m_VersionType = dir.versionType;
}

juce::int64 GetFileSize(const juce::String& path) { return juce::File(path).getSize(); }

void ServerFileToSyncFileData(const ServerFileInfo& file, SyncFileData& row) {
  row.m_FileID = file.id;
  row.m_FilePath = Text(file.path);
  row.m_FileType = file.type;
  row.m_FileStatus = file.status;
  row.m_FileMeno = Text(file.description);
  row.m_UpdateTime = file.updateTime;
  row.m_CreateTime = file.createTime;
  row.m_OwnerID = file.ownerId;
  row.m_OwnerAccount = Text(file.owner);
  row.m_CreateID = file.creatorId;
  row.m_CreatorAccount = Text(file.creator);
  row.m_ParentID = file.parentId;
  row.m_FileName = NameText(file.fileName).replaceCharacter('?', ' ');
  row.m_VersionValue = Text(file.versionValue);
  row.m_VersionType = file.versionType;
  row.m_DocType = file.doc.type;
  row.m_Md5 = Text(file.doc.md5);
  row.m_FileSize = file.doc.size;
  row.m_URL = Text(file.doc.URL);
  row.m_SizeLimit = file.sizeLimit;
  row.m_RenewLimit = 0;
  row.m_Duration = 0;
}

juce::String GetDownloadTempDirectory() {
  // DORV_STAGING_DIR moves it: the program folder may be read-only, and
  // processes that share a program folder (tests) must not share staged files.
  const char* custom = std::getenv("DORV_STAGING_DIR");
  const juce::String folder = custom && *custom
                                  ? WithSeparator(juce::String::fromUTF8(custom))
                                  : WithSeparator(Common::CString_to_String(Common::GetAppPath())) + "temp" + kSeparator;
  // Downloads in flight are the user's alone: the folder is made 0700, and
  // one an earlier run left open to others is closed.
  if (Common::MakePrivateFolder(folder.dropLastCharacters(1).toStdString())) return folder;
  WriteLog(ErrorLog, "SyncHelper::GetDownloadTempDirectory", "Create temp directory failed: " + folder);
  return {};
}

juce::String GetVersionNumber(const juce::String& version) {
  const int bar = version.indexOfChar('|');
  return bar >= 1 ? version.substring(bar + 1) : juce::String();
}

namespace {

// The leading digits' value, held at the largest number rather than wrapping:
// a version out of range compares as the highest, never as a negative one.
juce::int64 VersionNumberValue(const juce::String& number) {
  constexpr juce::int64 kMost = std::numeric_limits<juce::int64>::max();
  juce::int64 value = 0;
  for (auto p = number.getCharPointer(); !p.isEmpty() && *p >= '0' && *p <= '9'; ++p) {
    const int digit = static_cast<int>(*p - '0');
    if (value > (kMost - digit) / 10) return kMost;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

int CompareVersionValue(const juce::String& a, const juce::String& b) {
  if (a == b) return 0;
  const juce::String numberA = GetVersionNumber(a), numberB = GetVersionNumber(b);
  if (numberA == numberB) return 0;
  return VersionNumberValue(numberA) > VersionNumberValue(numberB) ? 1 : -1;
}

void RefreshTrayWhenIdle() {
  SyncStatusTracker* tracker = GetSyncStatusTracker();
  const SyncEngineLinks links = GetSyncEngineLinks();
  if (!links.isEngineIdle || !links.isEngineIdle()) return;
  // Nothing is queued: what a full pull queued has run.
  OwedFullPull::SettleWhenIdle();
  // A full pull still owed in this run is asked of the server-update filter,
  // which makes it and tries again while the service fails it; not while a
  // local change is still on its way to the up side, which the pull would
  // take for one the service lacks.
  SyncLogic* logic = GetSyncLogic();
  ServerUpdateMessageFilter* filter = logic ? logic->GetServerUpdateMessageFilter() : nullptr;
  FileWatchMessageFilter* reports = logic ? logic->GetFileWatchMessageFilter() : nullptr;
  if (filter && (!reports || reports->GetMessageCount() == 0) && OwedFullPull::AskAgainWhenIdle()) {
    filter->AddVersion(SyncRootFolder::GetInstance()->GetGlobalVersion());
    return;
  }
  if (!tracker) return;
  tracker->ClearTransfers();
  // With nothing queued nothing is syncing, whatever the status cache still
  // holds of paths the engine left without a final state: the tray shows
  // synced (an error stays shown), with no flash of syncing first.
  tracker->UpdateSyncStateFromRoot(true);
}

CString WidePath(const juce::String& path) {
  // Read to the terminator, never written.
  std::wstring wide;
  for (juce::String::CharPointerType at = path.getCharPointer(); !at.isEmpty();)
    wide.push_back(static_cast<wchar_t>(at.getAndAdvance()));
  return CString(wide);
}

bool IsUnderFolder(const juce::String& folder, const juce::String& path) {
  if (folder.isEmpty() || path.isEmpty()) return false;
  const juce::String root = WithSeparator(folder);
  juce::String parent = WithSeparator(Common::String_GetParentPath(path));
  while (parent.length() >= root.length()) {
    if (parent == root) return true;
    const juce::String next = WithSeparator(Common::String_GetParentPath(parent));
    if (next == parent) break;  // no separator left to climb by
    parent = next;
  }
  return false;
}

bool IsAtOrUnderFolder(const juce::String& folder, const juce::String& path) {
  return path == folder || IsUnderFolder(folder, path);
}

juce::String ReplacePrefix(const juce::String& path, const juce::String& oldFolder, const juce::String& newFolder) {
  if (path == oldFolder) return newFolder;
  if (IsUnderFolder(oldFolder, path)) return newFolder + path.substring(oldFolder.length());
  return path;
}

bool IsFileOccupied(const juce::String& path) {
  HANDLE file = CreateFileW(WidePath(path), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

void ReportFileTooBig(const juce::String& path) {
  const int limit = GetAccountData()->GetUserConfig().UC_FileSizeLimit;
  if (ISyncNotifyUI* sink = GetSyncNotifyUI()) {
    SyncNotifyInfo info;
    info.type = SNT_FILE_TOO_BIG;
    info.a = path;
    info.b = juce::String(limit / 1048576);
    sink->NotifySyncEvent(info);
    sink->NotifyPathStatus(path, SYNC_PATH_FAILED);
  }
  if (SyncPathList* tips = GetSyncTipList()) tips->AddUnique(path, TIP_FILE_TOO_BIG);
}

bool IsDiskSpaceLow(const juce::String& path) {
  if (path.isEmpty()) return false;
  ULARGE_INTEGER freeToCaller{};
  if (!win32::GetFreeSpaceOfPath(WidePath(path), &freeToCaller)) return false;
  return static_cast<juce::int64>(freeToCaller.QuadPart) < kLowDiskSpaceBytes;
}

juce::String ShortenFileName(const juce::String& name) {
  if (name.isEmpty()) return {};
  juce::String base = name, extension;
  const int dot = name.lastIndexOfChar('.');
  if (dot >= 1) {
    base = name.substring(0, dot);
    extension = name.substring(dot);
  }
  if (extension.length() > 4) extension = extension.substring(0, 4);
  if (base.length() > 20) base = base.substring(0, 2) + "..." + base.substring(base.length() - 2);
  return base + extension;
}

bool IsFolderEmpty(const juce::String& path) {
  if (path.isEmpty()) {
    WriteMessageLog(ErrorLog, "sFolderPath is Empty");
    return false;
  }
  return PathIsDirectoryEmptyW(WidePath(path)) != FALSE;
}

bool IsVip(const juce::String& userName) {
  if (userName.isEmpty()) return false;
  const int at = userName.lastIndexOfChar('@');
  if (at <= 0) {
    WriteMessageLog(ErrorLog, "IsVip username is Error, UserName is " + userName);
    return false;
  }
  const juce::String domain = userName.substring(at + 1).toLowerCase();
  for (const char* vip : kVipMailDomains)
    if (domain == vip) return true;
  return false;
}

void LogDownloadFromServer(juce::int64 id, const juce::String& fileName, const juce::String& op,
                           const juce::String& versionValue, const juce::String& type) {
  WriteMessageLog(NormalLog, "Download From Server,Type is " + type + ",fileName is " + fileName +
                                 ",VersionValue is " + versionValue + ",Op is " + op + ",Id is " + juce::String(id));
}

bool IsIgnoredFileName(const juce::String& name) {
  const juce::String lower = name.toLowerCase();
  return lower == "thumbs.db" || lower == "desktop.ini";
}

bool MoveWithoutReplace(const juce::String& from, const juce::String& to) {
  return MoveFileW(WidePath(from), WidePath(to)) != FALSE;
}

juce::String FreeCopyPath(const juce::String& path) {
  const juce::File file(path);
  const juce::String stem = file.getFileNameWithoutExtension(), extension = file.getFileExtension();
  const juce::File parent = file.getParentDirectory();
  for (int n = 1; n < 10000; ++n) {
    const juce::File copy = parent.getChildFile(stem + " (" + juce::String(n) + ")" + extension);
    const juce::String candidate = copy.getFullPathName();
    SyncFileData row;
    SyncFolderData folderRow;
    if (!copy.exists() && !SyncFileDataManager::SelectSyncFileData(candidate, row) &&
        !SyncFileDataManager::SelectSyncFolderData(candidate, folderRow))
      return candidate;
  }
  return {};
}

}  // namespace SyncHelper
