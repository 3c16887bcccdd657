#pragma once
// A local file that was deleted: delFile with the row's version, then the row
// goes. An answer that the file is gone counts as done. A file with no row
// whose upload's completion went unanswered goes by the service's id.
#include "client/sync/ops/up/SyncUpFileBaseOperation.h"

struct ServerFileInfo;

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
  // After that refusal: true when the service's version holds the content
  // the row knows (renamed or moved on the service, not edited), another
  // file here holds it too, and the removal went at the service's version.
  bool RemoveRelocatedContentHeldHere(const juce::String& path, const SyncFileData& row);
  // Both: another file here holds the service's current content; the removal
  // goes at the service's version. why opens the log line.
  bool RemoveAtServiceVersionWhenHeldHere(const juce::String& path, const ServerFileInfo& current,
                                          const juce::String& why);

  // The file has no row: its upload's completion (the service's file id, and
  // the content sent, on the task) went unanswered. The service's file goes
  // while it holds that content, under any name, and so does the pull's copy
  // of it here.
  int RemoveUnansweredUpload(const UpSyncTask& task);

  juce::int64 m_nFileID = 0;
  juce::String m_sVersion;
};
