#pragma once
// A folder moved on the server is rebuilt at its new place, folder by folder
// from the database: unchanged files are moved there, files whose content is
// elsewhere in the old tree are copied from where it is, anything else is
// downloaded again, and what is left in the old place (the user's own
// changes) is queued for upload. A file that another program holds is left
// to the moved-folder registry and the task waits.
#include <deque>
#include <map>
#include <vector>

#include "client/core/db/SyncFileData.h"
#include "client/sync/ops/SyncDownFolderBaseOperation.h"

class DownSyncMoveFolderOp : public SyncDownFolderBaseOperation {
 public:
  explicit DownSyncMoveFolderOp(DownSyncFolder* item) : SyncDownFolderBaseOperation(item) {}
  ~DownSyncMoveFolderOp() override;
  int Execute_SyncOperation() override;
  int Success_SyncOperation() override;

  juce::String m_sSourcePath;
  juce::String m_sDownloadFilePath;  // the target path
  SyncFolderData m_folderRow;
  std::map<juce::String, juce::String> m_sourceFiles;  // path -> MD5
  std::deque<juce::String> m_sourceFolders;             // deepest first
  std::vector<juce::String> m_sourceLinks;              // moved as links, never followed
  bool m_bOccupied = false;

 private:
  int FindSourceAndTarget(DownSyncTask* task);
  // The moved folder has no row here: a full pull brings it (once per
  // change); the results as the pull's.
  int BringUnknownFolder(DownSyncTask* task);
  // True, with the wait begun, while a folder below the moved one is gone
  // from its place here and a change of it is on its way.
  bool WaitForFolderThatLeftHere(DownSyncTask* task);
  // The same while a file of the moved folder is gone from its place here
  // and its content stands at another place inside the folder that a change
  // still to go up names (the user's move of it within the folder).
  bool WaitForFileMovedWithin(DownSyncTask* task);
  // The same while a file of the moved folder is gone from its place here
  // and the watcher or the filter still holds the report of it.
  bool WaitForReportOfFileGone(DownSyncTask* task);
  // Another synced folder stands at the new place: its own change, most
  // often in this pull, takes it elsewhere. The task waits for that change
  // once, and on while it is queued; the folder in the way steps aside when
  // the changes pass places round among folders. False once the waits are
  // spent (the move then merges into the folder there, as before).
  bool WaitForFolderAtNewPlace(DownSyncTask* task);
  int Move(DownSyncTask* task);
  void CollectSource();
  // False when the folder's own new place could not be made: nothing moved.
  bool RebuildAtTarget(DownSyncTask* task);
  void MoveFolderFiles(const SyncFolderData& folder, const juce::String& oldFolderPath);
  // A file changed here whose change is still to go up moves to the new
  // place with the change following it; false when it could not be moved.
  static bool CarryChangedFile(const juce::String& oldPath, const juce::String& newPath, SyncFileData row);
  // The links the old folder held go with it as links.
  void MoveFolderLinks(const juce::String& oldFolderPath, const juce::String& newFolderPath);
  void HandOverOccupied(const juce::String& newPath, const SyncFileData& row);
  // Removes a file left behind by a move whose new folder went away, when it
  // still holds the row's content, with its row, and queues its download to
  // newPath; true when it is gone.
  static bool DropUnchangedLeftFile(const juce::String& oldPath, const juce::String& newPath, SyncFileData row);
  static void QueueDownload(SyncFileData row, const juce::String& newPath);
};
