#include "client/sync/ops/down/UnchangedFileDeletion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "client/core/LogWriter.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/ops/SyncResult.h"
#include "client/sync/ops/down/DownSyncDeleteFolderOp.h"

namespace DownOps {

namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Writes what the removed file held to a new file at path, or at a free
// copy name beside it when the name is taken; the place written, or "".
juce::String PutBack(int fd, const juce::String& path) {
  if (SyncHelper::CopyOpenFile(fd, path)) return path;
  struct stat taken {};
  if (lstat(path.toRawUTF8(), &taken) == 0) {
    const juce::String place = SyncHelper::FreeCopyPath(path);
    if (place.isNotEmpty() && SyncHelper::CopyOpenFile(fd, place)) return place;
  }
  WriteMessageLog(ErrorLog, "The edit that came while its file was deleted could not be put back, path is " + path);
  return {};
}

}  // namespace

UnchangedFileDeletion DeleteUnchangedFile(SyncDownBaseOperation& op, DownSyncTask* task, const juce::String& path,
                                          const juce::String& md5, const juce::String& reportPath,
                                          juce::String* keptAt) {
  const int fd = open(path.toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return UnchangedFileDeletion::Deleted;
    WriteMessageLog(ErrorLog, "The file to delete can not be opened, path is " + path);
    return UnchangedFileDeletion::Failed;
  }
  struct stat held {}, atPath {};
  juce::String now;
  juce::int64 size = 0;
  // Judged a moment ago: the file still standing there must still hold that content.
  if (fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || !SyncHelper::DigestOpenFile(fd, now, size) || now != md5 ||
      lstat(path.toRawUTF8(), &atPath) != 0 || !SameFile(held, atPath)) {
    close(fd);
    return UnchangedFileDeletion::Changed;
  }
  const int deleted = DownSyncDeleteFolderOp::DeleteLocalItem(op, task, path, reportPath);
  UnchangedFileDeletion result = deleted == SYNC_RESULT_SUCCESS                     ? UnchangedFileDeletion::Deleted
                                 : deleted == SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN ? UnchangedFileDeletion::Occupied
                                                                                     : UnchangedFileDeletion::Failed;
  // Still linked somewhere, the file was moved away rather than removed: it
  // is where the user put it.
  if (result == UnchangedFileDeletion::Deleted && fstat(fd, &held) == 0 && held.st_nlink == 0 &&
      (!SyncHelper::DigestOpenFile(fd, now, size) || now != md5)) {
    WriteMessageLog(KeyPoint, "The file changed while it was deleted, the user's edit is put back, path is " + path);
    const juce::String place = PutBack(fd, path);
    if (keptAt) *keptAt = place;
    result = UnchangedFileDeletion::KeptEdit;
  }
  close(fd);
  return result;
}

}  // namespace DownOps
