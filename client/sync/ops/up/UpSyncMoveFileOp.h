#pragma once
// A local file moved to another folder under the same name: moveFile, naming
// the file it replaces there when the database knows one. A source the
// database does not know becomes an add and a full pull.
#include "client/core/db/SyncFileData.h"
#include "client/sync/ops/up/SyncUpFileBaseOperation.h"

class UpSyncMoveFileOp : public SyncUpFileBaseOperation {
 public:
  using SyncUpFileBaseOperation::SyncUpFileBaseOperation;

  int Execute_SyncOperation() override;
  int Success_SyncOperation() override;
  int Error_SyncOperation(int result) override;

 private:
  int FallBackToAdd();
  // The item's stored place still holds a file with its synced content.
  bool StillAtItsPlace(const SyncFileData& source) const;
  // The target folder is gone and a later queued move takes the file on from
  // the target: the row moves there, the service is not asked.
  bool HandOnToLaterMove(SyncFileData& source);
  // The file named as overwritten, when the service kept it.
  void RemoveReplacedLeftOnService();

  // The synced file the move replaces at its target, as sent; no id when none.
  SyncFileData m_replaced;
};
