#pragma once
// A local file renamed in its folder: renameFile, then the row under the new
// name. A source the database does not know becomes an add.
#include "client/sync/ops/up/SyncUpFileBaseOperation.h"

class UpSyncRenameFileOp : public SyncUpFileBaseOperation {
 public:
  using SyncUpFileBaseOperation::SyncUpFileBaseOperation;

  int Execute_SyncOperation() override;
  int Success_SyncOperation() override;
  int Error_SyncOperation(int result) override;

 private:
  // The source's row under the name the rows give its folder while folder
  // renames above it are still to go up.
  bool SelectBeforeQueuedFolderRenames(SyncFileData& source) const;
  // The source's upload was completed by the service without an answer and
  // the pull brought that file here under another name before the retry:
  // the pull's copy, when unchanged, gives way, and the service's file
  // becomes the source (its row moved to the source's path).
  bool TakeOverLeftUpload(SyncFileData& source);
  // The user renamed the file over another synced file of its folder, which
  // it replaced: that item leaves the service first, so that the rename takes
  // its name. SYNC_RESULT_SUCCESS when the rename may go.
  int RemoveReplacedTarget(const SyncFileData& source);
};
