#include <sys/stat.h>

#include "client/core/LogWriter.h"
#include "client/sync/SyncEngineLinks.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/ops/down/DownOpSupport.h"
#include "client/sync/ops/down/SyncDownloadFileOp.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "win32/Windows.h"

bool SyncDownloadFileOp::ClearEmptyFolderAtName() {
  static const char* kTag = "SyncDownloadFileOp::ClearEmptyFolderAtName";
  const juce::String& target = m_sDownloadFilePath;
  // Asked without following a link: a link at the name is never a folder here.
  struct stat info {};
  if (lstat(target.toRawUTF8(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  // A folder that holds anything, or that the user made and that is still
  // to go up, is the user's: the file then waits beside it as before.
  if (!SyncHelper::IsFolderEmpty(target)) return false;
  const auto pending = GetSyncEngineLinks().isPathPending;
  if (pending && pending(target)) return false;
  // Left at a name the service gave a file, it would hold the name for
  // good: every try of the file finds the folder there and gives up.
  DownOps::Ignore(target, target, DownOps::IGNORE_DELETE);
  if (!RemoveDirectoryW(target.toWideCharPointer())) {
    DownOps::Unignore(target, target, DownOps::IGNORE_DELETE);
    WriteLog(ErrorLog, kTag, "the empty folder at the file's name could not be removed, path is " + target);
    return false;
  }
  SyncFileDataManager::DeleteFolderByPath(target);
  WriteLog(KeyPoint, kTag, "an empty folder left at the file's name made room for it, path is " + target);
  return true;
}
