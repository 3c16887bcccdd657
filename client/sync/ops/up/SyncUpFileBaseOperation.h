#pragma once
// The base of the up file operations: the file item, the service's answer,
// the repairs for the file codes and the local rename after the service kept
// a file under another name.
#include "client/core/protocol/FileReplies.h"
#include "client/sync/items/UpSyncFile.h"
#include "client/sync/ops/up/SyncUpBaseOperation.h"

class SyncUpFileBaseOperation : public SyncUpBaseOperation {
 public:
  explicit SyncUpFileBaseOperation(UpSyncFile* item) : m_pItem(item) {}

  int Error_SyncOperation(int result) override;
  int Error_BeforeSyncOperation(int result) override;
  int ProcessFileVerNotFound(int result, UpSyncTask* task) override;
  int ProcessFileNotFound(int result, UpSyncTask* task) override;
  virtual int ProcessUserFilesNumExceed(int result, UpSyncTask* task);
  virtual int ProcessUserCapacityExceed(int result, UpSyncTask* task);

  // The service keeps the file at localPath as serverName: the file is moved
  // to that name (never over another file). 0 moved; 4 when another program
  // holds it (the name-conflict registry retries, the task waits); 2 when the
  // file is gone; 3 when the parent is gone or the move failed otherwise.
  int ProcessNameConflict(juce::String& newPath, const juce::String& localPath, const juce::String& serverName,
                          juce::int64 parentID);
  // After ProcessNameConflict's result: the service's name at newPath could
  // not be taken because another file holds it here, the file still at path.
  static bool NameHeldHere(int conflictResult, const juce::String& newPath, const juce::String& path);

  UpSyncTask* Task() const { return m_pItem ? m_pItem->m_pTask : nullptr; }
  // The reply's file as a FileList row at path, written.
  void WriteFileRecord(const juce::String& path);
  // The success step of a move or rename: the local file follows a name the
  // service chose (finalPath is where it now is), the row is written at
  // rowAtFinal ? finalPath : the task's path, the path is reported in step.
  // Where another file holds that name here, the file keeps its own and the
  // row the version last synced: the pull brings the service's name.
  // A content that differs from the service's is queued for upload.
  int FinishRelocation(const char* tag, bool rowAtFinal, juce::String& finalPath);
  // The task becomes an add of its path with the file's fresh digest.
  static void TurnIntoAdd(UpSyncTask* task);
  // A move or rename whose target went up already as an item of its own (a
  // new folder's first listing reported it there ahead of the relocation, or
  // its edit went up as a new file there): the task becomes the removal of
  // the source item, and true. Relocated as well, the source would stand
  // beside the file, or replace it on the service with older content.
  bool LeaveTargetToItsOwnItem(const SyncFileData& source, const char* tag);

  // The item's row as read before a move or rename was sent, and the service
  // folder the file stands in here once it is applied. A repair running
  // beside the change (a folder the service lost, its rows taken) can remove
  // the rows before the answer comes: the success step falls back on these.
  void KeepRowAsSent(const SyncFileData& row, juce::int64 folderID);

  UpSyncFile* m_pItem = nullptr;  // not owned
  FileReply m_reply;
  SyncFileData m_rowAsSent;
  juce::int64 m_nFolderAsSent = 0;
};
