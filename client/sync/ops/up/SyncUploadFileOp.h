#pragma once
// A local file that was added or changed reaches the service: createFile (no
// row yet) or updateFileContent (a row), the upload token, the content in
// blocks of 2 MiB, completeFile, then the file's row. Nothing is sent when the
// database already holds the content or the file is gone; a file above the
// account's limit, or of 2 GiB or more, is refused before any request.
#include "client/core/protocol/FileRequests.h"
#include "client/core/protocol/TransportToken.h"
#include "client/sync/ops/up/SyncUpFileBaseOperation.h"

class SyncUploadFileOp : public SyncUpFileBaseOperation {
 public:
  // What the service's answers asked for.
  enum UploadState {
    UPLOAD_SEND_CONTENT = 0,
    UPLOAD_CONTENT_HELD = 1,
    UPLOAD_FINISHED = 2,
    UPLOAD_NOTHING_KNOWN = 3,      // prepare type 3
    UPLOAD_NOTHING_UNCHANGED = 4,  // prepare type 5
  };
  static constexpr int kMaxTokenFailures = 3;

  explicit SyncUploadFileOp(UpSyncFile* item) : SyncUpFileBaseOperation(item) {}

  int Prepare_SyncOperation() override;
  int Execute_SyncOperation() override;
  int After_SyncOperation() override;
  int Success_SyncOperation() override;
  int Error_SyncOperation(int result) override;
  // A 610 (the service's file changed since the row's version while this one
  // changed too) keeps both versions; other codes as the base maps them.
  int Error_BeforeSyncOperation(int result) override;
  juce::int64 RequestedParentID() const override { return m_nParentID; }

  // The file changed (size or time) after the task was made.
  bool CheckFileModify() const;
  // CheckFileModify, and when true the file is queued to go up again (once).
  bool ChangedMeanwhile();

  TransportToken m_token;
  int m_nSizeOutOfLimit = 0;
  juce::int64 m_nParentID = 0;
  int m_nUploadState = UPLOAD_SEND_CONTENT;
  bool m_bNeedUpload = true;
  bool m_bQueuedAgain = false;

 private:
  void CheckNeedUpload();
  int FindParentID();
  int TakeSnapshot();
  // Refuses a file of size above the account's limit or the wire's.
  int CheckFileSize(juce::int64 size);
  int EnsureTaskMD5();
  int PrepareUpload();
  int ProcessCreate();
  // The service's file of this name in the folder when it holds this file's
  // content; the listing is asked afresh when this computer sent that file
  // another content since it may have been taken.
  bool FindSameServiceFile(ServerFileInfo& existing);
  // The file is an item a queued download brings to this very name with this
  // content, an item no row here knows (a download whose row was lost) and
  // the service still holds: its row is written from that download's record,
  // and nothing is sent. -1 when there is no such item (the file goes up as
  // new); otherwise the result.
  int AdoptQueuedDownload();
  // A file adopted by ProcessCreate whose row stood at another local path
  // takes that row over; what stands at the old path goes or goes up anew.
  void TakeOverFromOldPlace();
  int ProcessModify(const SyncFileData& row);
  int ProcessToken();
  // Where the content goes on from: the position up to which the service
  // holds this very content from an earlier run (cut off by an exit, a
  // kill or a lost connection), else 0.
  int ResumePosition() const;
  int ProcessUploadTransportToken();
  int UploadFileContent();
  void DeleteInCompleted();
  CompleteFileRequest MakeCompleteRequest(juce::int64 id) const;
  // Whether the service holds item `id` with content `md5` in another folder
  // than its row's (asked by its id); `file` gets the service's record.
  bool HeldElsewhereWithContent(juce::int64 id, const juce::String& md5, ServerFileInfo& file);
  int CompleteUpload();
  // Asks the service for the file an earlier run completed without an
  // answer. -1 when there is none to adopt (the upload goes on as new);
  // otherwise the result, with the file adopted (or, when the pull has
  // brought it here under its new place already, the copy left at the old
  // place removed).
  int AdoptUnansweredUpload();
  // The file left its path (renamed, moved or removed) after an earlier run's
  // upload of it went unanswered: the service's file, when it is there, is
  // adopted under the path the upload began with.
  int AdoptUnansweredUploadOfLeftFile();
  // A folder stands at the path of a file whose upload went unanswered: the
  // service's file, when it holds what was sent, is removed.
  int RemoveUnansweredUploadOfReplacedFile();
  // Asks the service whether it completed the unanswered upload: kFound
  // with the file in reply; kNone when it has none (the id is forgotten);
  // kNoAnswer when it did not answer again (asked again on the next run).
  enum class Unanswered { kFound, kNone, kNoAnswer };
  Unanswered AskUnansweredUpload(FileReply& reply);
  // The row written at the local path (see WriteUploadedRecord), and the
  // path reported synced.
  int FinishUpload(bool nameTaken = false);
  int FinishRenamedUpload();
  // The reply's file as the row at path. When the service holds the file in
  // another folder (another device moved it meanwhile), or under a name that
  // another file holds here (nameTaken), the row keeps this computer's folder
  // and the version before the upload, so that the pull brings the move or
  // rename here.
  void WriteUploadedRecord(const juce::String& path, bool nameTaken = false);
  juce::int64 ReplyFileID() const;
  // Both sides changed the file: the local version moves to a free
  // "name (n).ext" and goes up as a new file, the service's version comes
  // down under the original name, and the user is told of the rename.
  int KeepBothVersions(int result);

  int m_nTokenFailures = 0;
  int m_nResumeAt = 0;
};
