#pragma once
// A local file that was deleted: delFile with the row's version, then the row
// goes. An answer that the file is gone counts as done.
#include "client/sync/ops/up/SyncUpFileBaseOperation.h"

class UpSyncDeleteFileOp : public SyncUpFileBaseOperation {
 public:
  using SyncUpFileBaseOperation::SyncUpFileBaseOperation;

  int Execute_SyncOperation() override;
  int Success_SyncOperation() override;
  int Error_BeforeSyncOperation(int result) override;
  // After a refusal for a newer version on the service: true when that
  // version's content is held by another file here and the removal went at
  // that version.
  bool RemoveOwnNewerVersion(const juce::String& path, const SyncFileData& row);

  // The file has no row: its upload's completion went unanswered, and the
  // removal took that upload's place in the queue. The service's file goes
  // when it is still this computer's upload, unchanged since; else nothing.
  int RemoveUnansweredUpload(const UpSyncTask& task);

  juce::int64 m_nFileID = 0;
  juce::String m_sVersion;
};
