#pragma once
// A file deleted on the server is deleted locally, but only while its content
// is the one the database knows: a file changed since the last sync, or one
// that is not the database's, stays (a changed one goes up as a new file).
#include "client/sync/ops/SyncDownFileBaseOperation.h"

class DownSyncDeleteFileOp : public SyncDownFileBaseOperation {
 public:
  explicit DownSyncDeleteFileOp(DownSyncFile* item) : SyncDownFileBaseOperation(item) {}
  int Execute_SyncOperation() override;
  int Success_SyncOperation() override;

  juce::String m_sDownloadFilePath;
  // Set by the dispatcher's table; cleared when the path was not the
  // database's own file (then the tracker records nothing).
  int m_bRecord = 1;

 private:
  // The file stays for a change made here: it leaves its row and goes up.
  void KeepEditedFile(const SyncFileData& row);
};
