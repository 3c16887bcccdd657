#pragma once
// A folder created on the server is made locally, under the folder's parent
// row. A folder the database already knows under another path turns its task
// into a folder rename.
#include "client/sync/ops/SyncDownFolderBaseOperation.h"

class DownSyncCreateFolderOp : public SyncDownFolderBaseOperation {
 public:
  explicit DownSyncCreateFolderOp(DownSyncFolder* item) : SyncDownFolderBaseOperation(item) {}
  int Execute_SyncOperation() override;
  int Success_SyncOperation() override;
  int Error_BeforeSyncOperation(int result) override;
  // 0 built (or set), 1 cancel, 3 after turning the task into a rename.
  int BuildDownloadFolderPath();

  juce::String m_sDownloadFilePath;   // the folder's local path
  juce::String m_sParentFolderPath;   // with a trailing separator

 private:
  // The folder at the path went up here as another folder of the service,
  // after this listing's version of this one.
  bool HeldByAnotherFolder(const DownSyncTask& task) const;
  // The folder at the path is another one that a queued move or rename of
  // the service's takes away: true while this one waits for that.
  bool HeldByAFolderLeaving(DownSyncTask& task);
  // The folder at the path is another one that the task's whole listing
  // places elsewhere, its change maybe not queued yet: true while this one
  // waits for it (when it could not step aside).
  bool HeldByAFolderListedElsewhere(DownSyncTask& task);
  // The folder at the path is another one, and the task's listing is of one
  // folder only: where the other one is now, a full pull tells.
  bool HeldByAFolderOfUnknownPlace(const DownSyncTask& task) const;
  // The synced file at the path took the name on the service after this
  // listing's version of the folder (once per folder and version: listed
  // again by the full pull, the folder is at the name now).
  bool FileTookTheNameSince(const DownSyncTask& task) const;
  // A full pull brings this folder under its name of now (asked once per version).
  int BringFromService(DownSyncTask& task);
  // A synced, unchanged file stands at the folder's name: it is renamed to a
  // free name and its row follows it. False (nothing moved) for any other file.
  bool MoveSyncedFileAside(const DownSyncTask& task);

  bool m_bHeld = false;
};
