#pragma once
// A local folder that was deleted: delDir with the files below it that the
// service has in a newer version than the last pull, then the rows go. An
// answer that the folder is gone counts as done; one that newer items stayed
// pulls them. A folder whose own version is newer than the last pull waits
// for that pull, and then takes no more than it knew below the folder then.
#include <map>
#include <string>
#include <vector>

#include "client/core/db/SyncFileData.h"
#include "client/core/protocol/DirRequests.h"
#include "client/sync/ops/up/SyncUpFolderBaseOperation.h"

class UpSyncDeleteFolderOp : public SyncUpFolderBaseOperation {
 public:
  using SyncUpFolderBaseOperation::SyncUpFolderBaseOperation;

  int Execute_SyncOperation() override;
  int Success_SyncOperation() override;
  int Error_BeforeSyncOperation(int result) override;

  // The files below the folder whose stored version is newer than version,
  // appended to list; false when the folder's files could not be read.
  static bool CollectNewerFiles(juce::int64 folderID, const juce::String& version,
                                std::vector<OverwrittenFile>& list);

  // The newest version of the folder and the folders below it.
  static juce::String NewestFolderVersion(const SyncFolderData& folder);
  // The newest version known below the folder (its rows, and the last pull)
  // when its removal first waits, kept on the task; "" for another folder.
  static void NoteWhatTheRemovalSaw(UpSyncTask& task, const SyncFolderData& row, const juce::String& global);
  static juce::String WhatTheRemovalSaw(const UpSyncTask& task, juce::int64 folderID);

  juce::int64 m_nFolderID = 0;
  juce::String m_sFolderVersion;
  bool m_bWaitsForPull = false;
  // The version the deletion went with, and the files this computer holds
  // below the folder (id, version).
  juce::String m_sBound;
  std::map<juce::int64, std::string> m_knownFiles;
  // The bound stays short of a change below the folder this computer never had.
  bool m_bSparesUnseen = false;

 private:
  void DeleteRows();
  // The folder of the id, or one above it, is a folder other than this one
  // whose rows reach the sync root.
  bool HeldByAnotherFolder(juce::int64 parentID) const;
  // No row at the task's path: the row of the folder's id when it went
  // elsewhere meanwhile while nothing stands there; the task then names that
  // path. False when there is none to follow.
  static bool FollowRowElsewhere(UpSyncTask& task, SyncFolderData& row);
  // The removal is the old place's half of the folder's move, and the row of
  // the folder's id stands at the place it moved to: the service answered the
  // addition there with this very folder (another device had made the same
  // move first). The folder lives on there; nothing is left to remove.
  static bool TakenOnByItsAddition(const UpSyncTask& task);
  // The folder moved here: the files the service kept in it (another
  // device's, newer than this computer's last pull) follow it to its new
  // place, and the folder goes again. False when they stay.
  bool MoveKeptFilesAfterTheFolder();
  // The folder moved here, kept by the service for a change of its own alone
  // (another device renamed or moved it): nothing is left in it that this
  // computer has not seen, and it goes at its own version. False when it stays.
  bool RemoveFolderKeptForItsOwnChange();
  // The files below the folder the service completed for this computer's
  // uploads with the answers lost, as they are there now, appended to list.
  void AddUnansweredUploads(std::vector<OverwrittenFile>& list);
  // A folder itself (no link, none on the way) stands at the path.
  static bool FolderStandsAt(const juce::String& path);
  // A change still on its way up names the path as its own: the watcher or
  // the filter holds a report of it, or a folder's rename to it is queued.
  static bool BroughtByChangeOnItsWay(const juce::String& path);
  // Where a folder rename made here, still to go up, took the folder that
  // stood at path, when a folder stands there; "" otherwise.
  static juce::String RenamedAwayTo(const juce::String& path);
  // The service's listings of the folder and the folders below it, kept for
  // uploads, are taken anew when next asked for.
  static void ForgetListingsBelow(juce::int64 folderID);
  // The subfolders and files below the folder of the id whose rows are its
  // own and that stand at their places below path still (no links); files
  // as their rows were.
  static void CollectOwnItemsStandingBelow(juce::int64 folderID, const juce::String& path,
                                           std::vector<juce::String>& folders, std::vector<SyncFileData>& files);
  // The item standing at path is another one the service has: a folder
  // rename still to go up brought it there, and before that rename the row
  // of another item names it.
  static bool AnotherItemRenamedThere(const juce::String& path, juce::int64 ownID, bool isFile);
  // Those items go up as new ones, their rows gone: but for a file the
  // service still has, or one a change of its own still to go up sends.
  void SendOwnItemsAnew(const std::vector<juce::String>& folders, const std::vector<SyncFileData>& files);
  // The down tasks of the items below the folder deleted on the service.
  static void DropDownTasksBelow(juce::int64 folderID);
};
