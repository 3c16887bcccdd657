#pragma once
// Turns the watcher's delivered changes into up tasks.
//
// The handler slots run on the watcher's notifier thread and only queue a
// FileWatchMessage (a rename first brings queued paths up to date). The
// filter's own thread, "FileWatchMessageFilter", takes one message at a time
// while the up task manager runs no operation: it drops the changes the
// program made itself (ProgramChangeIgnoreList), tells files from folders,
// drops files that are too big or unchanged, expands a folder moved in, and
// queues the rest through AddMessage, which the start-up walk calls as well.
//
// The controller (UI and start-up threads) sets the hold and run flags,
// signals the wake event, clears the queue and tells the thread to exit. The
// filter lock guards the queue; a message is translated under it.
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <juce_core/juce_core.h>

#include "client/core/db/SyncFolderData.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/filter/FileWatchMessage.h"
#include "client/sync/filter/ProgramChangeIgnoreList.h"
#include "client/sync/filter/UpTaskQueue.h"
#include "client/sync/watcher/WatcherChangeHandler.h"
#include "win32/Windows.h"

class FileWatchMessageFilter : public IWatcherChangeHandler, public juce::Thread {
 public:
  // The safety time-out of the idle wait: the thread looks again after it
  // even when no signal came.
  static constexpr DWORD kIdleWaitMs = 60000;
  // How soon it looks again while an up operation keeps it from translating
  // (the end of every up run wakes it sooner).
  static constexpr DWORD kBusyWaitMs = 1000;
  static constexpr juce::uint32 kWatcherReportWaitMs = 2000;
  // The changes waiting are translated under one hold for up to this long.
  static constexpr juce::uint32 kHoldBurstMs = 100;
  static constexpr DWORD kExitWaitMs = 500;
  // How recent a file's time must be for a folder's rename to look at its content.
  static constexpr juce::int64 kRecentChangeMs = 10 * 60 * 1000;
  // How long the removal report of an item swapped for the other kind may
  // still come after the swap was sent ahead of it.
  static constexpr juce::uint32 kSwapReportWindowMs = 30000;
  // How long an old place's removal waits for the report of a folder of it
  // that left the folder's new place before its walk.
  static constexpr juce::uint32 kFolderLeftReportWindowMs = 30000;

  // Starts the thread (held until the controller releases it).
  FileWatchMessageFilter(const juce::String& name, IUpTaskQueue* upManager, ProgramChangeIgnoreList* ignoreList);
  ~FileWatchMessageFilter() override;

  void OnFileAdded(CFileSystemEventArgs* args) override;
  void OnFileDeleted(CFileSystemEventArgs* args) override;
  void OnFileRenamed(CFileSystemEventArgs* args) override;
  void OnFileChanged(CFileSystemEventArgs* args) override;
  void OnFileMoved(CFileSystemEventArgs* args) override;
  // Changes were lost (too many at once) or the watch failed: the thread runs
  // the rescan given to SetRescan at its next turn.
  void OnWatchError(CFileSystemEventArgs* args) override;
  void OnWatchStarted(CFileSystemEventArgs*) override {}
  void OnWatchStopped(CFileSystemEventArgs*) override {}

  // Builds the up task of one change and queues it (type 1-5; isFile 1 file,
  // 0 folder; md5 empty for none).
  // movedTo: for a folder's removal that is the old side of its move, the
  // new place.
  void AddMessage(const juce::String& path, const juce::String& srcPath, const juce::String& md5, int type,
                  int isFile, const SyncHelper::FileSnapshot* read = nullptr, const juce::String& movedTo = {});
  // A file's addition or change (type 1 or 3) with its digest, size and time
  // from one read: the upload sends what was read without reading it again
  // unless the file has changed since.
  void AddFileContentMessage(const juce::String& path, int type);
  void ClearFileWatchMessage();
  void SignExit();
  bool IsPathQueued(const juce::String& path);
  // Whether a message not yet translated removes the path or renames or moves
  // the item there away.
  bool IsPathLeaving(const juce::String& path);
  // Whether a message not yet translated renames or moves an item to the path.
  bool IsPathArriving(const juce::String& path);
  // Whether the folder that leaves the path on the messages not yet
  // translated is brought back there by them, so that what stands there now
  // is that folder and no other.
  bool IsPathLeftAndBackOnQueuedMessages(const juce::String& path);
  // Whether an old place's removal still waits for a folder of it that left
  // before its walk: the engine is not idle meanwhile.
  bool HasRemovalsAwaitingFolders() const;
  int GetMessageCount();
  // Copies of the queued messages, front first (tests, diagnostics).
  std::vector<FileWatchMessage> GetMessages();

  // Takes the front message and translates it, as the thread does in a turn
  // (without the up manager's busy state). False when the queue was empty.
  bool TranslateFrontMessage();
  // Whether the front message, translated last, waits for a report the
  // watcher still holds (the thread then sleeps until a delivery).
  bool IsWaitingForWatcher() const {
    const juce::ScopedLock guard(m_lock);
    return m_bWaitForWatcher;
  }

  // What finds the changes a watch lost: the start-up walk of the root. Set
  // before the watch starts; runs on the filter's thread.
  void SetRescan(std::function<void()> rescan) { m_rescan = std::move(rescan); }
  bool IsRescanDue() const { return m_bRescanDue.load(); }
  // Whether the watcher still holds back a report naming the path (not yet
  // delivered here). Set before the watch starts.
  void SetReportHeld(std::function<bool(const juce::String&)> held) { m_reportHeld = std::move(held); }
  // The same, counting only reports that name the path itself (where an item
  // is or went, or where it left from), not those of a folder above it.
  void SetNamingReportHeld(std::function<bool(const juce::String&)> held) { m_namingReportHeld = std::move(held); }

  void SetHold(bool hold) { m_bHold.store(hold); }
  void SetRun(bool run) { m_bRun.store(run); }
  void Wake() { SetEvent(m_hWake); }
  // The idle wait's time-out (INFINITE: only a signal ends it).
  void SetIdleWaitMs(DWORD ms) { m_nIdleWaitMs.store(ms); }

  void run() override;

 private:
  // Queues the report's message and lets the watcher know it is queued
  // (args->m_queued), in one step under the lock.
  void Append(std::unique_ptr<FileWatchMessage> message, CFileSystemEventArgs* args);
  static void NoteQueued(CFileSystemEventArgs* args);
  // Under the filter lock: queued messages of a renamed item take its new
  // path. A file's queued content change, and a folder's queued changes
  // inside it (not its removals), are taken out and returned: they go behind
  // the rename, so that they reach the service under the identity the rename
  // gives, not as new items beside it. So do a move out and a removal of an
  // item that one of those changes brought to its place.
  std::vector<std::unique_ptr<FileWatchMessage>> RewriteQueuedForRename(const juce::String& newPath,
                                                                        const juce::String& oldPath, int pathType);
  // Under the filter lock: a folder renamed straight back to the name it
  // left, the report of the way out still queued and nothing reported since
  // at either name (neither rename the program's own): that report is taken
  // out, and true tells the caller to queue the way back as a rename of the
  // folder to its own name.
  bool DropWayOutOfRenameStraightBackLocked(const FileWatchMessage& back);
  // Under the filter lock, while the folder rename oldPath -> newPath is read:
  // whether the rows know the folder, under its own name or one it had before
  // the folder renames delivered ahead of that one (renamed, then moved into
  // the folder that takes its new name, those renames not up yet).
  bool IsStoredBeforeEarlierRenamesLocked(const juce::String& folder, const juce::String& oldPath,
                                          const juce::String& newPath) const;
  void Translate(FileWatchMessage message);
  // The kind of a delivered path; a path gone meanwhile is followed through
  // the folder renames delivered before it and the program's own ones not
  // delivered yet (the item lives on under the new name), and the message
  // takes the path it was found at.
  void ResolvePathLocked(FileWatchMessage& message);
  // The names the path had before the folder renames delivered, newest
  // first: the database knows an item by one of them while the later renames
  // have not gone up yet (a folder renamed back and forth had the path's own
  // name among them too). See NamesBeforeFolderRenames for the order and
  // for standsNow (a path listed from the disk).
  std::vector<juce::String> EarlierPathsLocked(const juce::String& path, bool standsNow = false) const;
  // Whether the database holds path (isFile 1 a file, 0 a folder), under its
  // own name or under the newest one it had before the folder renames delivered.
  bool IsInDatabase(const juce::String& path, int isFile) const;
  // The kind (SyncHelper::PATH_*) of the row of the path (isFile 1 files
  // only, 0 folders only, -1 either), else of the row of the newest name it
  // had before the folder renames seen since: the path's own row wins, a name
  // a renamed folder left may hold an item of the other kind now.
  int KindInDatabase(const juce::String& path, int isFile, bool standsNow = false) const;
  void TranslateAddEvent(const FileWatchMessage& message);
  void TranslateDeleteEvent(const FileWatchMessage& message);
  void TranslateChangedEvent(const FileWatchMessage& message);
  void TranslateRenameEvent(const FileWatchMessage& message);
  void TranslateMoveEvent(const FileWatchMessage& message);
  bool IsFileTooBig(const juce::String& path);
  // A change the program announced itself, under the message's paths or the
  // ones it was delivered with: the ignore list's entry is consumed.
  bool IsOwnChange(const FileWatchMessage& message, int type);
  // An addition reported where a download's hidden copy took the name unseen.
  bool IsDownloadPlacedUnseen(const FileWatchMessage& message);
  // A rename or move the program made itself: consumed, both paths in step.
  bool IsOwnRenameOrMove(const FileWatchMessage& message, const char* translator);
  // A move the watcher paired from a removal and an arrival of one name in
  // two folders, either of which the program made itself: each half is
  // translated on its own, the program's consumed. True when it was split.
  bool SplitPairWithOwnHalf(const FileWatchMessage& message);
  // Whether the old path of a rename or move is known to the service's side:
  // stored, or queued for upload. A file written under a temporary name and
  // renamed into place is known by nothing and is an addition of its new name.
  // PATH_FILE or PATH_FOLDER, as the database or a queued task knows the
  // path (a rename's source, a removed path); unknown when neither does.
  int KindOfSource(const juce::String& oldPath, int unknown);
  // Where a removed path stands now after the program's own folder renames
  // and moves whose reports are still to come; the path itself when none
  // applies or something stands there.
  juce::String PathAfterOwnRelocations(const juce::String& path) const;
  // The kind of the row at the place the program's own relocations took a
  // path with no row of its own (now set to that place); unknown otherwise.
  int KindAfterOwnRelocations(const juce::String& path, juce::String& now) const;
  // A removed path inside a folder whose move found it gone (the later
  // reports of its trip still to come): the place the rows still name it
  // by; the path itself when no row stands there.
  juce::String RowPlaceBeforeUnlistedMove(const juce::String& path) const;
  // A removed path no row knows that a rename kept for a walk names (the
  // file renamed on its folder's trip, the folder back home): the place of
  // the file's row, the rename taken; empty when none.
  juce::String RowOfRenameKeptOnTrip(const FileWatchMessage& removal);
  // A rename or move whose source is unknown because the program relocated a
  // folder above it since: takes the item's stored path as its source (and,
  // when its target is gone too, the target's place after those relocations).
  void FollowSourceThroughOwnRelocations(FileWatchMessage& message);
  // The other way round: a rename or move whose source was followed to where
  // the program relocated a folder above it on the disk, while the rows still
  // keep the folder's old place: takes the source as delivered.
  void TakeSourceWhereItsRowStillIs(FileWatchMessage& message);
  // A move whose source names a folder above it by a name between two of its
  // renames, which go up as one: takes the place those renames bring (or
  // brought) the item's row to.
  void TakeSourceWhereQueuedRenamesTakeIt(FileWatchMessage& message);
  bool IsKnownSource(const juce::String& oldPath, int isFile);
  // A folder's rename from a name whose stored folder left it (its removal
  // queued there), after a rename reported before it brought another folder
  // to that name and went on to this rename's new name, or after that other
  // folder's addition there was reported: nothing of it is left to send.
  bool IsRenameFromLeftNameCarried(const FileWatchMessage& message);
  // A rename or move whose target holds an item of the other kind now than
  // the one known at its source: the item was replaced there right after it
  // arrived, so what is left of the relocation is its source's removal and
  // the new item's addition. Queues both; false for anything else.
  bool SourceReplacedAtTarget(const FileWatchMessage& message);
  // The path through the folder renames reported after the first renamesBefore
  // of them. Call with m_lock held.
  juce::String PlaceAfterLaterRenamesLocked(juce::String path, juce::uint64 renamesBefore) const;
  // A known folder moved from oldPath to path and, in a message not yet
  // translated, straight back from there (the first later report of an item
  // leaving or reaching path), or on through places it is gone from again
  // (moves not yet translated, each the first report of leaving or reaching
  // the place before) and then back: it stands at oldPath again, or where a
  // later folder rename took it from there, and path holds no folder. The
  // moves on are dropped; the message back, marked, carries what changed in
  // it meanwhile, or leaves it to the rename. renamesBefore: the folder
  // renames reported before the move; deliveredOldPath: oldPath as the
  // watcher delivered it, before renames above it rewrote the reports.
  bool FolderMovedStraightBack(const juce::String& path, const juce::String& oldPath, juce::uint64 renamesBefore,
                               const juce::String& deliveredOldPath = {});
  // The way back of a folder moved out of its home, the way out translated
  // already with the home's removal held for this report, and this report
  // since rewritten by renames at or above the home (it names their last
  // place, not home): the hold is dropped and true returned. The folder
  // never left its rows, and those renames' reports carry it from there.
  bool DropHeldRemovalOfHomeComeBackTo(const FileWatchMessage& message);
  // A folder's rename that would release the held removal of a home it left
  // (its walk finds it gone from the new name, the way back not queued),
  // while the watcher still holds a report naming that home: the report may
  // be the way back, and the folder is home then. The rename waits for the
  // watcher's delivery (then asks the front message back, see
  // m_bWaitForWatcher), a short while at most; read with the way back
  // queued, the hold goes along to it.
  bool WaitsForWayBackHome(const FileWatchMessage& message);
  // Under the filter lock: a report not yet translated moves the folder of
  // the held removal (new place, old place) from that new place back to the
  // old one, as the watcher delivered it. Left elsewhere from the new place
  // by the report translated now, only after a report bringing it back there.
  bool IsWayBackHomeQueuedLocked(const std::pair<juce::String, juce::String>& held, bool leftElsewhere) const;
  // Under the filter lock: the removal of a folder's old place waits on for
  // the report from move.first, where it went from `left`.
  void KeepHopWaitingLocked(const juce::String& left, const std::pair<juce::String, juce::String>& move);
  // The renames kept for a walk follow their folder from one place to
  // another (under the filter lock).
  void CarryKeptRenamesLocked(const juce::String& from, const juce::String& to);
  // Under the filter lock: the reports queued from `from` to ahead of back
  // (the move on or back of a folder moved from home to away) that name a
  // place under away, and the folder renames under it reported after
  // renamesBefore and before back, take the place under home: made there
  // while the folder was away, they are what changed in it. Left under away,
  // a removal or rename would find no row and never go up.
  void TakeReportsMadeAwayHome(std::vector<std::unique_ptr<FileWatchMessage>>::iterator from,
                               std::vector<std::unique_ptr<FileWatchMessage>>::iterator back, const juce::String& away,
                               const juce::String& home, juce::uint64 renamesBefore);
  void QueueFileAdd(const juce::String& path);
  // The folder, then its files (but the shell's own) and sub-folders, breadth first.
  // A file replaced by a folder of the same name (or the reverse): queues
  // the old item's delete and the new item's add, and notes the swap sent
  // ahead of its own reports; false for anything else.
  bool ReplacesOtherKind(const juce::String& path, int pathType);
  void QueueTreeAdd(const juce::String& top);
  // A folder moved to another parent: its folders are made anew at the new
  // place and the files the database knows at the old one move into them,
  // keeping their ids on the service, so that a change another device made to
  // one of them meanwhile follows it (the old folder's deletion, queued after,
  // waits for these moves). Files it does not know are added; without an old
  // place (QueueTreeAdd), every file is.
  // A move kept ahead of a later rename of a folder above it names what it
  // queues by namedTop, the top's place before that rename.
  void QueueTreeMove(const juce::String& top, const juce::String& oldTop, const juce::String& namedTop);
  // Whether a queued rename or move takes the file at a row's place away,
  // with none bringing one there again.
  bool LeftByQueuedRelocation(const juce::String& row);
  // The place the rows know a subfolder of a moved folder by, given the
  // folder's new place and old one.
  juce::String OldPlaceOfSubfolder(const juce::String& sub, const juce::String& folder, const juce::String& oldFolder);
  // Before a moved folder's walk lists its files: a file the rows know at
  // the folder's old place (under the name a queued rename there gives it),
  // gone from the new place already, where the watcher still holds a report
  // naming its name there (renamed, moved or
  // removed right after the folder moved, reported only after this walk),
  // moves into the new folder under that name, ahead of the old folder's
  // removal, and the report takes it on from there. Whether any did.
  // namedFolder: the folder by the names the tree goes up under (those
  // before a rename kept behind its move), where the move goes.
  bool MoveRowsLeftToHeldReports(const juce::String& folder, const juce::String& oldFolder,
                                 const juce::String& namedFolder);
  // Whether the watcher still holds a report of a path in a moved folder
  // being walked; where it holds reports of the folder itself, only one that
  // names the path counts.
  bool IsReportHeldInWalkedFolder(const juce::String& path, const juce::String& folder);
  // Where a queued rename within folder brings the file at path from; empty
  // if none is queued.
  juce::String SourceOfQueuedRename(const juce::String& path, const juce::String& folder);
  // A queued report of a rename within folder (its source there) to path.
  static bool IsRenameWithin(const FileWatchMessage& queued, const juce::String& path, const juce::String& folder);
  // The name the queued renames within folder that end at path began with
  // (renamed more than once, through names gone again); empty if none is queued.
  juce::String FirstSourceOfQueuedRenames(const juce::String& path, const juce::String& folder);
  // A folder the rows know under the name it had before the folder renames
  // still queued for upload.
  bool IsFolderBeforeQueuedRenames(const juce::String& path);
  // The same for a file.
  bool IsFileBeforeQueuedRenames(const juce::String& path);
  // Whether a folder move reported a moment ago took a folder to path (its
  // report still queued, or translated when the folder had left there).
  bool IsFolderMovedToLocked(const juce::String& path) const;
  // The place a file that stands at path moves from (its row's, or where the
  // queued folder renames take that), in a folder whose move found it gone
  // from its new place already (that place's folder renamed right after,
  // say), or whose moves did one after another; with those moves' own new
  // and old places, newest first. Empty if none.
  juce::String RowOfUnlistedMove(const juce::String& path, std::vector<std::pair<juce::String, juce::String>>& trip);
  // A file's rename reported with its new name gone, in a folder that such a
  // move brought there and that went on since: kept for the walk of the
  // folder's later relocation. False (nothing kept) when no row of the file
  // is found that way.
  bool KeepRenameInFolderGoneOn(const juce::String& path, const juce::String& oldPath);
  // The name the kept renames that end at path began with; empty if none.
  // Taken, they are forgotten.
  juce::String TakeFirstNameOfRenamesGoneOn(const juce::String& path, bool take);
  // The place the kept renames know the file at path by: path itself, or the
  // same name in a place its folder left by a later move whose report came
  // first (the same rows behind both places). Empty if none.
  juce::String PlaceOfRenamesGoneOn(const juce::String& path);
  // A file moved out of a folder the user moved a moment before, its source
  // named under the folder's new place: sent from the place its row knows,
  // ahead of the old folder's removal. False when no folder move translated
  // lately leads back to a row of it.
  bool QueueMoveOutOfMovedFolder(const juce::String& path, const juce::String& source);
  // A folder's old place whose removal waits for a folder of it that left
  // the folder's new place before that place's walk listed it (renamed or
  // moved on from there, its report still to come): where that folder is
  // now, the place the rows know it by, the old place, and where the
  // folder went.
  struct RemovalAwaitingFolder {
    juce::String place, row, removal, wentTo;
    juce::uint32 since = 0;  // when it began to wait
  };
  // The first old place of a folder taken through places its listings
  // found it gone from, from the last of them; from itself when none.
  juce::String StartOfUnlistedTrip(const juce::String& from) const;
  // Before the removal of a folder's old place goes, the folder having gone
  // to wentTo and its walk done: a folder of it the rows know, gone from its
  // place under wentTo while a report still to come takes it from there, is
  // walked when that report comes, and the removal waits for it (any removal
  // of the old place queued already is withdrawn). Sent now, the removal
  // would take that folder's rows, its files would go up as new, and the
  // service would keep the old folder wherever another device moved it.
  // Whether it waits.
  bool HoldRemovalForFolderLeft(const juce::String& removal, const juce::String& wentTo);
  // A folder renamed from `from` to `to` and gone from `to` as well before the
  // rename was translated: the removals held for a report that takes the
  // folder on from `from` (or from below it) wait for the report that takes
  // it from `to` instead (its removal, or a relocation of it or of a folder
  // above). Left at `from`, no report would ever name them, and the service
  // kept the folder the device no longer has.
  void CarryHeldRemovals(const juce::String& from, const juce::String& to);
  // Under the filter lock: one held removal (new place, old place) whose
  // folder went from `from` to `to`, with the move's record and the renames
  // kept for its walk.
  void CarryHeldRemovalLocked(std::pair<juce::String, juce::String>& held, const juce::String& from,
                              const juce::String& to);
  bool IsRemovalAwaitingFolder(const juce::String& removal) const;
  // A relocation of such a folder from source: where it stands at path, its
  // tree moves from the rows' place and the removal goes behind it; gone on,
  // the next report takes it. False when no removal waits for it.
  bool TakeOnFolderLeft(const juce::String& path, const juce::String& source, const juce::String& named);
  // Such folders removed at or under removed: the removal waits no longer.
  void ReleaseRemovalsAwaitingFolder(const juce::String& removed);
  void ReleaseRemovalAwaitingFolder(const RemovalAwaitingFolder& held);
  // A folder that left a walked place with no report of it by now (removed
  // while its report was lost, say): the old place's removal waits no longer.
  void ReleaseRemovalsAwaitingTooLong();
  // A copy of the unlisted moves, taken under the filter lock; and one of
  // them dropped.
  std::deque<std::pair<juce::String, juce::String>> UnlistedMoves() const;
  void ForgetUnlistedMove(const std::pair<juce::String, juce::String>& move);
  // Adds the moves of trip that moves does not hold yet.
  static void NoteMovesOn(const std::vector<std::pair<juce::String, juce::String>>& trip,
                          std::vector<std::pair<juce::String, juce::String>>& moves);
  // Each unlisted move (new place, old place) whose files went as moves: its
  // old folder's removal is queued again, behind them, with the place the
  // folder went to now (where the later unlisted moves took it from its new
  // place, with from replaced by to); the move is done. Carried (from
  // renamed to to, the rows going along), an old place under from is
  // removed under the name the rename gives it.
  void RemoveAgainBehind(const std::vector<std::pair<juce::String, juce::String>>& moves, const juce::String& from,
                         const juce::String& to, bool carried = false);
  // The removals held for the report that takes a folder on from its new
  // place, of those at or under from: queued now, each with the place its
  // folder went to (from replaced by to; none when it was removed).
  // Gone on from where to puts it as well, with the report that takes it on
  // still to come, a removal is held on under that place instead. Carried
  // (from renamed to to), an old place under from is removed, or held, under
  // the name the rename gives it.
  void ReleaseHeldRemovals(const juce::String& from, const juce::String& to, bool carried = false);
  // A report still to come that takes a folder above the path away: held
  // by the watcher (naming that folder), or queued here too when asked.
  bool IsDepartureAboveToCome(const juce::String& path, bool queuedToo);
  // A report that takes the folder at path itself on is still to come.
  bool IsOwnDepartureToCome(const juce::String& path);
  // Whether a folder's move to path waits for the watcher to deliver the
  // rename of a folder above path that took the name the move freed, or,
  // that rename read, the report taking the folder on from the place it gave
  // (then it asks the front message back, see m_bWaitForWatcher).
  bool WaitsForRenameAbove(const FileWatchMessage& message, const juce::String& path, const juce::String& oldPath);
  // The front message, translated now, waits for the watcher's delivery:
  // false once it has waited kWatcherReportWaitMs, and it goes on.
  bool WaitForWatcher();
  // Whether a removal is held for a folder moved to path or below it.
  bool IsRemovalHeldAtOrUnder(const juce::String& path) const;
  // Whether a folder move went up under a place below the path, kept ahead
  // of that path's rename.
  bool IsMoveNamedBeforeRenameUnder(const juce::String& path) const;
  // Whether the path is at or under such a place.
  bool IsInMoveNamedBeforeRename(const juce::String& path) const;
  // A folder moved into the renamed folder from the very name that rename
  // takes, its move translated once the rename had taken its new place away
  // (the listing found nothing): the service holds the name until the moved
  // folder's files are out and its removal is up, and the rename, queued
  // first, would go up ahead of them and be given another name. The tree is
  // listed where it stands now and its moves and the removal go ahead of the
  // rename, under the names before it, as when the listing finds it.
  void QueueMovesOffTheNameTaken(const juce::String& folder, const juce::String& oldFolder);
  // A file that moved under the same name may also have new content: the
  // move keeps the server's old content, so a change follows when the digest
  // differs from the one stored for the old path.
  void QueueContentChangeAfterMove(const juce::String& newPath, const juce::String& oldPath);
  // The file at path is another synced item than the one the database holds
  // at oldPath (content not oldPath's): InStep holds that item's synced
  // content; ChangedInPlace holds content neither of them last synced, the
  // item staying there (no queued rename or move takes it away).
  enum class OtherItem { None, InStep, ChangedInPlace };
  OtherItem OtherItemAt(const juce::String& path, const juce::String& oldPath);
  // A file stands at path with the synced content of the item the database
  // holds there.
  static bool IsSyncedItemStillAt(const juce::String& path);
  // A folder renamed a moment after changes in it: those changes may have
  // been delivered, under the old path, before the rename, and found nothing
  // there. The folder is looked at once: a file that is new, or changed
  // lately (size or recent time, then digest) against its row, is queued.
  void QueueChangesInRenamedFolder(const juce::String& folder, const juce::String& oldFolder);
  // A file the program renamed or moved for the service: the user may have
  // changed it just before, and that change, delivered under the old path,
  // found nothing there. Content that differs from the row's is queued.
  void QueueChangeBeforeOwnRename(const juce::String& path, const juce::String& oldPath);
  // A file of that walk without a row whose content a row of its folder has,
  // and whose name is gone: a rename in the folder, whose event carries it.
  bool IsRenamedSibling(const juce::String& path, const juce::String& folder, const juce::String& oldFolder,
                        const juce::String& md5);
  // A folder of that walk no row knows, where a folder row of its parent is
  // gone from here and is the same folder by its name but for case, or by a
  // file it holds: a rename in the folder, whose event carries it.
  bool IsRenamedSiblingFolder(const juce::String& sub, const juce::String& folder, const juce::String& oldFolder);
  // The row of a folder of that walk, under its name, the walked folder's old
  // name, or a name it had before renames above it still to go up.
  bool FindRowOfFolderInWalk(const juce::String& path, const juce::String& folder, const juce::String& oldFolder,
                             SyncFolderData& row) const;
  // A removal reported after a swap at its path was sent ahead of the swap's
  // own reports (from another report of the path, a renamed folder's look, or
  // a rename's report): the
  // old item's delete is queued already, and the row there may be the new
  // item's by now. Consumes the note NoteSwapSent left.
  bool IsRemovalOfSwapSent(const juce::String& path);
  void NoteSwapSent(const juce::String& path);
  // An addition is translated from what stands at the path when its turn
  // comes, which may be an item made after a removal still queued behind it
  // (a new file swapped for a folder before any report came through). The
  // item sent is noted by its inode; a removal of the path while that very
  // item still stands there is of an earlier one, already superseded. So is
  // every item a new tree's listing sends.
  void NoteAdditionSent(const juce::String& path);
  bool IsRemovalOfEarlierItem(const juce::String& path);
  // A removal reported while a file stands at the path again: the second
  // half of the program's own download swap, seen apart, or an item put
  // back since, whose content goes up as its change. False when the removal
  // stands (nothing there, another kind, or a rename onto the path queued
  // or a report of the path still held back by the watcher).
  bool FileStandsAgain(const juce::String& path);
  // A removal reported at a path no row knows, where a folder stands whose
  // addition is queued: the removal is of an item that stood there before.
  bool QueuedFolderStands(const juce::String& path);
  // The file's row still names the path while its folder's row names another
  // place: the program moved the folder away and left the file to the user's
  // change of it, reported since. The file was not in the folder the program
  // removed there.
  static bool IsLeftByFolderMove(const juce::String& path);
  // A rename or move whose source nothing knows: what stands at the target
  // goes up as new, and is noted as an addition sent.
  void QueueNewItemAt(const juce::String& path, int kind);
  // The kind of the item itself at path, never of one a link leads to.
  static int KindStandingAt(const juce::String& path);

  ProgramChangeIgnoreList* m_pIgnoreList;
  IUpTaskQueue* m_pUpManager;
  std::vector<std::unique_ptr<FileWatchMessage>> m_messages;
  std::atomic<bool> m_bExit{false};
  HANDLE m_hExited;
  HANDLE m_hWake;
  std::atomic<bool> m_bHold{true};
  std::atomic<bool> m_bRun{true};
  std::atomic<bool> m_bRescanDue{false};
  // Set by the translation of the front message that waits for a report
  // the watcher still holds: the message goes back to the front, and the
  // thread waits for the watcher's delivery. Filter thread only.
  bool m_bWaitForWatcher = false;
  // Since when the front message waits so; it waits kWatcherReportWaitMs at most.
  std::optional<juce::uint32> m_waitingSince;
  std::atomic<DWORD> m_nIdleWaitMs{kIdleWaitMs};
  std::function<void()> m_rescan;
  std::function<bool(const juce::String&)> m_reportHeld;
  std::function<bool(const juce::String&)> m_namingReportHeld;
  // Folder renames as delivered (old, new), oldest first, a bounded number.
  std::deque<std::pair<juce::String, juce::String>> m_folderRenames;
  // How many folder renames were ever recorded: the last one's number.
  juce::uint64 m_folderRenamesRecorded = 0;
  // Folder moves whose new place held no folder when they were translated
  // (new, old), oldest first, a bounded number.
  std::deque<std::pair<juce::String, juce::String>> m_unlistedMoves;
  // The places folder moves went up under, kept ahead of the rename of a
  // folder above them (the names before that rename), a bounded number.
  std::deque<juce::String> m_movesNamedBeforeRename;
  // Those of them whose old place's removal waits for the report that took
  // the folder on (new, old).
  std::vector<std::pair<juce::String, juce::String>> m_heldRemovals;
  // Unlisted moves whose held removal went when the folder went on (new,
  // old), oldest first, a bounded number: a hop of a trip all the same.
  std::deque<std::pair<juce::String, juce::String>> m_releasedHops;
  // File renames reported with their new names gone, in folders an unlisted
  // move brought there that went on since (new, old), oldest first, a bounded
  // number (KeepRenameInFolderGoneOn).
  std::deque<std::pair<juce::String, juce::String>> m_renamesGoneOn;
  // Removals of old places waiting for a folder that left (see HoldRemovalForFolderLeft).
  std::vector<RemovalAwaitingFolder> m_removalsAwaitingFolders;
  // Folder moves translated (new, old), oldest first, a bounded number.
  std::deque<std::pair<juce::String, juce::String>> m_folderMovesTranslated;
  // Paths whose swap was sent ahead of its reports, with the time it was.
  std::map<juce::String, juce::uint32> m_swapsSent;
  // Paths whose addition was sent from the item standing there: its inode and when.
  std::map<juce::String, std::pair<juce::uint64, juce::uint32>> m_additionsSent;
  // When the stale notes were last dropped: a new tree's listing notes every
  // item in it, and a sweep per item would cost the square of the tree.
  juce::uint32 m_additionsSweptAt = 0;
  juce::CriticalSection m_lock;
};
