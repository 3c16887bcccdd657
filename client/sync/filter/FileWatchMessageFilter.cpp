#include "client/sync/filter/FileWatchMessageFilter.h"

#include <sys/stat.h>

#include <algorithm>
#include <deque>

#include "client/core/LogWriter.h"
#include "client/core/account/AccountData.h"
#include "client/core/context/GlobalContext.h"
#include "client/sync/LocalPathGuard.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/SyncLogic.h"
#include "client/sync/filter/NamesBeforeFolderRenames.h"
#include "client/sync/ops/down/SyncDownloadFileOp.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/status/SyncPathList.h"
#include "client/sync/tasks/UpSyncTask.h"
#include "client/sync/watcher/WatcherStatusMarks.h"
#include "common/PathText.h"
#include "common/StringConvert.h"

namespace {

constexpr int kStatusInStep = 1;
// Folder renames remembered to follow the changes delivered after them.
constexpr size_t kFolderRenamesKept = 256;

// Appends a folder rename or move to a list of recent ones, dropping the
// oldest past the bound.
template <typename Recent>
void KeepRecent(Recent& recent, typename Recent::value_type item) {
  recent.push_back(std::move(item));
  if (recent.size() > kFolderRenamesKept) recent.pop_front();
}
const char* const kFunction = "FileWatchMessageFilter::";

juce::String J(const CString& text) { return Common::CString_to_String(text); }

using SyncHelper::IsAtOrUnderFolder;
using SyncHelper::ReplacePrefix;

void Log(int level, const char* translator, const juce::String& message) {
  WriteLog(level, juce::String(kFunction) + translator, message);
}

// A change of an item that is gone again, and not under a folder renamed
// since: its removal or rename, delivered after it, carries what is left.
void LogGone(const char* translator, const juce::String& path) {
  Log(NormalLog, translator, "The path is gone, nothing of it to send, path is " + path);
}

void MarkInStep(const juce::String& path) { WatcherStatus::SetPathStatus(path, kStatusInStep); }

// Before a folder's rename is queued: a move out of the folder or a removal
// in it of an item that a relocation inside the folder brought to its place
// (renamed, then moved out or removed), that relocation already taken behind
// the rename. It goes behind as well, from the folder's new name: sent ahead,
// it finds no row where only that relocation brings the rows (a move goes up
// as a new item), and the relocation then finds its item gone, so the
// service keeps it at its old place.
bool LeavesAfterRelocationBehind(FileWatchMessage& queued, const juce::String& newPath, const juce::String& oldPath,
                                 const std::vector<std::unique_ptr<FileWatchMessage>>& behind) {
  const bool removal = queued.m_nType == WATCHER_EVENT_REMOVED;
  if ((!removal && queued.m_nType != WATCHER_EVENT_MOVED) || !SyncHelper::IsUnderFolder(oldPath, queued.m_sSrcPath))
    return false;
  const juce::String source = ReplacePrefix(queued.m_sSrcPath, oldPath, newPath);
  const bool follows = std::any_of(behind.begin(), behind.end(), [&source](const auto& earlier) {
    return (earlier->m_nType == WATCHER_EVENT_RENAMED || earlier->m_nType == WATCHER_EVENT_MOVED) &&
           earlier->m_sPath != earlier->m_sSrcPath && IsAtOrUnderFolder(earlier->m_sPath, source);
  });
  if (!follows) return false;
  queued.m_sSrcPath = source;
  if (removal) queued.m_sPath = source;
  return true;
}

}  // namespace

FileWatchMessageFilter::FileWatchMessageFilter(const juce::String& name, IUpTaskQueue* upManager,
                                               ProgramChangeIgnoreList* ignoreList)
    : juce::Thread(name),
      m_pIgnoreList(ignoreList),
      m_pUpManager(upManager),
      m_hExited(CreateEventW(nullptr, TRUE, FALSE, nullptr)),  // stays set: a second stop finds it ended
      m_hWake(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
  if (m_pUpManager) m_pUpManager->AddWaiter(m_hWake);
  startThread();
}

FileWatchMessageFilter::~FileWatchMessageFilter() {
  m_bExit.store(true);
  SetEvent(m_hWake);
  // The turn in progress (one message) ends on its own; the thread must be gone
  // before the queue and events are.
  waitForThreadToExit(-1);
  if (m_pUpManager) m_pUpManager->RemoveWaiter(m_hWake);
  CloseHandle(m_hWake);
  CloseHandle(m_hExited);
}

void FileWatchMessageFilter::Append(std::unique_ptr<FileWatchMessage> message, CFileSystemEventArgs* args) {
  {
    const juce::ScopedLock guard(m_lock);
    message->m_sDeliveredPath = message->m_sPath;
    message->m_sDeliveredSrcPath = message->m_sSrcPath;
    if (message->m_nType == WATCHER_EVENT_ADDED || message->m_nType == WATCHER_EVENT_MODIFIED ||
        message->m_nType == WATCHER_EVENT_REMOVED)
      message->m_nFolderRenamesBefore = m_folderRenamesRecorded;
    if (message->m_nType == WATCHER_EVENT_MOVED) message->m_nFolderRenamesBeforeMove = m_folderRenamesRecorded;
    if (message->m_nType != WATCHER_EVENT_REMOVED) ResolvePathLocked(*message);
    m_messages.push_back(std::move(message));
    NoteQueued(args);
  }
  SetEvent(m_hWake);
}

// The translation may start the moment the lock is let go, before the
// delivery returns: the report must not still count as held back then. A
// folder rename's look at the folder would leave a new folder in it to the
// report of that very rename, and nothing would send it.
void FileWatchMessageFilter::NoteQueued(CFileSystemEventArgs* args) {
  if (args && args->m_queued) args->m_queued();
}

void FileWatchMessageFilter::OnFileAdded(CFileSystemEventArgs* args) {
  auto message = std::make_unique<FileWatchMessage>();
  message->m_nType = WATCHER_EVENT_ADDED;
  message->m_sPath = message->m_sSrcPath = J(args->m_path);
  message->m_nPathType = SyncHelper::GetPathType(message->m_sPath);
  WriteMessageLog(KeyPoint, "FileWatch add, Path is " + message->m_sPath);
  Append(std::move(message), args);
}

void FileWatchMessageFilter::OnFileDeleted(CFileSystemEventArgs* args) {
  auto message = std::make_unique<FileWatchMessage>();
  message->m_nType = WATCHER_EVENT_REMOVED;
  message->m_sPath = message->m_sSrcPath = J(args->m_path);
  WriteMessageLog(KeyPoint, "FileWatch Deleted, Path is " + message->m_sPath);
  Append(std::move(message), args);
}

void FileWatchMessageFilter::OnFileChanged(CFileSystemEventArgs* args) {
  auto message = std::make_unique<FileWatchMessage>();
  message->m_nType = WATCHER_EVENT_MODIFIED;
  message->m_sPath = message->m_sSrcPath = J(args->m_path);
  message->m_nPathType = SyncHelper::GetPathType(message->m_sPath);
  WriteMessageLog(KeyPoint, "FileWatch Changed, Path is " + message->m_sPath);
  Append(std::move(message), args);
}

void FileWatchMessageFilter::OnFileRenamed(CFileSystemEventArgs* args) {
  auto* renamed = dynamic_cast<CRenamedEventArgs*>(args);
  if (!renamed) return;
  auto message = std::make_unique<FileWatchMessage>();
  message->m_nType = WATCHER_EVENT_RENAMED;
  message->m_sPath = J(renamed->m_path);
  message->m_sSrcPath = J(renamed->m_oldPath);
  message->m_nPathType = SyncHelper::GetPathType(message->m_sPath);
  WriteMessageLog(KeyPoint,
                  "FileWatch Rename, Old Path is " + message->m_sSrcPath + ", NewPath is " + message->m_sPath);
  {
    const juce::ScopedLock guard(m_lock);
    message->m_sDeliveredPath = message->m_sPath;
    message->m_sDeliveredSrcPath = message->m_sSrcPath;
    // The folder renames recorded so far were made before this one.
    message->m_nFolderRenamesBefore = m_folderRenamesRecorded;
    ResolvePathLocked(*message);
    // Renamed again before this report came (by case, then to another name),
    // the new name is gone and tells no kind: a stored folder's rows tell
    // what left. Unrecorded, the rename would be missing between the rows'
    // name and the later names, and what is below found under none of them.
    int kind = message->m_nPathType;
    if (kind == SyncHelper::PATH_UNKNOWN && KindInDatabase(message->m_sSrcPath, 0) == SyncHelper::PATH_FOLDER)
      kind = SyncHelper::PATH_FOLDER;
    // So does a folder the user moved to the old name a moment before: the
    // rows know it at the place it left.
    if (kind == SyncHelper::PATH_UNKNOWN && IsFolderMovedToLocked(message->m_sSrcPath)) kind = SyncHelper::PATH_FOLDER;
    // A stored file renamed and then swapped for a folder at its new name is
    // no folder rename: the paths below the new name never had the old one.
    if (kind == SyncHelper::PATH_FOLDER && !SyncFileDataManager::IsFileInDB(message->m_sSrcPath)) {
      KeepRecent(m_folderRenames, {message->m_sSrcPath, message->m_sPath});
      ++m_folderRenamesRecorded;
      // A folder move whose listing found nothing is found again by the walk
      // of the folder's later relocation, at the names the rename gives its
      // places (the queued changes at the old place take them too). The old
      // place itself the folder had left: a folder renamed from there is
      // another. One renamed to it takes the name the move freed, which its
      // own translation sees to by the names before the rename.
      for (auto& [newPlace, oldPlace] : m_unlistedMoves) {
        if (oldPlace == message->m_sPath) continue;
        newPlace = ReplacePrefix(newPlace, message->m_sSrcPath, message->m_sPath);
        if (SyncHelper::IsUnderFolder(message->m_sSrcPath, oldPlace))
          oldPlace = ReplacePrefix(oldPlace, message->m_sSrcPath, message->m_sPath);
      }
      // So is a rename kept for that walk, in the folder at its new name.
      CarryKeptRenamesLocked(message->m_sSrcPath, message->m_sPath);
    }
    message->m_nFolderRenamesBefore = m_folderRenamesRecorded;
    if (kind == SyncHelper::PATH_FOLDER) {
      const juce::String& from = message->m_sSrcPath;
      message->m_bAddedAtSource = std::any_of(m_messages.begin(), m_messages.end(), [&from](const auto& queued) {
        return queued->m_nType == WATCHER_EVENT_ADDED && queued->m_sPath == from;
      });
    }
    const bool straightBack = kind == SyncHelper::PATH_FOLDER && DropWayOutOfRenameStraightBackLocked(*message);
    auto behind = RewriteQueuedForRename(message->m_sPath, message->m_sSrcPath, kind);
    if (straightBack) message->m_sSrcPath = message->m_sPath;
    m_messages.push_back(std::move(message));
    for (auto& change : behind) m_messages.push_back(std::move(change));
    NoteQueued(args);
  }
  SetEvent(m_hWake);
}

void FileWatchMessageFilter::OnFileMoved(CFileSystemEventArgs* args) {
  auto* moved = dynamic_cast<CRenamedEventArgs*>(args);
  if (!moved) return;
  auto message = std::make_unique<FileWatchMessage>();
  message->m_nType = WATCHER_EVENT_MOVED;
  message->m_sPath = J(moved->m_path);
  message->m_sSrcPath = J(moved->m_oldPath);
  message->m_nPathType = SyncHelper::GetPathType(message->m_sPath);
  WriteMessageLog(KeyPoint,
                  "FileWatch Move, Old Path is " + message->m_sSrcPath + ", NewPath is " + message->m_sPath);
  Append(std::move(message), args);
}

bool FileWatchMessageFilter::IsFolderMovedToLocked(const juce::String& path) const {
  if (std::any_of(m_unlistedMoves.begin(), m_unlistedMoves.end(), [&](const auto& move) { return move.first == path; }))
    return true;
  // Its report not translated yet: the place it left tells the kind.
  return std::any_of(m_messages.begin(), m_messages.end(), [&](const auto& queued) {
    return queued->m_nType == WATCHER_EVENT_MOVED && queued->m_sPath == path &&
           (queued->m_nPathType == SyncHelper::PATH_FOLDER ||
            KindInDatabase(queued->m_sSrcPath, 0) == SyncHelper::PATH_FOLDER);
  });
}

// Paths are rewritten by their leading folder only, so a name that merely
// contains the old path's text elsewhere stays as it is.
std::vector<std::unique_ptr<FileWatchMessage>> FileWatchMessageFilter::RewriteQueuedForRename(
    const juce::String& newPath, const juce::String& oldPath, int pathType) {
  std::vector<std::unique_ptr<FileWatchMessage>> behind;
  // Where the moves kept ahead of the rename took a folder known by an
  // earlier name.
  std::vector<juce::String> keptAhead;
  for (auto it = m_messages.begin(); it != m_messages.end();) {
    FileWatchMessage& queued = **it;
    if (pathType == SyncHelper::PATH_FILE) {
      if ((queued.m_nType == WATCHER_EVENT_ADDED || queued.m_nType == WATCHER_EVENT_MODIFIED) &&
          queued.m_sPath == oldPath) {
        queued.m_sPath = queued.m_sSrcPath = newPath;
        queued.m_nPathType = SyncHelper::GetPathType(newPath);
        behind.push_back(std::move(*it));
        it = m_messages.erase(it);
        continue;
      }
      ++it;
      continue;
    }
    if (pathType == SyncHelper::PATH_FOLDER) {
      // A change inside the folder goes behind its rename: the service knows
      // the folder by the new name only once the rename is up, and a new
      // sub-folder sent first would find no folder of that name and make one.
      bool inside = false;
      switch (queued.m_nType) {
        case WATCHER_EVENT_ADDED:
        case WATCHER_EVENT_MODIFIED:
          if (IsAtOrUnderFolder(oldPath, queued.m_sPath)) {
            inside = queued.m_sPath != oldPath;
            queued.m_sPath = ReplacePrefix(queued.m_sPath, oldPath, newPath);
            queued.m_sSrcPath = queued.m_sPath;
            // Read when the path may have been gone already.
            queued.m_nPathType = SyncHelper::GetPathType(queued.m_sPath);
          }
          break;
        case WATCHER_EVENT_RENAMED:
          if (SyncHelper::IsUnderFolder(oldPath, queued.m_sSrcPath)) {
            inside = true;
            queued.m_sSrcPath = ReplacePrefix(queued.m_sSrcPath, oldPath, newPath);
            queued.m_sPath = ReplacePrefix(queued.m_sPath, oldPath, newPath);
          }
          break;
        case WATCHER_EVENT_MOVED: {
          // Moved away from the very name the folder takes, into the folder:
          // the service holds that name until the move has emptied it and the
          // old folder's removal is up. Behind the rename, that removal would
          // go behind it too, under the rename's own new name, and the
          // service would give the folder another. The move stays ahead,
          // under the names before the rename.
          // The folder may be known only by a name it had before an earlier
          // rename still to go up (renamed, then moved): its way on from there
          // within the folder stays ahead too. Behind the rename, that move's
          // walk and the old folder's removal again would name the old folder
          // by the rename's new name, which the up queue takes for the renamed
          // folder's: the files went up anew.
          const bool onFromKeptAhead =
              std::find(keptAhead.begin(), keptAhead.end(), queued.m_sSrcPath) != keptAhead.end();
          if (SyncHelper::IsUnderFolder(oldPath, queued.m_sPath) &&
              (onFromKeptAhead || (IsAtOrUnderFolder(newPath, queued.m_sSrcPath) &&
                                   IsStoredBeforeEarlierRenamesLocked(queued.m_sSrcPath, oldPath, newPath)))) {
            if (queued.m_sNamedBeforeRename.isEmpty()) queued.m_sNamedBeforeRename = queued.m_sPath;
            if (onFromKeptAhead) queued.m_bSourceNamedBeforeRename = true;
            if (onFromKeptAhead || !SyncFileDataManager::IsFolderInDB(queued.m_sSrcPath))
              keptAhead.push_back(queued.m_sPath);
            break;
          }
          if (IsAtOrUnderFolder(oldPath, queued.m_sPath)) {
            inside = queued.m_sPath != oldPath;
            queued.m_sPath = ReplacePrefix(queued.m_sPath, oldPath, newPath);
            // Moved within the folder, the source goes behind the rename with
            // it: left at the old path, it names a place the rows leave with
            // the rename, and the move would go up as a new file.
            if (inside && SyncHelper::IsUnderFolder(oldPath, queued.m_sSrcPath))
              queued.m_sSrcPath = ReplacePrefix(queued.m_sSrcPath, oldPath, newPath);
          }
          break;
        }
        default: break;
      }
      // Delivered while the program's own rename of the folder stood, the
      // message was found at the new name already; the report of that rename
      // is this one. It goes behind it with the rest of the folder's changes,
      // or it would be sent ahead of a change delivered before it (a move of
      // a file that a rename delivered before it brought to its source).
      if (!inside && queued.m_nType != WATCHER_EVENT_REMOVED && queued.m_sDeliveredPath != queued.m_sPath &&
          SyncHelper::IsUnderFolder(oldPath, queued.m_sDeliveredPath) && IsAtOrUnderFolder(newPath, queued.m_sPath))
        inside = true;
      if (!inside && LeavesAfterRelocationBehind(queued, newPath, oldPath, behind)) inside = true;
      if (inside) {
        behind.push_back(std::move(*it));
        it = m_messages.erase(it);
        continue;
      }
    }
    ++it;
  }
  return behind;
}

bool FileWatchMessageFilter::IsStoredBeforeEarlierRenamesLocked(const juce::String& folder, const juce::String& oldPath,
                                                                const juce::String& newPath) const {
  if (SyncFileDataManager::IsFolderInDB(folder)) return true;
  // The rename being read is recorded already: undone, it would name the
  // renamed folder itself.
  auto earlier = m_folderRenames;
  if (!earlier.empty() && earlier.back() == std::make_pair(oldPath, newPath)) earlier.pop_back();
  const auto names = NamesBeforeFolderRenames(earlier, folder);
  return std::any_of(names.begin(), names.end(),
                     [](const juce::String& name) { return SyncFileDataManager::IsFolderInDB(name); });
}

void FileWatchMessageFilter::ClearFileWatchMessage() {
  {
    const juce::ScopedLock guard(m_lock);
    m_messages.clear();
    m_folderRenames.clear();
    m_unlistedMoves.clear();
    m_renamesGoneOn.clear();
    m_movesNamedBeforeRename.clear();
    m_heldRemovals.clear();
    m_removalsAwaitingFolders.clear();
    m_releasedHops.clear();
    m_swapsSent.clear();
    m_additionsSent.clear();
  }
  WriteMessageLog(KeyPoint, "ClearFileWatchMessage");
}

void FileWatchMessageFilter::SignExit() {
  m_bExit.store(true);
  SetEvent(m_hWake);
  WriteLog(NormalLog, "FileWatchMessageFilter::SignExit", "Before Exit");
  if (isThreadRunning()) WaitForSingleObject(m_hExited, kExitWaitMs);
  WriteLog(NormalLog, "FileWatchMessageFilter::SignExit", "After Exit");
}

bool FileWatchMessageFilter::IsPathQueued(const juce::String& path) {
  const juce::ScopedLock guard(m_lock);
  for (const auto& message : m_messages) {
    if (message->m_sPath == path || message->m_sSrcPath == path) return true;
  }
  return false;
}

bool FileWatchMessageFilter::IsPathArriving(const juce::String& path) {
  const juce::ScopedLock guard(m_lock);
  return std::any_of(m_messages.begin(), m_messages.end(), [&path](const auto& message) {
    return (message->m_nType == WATCHER_EVENT_RENAMED || message->m_nType == WATCHER_EVENT_MOVED) &&
           message->m_sPath == path && message->m_sSrcPath != path;
  });
}

bool FileWatchMessageFilter::IsPathLeaving(const juce::String& path) {
  const juce::ScopedLock guard(m_lock);
  return std::any_of(m_messages.begin(), m_messages.end(), [&path](const auto& message) {
    if (message->m_nType == WATCHER_EVENT_REMOVED) return message->m_sPath == path;
    return (message->m_nType == WATCHER_EVENT_RENAMED || message->m_nType == WATCHER_EVENT_MOVED) &&
           message->m_sSrcPath == path;
  });
}

bool FileWatchMessageFilter::IsPathLeftAndBackOnQueuedMessages(const juce::String& path) {
  const juce::ScopedLock guard(m_lock);
  // Where the folder that left the path is, after each message in turn;
  // empty before it left.
  juce::String at;
  for (const auto& message : m_messages) {
    const juce::String& source = message->m_sSrcPath;
    if (message->m_nType == WATCHER_EVENT_REMOVED) {
      if (at.isNotEmpty() && IsAtOrUnderFolder(message->m_sPath, at)) return false;
      continue;
    }
    if (message->m_nType != WATCHER_EVENT_RENAMED && message->m_nType != WATCHER_EVENT_MOVED) continue;
    if (at.isEmpty()) {
      if (source == path) at = message->m_sPath;
      continue;
    }
    // It, or a folder it is in, renamed or moved.
    if (IsAtOrUnderFolder(source, at)) at = ReplacePrefix(at, source, message->m_sPath);
  }
  return at == path;
}

int FileWatchMessageFilter::GetMessageCount() {
  const juce::ScopedLock guard(m_lock);
  return static_cast<int>(m_messages.size());
}

std::vector<FileWatchMessage> FileWatchMessageFilter::GetMessages() {
  const juce::ScopedLock guard(m_lock);
  std::vector<FileWatchMessage> copies;
  for (const auto& message : m_messages) copies.push_back(*message);
  return copies;
}

void FileWatchMessageFilter::OnWatchError(CFileSystemEventArgs* args) {
  WriteMessageLog(KeyPoint, "FileWatch lost changes, the folder is looked at again: " + J(args->m_path));
  m_bRescanDue.store(true);
  SetEvent(m_hWake);
}

void FileWatchMessageFilter::run() {
  while (!m_bExit.load()) {
    // After the messages queued before it: the walk finds what they did not say.
    if (m_bRescanDue.load() && !m_bHold.load() && m_bRun.load() && GetMessageCount() == 0) {
      m_bRescanDue.store(false);
      if (m_rescan) m_rescan();
      continue;
    }
    // Every change of these sets the wake event.
    if (m_bHold.load() || !m_bRun.load() || GetMessageCount() == 0) {
      // A removal waiting for a report that never came is looked at again soon.
      const bool waiting = HasRemovalsAwaitingFolders();
      if (waiting && !m_bHold.load() && m_bRun.load() && (!m_pUpManager || m_pUpManager->HoldForTranslation())) {
        ReleaseRemovalsAwaitingTooLong();
        if (m_pUpManager) m_pUpManager->EndTranslation();
      }
      WaitForSingleObject(m_hWake, waiting ? kBusyWaitMs : m_nIdleWaitMs.load());
      continue;
    }
    if (m_pUpManager && !m_pUpManager->HoldForTranslation()) {
      // An up operation runs; its queues stay as they are until it is done.
      WaitForSingleObject(m_hWake, kBusyWaitMs);
      continue;
    }
    // A burst's changes go in one hold: the pumps then find them queued
    // together instead of taking turns with each one.
    const juce::uint32 start = juce::Time::getMillisecondCounter();
    if (!TranslateFrontMessage()) WriteMessageLog(KeyPoint, "end Checking message");
    while (!m_bExit.load() && !m_bHold.load() && m_bRun.load() && GetMessageCount() > 0 && !m_bWaitForWatcher &&
           juce::Time::getMillisecondCounter() - start < kHoldBurstMs)
      TranslateFrontMessage();
    if (m_pUpManager) m_pUpManager->EndTranslation();
    // The report the front message waits for is on its way from the watcher,
    // whose delivery wakes this.
    if (m_bWaitForWatcher) WaitForSingleObject(m_hWake, kBusyWaitMs);
  }
  SetEvent(m_hExited);
}

bool FileWatchMessageFilter::TranslateFrontMessage() {
  const juce::ScopedLock guard(m_lock);
  if (m_messages.empty()) return false;
  std::unique_ptr<FileWatchMessage> front = std::move(m_messages.front());
  m_messages.erase(m_messages.begin());
  const bool relocation = front->m_nType == WATCHER_EVENT_MOVED || front->m_nType == WATCHER_EVENT_RENAMED;
  FileWatchMessage delivered = relocation ? *front : FileWatchMessage{};
  m_bWaitForWatcher = false;
  Translate(std::move(*front));
  // The wait's clock runs for one front message only: a message that did
  // not wait (or waited its time out) ends it, and no stale start cuts the
  // next wait short (the queue cleared under a waiting one).
  if (!m_bWaitForWatcher) m_waitingSince.reset();
  if (relocation && m_bWaitForWatcher) m_messages.insert(m_messages.begin(), std::make_unique<FileWatchMessage>(std::move(delivered)));
  return true;
}

void FileWatchMessageFilter::ResolvePathLocked(FileWatchMessage& message) {
  if (juce::File(message.m_sPath).exists()) {
    if (message.m_nPathType == SyncHelper::PATH_UNKNOWN) message.m_nPathType = SyncHelper::GetPathType(message.m_sPath);
    return;
  }
  // The program's own folder renames and moves count from the moment it made
  // them: the user's changes inside may be reported before the watcher's
  // report of the folder's relocation itself.
  // A rename's or move's source is not followed through that relocation
  // itself: it would name the place the item went, and it would go from there
  // to there.
  // Nor through those reported before it: they were made before the item left
  // its source, and a folder that took a name one of them freed is another
  // (renamed from there, the rename went up from the folder they moved away).
  const std::pair<juce::String, juce::String> own{message.m_sSrcPath, message.m_sPath};
  const bool relocation = message.m_nType == WATCHER_EVENT_RENAMED || message.m_nType == WATCHER_EVENT_MOVED;
  // A move keeps its own count of the folder renames reported before it.
  const juce::uint64 renamesBefore = message.RenamesBefore();
  // A folder move queued behind this rename goes up under a name a later
  // rename takes from the folder (it is kept ahead of that rename, see
  // RewriteQueuedForRename): the folder must stand at that name on the
  // service when the move goes, so this rename goes up to it. Followed on
  // through the later rename, the two went up as one, the name never stood
  // there, and the move's new folder went to the later name, into the folder
  // that still held it on the service.
  const bool folderRename = message.m_nType == WATCHER_EVENT_RENAMED;
  auto keptForMove = [this](const juce::String& name) {
    return std::any_of(m_messages.begin(), m_messages.end(), [&name](const auto& queued) {
      return queued->m_nType == WATCHER_EVENT_MOVED && SyncHelper::IsUnderFolder(name, queued->m_sNamedBeforeRename);
    });
  };
  bool keptName = false;
  auto follow = [&](juce::String path, bool source) {
    juce::uint64 number = m_folderRenamesRecorded - m_folderRenames.size();
    bool freedBefore = false;
    for (const auto& entry : m_folderRenames) {
      ++number;
      if (source && entry == own) continue;
      if (!source && folderRename && number > renamesBefore && entry.first == path && keptForMove(path)) {
        keptName = true;
        return path;
      }
      // Nor is a rename's or move's target, which it named when those were
      // made already: a folder that took a name one of them freed is another
      // (a folder moved to a name renamed away minutes before, and renamed on
      // at once, went as an addition of where that old rename led).
      if (relocation && number <= renamesBefore) continue;
      // Nor is an item added or changed at the very name a folder rename
      // reported before it freed: it came there after the folder left, and
      // taken for the folder it went as the addition of whatever stands at
      // the folder's new name now.
      if (!relocation && number <= message.m_nFolderRenamesBefore && path == entry.first) {
        freedBefore = true;
        continue;
      }
      // Nor is a source through the renames after one that brought another
      // folder to its name, or to a folder's above it: the item had left
      // that name, and the renames from it since are that folder's. (A
      // folder moved into its sibling, which then took the freed name and
      // was renamed on: followed, the move's source named the sibling's new
      // name, and the old folder's removal went nowhere.)
      if (source && !IsAtOrUnderFolder(entry.first, path) && IsAtOrUnderFolder(entry.second, path)) break;
      path = ReplacePrefix(path, entry.first, entry.second);
    }
    if (!m_pIgnoreList) return path;
    const juce::String followed = m_pIgnoreList->FollowRelocations(path);
    // An item the user brought to a place the program then moved it from
    // itself (what a folder held, joining the service's folder of the same
    // name elsewhere, goes item by item, and the folder is removed) arrived
    // where it went. Left at the old place, a move there found its folder
    // gone and deleted the file on the service, while the device kept it
    // with no row. (A change of content comes with the program's own report
    // of the move.)
    if (source || followed != path || message.m_nType == WATCHER_EVENT_MODIFIED || freedBefore) return followed;
    return m_pIgnoreList->PlaceAfterOwnMove(path);
  };
  const juce::String path = follow(message.m_sPath, false);
  if (keptName) {
    // Gone on from there by a folder rename: a folder.
    message.m_sSrcPath = follow(message.m_sSrcPath, true);
    message.m_nPathType = SyncHelper::PATH_FOLDER;
    return;
  }
  const juce::File found(path);
  if (path == message.m_sPath || !found.exists()) {
    // Gone for good: the database may still tell its kind.
    if (message.m_nPathType == SyncHelper::PATH_UNKNOWN) message.m_nPathType = SyncHelper::GetPathType(message.m_sPath);
    return;
  }
  const int type = found.isDirectory() ? SyncHelper::PATH_FOLDER : SyncHelper::PATH_FILE;
  message.m_sSrcPath = relocation ? follow(message.m_sSrcPath, true) : path;
  message.m_sPath = path;
  message.m_nPathType = type;
}

std::vector<juce::String> FileWatchMessageFilter::EarlierPathsLocked(const juce::String& path, bool standsNow) const {
  return NamesBeforeFolderRenames(m_folderRenames, path, standsNow);
}

int FileWatchMessageFilter::KindInDatabase(const juce::String& path, int isFile, bool standsNow) const {
  auto kind = [isFile](const juce::String& p) {
    if (isFile != 0 && SyncFileDataManager::IsFileInDB(p)) return SyncHelper::PATH_FILE;
    if (isFile != 1 && SyncFileDataManager::IsFolderInDB(p)) return SyncHelper::PATH_FOLDER;
    return SyncHelper::PATH_UNKNOWN;
  };
  const int own = kind(path);
  if (own != SyncHelper::PATH_UNKNOWN) return own;
  std::vector<juce::String> earlier;
  {
    const juce::ScopedLock guard(m_lock);
    earlier = EarlierPathsLocked(path, standsNow);
  }
  // The rows went up with some of those renames and not with the later ones:
  // the newest name stored is the item's.
  for (const juce::String& before : earlier) {
    const int found = kind(before);
    if (found != SyncHelper::PATH_UNKNOWN) return found;
  }
  return SyncHelper::PATH_UNKNOWN;
}

bool FileWatchMessageFilter::IsInDatabase(const juce::String& path, int isFile) const {
  return KindInDatabase(path, isFile) != SyncHelper::PATH_UNKNOWN;
}

void FileWatchMessageFilter::Translate(FileWatchMessage message) {
  if (message.m_nType != WATCHER_EVENT_REMOVED) {
    const juce::ScopedLock guard(m_lock);
    ResolvePathLocked(message);
  }
  if (message.m_nType != WATCHER_EVENT_REMOVED && LocalPathGuard::IsThroughLink(message.m_sPath)) {
    Log(NormalLog, "Translate", "A symbolic link is not synced, path is " + message.m_sPath);
    return;
  }
  // Renamed or moved again before this report came through: the new place is
  // gone, but the item still left the old one. It goes as what the old place
  // was known as, and the later report of where it went follows from there.
  const bool relocation = message.m_nType == WATCHER_EVENT_RENAMED || message.m_nType == WATCHER_EVENT_MOVED;
  if (relocation) FollowSourceThroughOwnRelocations(message);
  if (relocation) TakeSourceWhereItsRowStillIs(message);
  if (message.m_nType == WATCHER_EVENT_MOVED) TakeSourceWhereQueuedRenamesTakeIt(message);
  if (relocation && message.m_nPathType != SyncHelper::PATH_FILE && message.m_nPathType != SyncHelper::PATH_FOLDER)
    message.m_nPathType = KindOfSource(message.m_sSrcPath, message.m_nPathType);
  switch (message.m_nType) {
    case WATCHER_EVENT_ADDED: TranslateAddEvent(message); break;
    case WATCHER_EVENT_REMOVED: TranslateDeleteEvent(message); break;
    case WATCHER_EVENT_MODIFIED: TranslateChangedEvent(message); break;
    case WATCHER_EVENT_RENAMED: TranslateRenameEvent(message); break;
    case WATCHER_EVENT_MOVED: TranslateMoveEvent(message); break;
    default: break;
  }
}

// The account's limit; a limit not known yet (0) limits nothing.
bool FileWatchMessageFilter::IsFileTooBig(const juce::String& path) {
  AccountData* account = GetAccountData();
  if (!account) return false;
  juce::int64 limit = account->GetUserConfig().UC_FileSizeLimit;
  if (limit <= 0) return false;
  return SyncHelper::GetFileSize(path) > limit;
}

void FileWatchMessageFilter::TranslateAddEvent(const FileWatchMessage& message) {
  const juce::String& p = message.m_sPath;
  if (ReplacesOtherKind(p, message.m_nPathType)) return;
  if (IsOwnChange(message, WATCHER_EVENT_ADDED) || IsDownloadPlacedUnseen(message)) {
    MarkInStep(p);
    Log(NormalLog, "TranslateAddEvent", "AddEvent By download File or the program, path is " + p);
    return;
  }
  if (message.m_nPathType == SyncHelper::PATH_FILE) {
    if (IsFileTooBig(p)) {
      SyncHelper::ReportFileTooBig(p);
      return;
    }
    // A new folder's first listing reports the file at its last name, ahead
    // of the move or rename that brought it there: that relocation carries it.
    // Not so the program's own move of a file no row knows, made from where
    // the user just put it (what a folder held, joining the service's folder
    // of the same name elsewhere): its report sends nothing, and the file
    // never went up. (A download's hidden copy taking its name is the
    // service's file, whose row may be still to come.)
    const juce::String& delivered = message.m_sDeliveredPath;
    const bool ownMoveOfNewFile = m_pIgnoreList && delivered.isNotEmpty() && delivered != p &&
                                  !SyncDownloadFileOp::IsPartName(Common::String_GetFileName(delivered)) &&
                                  !SyncFileDataManager::IsFileInDB(p) &&
                                  m_pIgnoreList->PlaceAfterOwnMove(delivered) == p;
    if (IsPathArriving(p) && !ownMoveOfNewFile) {
      Log(NormalLog, "TranslateAddEvent", "A queued rename or move brings the file, path is " + p);
      return;
    }
    AddFileContentMessage(p, message.m_nType);
    NoteAdditionSent(p);
  } else if (message.m_nPathType == SyncHelper::PATH_FOLDER) {
    AddMessage(p, p, juce::String(), message.m_nType, 0);
    NoteAdditionSent(p);
  } else {
    LogGone("TranslateAddEvent", p);
  }
}

namespace {

// The inode of the item itself at path (never one a link leads to); 0 when none.
juce::uint64 InodeAt(const juce::String& path) {
  struct stat info {};
  return lstat(path.toRawUTF8(), &info) == 0 ? static_cast<juce::uint64>(info.st_ino) : 0;
}

}  // namespace

int FileWatchMessageFilter::KindStandingAt(const juce::String& path) {
  struct stat info {};
  if (lstat(path.toRawUTF8(), &info) != 0) return SyncHelper::PATH_UNKNOWN;
  if (S_ISDIR(info.st_mode)) return SyncHelper::PATH_FOLDER;
  return S_ISREG(info.st_mode) ? SyncHelper::PATH_FILE : SyncHelper::PATH_UNKNOWN;
}

void FileWatchMessageFilter::NoteAdditionSent(const juce::String& path) {
  const juce::uint64 inode = InodeAt(path);
  if (inode == 0) return;
  const juce::uint32 now = juce::Time::getMillisecondCounter();
  if (now - m_additionsSweptAt >= 1000) {
    m_additionsSweptAt = now;
    for (auto it = m_additionsSent.begin(); it != m_additionsSent.end();)
      it = now - it->second.second >= kSwapReportWindowMs ? m_additionsSent.erase(it) : std::next(it);
  }
  m_additionsSent[path] = {inode, now};
}

bool FileWatchMessageFilter::IsRemovalOfEarlierItem(const juce::String& path) {
  const auto it = m_additionsSent.find(path);
  if (it == m_additionsSent.end()) return false;
  const auto [inode, at] = it->second;
  m_additionsSent.erase(it);
  // Unlinked, the item sent would not stand there now: the removal was of
  // whatever stood there before it.
  return juce::Time::getMillisecondCounter() - at < kSwapReportWindowMs && InodeAt(path) == inode;
}

bool FileWatchMessageFilter::ReplacesOtherKind(const juce::String& path, int pathType) {
  // A folder now where the database knows a file (or the other way round):
  // the old item goes on the service first, then the new one is added with
  // everything in it. Without the delete the service would keep the old item
  // and give the new one another name. The program itself never leaves such
  // a pair (its rows follow its changes), so this comes before the ignore
  // list, whose entries of the path it must not take for its own. Under a
  // folder renamed a moment later, the old item's row still has the name it
  // had before the rename.
  if (pathType != SyncHelper::PATH_FILE && pathType != SyncHelper::PATH_FOLDER) return false;
  const int stored = KindInDatabase(path, -1);
  if (pathType == SyncHelper::PATH_FOLDER && stored == SyncHelper::PATH_FILE) {
    // The file was renamed or moved away and that is still to go up (its row
    // keeps the old name until then): the folder took a free name. Removed on
    // the service, the file would go up again as a new one after the rename.
    if (m_pUpManager && m_pUpManager->IsFileLeaving(path)) return false;
    Log(KeyPoint, "ReplacesOtherKind", "A file was replaced by a folder, path is " + path);
    AddMessage(path, path, juce::String(), WATCHER_EVENT_REMOVED, 1);
    QueueTreeAdd(path);
    NoteSwapSent(path);
    return true;
  }
  if (pathType == SyncHelper::PATH_FILE && stored == SyncHelper::PATH_FOLDER) {
    Log(KeyPoint, "ReplacesOtherKind", "A folder was replaced by a file, path is " + path);
    // What the program made in the folder went with it, reported or not.
    if (m_pIgnoreList) m_pIgnoreList->ForgetAdditionsAt(path);
    AddMessage(path, path, juce::String(), WATCHER_EVENT_REMOVED, 0);
    QueueFileAdd(path);
    NoteSwapSent(path);
    return true;
  }
  return false;
}

void FileWatchMessageFilter::NoteSwapSent(const juce::String& path) {
  const juce::uint32 now = juce::Time::getMillisecondCounter();
  for (auto it = m_swapsSent.begin(); it != m_swapsSent.end();)
    it = now - it->second >= kSwapReportWindowMs ? m_swapsSent.erase(it) : std::next(it);
  m_swapsSent[path] = now;
}

bool FileWatchMessageFilter::IsRemovalOfSwapSent(const juce::String& path) {
  const auto it = m_swapsSent.find(path);
  if (it == m_swapsSent.end()) return false;
  const bool recent = juce::Time::getMillisecondCounter() - it->second < kSwapReportWindowMs;
  m_swapsSent.erase(it);
  // Gone again, the new item's removal is the user's own.
  return recent && juce::File(path).exists();
}

void FileWatchMessageFilter::TranslateDeleteEvent(const FileWatchMessage& message) {
  const juce::String& p = message.m_sPath;
  if (m_pIgnoreList && m_pIgnoreList->CheckAndRemove(p, p, WATCHER_EVENT_REMOVED, !IsLeftByFolderMove(p))) {
    Log(NormalLog, "TranslateDeleteEvent", "TranslateDeleteEvent By download File or the program, path is " + p);
    return;
  }
  if (IsRemovalOfSwapSent(p)) {
    Log(NormalLog, "TranslateDeleteEvent", "The swap's removal went with its folder's rename, path is " + p);
    return;
  }
  if (IsRemovalOfEarlierItem(p)) {
    Log(NormalLog, "TranslateDeleteEvent", "The removal is of an item before the one sent up already, path is " + p);
    return;
  }
  if (FileStandsAgain(p)) return;
  if (QueuedFolderStands(p)) return;
  // A folder moved here, or below here, whose old place's removal waited for
  // the report that took it on: this removal is that report.
  ReleaseHeldRemovals(p, juce::String());
  ReleaseRemovalsAwaitingFolder(p);
  // What the program made there is gone with the user's removal: its report,
  // if it never came, must not swallow the next item the user puts there.
  if (m_pIgnoreList) m_pIgnoreList->ForgetAdditionsAt(p);
  if (SyncPathList* tips = GetSyncTipList()) tips->RemovePath(p);
  juce::String removed = p;
  int kind = KindAfterOwnRelocations(p, removed);
  if (kind == SyncHelper::PATH_UNKNOWN) kind = KindOfSource(p, SyncHelper::PATH_UNKNOWN);
  if (kind == SyncHelper::PATH_UNKNOWN) {
    removed = PathAfterOwnRelocations(p);
    if (removed != p) kind = KindOfSource(removed, SyncHelper::PATH_UNKNOWN);
  }
  if (kind == SyncHelper::PATH_UNKNOWN) {
    removed = RowPlaceBeforeUnlistedMove(p);
    if (removed != p) kind = KindOfSource(removed, SyncHelper::PATH_UNKNOWN);
  }
  if (kind == SyncHelper::PATH_UNKNOWN) {
    const juce::String row = RowOfRenameKeptOnTrip(message);
    if (row.isNotEmpty()) {
      AddMessage(row, row, juce::String(), message.m_nType, 1);
      return;
    }
    Log(NormalLog, "TranslateDeleteEvent", "Delete Operation can not judge file or folder, the path is " + p);
    return;
  }
  if (removed != p) Log(KeyPoint, "TranslateDeleteEvent", "Removed before its folder was relocated here, now " + removed);
  AddMessage(removed, removed, juce::String(), message.m_nType, kind == SyncHelper::PATH_FILE ? 1 : 0);
}

bool FileWatchMessageFilter::IsLeftByFolderMove(const juce::String& path) {
  SyncFileData row;
  SyncFolderData folder;
  return SyncFileDataManager::SelectSyncFileData(path, row) && row.m_ParentID > 0 &&
         SyncFileDataManager::SelectSyncFolderDataByID(row.m_ParentID, folder) &&
         juce::File(folder.m_FolderPath) != juce::File(path).getParentDirectory();
}

bool FileWatchMessageFilter::FileStandsAgain(const juce::String& path) {
  if (KindStandingAt(path) != SyncHelper::PATH_FILE) return false;
  // A download exchanges its copy with the file at the name in one step,
  // which the watcher reports as two renames. Seen apart (under load), the
  // second, the file's to the copy's name, comes as the file's removal and
  // the copy's addition: the removal is the program's, and the file at the
  // name is the download's (or what the user made of it since, which its
  // own reports carry).
  SyncFileData row;
  if (m_pIgnoreList && SyncFileDataManager::SelectSyncFileData(path, row) && row.m_FileID > 0 &&
      m_pIgnoreList->CheckAndRemove(path, SyncDownloadFileOp::GetPartPath(path, row.m_FileID), WATCHER_EVENT_RENAMED)) {
    MarkInStep(path);
    Log(NormalLog, "TranslateDeleteEvent", "The download's swap came as the file's removal, it is the program's, path is " + path);
    return true;
  }
  // Removed and put there again before this report came through (by the
  // program or the user): the item is still here, changed at most. A file
  // renamed onto the path, reported after the removal, is another item; the
  // removal then stands, and so it does while the watcher still holds back
  // a report of the path (which may be such a rename).
  if (KindOfSource(path, SyncHelper::PATH_UNKNOWN) != SyncHelper::PATH_FILE || IsPathArriving(path) ||
      (m_reportHeld && m_reportHeld(path)))
    return false;
  Log(KeyPoint, "TranslateDeleteEvent", "A file stands at the removed path again, it goes as a change, path is " + path);
  AddFileContentMessage(path, WATCHER_EVENT_MODIFIED);
  return true;
}

bool FileWatchMessageFilter::QueuedFolderStands(const juce::String& path) {
  // The program found a folder of the user's here and queued its addition
  // before the removal of what stood there earlier came through: a file the
  // user swapped for that folder in a folder a pull then moved away, which
  // left the new folder behind at the old place. The rows know nothing at
  // the path, and taken by the queued task's kind the removal went up as
  // the new folder's deletion, and took what it holds off the service. The
  // queued addition sends what stands here; a folder renamed onto the path
  // (queued or still held back) is another item, and the removal stands.
  if (KindStandingAt(path) != SyncHelper::PATH_FOLDER || KindInDatabase(path, -1) != SyncHelper::PATH_UNKNOWN ||
      !m_pUpManager || !m_pUpManager->IsFolderAddQueued(path) || IsPathArriving(path) ||
      (m_reportHeld && m_reportHeld(path)))
    return false;
  Log(KeyPoint, "TranslateDeleteEvent",
      "A folder whose addition is queued stands at the removed path, the removal is of an earlier item, path is " +
          path);
  return true;
}

void FileWatchMessageFilter::FollowSourceThroughOwnRelocations(FileWatchMessage& message) {
  // The user renamed or moved the item inside a folder (or out of it) that
  // the program then renamed or moved for the service: the rows know the
  // item by the folder's new path already. Sent from the old one, the
  // relocation finds nothing known there and goes up as a new item, and the
  // service keeps the item at its old place as well, which this device then
  // never holds.
  // The relocations first: they are few, and every download's rename comes this way.
  const juce::String& source = message.m_sSrcPath;
  const juce::String now = PathAfterOwnRelocations(source);
  if (now == source || KindOfSource(now, SyncHelper::PATH_UNKNOWN) == SyncHelper::PATH_UNKNOWN) return;
  // Known at the source already: by a row or a queued task there, or by a
  // row at a name the folder had before its reported renames. Not by that
  // name when it is the one the program's relocation gives the item: the
  // program renamed the folder there and back, and the rows found are the
  // ones its rename back took along.
  auto stored = [](const juce::String& path) {
    return SyncFileDataManager::IsFileInDB(path) || SyncFileDataManager::IsFolderInDB(path);
  };
  int queuedIsFile = 0;
  if (stored(source) || (m_pUpManager && m_pUpManager->FindTaskByPath(source, queuedIsFile))) return;
  std::vector<juce::String> earlier;
  {
    const juce::ScopedLock guard(m_lock);
    earlier = EarlierPathsLocked(source);
  }
  const auto storedBefore = std::find_if(earlier.begin(), earlier.end(), stored);
  if (storedBefore != earlier.end() && *storedBefore != now) return;
  Log(KeyPoint, "FollowSourceThroughOwnRelocations", "Relocated before its folder was relocated, from " + now);
  message.m_sSrcPath = now;
  // The target went with the folder as well: the relocation's report is
  // still to come, so the item took its new name before the folder moved.
  // It is the place the item took in the relocated folder (where a later
  // report of a rename since takes it from), whatever the user made at the
  // old place after: that is a new item, with its own report.
  if (m_pIgnoreList) message.m_sPath = m_pIgnoreList->FollowRelocations(message.m_sPath);
}

int FileWatchMessageFilter::KindAfterOwnRelocations(const juce::String& path, juce::String& now) const {
  // No row at the path, and one at the place the program's own relocations
  // took it since: the rows are the item's. Asked first, before the names
  // the folder had before its reported renames: the program renamed it there
  // and back, and undoing the first rename leads to these very rows, which
  // would keep the removal at a name no row has (and it would never go up).
  if (SyncFileDataManager::IsFileInDB(path) || SyncFileDataManager::IsFolderInDB(path)) return SyncHelper::PATH_UNKNOWN;
  const juce::String followed = PathAfterOwnRelocations(path);
  if (followed == path) return SyncHelper::PATH_UNKNOWN;
  int kind = SyncHelper::PATH_UNKNOWN;
  if (SyncFileDataManager::IsFileInDB(followed))
    kind = SyncHelper::PATH_FILE;
  else if (SyncFileDataManager::IsFolderInDB(followed))
    kind = SyncHelper::PATH_FOLDER;
  if (kind != SyncHelper::PATH_UNKNOWN) now = followed;
  return kind;
}

juce::String FileWatchMessageFilter::PathAfterOwnRelocations(const juce::String& path) const {
  // The user removed the item, and then the program renamed or moved a
  // folder above it (a change of the service brought down), whose report is
  // still behind this one: the rows name the item by the folder's new path
  // already. Anything standing at that path is another item.
  if (!m_pIgnoreList) return path;
  const juce::String now = m_pIgnoreList->FollowRelocations(path);
  if (now == path || juce::File(now).exists()) return path;
  return now;
}

void FileWatchMessageFilter::TranslateChangedEvent(const FileWatchMessage& message) {
  const juce::String& p = message.m_sPath;
  if (ReplacesOtherKind(p, message.m_nPathType)) return;
  if (IsOwnChange(message, WATCHER_EVENT_MODIFIED)) {
    MarkInStep(p);
    Log(NormalLog, "TranslateChangedEvent", "TranslateChangedEvent By download File or the program, path is " + p);
    return;
  }
  if (message.m_nPathType == SyncHelper::PATH_FILE) {
    if (IsFileTooBig(p)) {
      SyncHelper::ReportFileTooBig(p);
      return;
    }
    AddFileContentMessage(p, WATCHER_EVENT_MODIFIED);
  } else if (message.m_nPathType == SyncHelper::PATH_FOLDER) {
    // A removal and addition merged where the path was gone for a moment (a
    // folder above it renamed): a folder nothing knows is new.
    if (!IsKnownSource(p, 0)) {
      QueueTreeAdd(p);
      return;
    }
    Log(KeyPoint, "TranslateChangedEvent", "ChangedEvent judge File is Folder type, path is " + p);
  } else {
    LogGone("TranslateChangedEvent", p);
  }
}

bool FileWatchMessageFilter::IsOwnChange(const FileWatchMessage& message, int type) {
  if (!m_pIgnoreList) return false;
  // The paths delivered first: they name the very change the program listed.
  // Followed to where the item stands now, they may name a later change of
  // the program's (a download renamed and downloaded again under the new
  // name): taken for this report, that entry is gone when its own report
  // comes, and this one's waits on to swallow the user's next file there.
  const bool moved = message.m_sDeliveredPath.isNotEmpty() &&
                     (message.m_sDeliveredPath != message.m_sPath || message.m_sDeliveredSrcPath != message.m_sSrcPath);
  if (moved && m_pIgnoreList->CheckAndRemove(message.m_sDeliveredSrcPath, message.m_sDeliveredPath, type)) return true;
  return m_pIgnoreList->CheckAndRemove(message.m_sSrcPath, message.m_sPath, type);
}

bool FileWatchMessageFilter::IsDownloadPlacedUnseen(const FileWatchMessage& message) {
  // A download into a folder the program made a moment before: the watcher
  // may list the new folder only once the download's hidden copy has taken
  // the file's name, and then reports neither the copy nor its rename. (While
  // the copy still stands, the rename has not happened: what is at the name
  // is another file.)
  if (!m_pIgnoreList || message.m_nPathType != SyncHelper::PATH_FILE ||
      !m_pIgnoreList->CheckAndRemoveUnseenRename(message.m_sPath, [](const juce::String& source) {
        return SyncDownloadFileOp::IsPartName(Common::String_GetFileName(source)) && !juce::File(source).exists();
      }))
    return false;
  // The rename's entry goes either way: its report never comes. But a file
  // that holds other content than the download stored is one the user put
  // there since (moved over it, say) before the watcher saw the folder.
  SyncFileData row;
  if (!SyncFileDataManager::SelectSyncFileData(message.m_sPath, row) || row.m_Md5.isEmpty()) return true;
  const juce::String md5 = SyncHelper::GetFileMD5(message.m_sPath);
  return md5.isEmpty() || md5.equalsIgnoreCase(row.m_Md5);
}

bool FileWatchMessageFilter::IsOwnRenameOrMove(const FileWatchMessage& message, const char* translator) {
  // A download swaps its hidden copy with the file it replaces: the file
  // that leaves the name for the copy's is the program's doing, whether or
  // not its entry is still listed. Sent up, it would rename the item on the
  // service to the copy's name.
  const bool toPart = SyncDownloadFileOp::IsPartName(Common::String_GetFileName(message.m_sPath));
  if (!IsOwnChange(message, message.m_nType) && !toPart) return false;
  MarkInStep(message.m_sPath);
  MarkInStep(message.m_sSrcPath);
  Log(NormalLog, translator, juce::String(translator) + " By download File or the program, path is " + message.m_sPath);
  return true;
}

bool FileWatchMessageFilter::SplitPairWithOwnHalf(const FileWatchMessage& message) {
  // The watcher reports a move between folders as a removal and an arrival,
  // and pairs the two by the item's name; a removal and an arrival of one
  // name that were two changes fall into a pair as well. The program moves a
  // folder for the service by making it at the new place, moving the files
  // over and removing the old one: both halves its own, listed as such and
  // not as a move. Taken for the user's move, the folder the program made
  // went up as the user's new folder, with files in it, beside the service's.
  if (!m_pIgnoreList) return false;
  const bool delivered = message.m_sDeliveredPath.isNotEmpty();
  const juce::String from = delivered ? message.m_sDeliveredSrcPath : message.m_sSrcPath;
  const juce::String to = delivered ? message.m_sDeliveredPath : message.m_sPath;
  if (from == to) return false;
  // The removal the program listed for a folder covers what left with it,
  // but not a file whose folder the program had moved on before it removed
  // the emptied old place: that file left on its own, the user's move, and
  // its row still waits at the old place for it.
  if (m_pIgnoreList->CheckAndRemove(from, from, WATCHER_EVENT_REMOVED, !IsLeftByFolderMove(from))) {
    Log(KeyPoint, "TranslateMoveEvent", "The program removed the source itself, the move is an arrival, path is " + to);
    FileWatchMessage arrival = message;
    arrival.m_nType = WATCHER_EVENT_ADDED;
    arrival.m_sSrcPath = arrival.m_sPath;
    arrival.m_sDeliveredPath = arrival.m_sDeliveredSrcPath = to;
    TranslateAddEvent(arrival);  // the program's too when it made the item there
    return true;
  }
  if (!m_pIgnoreList->CheckAndRemove(to, to, WATCHER_EVENT_ADDED)) return false;
  Log(KeyPoint, "TranslateMoveEvent", "The program made the target itself, the move is a removal, path is " + from);
  MarkInStep(message.m_sPath);
  FileWatchMessage removal;
  removal.m_nType = WATCHER_EVENT_REMOVED;
  removal.m_sPath = removal.m_sSrcPath = from;
  TranslateDeleteEvent(removal);
  return true;
}

void FileWatchMessageFilter::TranslateRenameEvent(const FileWatchMessage& message) {
  const juce::String& n = message.m_sPath;
  const juce::String& o = message.m_sSrcPath;
  if (IsOwnRenameOrMove(message, "TranslateRenameEvent")) {
    if (message.m_nPathType == SyncHelper::PATH_FOLDER) QueueChangesInRenamedFolder(n, o);
    if (message.m_nPathType == SyncHelper::PATH_FILE) QueueChangeBeforeOwnRename(n, o);
    return;
  }
  if (WaitsForWayBackHome(message)) return;
  if (SourceReplacedAtTarget(message)) return;
  if (message.m_nPathType != SyncHelper::PATH_FILE && TakeOnFolderLeft(n, o, n)) return;
  if (message.m_nPathType == SyncHelper::PATH_FILE) {
    if (!IsKnownSource(o, 1)) {
      QueueNewItemAt(n, SyncHelper::PATH_FILE);
      return;
    }
    // A new file renamed away before its report came, and the program put a
    // synced item at the freed name since (the service's rename of another
    // file onto it): that item never left. Renamed on the service, it would
    // leave the device's copy behind with no row, and the new file would
    // never go up. (One file at both names is the renamed one: a change of
    // case where names are matched without it.)
    if (IsSyncedItemStillAt(o) && InodeAt(o) != InodeAt(n)) {
      Log(KeyPoint, "TranslateRenameEvent", "The synced item still stands at the source, new file is " + n);
      QueueNewItemAt(n, SyncHelper::PATH_FILE);
      return;
    }
    AddMessage(n, o, juce::String(), message.m_nType, 1);
  } else if (message.m_nPathType == SyncHelper::PATH_FOLDER) {
    if (IsRenameFromLeftNameCarried(message)) return;
    if (!IsKnownSource(o, 0)) {
      // A new folder, gone from its name before its addition was read: a
      // folder moved into it went up under its name, kept ahead of this
      // rename (the service holds the moved folder under the name this one
      // takes until the move has emptied it). It goes up under that name
      // first, then the rename takes it on. Taken for a new folder at the
      // new name, it would find the moved folder's name taken, and the
      // move's files would lose their place and go up anew.
      const bool movedIn = IsMoveNamedBeforeRenameUnder(o);
      if (movedIn) {
        Log(KeyPoint, "TranslateRenameEvent",
            "A folder moved in went up under the old name, the folder goes up there first, path is " + o);
        AddMessage(o, o, juce::String(), WATCHER_EVENT_ADDED, 0);
      }
      // That moved folder (or one in it) renamed in turn: it goes up under
      // the name before the renames queued above it, and this rename takes
      // it on from there. Taken for a new folder, its files would go up anew
      // and the move would find its place gone.
      if (movedIn || IsInMoveNamedBeforeRename(m_pUpManager ? m_pUpManager->PathBeforeFolderRenames(o) : o)) {
        QueueMovesOffTheNameTaken(n, o);
        AddMessage(n, o, juce::String(), message.m_nType, 0);
        QueueChangesInRenamedFolder(n, o);
        return;
      }
      // A folder moved here a moment before, gone on by this rename before
      // its move was translated: that move's addition here ran and found
      // nothing, so no row or task knows this place, yet the old place's
      // removal waits for this report. The walk moves the files from their
      // rows and sends that removal behind them. Taken for a new folder, the
      // files would go up anew and the old folder stay on the service.
      if (IsRemovalHeldAtOrUnder(o)) {
        Log(KeyPoint, "TranslateRenameEvent",
            "Renamed on from where a folder moved, its old place waits, path is " + n);
        AddMessage(n, n, juce::String(), WATCHER_EVENT_ADDED, 0);
        NoteAdditionSent(n);
        QueueChangesInRenamedFolder(n, o);
        return;
      }
      QueueNewItemAt(n, SyncHelper::PATH_FOLDER);
      return;
    }
    QueueMovesOffTheNameTaken(n, o);
    AddMessage(n, o, juce::String(), message.m_nType, 0);
    QueueChangesInRenamedFolder(n, o);
  } else if (!KeepRenameInFolderGoneOn(n, o)) {
    LogGone("TranslateRenameEvent", n);
    CarryHeldRemovals(o, n);
  }
}

void FileWatchMessageFilter::CarryHeldRemovals(const juce::String& from, const juce::String& to) {
  const juce::ScopedLock guard(m_lock);
  for (auto& held : m_heldRemovals) {
    if (!IsAtOrUnderFolder(from, held.first) || held.second == to) continue;
    CarryHeldRemovalLocked(held, from, to);
    Log(KeyPoint, "TranslateRenameEvent", "Renamed on and gone, its old place waits for the report from " +
                                              held.first + ", path is " + held.second);
  }
}

void FileWatchMessageFilter::CarryHeldRemovalLocked(std::pair<juce::String, juce::String>& held,
                                                    const juce::String& from, const juce::String& to) {
  const std::pair<juce::String, juce::String> before = held;
  held.first = ReplacePrefix(held.first, from, to);
  // (The move's record took the new name when the rename was reported,
  // if its kind was known then.)
  for (auto& move : m_unlistedMoves)
    if (move == before) move.first = held.first;
  // A rename kept for the walk of the folder's later relocation goes on
  // with the folder: that walk finds the file under the folder's last name.
  CarryKeptRenamesLocked(from, to);
}

void FileWatchMessageFilter::TranslateMoveEvent(const FileWatchMessage& message) {
  const juce::String& n = message.m_sPath;
  const juce::String& o = message.m_sSrcPath;
  if (IsOwnRenameOrMove(message, "TranslateMoveEvent")) {
    if (message.m_nPathType == SyncHelper::PATH_FILE) QueueChangeBeforeOwnRename(n, o);
    return;
  }
  if (SplitPairWithOwnHalf(message)) return;
  if (SourceReplacedAtTarget(message)) return;
  if (message.m_nPathType != SyncHelper::PATH_FILE &&
      TakeOnFolderLeft(n, o, message.m_sNamedBeforeRename.isEmpty() ? n : message.m_sNamedBeforeRename))
    return;
  if (message.m_nPathType == SyncHelper::PATH_FILE) {
    if (!IsKnownSource(o, 1)) {
      if (QueueMoveOutOfMovedFolder(n, o)) return;
      QueueNewItemAt(n, SyncHelper::PATH_FILE);
      return;
    }
    if (IsSyncedItemStillAt(o)) {
      // A removal and an arrival of the same name paired by the watcher,
      // while a download put another synced item at the source since: that
      // item never left. Sent as a move, the service would take it away from
      // the place the device still holds it, and the new file would go up
      // under its id.
      Log(KeyPoint, "TranslateMoveEvent", "The synced item still stands at the source, new file is " + n);
      QueueNewItemAt(n, SyncHelper::PATH_FILE);
      return;
    }
    const OtherItem other = OtherItemAt(n, o);
    if (other != OtherItem::None) {
      // A removal and an arrival of the same name in another folder, paired
      // by the watcher: the file at the target is the synced item the
      // database holds there (the program's own move, say), not the one that
      // left. Sent as a move, it would replace that item on the service with
      // the file the user removed. Changed since (saved anew through a
      // temporary file, whose rename onto it comes as an arrival), the item
      // stays and takes the new content: sent as a move, the removed file
      // would take the item's place on the service, which keeps both under
      // two names, and the device would lose the item.
      Log(KeyPoint, "TranslateMoveEvent",
          juce::String(other == OtherItem::InStep ? "Another synced item stands at the target" : "Another synced item changed at the target") +
              ", removed is " + o);
      FileWatchMessage removal;
      removal.m_nType = WATCHER_EVENT_REMOVED;
      removal.m_sPath = removal.m_sSrcPath = o;
      TranslateDeleteEvent(removal);
      if (other == OtherItem::ChangedInPlace) AddFileContentMessage(n, WATCHER_EVENT_MODIFIED);
      return;
    }
    AddMessage(n, o, juce::String(), message.m_nType, 1);
    QueueContentChangeAfterMove(n, o);
  } else if (message.m_nPathType == SyncHelper::PATH_FOLDER) {
    // Sent as its old place's removal, the service would delete the folder
    // with what goes up into it meanwhile, and the device would keep it all.
    // Kept ahead of a rename above its new place, the move named that place
    // as before the rename, and so does the report of its way back: followed
    // through the rename, the target is where a later trip took the folder.
    const juce::String away = message.m_sNamedBeforeRename.isEmpty() ? n : message.m_sNamedBeforeRename;
    if (FolderMovedStraightBack(away, o, message.m_nFolderRenamesBeforeMove, message.m_sDeliveredSrcPath)) {
      Log(KeyPoint, "TranslateMoveEvent", "The folder was moved straight back, it stays where it was, path is " + o);
      return;
    }
    // The way back of such a folder, renamed on from its old place since:
    // that rename's report follows, and carries the folder with what changed
    // in it. Sent as a tree here, a new folder would take the rename's name
    // first. Gone from its old place with that report still to come, the
    // folder is nowhere the listing would find it, and that report takes it
    // from its rows all the same.
    // So is one taken away from home again by a report still queued: the rows
    // know it at home, and that report takes it on from there. So too while
    // the watcher still holds a report naming home: the folder standing
    // there may be another one that took the name after this one left again
    // (a new folder renamed to it). Listed now, its files went up as new.
    if (message.m_bStraightBack &&
        (n != message.m_sDeliveredPath || KindStandingAt(n) != SyncHelper::PATH_FOLDER || IsPathLeaving(n) ||
         IsOwnDepartureToCome(n))) {
      Log(KeyPoint, "TranslateMoveEvent", "The folder came straight back and went on from there since, path is " + n);
      return;
    }
    // The same, its way out translated before this report came: that walk
    // found it gone and held the removal of its home for this report. Walked
    // to the place the renames since then gave it, it went up as a new
    // folder there, and the held removal, released by that walk, took the
    // old folder with its files from the service while the device kept them.
    if (DropHeldRemovalOfHomeComeBackTo(message)) {
      Log(KeyPoint, "TranslateMoveEvent", "The folder came back home and was renamed there since, path is " + n);
      return;
    }
    // Moved into a new folder that took the name the move freed, while the
    // watcher still holds that folder's rename: read with that report queued
    // behind it, the move goes up under the names before the rename, ahead of
    // it (RewriteQueuedForRename). Read alone, the move finds its place gone
    // and the old place's removal goes up at once, taking the folder's files
    // off the service before the rename's report brings them back as new.
    // The move waits for that report, a short while at most.
    if (WaitsForRenameAbove(message, n, o)) return;
    // A file moved out of the folder before its listing is known by this
    // move (QueueMoveOutOfMovedFolder).
    {
      const juce::ScopedLock guard(m_lock);
      KeepRecent(m_folderMovesTranslated, {n, o});
    }
    // Gone from its new place already (that place's folder renamed or moved
    // right after): the listing finds nothing, and the walk of that later
    // relocation finds the tree.
    // While the watcher still holds the report that took it on, the old
    // place's removal waits for that report: its walk moves the files from their
    // rows and sends the removal behind them. Sent now, the removal would
    // take the rows along, and the files would go up as new beside the old
    // folder wherever the service keeps it (another device's move of it).
    // A folder stands there while a report still queued takes the item at
    // that place away again: that folder came after (another one moved in).
    // Listed now, its files would be taken for this folder's and go up as
    // new; as for a folder gone from its new place, the walk of the later
    // relocation finds the tree. Brought back there by the queued reports,
    // it is this folder after its trip: listed now, its files move from
    // their rows, and the reports of the trip take it on from here. Not
    // listed, it would go up as a new folder there, and the removal of the
    // place the trip passed would take that folder and its files away.
    const bool standsThere = KindStandingAt(n) == SyncHelper::PATH_FOLDER;
    const bool leftAgain = standsThere && IsPathLeaving(n) && !IsPathLeftAndBackOnQueuedMessages(n);
    bool removalHeld = false;
    std::pair<juce::String, juce::String> heldMove;
    if (!standsThere || leftAgain) {
      // So does it while that report is handed over already and queued
      // here: its walk may find the folder gone on as well (a trip through
      // several places), and the removal, sent now, went up ahead of every
      // walk; the last found no rows and the files went up as new.
      // So does it while the watcher holds a report that took the folder
      // away from there by a folder above (that folder renamed right after):
      // that report's walk finds it. (One handed over already is queued
      // here, and its walk takes the files from their rows before the
      // removal queued now goes up.)
      // Not while another item took the old place's name: held, the removal
      // would find that item's row there once its own change is up.
      // So too for a report that takes it on from the place the renames read
      // since gave it: kept ahead of the rename of the folder it went into,
      // the move names the place before that rename, and the folder now
      // standing at the old place is that renamed one, not this folder.
      juce::String renamedOn;
      if (message.m_sNamedBeforeRename.isNotEmpty()) {
        const juce::ScopedLock guard(m_lock);
        renamedOn = PlaceAfterLaterRenamesLocked(n, message.m_nFolderRenamesBeforeMove);
      }
      removalHeld = IsOwnDepartureToCome(n) ||
                    (renamedOn.isNotEmpty() && renamedOn != n && IsOwnDepartureToCome(renamedOn)) ||
                    (!standsThere && KindStandingAt(o) == SyncHelper::PATH_UNKNOWN && IsDepartureAboveToCome(n, false));
      const juce::ScopedLock guard(m_lock);
      // Kept ahead of the rename of a folder it went into, the move names its
      // new place as it was before that rename; the later relocation's report
      // goes behind the rename and names that place as the rename left it.
      // Recorded under the old name, the walk would not know the folder's
      // files, and they went up as new beside the old folder's removal.
      const std::pair<juce::String, juce::String> move{
          message.m_sNamedBeforeRename.isEmpty() ? n : PlaceAfterLaterRenamesLocked(n, message.m_nFolderRenamesBeforeMove),
          o};
      KeepRecent(m_unlistedMoves, move);
      heldMove = move;
    }
    const juce::String named = message.m_sNamedBeforeRename.isEmpty() ? n : message.m_sNamedBeforeRename;
    if (message.m_sNamedBeforeRename.isNotEmpty()) {
      const juce::ScopedLock guard(m_lock);
      KeepRecent(m_movesNamedBeforeRename, named);
    }
    if (leftAgain) {
      Log(KeyPoint, "TranslateMoveEvent", "Another folder stands at its new place, it went on from there, path is " + n);
      // Made there all the same, the folder is known at its new place to the
      // report that takes it on.
      AddMessage(named, named, juce::String(), WATCHER_EVENT_ADDED, 0);
      RemoveAgainBehind({}, o, n);
    } else {
      // Kept ahead of the rename as the way on from where a move kept ahead
      // took the folder, the move names its source before the rename; the
      // record of that move names the place as the rename left it, and the
      // walk finds the files' rows by it.
      juce::String from = o;
      if (message.m_bSourceNamedBeforeRename) {
        const juce::ScopedLock guard(m_lock);
        from = PlaceAfterLaterRenamesLocked(o, message.m_nFolderRenamesBeforeMove);
      }
      QueueTreeMove(n, from, named);
    }
    if (removalHeld) {
      // Under the same place, so that the walk that takes the move on forgets
      // it. Held only now: renamed on to a place under the old name (a new
      // folder took that name, and this folder went into it), this move's own
      // walk from the old place would release it at once.
      {
        const juce::ScopedLock guard(m_lock);
        m_heldRemovals.push_back(heldMove);
      }
      Log(KeyPoint, "TranslateMoveEvent", "Gone on from its new place, the removal waits for that report, path is " + o);
      return;
    }
    if (IsRemovalAwaitingFolder(o) || HoldRemovalForFolderLeft(o, n)) return;
    AddMessage(o, o, juce::String(), WATCHER_EVENT_REMOVED, 0, nullptr, named);
    Log(KeyPoint, "TranslateMoveEvent", "Move Event  judge file is Folder type, process to add and delete, path is " + n);
  } else {
    LogGone("TranslateMoveEvent", n);
    // Moved on and gone from there too, as for a rename: the report from
    // the new place takes the folder on.
    CarryHeldRemovals(o, n);
  }
}

juce::String FileWatchMessageFilter::PlaceAfterLaterRenamesLocked(juce::String path, juce::uint64 renamesBefore) const {
  juce::uint64 number = m_folderRenamesRecorded - m_folderRenames.size();
  // The folder's own later rename counts too: it names where the folder went.
  for (const auto& [from, to] : m_folderRenames)
    if (++number > renamesBefore && IsAtOrUnderFolder(from, path)) path = ReplacePrefix(path, from, to);
  return path;
}

bool FileWatchMessageFilter::FolderMovedStraightBack(const juce::String& path, const juce::String& oldPath,
                                                     juce::uint64 renamesBefore, const juce::String& deliveredOldPath) {
  if (KindStandingAt(path) == SyncHelper::PATH_FOLDER || KindInDatabase(oldPath, 0) != SyncHelper::PATH_FOLDER)
    return false;
  // The first later report of an item leaving or reaching the place the
  // folder stands at tells where it went from there (changes inside it are
  // beside the point). Moved on from there to a place it is gone from as
  // well, the folder is on a trip, and the report after that tells where it
  // went next.
  const juce::ScopedLock guard(m_lock);
  using Reports = std::vector<std::unique_ptr<FileWatchMessage>>;
  std::vector<Reports::iterator> trip;
  juce::String at = path;
  for (auto it = m_messages.begin(); it != m_messages.end(); ++it) {
    FileWatchMessage* message = it->get();
    const bool relocation = message->m_nType == WATCHER_EVENT_RENAMED || message->m_nType == WATCHER_EVENT_MOVED;
    if (message->m_sPath != at && !(relocation && message->m_sSrcPath == at)) continue;
    if (!relocation || message->m_sSrcPath != at) return false;
    // Back at oldPath, or taken on from there by a folder rename reported
    // later, which rewrote this report to its own target: the folder stands
    // there, and the rename carries it from its old place.
    // So is one that names home as the watcher delivered the first move's
    // source, both rewritten since by a rename above home.
    const bool home = message->m_sPath == oldPath || message->m_sDeliveredPath == oldPath ||
                      (deliveredOldPath.isNotEmpty() && message->m_sDeliveredPath == deliveredOldPath);
    if (home) {
      // Nothing stands there when the folder was renamed or moved on from
      // there, or removed, before that report came: it will come, and take
      // the folder from its rows. Sent as the home's removal, the service
      // would delete the folder with what it holds, and the device keep it.
      if (KindStandingAt(message->m_sPath) == SyncHelper::PATH_FILE) return false;
      message->m_bStraightBack = true;
      // What changed in it at each place it passed is what changed in it at home.
      auto from = m_messages.begin();
      juce::uint64 before = renamesBefore;
      juce::String away = path;
      for (auto hop : trip) {
        TakeReportsMadeAwayHome(from, hop, away, oldPath, before);
        from = std::next(hop);
        before = (*hop)->RenamesBefore();
        away = (*hop)->m_sPath;
      }
      TakeReportsMadeAwayHome(from, it, away, oldPath, before);
      // Nothing of the trip leaves home on the service.
      for (auto hop = trip.rbegin(); hop != trip.rend(); ++hop) m_messages.erase(*hop);
      if (!trip.empty())
        Log(KeyPoint, "FolderMovedStraightBack",
            "The folder came back from a trip through " + juce::String(static_cast<int>(trip.size()) + 1) +
                " places, path is " + oldPath);
      return true;
    }
    // Only a plain move or rename on, to where nothing stands now, is a leg
    // of a trip: a folder renamed while away and taken home under its name
    // never left home either.
    if (message->m_sPath != message->m_sDeliveredPath || KindStandingAt(message->m_sPath) != SyncHelper::PATH_UNKNOWN)
      return false;
    trip.push_back(it);
    at = message->m_sPath;
  }
  return false;
}

bool FileWatchMessageFilter::SourceReplacedAtTarget(const FileWatchMessage& message) {
  const int now = message.m_nPathType;
  if (now != SyncHelper::PATH_FILE && now != SyncHelper::PATH_FOLDER) return false;
  // A change queued for the source is newer than its row: a file swapped
  // for a folder and that folder renamed is a folder's rename. But a queued
  // change of an item of that kind standing at the source now is that
  // item's, made there after the renamed one left (a copy the program kept
  // at the freed name, say): the renamed item is then the one its row knows.
  int queuedIsFile = 0;
  bool queued = m_pUpManager && m_pUpManager->FindTaskByPath(message.m_sSrcPath, queuedIsFile);
  if (queued && KindStandingAt(message.m_sSrcPath) == (queuedIsFile ? SyncHelper::PATH_FILE : SyncHelper::PATH_FOLDER))
    queued = false;
  const int source = queued ? (queuedIsFile ? SyncHelper::PATH_FILE : SyncHelper::PATH_FOLDER)
                            : KindInDatabase(message.m_sSrcPath, -1);
  if (source == SyncHelper::PATH_UNKNOWN || source == now) return false;
  Log(KeyPoint, "SourceReplacedAtTarget",
      "Replaced by an item of the other kind where it went, path is " + message.m_sPath);
  AddMessage(message.m_sSrcPath, message.m_sSrcPath, juce::String(), WATCHER_EVENT_REMOVED,
             source == SyncHelper::PATH_FILE ? 1 : 0);
  // A synced item of the other kind stood at the target (a removal and a new
  // item elsewhere, paired as a move, say): it was replaced too, and leaves
  // the service before the new item takes its name. Its removal among the
  // reports that follow then only repeats this one.
  const int before = KindInDatabase(message.m_sPath, -1);
  if (before != SyncHelper::PATH_UNKNOWN && before != now)
    AddMessage(message.m_sPath, message.m_sPath, juce::String(), WATCHER_EVENT_REMOVED,
               before == SyncHelper::PATH_FILE ? 1 : 0);
  // The new item goes up from here: its own reports may have been merged
  // into this one. Those that follow only repeat it, but for the removal
  // among them, which is the renamed item's.
  if (now == SyncHelper::PATH_FOLDER)
    QueueTreeAdd(message.m_sPath);
  else
    QueueFileAdd(message.m_sPath);
  NoteSwapSent(message.m_sPath);
  return true;
}

void FileWatchMessageFilter::QueueChangeBeforeOwnRename(const juce::String& path, const juce::String& oldPath) {
  // A download takes its target's name from its hidden copy: that content is the service's.
  if (SyncDownloadFileOp::IsPartName(Common::String_GetFileName(oldPath))) return;
  SyncFileData row;
  if (!SyncFileDataManager::SelectSyncFileData(path, row) && !SyncFileDataManager::SelectSyncFileData(oldPath, row)) return;
  const juce::String md5 = SyncHelper::GetFileMD5(path);
  if (md5.isEmpty() || md5 == row.m_Md5) return;
  Log(KeyPoint, "QueueChangeBeforeOwnRename", "The file was changed before the program renamed it, path is " + path);
  AddMessage(path, path, md5, WATCHER_EVENT_MODIFIED, 1);
}

int FileWatchMessageFilter::KindOfSource(const juce::String& oldPath, int unknown) {
  const int kind = KindInDatabase(oldPath, -1);
  if (kind != SyncHelper::PATH_UNKNOWN) return kind;
  int queuedIsFile = 0;
  if (m_pUpManager && m_pUpManager->FindTaskByPath(oldPath, queuedIsFile))
    return queuedIsFile ? SyncHelper::PATH_FILE : SyncHelper::PATH_FOLDER;
  return unknown;
}

bool FileWatchMessageFilter::IsKnownSource(const juce::String& oldPath, int isFile) {
  if (IsInDatabase(oldPath, isFile)) return true;
  int queuedIsFile = 0;
  return m_pUpManager && m_pUpManager->FindTaskByPath(oldPath, queuedIsFile);
}

void FileWatchMessageFilter::QueueFileAdd(const juce::String& path) {
  if (IsFileTooBig(path)) {
    SyncHelper::ReportFileTooBig(path);
    return;
  }
  AddFileContentMessage(path, WATCHER_EVENT_ADDED);
}

void FileWatchMessageFilter::QueueNewItemAt(const juce::String& path, int kind) {
  if (kind == SyncHelper::PATH_FOLDER)
    QueueTreeAdd(path);
  else
    QueueFileAdd(path);
  // Sent as it stands now: the item renamed there may have been swapped for
  // another since, and a removal among the reports behind this one is then
  // of that earlier item.
  NoteAdditionSent(path);
}

void FileWatchMessageFilter::QueueTreeAdd(const juce::String& top) { QueueTreeMove(top, juce::String(), top); }

void FileWatchMessageFilter::QueueTreeMove(const juce::String& top, const juce::String& oldTop,
                                           const juce::String& namedTop) {
  // Listed where the tree stands, made and moved into under the names it goes up by.
  auto named = [&](const juce::String& path) { return ReplacePrefix(path, top, namedTop); };
  // Each folder with the place its rows know it by (none for a new tree).
  std::deque<std::pair<juce::String, juce::String>> folders{{top, oldTop}};
  // Folder moves to the old place whose listing found nothing (new place,
  // old place): their files go as moves, and the old folder's removal goes
  // again, behind them.
  std::vector<std::pair<juce::String, juce::String>> movedOn;
  while (!folders.empty()) {
    const auto [folder, oldFolder] = folders.front();
    folders.pop_front();
    AddMessage(named(folder), named(folder), juce::String(), WATCHER_EVENT_ADDED, 0);
    // Each item goes as the listing finds it: one swapped in before the
    // listing has its removal of the item before still to come, which must
    // not take the new item's row for its own.
    NoteAdditionSent(folder);
    std::vector<juce::String> subfolders, files;
    LocalPathGuard::ListFolder(folder, subfolders, files);  // links are neither
    const bool leftToHeldReports = oldFolder.isNotEmpty() && MoveRowsLeftToHeldReports(folder, oldFolder, named(folder));
    for (const juce::String& path : files) {
      if (SyncHelper::IsIgnoredFileName(Common::String_GetFileName(path).toLowerCase())) continue;
      const juce::String old = oldFolder.isEmpty() ? juce::String() : ReplacePrefix(path, folder, oldFolder);
      // A folder in the tree renamed before it moved, the rename not up yet:
      // the rows keep the folder's old name until the rename goes, which it
      // does before the move (files wait for folders). Taken for new, the
      // file would go up beside itself.
      juce::String row = old;
      // Whether the rows know the file, asked once: every case below turns on it.
      bool known = old.isNotEmpty() && SyncFileDataManager::IsFileInDB(old);
      if (old.isNotEmpty() && !known && m_pUpManager) {
        row = m_pUpManager->PathBeforeFolderRenames(old);
        known = row != old && SyncFileDataManager::IsFileInDB(row);
      }
      // The row's file was renamed or moved away before the folder moved,
      // that change queued: a file found under the name it left is another,
      // made there since. Taken for the row's item, it took that item over on
      // the service, and the renamed file lost its item.
      if (known && LeftByQueuedRelocation(row)) known = false;
      // The file renamed (a case-only rename, say) or moved into the folder
      // before the folder moved, that change not up yet: it goes first, and
      // the move takes the file on from the place it gives. Taken for new,
      // the file would go up in the new folder while the queued change kept
      // its old self in the old one on the service.
      if (old.isNotEmpty() && !known && m_pUpManager && m_pUpManager->IsFileArriving(old)) {
        AddMessage(named(path), old, juce::String(), WATCHER_EVENT_MOVED, 1);
        continue;
      }
      // Renamed right after the folder moved, the rename's report still
      // queued: the listing finds the new name, the row knows the old one.
      // The file moves under the name it had and the queued rename takes it
      // on from there. Taken for new, it would stand twice wherever the
      // service keeps the old folder (renamed by another device meanwhile).
      // The name it had may be one a rename before the move gave it, that
      // rename queued for upload but not up yet: it goes first. So may a
      // folder above the old place have been renamed, the rows knowing the
      // file under the name before that rename, which goes first as well.
      if (old.isNotEmpty() && !known) {
        const juce::String before = FirstSourceOfQueuedRenames(path, folder);
        const juce::String beforeRow = before.isEmpty() ? juce::String() : ReplacePrefix(before, folder, oldFolder);
        if (beforeRow.isNotEmpty() && (SyncFileDataManager::IsFileInDB(beforeRow) || IsFileBeforeQueuedRenames(beforeRow) ||
                                       (m_pUpManager && m_pUpManager->IsFileArriving(beforeRow)))) {
          Log(KeyPoint, "QueueTreeMove", "Renamed right after its folder moved, from " + before);
          AddMessage(named(before), beforeRow, juce::String(), WATCHER_EVENT_MOVED, 1);
          continue;
        }
        // The folder came to the old place by a move whose listing found it
        // gone on: the row is where that trip began. The file moves from
        // there, ahead of the first place's removal, under the name it had.
        std::vector<std::pair<juce::String, juce::String>> trip;
        const juce::String tripRow = beforeRow.isEmpty() ? juce::String() : RowOfUnlistedMove(beforeRow, trip);
        if (tripRow.isNotEmpty()) {
          Log(KeyPoint, "QueueTreeMove", "Renamed right after its folder moved on, from " + tripRow);
          AddMessage(named(before), tripRow, juce::String(), WATCHER_EVENT_MOVED, 1);
          NoteMovesOn(trip, movedOn);
          continue;
        }
      }
      // Moved on with its folder right after the folder's move here, whose
      // listing found the folder gone already and sent nothing of it: the
      // file moves from its row's place. Sent as new, it would stand twice
      // wherever the service keeps the old folder. (Moved straight back, the
      // file stands at its row's place: nothing of it moved.)
      if (old.isNotEmpty() && !known) {
        std::vector<std::pair<juce::String, juce::String>> trip;
        const juce::String unlisted = RowOfUnlistedMove(old, trip);
        // So too when the folder went on from there before its listing.
        if (unlisted.isNotEmpty() && unlisted != path && !LeftByQueuedRelocation(unlisted)) {
          Log(KeyPoint, "QueueTreeMove", "Moved on with its folder, from " + unlisted);
          AddMessage(named(path), unlisted, juce::String(), WATCHER_EVENT_MOVED, 1);
          QueueContentChangeAfterMove(path, unlisted);
          NoteMovesOn(trip, movedOn);
          continue;
        }
        // Renamed there as well, before the folder went on, the rename's
        // report translated with its new name gone: the file moves from its
        // row under the name it had, and is renamed here. (The service moves
        // a file under its own name.)
        const juce::String keptAt = unlisted.isEmpty() ? PlaceOfRenamesGoneOn(old) : juce::String();
        const juce::String keptFirst = keptAt.isEmpty() ? juce::String() : TakeFirstNameOfRenamesGoneOn(keptAt, false);
        const juce::String first = keptFirst.isEmpty() ? juce::String()
                                                       : ReplacePrefix(keptFirst, Common::String_GetParentPath(keptAt),
                                                                       Common::String_GetParentPath(old));
        // The folder's trip may have passed through the old place again: the
        // row is there, under the name the file had (or under the name before
        // the folder's rename there, queued and not up yet).
        const bool rowAtFirst =
            first.isNotEmpty() &&
            (SyncFileDataManager::IsFileInDB(first) ||
             (m_pUpManager && SyncFileDataManager::IsFileInDB(m_pUpManager->PathBeforeFolderRenames(first)))) &&
            !LeftByQueuedRelocation(first);
        const juce::String renamedRow = rowAtFirst        ? first
                                        : first.isEmpty() ? juce::String()
                                                          : RowOfUnlistedMove(first, trip);
        if (renamedRow.isNotEmpty()) {
          TakeFirstNameOfRenamesGoneOn(keptAt, true);
          const juce::String before = named(ReplacePrefix(first, oldFolder, folder));
          Log(KeyPoint, "QueueTreeMove", "Renamed in its folder before the folder went on, from " + renamedRow);
          AddMessage(before, renamedRow, juce::String(), WATCHER_EVENT_MOVED, 1);
          AddMessage(named(path), before, juce::String(), WATCHER_EVENT_RENAMED, 1);
          QueueContentChangeAfterMove(path, renamedRow);
          NoteMovesOn(trip, movedOn);
          continue;
        }
      }
      // Where a file of the rows was left to its held report, a file no row
      // knows whose own report the watcher holds is most likely where it
      // went: that report carries it. Sent as new now, it would stand beside
      // the moved one.
      if (leftToHeldReports && !known && IsReportHeldInWalkedFolder(path, folder)) {
        Log(KeyPoint, "QueueTreeMove", "Left to the report the watcher still holds, path is " + path);
        continue;
      }
      // Renamed or moved to its name while the folder was away, on a way
      // there and straight back: that relocation, queued already, carries
      // it. Sent as new too, it would stand twice.
      if (old.isNotEmpty() && !known && m_pUpManager && m_pUpManager->IsFileArriving(path)) {
        Log(KeyPoint, "QueueTreeMove", "A queued relocation brings the file, path is " + path);
        continue;
      }
      if (!known) {
        AddFileContentMessage(path, WATCHER_EVENT_ADDED);
        NoteAdditionSent(path);
        continue;
      }
      AddMessage(named(path), old, juce::String(), WATCHER_EVENT_MOVED, 1);
      QueueContentChangeAfterMove(path, row);
    }
    for (const juce::String& sub : subfolders) {
      // A file's row there (a folder moved straight back, a file in it
      // swapped for this folder): the file goes first and the folder goes up
      // whole. Made first, the folder would meet the file on the service and
      // take another name; the swap's reports behind come too late for that.
      if (ReplacesOtherKind(sub, SyncHelper::PATH_FOLDER)) continue;
      folders.emplace_back(sub, oldFolder.isEmpty() ? juce::String() : OldPlaceOfSubfolder(sub, folder, oldFolder));
    }
  }
  RemoveAgainBehind(movedOn, oldTop, top);
}

bool FileWatchMessageFilter::LeftByQueuedRelocation(const juce::String& row) {
  // One brought back to the name (a save through a temporary name, say) is
  // the row's file again.
  return m_pUpManager && m_pUpManager->IsFileLeaving(row) && !m_pUpManager->IsFileArriving(row);
}

juce::String FileWatchMessageFilter::OldPlaceOfSubfolder(const juce::String& sub, const juce::String& folder,
                                                         const juce::String& oldFolder) {
  const juce::String old = ReplacePrefix(sub, folder, oldFolder);
  if (SyncFileDataManager::IsFolderInDB(old)) return old;
  // Renamed right after the move, with the rename's report still queued:
  // the listing finds the new name, and the rows know the old one. The
  // rename is carried here, its files moved from their rows' places; left
  // queued, it would find its source unknown and send the files up anew,
  // beside their old selves wherever the service keeps the old folder.
  const auto isThatRename = [&](const FileWatchMessage& queued) { return IsRenameWithin(queued, sub, folder); };
  const juce::String source = SourceOfQueuedRename(sub, folder);
  if (source.isEmpty()) return old;
  const juce::String renamed = ReplacePrefix(source, folder, oldFolder);
  if (!SyncFileDataManager::IsFolderInDB(renamed) && !IsFolderBeforeQueuedRenames(renamed)) return old;
  const juce::ScopedLock guard(m_lock);
  for (auto it = m_messages.begin(); it != m_messages.end(); ++it) {
    if (!isThatRename(**it) || (*it)->m_sSrcPath != source) continue;
    Log(KeyPoint, "OldPlaceOfSubfolder", "Renamed right after its folder moved, from " + source);
    m_messages.erase(it);
    return renamed;
  }
  return old;
}

bool FileWatchMessageFilter::IsRenameWithin(const FileWatchMessage& queued, const juce::String& path,
                                            const juce::String& folder) {
  return queued.m_nType == WATCHER_EVENT_RENAMED && queued.m_sPath == path &&
         Common::String_GetParentPath(queued.m_sSrcPath) == folder;
}

juce::String FileWatchMessageFilter::SourceOfQueuedRename(const juce::String& path, const juce::String& folder) {
  const juce::ScopedLock guard(m_lock);
  for (const auto& queued : m_messages)
    if (IsRenameWithin(*queued, path, folder)) return queued->m_sSrcPath;
  return {};
}

juce::String FileWatchMessageFilter::FirstSourceOfQueuedRenames(const juce::String& path, const juce::String& folder) {
  // Newest first, each step looking only at the renames made before the one
  // it followed: a name another file took after this one left it does not
  // lead to that other file's renames.
  const juce::ScopedLock guard(m_lock);
  juce::String name = path;
  for (auto it = m_messages.rbegin(); it != m_messages.rend(); ++it) {
    if (IsRenameWithin(**it, name, folder)) name = (*it)->m_sSrcPath;
  }
  return name == path ? juce::String() : name;
}

bool FileWatchMessageFilter::IsFolderBeforeQueuedRenames(const juce::String& path) {
  // Renamed before the move as well, that rename queued for upload but not
  // up yet: the rows know the folder by the name before it. Its files move
  // from there (the rename goes first); taken for unknown, the folder would
  // go up as new with its files, beside their old selves wherever the
  // service keeps the old folder.
  if (!m_pUpManager) return false;
  const juce::String before = m_pUpManager->PathBeforeFolderRenames(path);
  return before != path && SyncFileDataManager::IsFolderInDB(before);
}

bool FileWatchMessageFilter::IsFileBeforeQueuedRenames(const juce::String& path) {
  if (!m_pUpManager) return false;
  const juce::String before = m_pUpManager->PathBeforeFolderRenames(path);
  return before != path && SyncFileDataManager::IsFileInDB(before);
}

void FileWatchMessageFilter::RemoveAgainBehind(const std::vector<std::pair<juce::String, juce::String>>& moves,
                                               const juce::String& from, const juce::String& to, bool carried) {
  const auto unlisted = UnlistedMoves();
  // The trip's first old place waits for a folder of it that left the walked
  // place before the walk.
  const juce::String start = from.isEmpty() ? juce::String() : StartOfUnlistedTrip(from);
  if (start != from) HoldRemovalForFolderLeft(start, to);
  for (const auto& move : moves) {
    const auto& [newPlace, oldPlace] = move;
    if (IsRemovalAwaitingFolder(oldPlace)) continue;
    // Moved on from its new place by later unlisted moves too (a trip
    // through several folders): the folder went where the last one took it.
    juce::String wentTo = newPlace;
    auto later = std::find(unlisted.begin(), unlisted.end(), move);
    if (later != unlisted.end()) ++later;
    for (; later != unlisted.end(); ++later)
      if (IsAtOrUnderFolder(later->second, wentTo)) wentTo = ReplacePrefix(wentTo, later->second, later->first);
    // Renamed there after the last of them (the rename queued): the walk's
    // old place is the name the rename gave.
    if (from.isNotEmpty() && !IsAtOrUnderFolder(from, wentTo) && m_pUpManager) {
      const juce::String renamed = m_pUpManager->PathAfterFolderRenames(wentTo);
      if (IsAtOrUnderFolder(from, renamed)) wentTo = renamed;
    }
    const juce::String removed = carried && from.isNotEmpty() ? ReplacePrefix(oldPlace, from, to) : oldPlace;
    // The walked folder itself, come straight back home on a trip whose way
    // out found it gone: home never left.
    if (removed == to) continue;
    AddMessage(removed, removed, juce::String(), WATCHER_EVENT_REMOVED, 0, nullptr, ReplacePrefix(wentTo, from, to));
  }
  for (const auto& move : moves) ForgetUnlistedMove(move);
  if (from.isNotEmpty()) ReleaseHeldRemovals(from, to, carried);
}

void FileWatchMessageFilter::ReleaseHeldRemovals(const juce::String& from, const juce::String& to, bool carried) {
  std::vector<std::pair<juce::String, juce::String>> released;
  {
    const juce::ScopedLock guard(m_lock);
    for (auto it = m_heldRemovals.begin(); it != m_heldRemovals.end();) {
      // The way back home of that trip still queued: the folder never left,
      // and that report drops the hold (a rename above it goes ahead of it).
      const bool leftElsewhere = from == it->first && to.isNotEmpty() && to != it->second;
      // No folder moves into itself: a new place under the old one is named
      // so by a rename read after the move (another folder renamed to the
      // name the folder left). The walk from that old place is the move's
      // own, not the report that takes the folder on from its new place.
      // Released, the removal went up ahead of that report's walk, which
      // found no rows then, and the files went up anew.
      const bool ownMove = from == it->second && SyncHelper::IsUnderFolder(it->second, it->first);
      if (!IsAtOrUnderFolder(from, it->first) || ownMove || IsWayBackHomeQueuedLocked(*it, leftElsewhere)) {
        ++it;
        continue;
      }
      // Taken by this report to a place whose way back home is queued (the
      // folder renamed while away, and back): the hold goes along and that
      // report drops it. Released here, home's removal took the folder off
      // the service, and the device sent its files up anew.
      if (leftElsewhere && IsWayBackHomeQueuedLocked({to, it->second}, false)) {
        CarryHeldRemovalLocked(*it, from, to);
        ++it;
        continue;
      }
      released.push_back(*it);
      it = m_heldRemovals.erase(it);
    }
  }
  for (const auto& [newPlace, oldPlace] : released) {
    ForgetUnlistedMove({newPlace, oldPlace});
    if (to.isNotEmpty()) {
      const juce::ScopedLock guard(m_lock);
      KeepRecent(m_releasedHops, {newPlace, oldPlace});
    }
    const juce::String wentTo = to.isEmpty() ? juce::String() : ReplacePrefix(newPlace, from, to);
    // The old place inside the renamed folder as well: the rename takes it
    // along on the service, and the up manager moved the changes queued
    // into it (the moves of its files, still to go up) to the new name. The
    // removal, queued behind that rename, names it so too: under the old
    // name it would not wait for those moves, go up first and take the
    // folder away from them, and the files would leave the service and go
    // up anew from wherever the folder went.
    const juce::String removed = carried && to.isNotEmpty() ? ReplacePrefix(oldPlace, from, to) : oldPlace;
    // Taken on straight back home: the folder never left. A rename kept for
    // the walk of the trip comes home with it (the hop that led the walk to
    // the rows is forgotten, or the folder went on from home before its
    // listing by a rename the watcher had not reported yet): left at the
    // place the folder left, the walk of its later rename or move found the
    // file under a name no row knows, sent it up anew and left its row in
    // the old folder on the service.
    if (wentTo == removed) {
      const juce::ScopedLock guard(m_lock);
      CarryKeptRenamesLocked(newPlace, wentTo);
      continue;
    }
    if (IsRemovalAwaitingFolder(oldPlace)) continue;
    // Gone from there as well, with that place's removal held for the report
    // that takes the folder on from it: this one waits for that report too.
    // Sent now, it would go up before the walk of the folder's last place.
    {
      const juce::ScopedLock guard(m_lock);
      const bool heldThere = wentTo.isNotEmpty() && std::any_of(m_heldRemovals.begin(), m_heldRemovals.end(),
                                                                [&](const auto& held) { return held.first == wentTo; });
      if (heldThere) {
        Log(KeyPoint, "ReleaseHeldRemovals", "The folder went on to " + wentTo + ", its old place still waits, path is " + removed);
        KeepHopWaitingLocked(newPlace, {wentTo, removed});
        continue;
      }
    }
    // Gone on from there too (a folder above renamed right after), that
    // report still to come: the walk of this relocation found nothing, and
    // the removal waits on for that report, whose walk moves the files from
    // their rows first. Sent now, it would go up ahead of that walk and take
    // the rows; the files would go up as new beside the old folder wherever
    // the service keeps it (another device's rename of it).
    // Not while another item took the old place's name (a folder renamed
    // to it): held, the removal would find that item's row there once its
    // rename is up, and delete it on the service.
    // So too while a report of the folder's own (held by the watcher, or
    // queued here) takes it on from there: the case rename read ahead of the
    // moves after it. That report's walk takes the hold on.
    if (wentTo.isNotEmpty() && KindStandingAt(wentTo) != SyncHelper::PATH_FOLDER &&
        KindStandingAt(removed) == SyncHelper::PATH_UNKNOWN &&
        (IsDepartureAboveToCome(wentTo, true) || IsOwnDepartureToCome(wentTo))) {
      Log(KeyPoint, "ReleaseHeldRemovals",
          "The folder went on from " + wentTo + " as well, its old place waits, path is " + removed);
      const juce::ScopedLock guard(m_lock);
      KeepHopWaitingLocked(newPlace, {wentTo, removed});
      continue;
    }
    Log(KeyPoint, "ReleaseHeldRemovals", "The folder went on from " + newPlace + ", its old place goes, path is " + removed);
    AddMessage(removed, removed, juce::String(), WATCHER_EVENT_REMOVED, 0, nullptr, wentTo);
  }
}

void FileWatchMessageFilter::KeepHopWaitingLocked(const juce::String& left,
                                                  const std::pair<juce::String, juce::String>& move) {
  // The walk of the trip's last place finds the files' rows by this hop (the
  // one released is forgotten), and a rename kept for that walk goes on with
  // the folder, as the move's record does: that walk finds the file under the
  // folder's last name. Lost, the files went up as new.
  if (std::find(m_unlistedMoves.begin(), m_unlistedMoves.end(), move) == m_unlistedMoves.end())
    KeepRecent(m_unlistedMoves, move);
  m_heldRemovals.push_back(move);
  CarryKeptRenamesLocked(left, move.first);
}

void FileWatchMessageFilter::CarryKeptRenamesLocked(const juce::String& from, const juce::String& to) {
  for (auto& [renamed, source] : m_renamesGoneOn) {
    renamed = ReplacePrefix(renamed, from, to);
    source = ReplacePrefix(source, from, to);
  }
}

bool FileWatchMessageFilter::IsDepartureAboveToCome(const juce::String& path, bool queuedToo) {
  // The folder's own later moves are the trips the held removals follow
  // already; only a folder above carrying it on is looked for here.
  if (m_namingReportHeld) {
    for (juce::String above = Common::String_GetParentPath(path), at = path; above.isNotEmpty() && above != at;
         at = above, above = Common::String_GetParentPath(above))
      if (m_namingReportHeld(above)) return true;
  }
  if (!queuedToo) return false;
  const juce::ScopedLock guard(m_lock);
  return std::any_of(m_messages.begin(), m_messages.end(), [&path](const auto& message) {
    if (message->m_nType == WATCHER_EVENT_REMOVED) return SyncHelper::IsUnderFolder(message->m_sPath, path);
    return (message->m_nType == WATCHER_EVENT_RENAMED || message->m_nType == WATCHER_EVENT_MOVED) &&
           SyncHelper::IsUnderFolder(message->m_sSrcPath, path);
  });
}

bool FileWatchMessageFilter::IsOwnDepartureToCome(const juce::String& path) {
  if (m_namingReportHeld && m_namingReportHeld(path)) return true;
  const juce::ScopedLock guard(m_lock);
  return std::any_of(m_messages.begin(), m_messages.end(), [&path](const auto& message) {
    return (message->m_nType == WATCHER_EVENT_RENAMED || message->m_nType == WATCHER_EVENT_MOVED) &&
           message->m_sSrcPath == path;
  });
}

bool FileWatchMessageFilter::WaitsForRenameAbove(const FileWatchMessage& message, const juce::String& path,
                                                 const juce::String& oldPath) {
  if (!m_namingReportHeld || KindStandingAt(path) == SyncHelper::PATH_FOLDER ||
      KindStandingAt(oldPath) != SyncHelper::PATH_FOLDER || !SyncFileDataManager::IsFolderInDB(oldPath))
    return false;
  if (message.m_sNamedBeforeRename.isEmpty()) {
    if (!IsDepartureAboveToCome(path, false)) return false;
  } else {
    // That rename read already, the move names its place as before it.
    // Renamed on from the place the rename gave it, that report still held,
    // the folder stands nowhere the walk looks: the walk found nothing and
    // the old place's removal went up at once and took the rows, the files
    // going up as new under the last name. Read with that report, the walk
    // lists the folder where it stands.
    juce::String on;
    {
      const juce::ScopedLock guard(m_lock);
      on = PlaceAfterLaterRenamesLocked(path, message.m_nFolderRenamesBeforeMove);
    }
    if (on == path || KindStandingAt(on) == SyncHelper::PATH_FOLDER || !m_namingReportHeld(on)) return false;
  }
  if (!WaitForWatcher()) return false;
  Log(KeyPoint, "TranslateMoveEvent",
      juce::String(message.m_sNamedBeforeRename.isEmpty() ? "The rename of the folder it went into"
                                                          : "The report that took it on from there") +
          " is still to come, the move waits, path is " + path);
  return true;
}

bool FileWatchMessageFilter::WaitForWatcher() {
  const juce::uint32 now = juce::Time::getMillisecondCounter();
  if (!m_waitingSince) m_waitingSince = now;
  if (now - *m_waitingSince >= kWatcherReportWaitMs) return false;
  m_bWaitForWatcher = true;
  return true;
}

bool FileWatchMessageFilter::IsRemovalHeldAtOrUnder(const juce::String& path) const {
  const juce::ScopedLock guard(m_lock);
  return std::any_of(m_heldRemovals.begin(), m_heldRemovals.end(),
                     [&](const auto& held) { return IsAtOrUnderFolder(path, held.first); });
}

bool FileWatchMessageFilter::IsMoveNamedBeforeRenameUnder(const juce::String& path) const {
  const juce::ScopedLock guard(m_lock);
  return std::any_of(m_movesNamedBeforeRename.begin(), m_movesNamedBeforeRename.end(),
                     [&](const juce::String& named) { return SyncHelper::IsUnderFolder(path, named); });
}

bool FileWatchMessageFilter::IsInMoveNamedBeforeRename(const juce::String& path) const {
  const juce::ScopedLock guard(m_lock);
  return std::any_of(m_movesNamedBeforeRename.begin(), m_movesNamedBeforeRename.end(),
                     [&](const juce::String& named) { return IsAtOrUnderFolder(named, path); });
}

std::deque<std::pair<juce::String, juce::String>> FileWatchMessageFilter::UnlistedMoves() const {
  const juce::ScopedLock guard(m_lock);
  return m_unlistedMoves;
}

void FileWatchMessageFilter::ForgetUnlistedMove(const std::pair<juce::String, juce::String>& move) {
  const juce::ScopedLock guard(m_lock);
  m_unlistedMoves.erase(std::remove(m_unlistedMoves.begin(), m_unlistedMoves.end(), move), m_unlistedMoves.end());
  m_heldRemovals.erase(std::remove(m_heldRemovals.begin(), m_heldRemovals.end(), move), m_heldRemovals.end());
}

void FileWatchMessageFilter::NoteMovesOn(const std::vector<std::pair<juce::String, juce::String>>& trip,
                                         std::vector<std::pair<juce::String, juce::String>>& moves) {
  for (const auto& move : trip)
    if (std::find(moves.begin(), moves.end(), move) == moves.end()) moves.push_back(move);
}

void FileWatchMessageFilter::QueueMovesOffTheNameTaken(const juce::String& folder, const juce::String& oldFolder) {
  const auto moves = UnlistedMoves();
  for (const auto& [newPlace, oldPlace] : moves) {
    if (oldPlace != folder || !SyncHelper::IsUnderFolder(oldFolder, newPlace)) continue;
    const juce::String standing = ReplacePrefix(newPlace, oldFolder, folder);
    if (KindStandingAt(standing) != SyncHelper::PATH_FOLDER) continue;
    Log(KeyPoint, "QueueMovesOffTheNameTaken", "Moved away from the name its folder takes now, path is " + standing);
    ForgetUnlistedMove({newPlace, oldPlace});
    QueueTreeMove(standing, oldPlace, newPlace);
    AddMessage(oldPlace, oldPlace, juce::String(), WATCHER_EVENT_REMOVED, 0, nullptr, newPlace);
  }
}

juce::String FileWatchMessageFilter::RowOfUnlistedMove(const juce::String& path,
                                                     std::vector<std::pair<juce::String, juce::String>>& trip) {
  const auto moves = UnlistedMoves();
  // The folder renamed before it moved, that rename not up yet: the rows
  // know the name before it until it goes, which it does before the move.
  // Or the file was moved into the folder before it moved, that move not up
  // yet: it goes first, and this move takes the file on from there.
  auto known = [this](const juce::String& row) {
    return SyncFileDataManager::IsFileInDB(row) ||
           (m_pUpManager && (SyncFileDataManager::IsFileInDB(m_pUpManager->PathBeforeFolderRenames(row)) ||
                             m_pUpManager->IsFileArriving(row)));
  };
  auto follow = [&](const juce::String& at) -> juce::String {
    for (size_t i = moves.size(); i > 0; --i) {
      if (!SyncHelper::IsUnderFolder(moves[i - 1].first, at)) continue;
      // The folder may have reached the place this move took it from by an
      // earlier unlisted move (a trip through several folders, each listing
      // finding it gone on): the rows are where the first of them took it
      // from. The newest move to reach each place is the one that brought it.
      std::vector<std::pair<juce::String, juce::String>> way{moves[i - 1]};
      juce::String row = ReplacePrefix(at, moves[i - 1].first, moves[i - 1].second);
      bool found = known(row);
      for (size_t j = i - 1; j > 0 && !found; --j) {
        if (!SyncHelper::IsUnderFolder(moves[j - 1].first, row)) continue;
        way.push_back(moves[j - 1]);
        row = ReplacePrefix(row, moves[j - 1].first, moves[j - 1].second);
        found = known(row);
      }
      if (!found) continue;
      trip = std::move(way);
      return row;
    }
    return {};
  };
  const juce::String row = follow(path);
  if (row.isNotEmpty() || !m_pUpManager) return row;
  // Renamed on the trip, after a move whose listing found it gone on, and
  // gone on from the new name too: the rename is queued (and goes up first),
  // and the moves before it know the folder by the name it had. Not followed,
  // the files would go up as new, and the first place's removal would take
  // their rows and leave the service folder (another device's, say) beside them.
  const juce::String before = m_pUpManager->PathBeforeFolderRenames(path);
  return before == path ? juce::String() : follow(before);
}

// A file renamed in a folder that a move whose listing found it gone on
// had brought there, the folder gone on again before the rename's report
// was translated: the report names a place gone, and the walk of the
// folder's later relocation finds the file under a name no row knows. Not
// kept, the file went up as new, and its row went with the old folder's
// removal, or stood on with the folder wherever the service kept it (moved
// by another device meanwhile): the file stood under both names.
bool FileWatchMessageFilter::KeepRenameInFolderGoneOn(const juce::String& path, const juce::String& oldPath) {
  if (Common::String_GetParentPath(path) != Common::String_GetParentPath(oldPath) || IsKnownSource(oldPath, 1))
    return false;
  const juce::String first = TakeFirstNameOfRenamesGoneOn(oldPath, false);
  std::vector<std::pair<juce::String, juce::String>> trip;
  if (RowOfUnlistedMove(first.isEmpty() ? oldPath : first, trip).isEmpty()) return false;
  Log(KeyPoint, "TranslateRenameEvent", "Renamed in a folder gone on since, kept for its walk, path is " + path);
  const juce::ScopedLock guard(m_lock);
  KeepRecent(m_renamesGoneOn, {path, oldPath});
  return true;
}

juce::String FileWatchMessageFilter::TakeFirstNameOfRenamesGoneOn(const juce::String& path, bool take) {
  // Newest first, as for the queued renames: a name another file took after
  // this one left it does not lead to that file's renames.
  const juce::ScopedLock guard(m_lock);
  juce::String name = path;
  for (auto it = m_renamesGoneOn.rbegin(); it != m_renamesGoneOn.rend(); ++it) {
    if (it->first != name) continue;
    name = it->second;
    if (take) it->first.clear();
  }
  if (take)
    m_renamesGoneOn.erase(std::remove_if(m_renamesGoneOn.begin(), m_renamesGoneOn.end(),
                                         [](const auto& rename) { return rename.first.isEmpty(); }),
                          m_renamesGoneOn.end());
  return name == path ? juce::String() : name;
}

void FileWatchMessageFilter::QueueChangesInRenamedFolder(const juce::String& folder, const juce::String& oldFolder) {
  const juce::int64 recent = juce::Time::currentTimeMillis() - kRecentChangeMs;
  // Folder moves into the renamed folder whose listing found nothing (new
  // place, old place): their files went as moves, and the old folder's
  // removal goes again, behind them.
  std::vector<std::pair<juce::String, juce::String>> moved;
  // Such a move is known by the names this rename gives when its report took
  // the move on, else (not known for a folder's when it came) by those before.
  auto rowOfUnlistedMove = [&](const juce::String& path, std::vector<std::pair<juce::String, juce::String>>& trip) {
    const juce::String row = RowOfUnlistedMove(path, trip);
    return row.isNotEmpty() ? row : RowOfUnlistedMove(oldFolder + path.substring(folder.length()), trip);
  };
  // A file's row: stored under the old name until the rename goes up, or
  // already under the new one, or under the names it had before the folder
  // renames above it that are not up yet (a folder in it renamed as well).
  // standsNow: the path was just listed (see EarlierPathsLocked).
  auto rowInWalk = [&](const juce::String& path, SyncFileData& row, bool standsNow) {
    if (SyncFileDataManager::SelectSyncFileData(path, row) ||
        SyncFileDataManager::SelectSyncFileData(oldFolder + path.substring(folder.length()), row))
      return true;
    const juce::ScopedLock guard(m_lock);
    for (const juce::String& before : EarlierPathsLocked(path, standsNow))
      if (SyncFileDataManager::SelectSyncFileData(before, row)) return true;
    return false;
  };
  std::deque<juce::String> folders{folder};
  while (!folders.empty()) {
    const juce::String current = folders.front();
    folders.pop_front();
    std::vector<juce::String> subfolders, files;
    LocalPathGuard::ListFolder(current, subfolders, files);
    for (const juce::String& path : files) {
      if (SyncHelper::IsIgnoredFileName(Common::String_GetFileName(path).toLowerCase())) continue;
      SyncFileData row;
      const bool known = rowInWalk(path, row, true);
      if (!known) {
        // Renamed on a trip the folder came straight back from, that rename
        // kept for a walk (the way back sent nothing): renamed here from its
        // row. Left, it was taken for new or for a sibling's rename, and kept
        // its old name on the service.
        const juce::String keptFirst = TakeFirstNameOfRenamesGoneOn(path, false);
        if (keptFirst.isNotEmpty()) {
          SyncFileData keptRow;
          if (rowInWalk(keptFirst, keptRow, false)) {
            TakeFirstNameOfRenamesGoneOn(path, true);
            Log(KeyPoint, "QueueChangesInRenamedFolder", "Renamed on the folder's trip, from " + keptFirst);
            AddMessage(path, keptFirst, juce::String(), WATCHER_EVENT_RENAMED, 1);
            const juce::String md5 = SyncHelper::GetFileMD5(path);
            if (md5.isNotEmpty() && !md5.equalsIgnoreCase(keptRow.m_Md5))
              AddMessage(path, path, md5, WATCHER_EVENT_MODIFIED, 1);
            continue;
          }
        }
        // Renamed in a folder moved here just before this rename, whose move
        // sent nothing of it, with the file's rename still queued: the file
        // moves from its row's place under the name it had, and that rename
        // takes it on. Left to the rename, which finds no row at its source,
        // it would go up anew beside its old self wherever the service keeps
        // the old folder.
        const juce::String before = FirstSourceOfQueuedRenames(path, current);
        std::vector<std::pair<juce::String, juce::String>> beforeTrip;
        const juce::String beforeRow = before.isEmpty() ? juce::String() : rowOfUnlistedMove(before, beforeTrip);
        if (beforeRow.isNotEmpty()) {
          Log(KeyPoint, "QueueChangesInRenamedFolder", "Renamed after it moved in with its folder, from " + beforeRow);
          AddMessage(before, beforeRow, juce::String(), WATCHER_EVENT_MOVED, 1);
          NoteMovesOn(beforeTrip, moved);
          continue;
        }
        // A change still queued here or for upload (a rename within the
        // folder, a move into it) says it itself; so does one the watcher
        // still holds back that names the file (a rename within the folder
        // made after this one).
        int queuedIsFile = 0;
        if (IsPathQueued(path) || (m_pUpManager && m_pUpManager->FindTaskByPath(path, queuedIsFile)) ||
            (m_namingReportHeld && m_namingReportHeld(path)))
          continue;
        // A folder's row there: the folder was swapped for this file.
        if (ReplacesOtherKind(path, SyncHelper::PATH_FILE)) continue;
        // In a folder moved here just before the rename, its move sent
        // nothing of it: the file moves from its row's place. Sent as new,
        // it would stand twice wherever the service keeps the old folder.
        std::vector<std::pair<juce::String, juce::String>> trip;
        const juce::String row = rowOfUnlistedMove(path, trip);
        if (row.isNotEmpty()) {
          Log(KeyPoint, "QueueChangesInRenamedFolder", "Moved in with its folder, from " + row);
          AddMessage(path, row, juce::String(), WATCHER_EVENT_MOVED, 1);
          QueueContentChangeAfterMove(path, row);
          NoteMovesOn(trip, moved);
          continue;
        }
      }
      const juce::File file(path);
      if (known && row.m_FileSize == file.getSize() && file.getLastModificationTime().toMilliseconds() < recent)
        continue;
      const juce::String md5 = SyncHelper::GetFileMD5(path);
      if (known && row.m_Md5 == md5) continue;
      if (!known && IsRenamedSibling(path, folder, oldFolder, md5)) continue;
      if (IsFileTooBig(path)) {
        SyncHelper::ReportFileTooBig(path);
        continue;
      }
      Log(NormalLog, "QueueChangesInRenamedFolder", "Changed in the renamed folder, path is " + path);
      AddMessage(path, path, md5, known ? WATCHER_EVENT_MODIFIED : WATCHER_EVENT_ADDED, 1);
    }
    for (const juce::String& sub : subfolders) {
      // Stored under the old name, the new one, or a name it had before the
      // folder renames above it that are not up yet (the user's rename of
      // this folder right after the program's), not one a rename left
      // empty before this folder was made there.
      if (KindInDatabase(sub, 0, true) == SyncHelper::PATH_UNKNOWN &&
          !SyncFileDataManager::IsFolderInDB(oldFolder + sub.substring(folder.length()))) {
        // A change still queued for it (a rename to its name, its addition)
        // says it itself, with what it holds: sent from here, a folder renamed
        // to it would go up as a new one beside the old. So does one the
        // watcher still holds back: an empty folder renamed right after this
        // one has nothing by which to tell it from a new one.
        if (IsPathQueued(sub) || (m_reportHeld && m_reportHeld(sub))) continue;
        // A file's row there: the file was swapped for this folder, which goes up whole.
        if (ReplacesOtherKind(sub, SyncHelper::PATH_FOLDER)) continue;
        // A stored folder beside it renamed to it, whose report is still to
        // come and carries it with what it holds. Sent from here, it would
        // take the name on the service first, and the rename would land
        // beside it under another.
        if (IsRenamedSiblingFolder(sub, folder, oldFolder)) continue;
        AddMessage(sub, sub, juce::String(), WATCHER_EVENT_ADDED, 0);
      }
      folders.push_back(sub);
    }
  }
  RemoveAgainBehind(moved, oldFolder, folder, true);
}

bool FileWatchMessageFilter::FindRowOfFolderInWalk(const juce::String& path, const juce::String& folder,
                                                   const juce::String& oldFolder, SyncFolderData& row) const {
  if (SyncFileDataManager::SelectSyncFolderData(path, row) ||
      SyncFileDataManager::SelectSyncFolderData(oldFolder + path.substring(folder.length()), row))
    return true;
  // Or under a name it had before renames above it that are not up yet
  // (renamed by case, then again).
  const juce::ScopedLock guard(m_lock);
  for (const juce::String& before : EarlierPathsLocked(path, true))
    if (SyncFileDataManager::SelectSyncFolderData(before, row)) return true;
  return false;
}

bool FileWatchMessageFilter::IsRenamedSibling(const juce::String& path, const juce::String& folder,
                                              const juce::String& oldFolder, const juce::String& md5) {
  const juce::String parent = Common::String_GetParentPath(path);
  SyncFolderData parentRow;
  if (!FindRowOfFolderInWalk(parent, folder, oldFolder, parentRow)) return false;
  GlobalContext* context = GetGlobalContext();
  std::vector<SyncFileData> rows;
  if (!context || !context->m_pFileDBManager || context->m_pFileDBManager->SelectFilesByParentID(parentRow.m_FolderID, rows) != 0)
    return false;
  for (const SyncFileData& row : rows) {
    const juce::String name = Common::String_GetFileName(row.m_FilePath);
    if (row.m_Md5 == md5 && !juce::File(parent + "/" + name).exists()) return true;
  }
  return false;
}

bool FileWatchMessageFilter::IsRenamedSiblingFolder(const juce::String& sub, const juce::String& folder,
                                                    const juce::String& oldFolder) {
  const juce::String parent = Common::String_GetParentPath(sub);
  SyncFolderData parentRow;
  if (!FindRowOfFolderInWalk(parent, folder, oldFolder, parentRow)) return false;
  GlobalContext* context = GetGlobalContext();
  std::vector<SyncFolderData> folders;
  if (!context || !context->m_pFolderDBManager ||
      context->m_pFolderDBManager->SelectFoldersByParentID(parentRow.m_FolderID, folders) != 0)
    return false;
  const juce::String name = Common::String_GetFileName(sub);
  std::vector<juce::String> subfolders, files;
  LocalPathGuard::ListFolder(sub, subfolders, files);
  for (const SyncFolderData& row : folders) {
    const juce::String rowName = Common::String_GetFileName(row.m_FolderPath);
    if (juce::File(parent + "/" + rowName).exists()) continue;
    // Gone from here: renamed to sub, if sub is the same folder by its name
    // (a change of case) or by a file it holds.
    if (rowName.equalsIgnoreCase(name)) return true;
    std::vector<SyncFileData> rows;
    if (!context->m_pFileDBManager || context->m_pFileDBManager->SelectFilesByParentID(row.m_FolderID, rows) != 0)
      continue;
    for (const SyncFileData& fileRow : rows)
      for (const juce::String& file : files)
        if (Common::String_GetFileName(file) == Common::String_GetFileName(fileRow.m_FilePath) &&
            SyncHelper::GetFileMD5(file) == fileRow.m_Md5)
          return true;
  }
  return false;
}

bool FileWatchMessageFilter::IsSyncedItemStillAt(const juce::String& path) {
  SyncFileData row;
  if (KindStandingAt(path) != SyncHelper::PATH_FILE || !SyncFileDataManager::SelectSyncFileData(path, row)) return false;
  const juce::String md5 = SyncHelper::GetFileMD5(path);
  return md5.isNotEmpty() && md5.equalsIgnoreCase(row.m_Md5);
}

FileWatchMessageFilter::OtherItem FileWatchMessageFilter::OtherItemAt(const juce::String& path,
                                                                    const juce::String& oldPath) {
  SyncFileData here, source;
  if (!SyncFileDataManager::SelectSyncFileData(path, here) || !SyncFileDataManager::SelectSyncFileData(oldPath, source) ||
      here.m_FileID == source.m_FileID)
    return OtherItem::None;
  const juce::String md5 = SyncHelper::GetFileMD5(path);
  if (md5.isEmpty() || md5.equalsIgnoreCase(source.m_Md5)) return OtherItem::None;
  if (md5.equalsIgnoreCase(here.m_Md5)) return OtherItem::InStep;
  return m_pUpManager && m_pUpManager->IsFileLeaving(path) ? OtherItem::None : OtherItem::ChangedInPlace;
}

void FileWatchMessageFilter::QueueContentChangeAfterMove(const juce::String& newPath, const juce::String& oldPath) {
  SyncFileData oldRow;
  if (!SyncFileDataManager::SelectSyncFileData(oldPath, oldRow) &&
      !(m_pUpManager && SyncFileDataManager::SelectSyncFileData(m_pUpManager->PathBeforeFolderRenames(oldPath), oldRow)))
    return;
  juce::String md5 = SyncHelper::GetFileMD5(newPath);
  if (md5.isEmpty() || md5.equalsIgnoreCase(oldRow.m_Md5)) return;
  Log(NormalLog, "TranslateMoveEvent", "Moved file has new content, path is " + newPath);
  AddMessage(newPath, newPath, md5, WATCHER_EVENT_MODIFIED, 1);
}

void FileWatchMessageFilter::AddFileContentMessage(const juce::String& path, int type) {
  // A pipe, socket or device has no content to send.
  struct stat info {};
  if (lstat(path.toRawUTF8(), &info) == 0 &&
      (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))) {
    WriteLog(NormalLog, "FileWatchMessageFilter::AddFileContentMessage", "No plain file, not synced, path is " + path);
    return;
  }
  // One read, as the watcher's digest always took. Changed while read, the
  // file's digest goes without its time: the upload reads it again.
  SyncHelper::FileSnapshot read;
  bool unchanged = false;
  if (!SyncHelper::ReadFileOnce(path, read, unchanged)) read = SyncHelper::FileSnapshot();
  AddMessage(path, path, read.md5, type, 1, unchanged ? &read : nullptr);
}

void FileWatchMessageFilter::AddMessage(const juce::String& path, const juce::String& srcPath,
                                        const juce::String& md5, int type, int isFile,
                                        const SyncHelper::FileSnapshot* read, const juce::String& movedTo) {
  // A link, or anything reached through one, is never uploaded.
  if (type != WATCHER_EVENT_REMOVED && LocalPathGuard::IsThroughLink(path)) {
    WriteLog(NormalLog, "FileWatchMessageFilter::AddMessage", "A symbolic link is not synced, path is " + path);
    return;
  }
  // A download's hidden copy is the engine's own, however early the watcher
  // reports it: sent up, it would come back to every device as a stray copy.
  if (isFile && (type == WATCHER_EVENT_ADDED || type == WATCHER_EVENT_MODIFIED) &&
      SyncDownloadFileOp::IsPartName(Common::String_GetFileName(path))) {
    WriteLog(NormalLog, "FileWatchMessageFilter::AddMessage", "A download's hidden copy is not synced, path is " + path);
    return;
  }
  auto task = std::make_unique<UpSyncTask>();
  task->m_bIsFile = isFile ? 1 : 0;
  task->m_sPath = path;
  task->m_sSrcPath = srcPath;
  task->m_sMd5 = md5;
  if (!isFile) {
    task->m_nSize = 0;
    SyncFolderData row;
    // A removal named as a queued rename of a folder above leaves it: the
    // rows know it by the name before that rename until it goes up. Its id
    // lets the removal follow them should it run first.
    const bool stored = SyncFileDataManager::SelectSyncFolderData(path, row) ||
                        (type == WATCHER_EVENT_REMOVED && m_pUpManager &&
                         SyncFileDataManager::SelectSyncFolderData(m_pUpManager->PathBeforeFolderRenames(path), row));
    if (stored) {
      task->m_nID = task->m_nSrcID = row.m_FolderID;
      task->m_nParentID = task->m_nSrcParentID = row.m_ParentID;
    }
    task->m_sMovedTo = movedTo;
    switch (type) {
      case WATCHER_EVENT_REMOVED: task->m_nOp = UP_OP_FOLDER_DELETE; break;
      case WATCHER_EVENT_ADDED: task->m_nOp = UP_OP_FOLDER_ADD; break;
      case WATCHER_EVENT_RENAMED: task->m_nOp = UP_OP_FOLDER_RENAME; break;
      case WATCHER_EVENT_MOVED:
        WriteLog(NormalLog, "FileWatchMessageFilter::AddMessage", "Up Move Folder, Path is " + path);
        return;
      default: task->m_nOp = UP_OP_NONE; break;
    }
  } else {
    SyncFileData row;
    bool found = SyncFileDataManager::SelectSyncFileData(path, row);
    // A file added or changed where a queued rename or move takes the known
    // file away is another file: it does not take that file's record.
    const bool content = type == WATCHER_EVENT_ADDED || type == WATCHER_EVENT_MODIFIED;
    if (found && content && m_pUpManager && m_pUpManager->IsFileLeaving(path)) found = false;
    if (found) {
      task->m_nID = task->m_nSrcID = row.m_FileID;
      task->m_nParentID = task->m_nSrcParentID = row.m_ParentID;
    }
    switch (type) {
      case WATCHER_EVENT_REMOVED: task->m_nOp = UP_OP_FILE_DELETE; break;
      case WATCHER_EVENT_ADDED:
      case WATCHER_EVENT_MODIFIED:
        if (found && row.m_Md5 == md5) {
          if (ISyncNotifyUI* sink = GetSyncNotifyUI()) sink->NotifyPathStatus(path, 3);
          WriteLog(NormalLog, "FileWatchMessageFilter::AddMessage",
                   (type == WATCHER_EVENT_ADDED ? "File MD5 == DB MD5 and not add FileAdded message :"
                                                : "File MD5 == DB MD5 and not add FileChanged message :") +
                       path);
          return;
        }
        if (read != nullptr && read->md5 == md5) {
          task->m_nSize = read->size;
          task->m_nModifiedNs = read->modifiedNs;
        } else {
          task->m_nSize = SyncHelper::GetFileSize(path);
        }
        task->m_nOp = type == WATCHER_EVENT_ADDED ? UP_OP_FILE_ADD : UP_OP_FILE_MODIFY;
        break;
      case WATCHER_EVENT_MOVED:
      case WATCHER_EVENT_RENAMED: {
        // A queued rename or move brings another file to the source: the row
        // there is the item that left the name (removed, or replaced by that
        // file), not the one relocated now. The operation finds the file by
        // its name once that change is up.
        const bool arriving = srcPath != path && m_pUpManager && m_pUpManager->IsFileArriving(srcPath);
        SyncFileData srcRow;
        if (!arriving && SyncFileDataManager::SelectSyncFileData(srcPath, srcRow)) {
          task->m_nSrcID = srcRow.m_FileID;
          task->m_nSrcParentID = srcRow.m_ParentID;
        }
        task->m_nSize = SyncHelper::GetFileSize(path);
        task->m_nOp = type == WATCHER_EVENT_MOVED ? UP_OP_FILE_MOVE : UP_OP_FILE_RENAME;
        break;
      }
      default: task->m_nOp = UP_OP_NONE; break;
    }
  }
  if (m_pUpManager) {
    UpSyncTask* raw = task.release();
    m_pUpManager->ClassifyTask(raw);
    m_pUpManager->AddTask(raw);
  }
  SetEvent(m_hWake);
}
