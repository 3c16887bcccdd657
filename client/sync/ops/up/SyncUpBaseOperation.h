#pragma once
// The base of the operations that carry a local change to the service. It
// adds the repairs of a task that the service's answer asks for (an unknown
// parent folder, a folder too deep, a name too long, an item or version the
// service does not know, an account limit), and the pull of a folder after
// the service kept an uploaded file under another name.
#include <juce_core/juce_core.h>

#include "client/sync/ops/SyncBaseOperation.h"

class UpSyncTask;
class PartlySyncFileData;

class SyncUpBaseOperation : public SyncBaseOperation {
 public:
  // Pulls the folder of the file's row from the row's version (the root from
  // the global version when the path has no row). Returns 0.
  static int ProcessUploadConflict(const juce::String& path);

  // Each handler returns result unchanged without a task.
  virtual int ProcessDirNotExist(int result, UpSyncTask* task);
  virtual int ProcessDirLayersExceed(int result, UpSyncTask* task);
  virtual int ProcessFileNameTooLong(int result, UpSyncTask* task);
  virtual int ProcessFileVerNotFound(int result, UpSyncTask* task) = 0;
  virtual int ProcessFileNotFound(int result, UpSyncTask* task) = 0;

  // A transient service failure: the task waits (UP_WAIT_SERVICE) and is
  // tried again later, longer after each failure in a row. Dropped, the
  // change would never reach the service. Returns 4.
  static int WaitForService(UpSyncTask* task, int code);

  // The watcher or its filter still holds a change that takes the folder at
  // the path, or one above it, away (a rename, a move or a removal): what the
  // disk shows of the path now says nothing yet of where the item went.
  static bool IsFolderAboveLeaving(const juce::String& path);

  // Where the rows place path while renames of folders above it, queued
  // behind this change, have not gone up (they keep the folders' old names
  // until then); path itself when none.
  static juce::String PathBeforeQueuedFolderRenames(const juce::String& path);
  // The ids of the folder's row under its name before such renames; false
  // when no rename is queued above it or no row stands there. Until the
  // renames go up, the rows at the new name are those of whatever held it
  // before (C moved into S, S renamed to C: the moved C stands at C/C, where
  // the row of the old C's own C points), and an item placed there would go
  // with that folder.
  static bool SelectFolderBeforeQueuedRenames(const juce::String& folder, PartlySyncFileData& ids);

 protected:
  // The handlers for the codes both kinds repair (704, 705, 612, 556, 555)
  // and the wait after a transient service failure; false for another code.
  bool HandleCommonCode(int code, int result, UpSyncTask* task, int& handled);
  // An account limit: the notice and the tip once per task (while the task's
  // wait reason is not yet waitReason), then the wait.
  static int ReportAccountLimit(int result, UpSyncTask* task, int waitReason, int notifyType, int tipKind);
  // The path under the service's name: beside localPath, or in the folder the
  // database knows by parentID when localPath's parent is gone. False (logged)
  // when neither exists.
  static bool ConflictTargetPath(const juce::String& localPath, const juce::String& serverName,
                                 juce::int64 parentID, juce::String& newPath);
  static void AnnounceChange(const juce::String& from, const juce::String& to);
  static void ForgetChange(const juce::String& from, const juce::String& to);
  // The service no longer has the folder with this row: its rows and those
  // below it go, and what stands below it here goes up as new items (but
  // except, whose own task carries it). Kept, the rows would say the items
  // were on the service, and nothing would send them again. A file the
  // service still holds elsewhere (moved out before the folder went) keeps
  // its row and is not sent. rowsFolder is where the rows place the folder
  // when a rename here has not reached them (empty: where it stands).
  // withFolder: the folder itself goes up first, once its rows are gone.
  void SendContentsAnew(juce::int64 folderID, const juce::String& folder, const juce::String& except,
                        const juce::String& rowsFolder = juce::String(), bool withFolder = false);
  // The cancel token names the task's path (for the exit's report).
  void MarkCancelTokenPath(UpSyncTask* task);
  // The service folder the request named as the item's parent when that came
  // from the task (its row) rather than from the folder's row; 0 otherwise.
  virtual juce::int64 RequestedParentID() const { return 0; }
};

// The types of change an up operation announces to the ignore list.
constexpr int kIgnoreRename = 4;
constexpr int kIgnoreDelete = 2;
