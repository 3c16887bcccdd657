#pragma once
#include <json/json.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "RunningDigests.h"
#include "Store.h"

namespace devserver {

// An upload between createFile/updateFileContent and completeFile. Its bytes
// live in uploads/<id>; position is the count of contiguous bytes held.
struct PendingUpload {
  int64_t id = 0;
  int64_t fileId = 0;
  int64_t userId = 0;
  std::string md5;
  int64_t size = 0;
  int64_t position = 0;
  int64_t baseG = 0;  // the file's g when the upload began: a newer one is a conflict
};

// Permission to transfer one file's content: docURL names it, context is the
// credential the transfer sends as Authorization.
struct TransferToken {
  std::string docURL;
  std::string context;
  int64_t userId = 0;
  int64_t fileId = 0;
  int64_t uploadId = 0;
  int64_t docId = 0;
  int64_t size = 0;
  bool upload = false;
};

// What an upload's file held when it was read whole: its MD5 and size (-1
// when it can't be read). Made outside the service lock by a caller that
// holds the upload's lock until the upload is committed.
struct UploadDigest {
  int64_t uploadId = 0;  // 0: no upload was under way
  std::string md5;       // empty when the file was not read (bytes still missing)
  int64_t size = -1;
};

// A request's body received into a file of its own (an admin put), with its
// digest and size, before it is stored as content.
struct ReceivedFile {
  std::filesystem::path path;
  std::string md5;
  int64_t size = 0;
};

// Content storage (content/<docId>, immutable once written, shared by files of
// equal MD5 and size), uploads in progress and transfer tokens. Callers hold
// the service lock for everything but the upload files' bytes: a block is
// written, and a finished upload read for its MD5, under that upload's own
// lock alone, so that one client's large transfer does not hold up every
// other request.
class Transfers {
 public:
  Transfers(Store& store, const std::filesystem::path& dataDir);
  ~Transfers();

  std::optional<PendingUpload> FindUpload(int64_t fileId) const;
  // Starts an upload for the file. An upload of the same content already
  // under way is resumed when asked (its position kept); any other is replaced,
  // unless anyContent (a fault) takes it up as it stands.
  PendingUpload BeginUpload(int64_t userId, int64_t fileId, const std::string& md5, int64_t size, int64_t baseG,
                            bool resume, bool anyContent = false);
  // Drops the file's upload, its bytes and its tokens. The bytes go at the
  // next RemoveDroppedFiles.
  void DropUpload(int64_t fileId);

  // The upload's lock: taken before the service lock, never while holding it.
  // Whoever writes or reads the upload's file holds it; ids share a few locks.
  std::unique_lock<std::mutex> LockUpload(int64_t uploadId);
  // Removes the files of dropped uploads whose lock is free (the rest wait
  // for a later call). Called holding no lock of the service.
  void RemoveDroppedFiles();

  TransferToken NewToken(int64_t userId, int64_t fileId, int64_t uploadId, int64_t docId, int64_t size, bool upload);
  std::optional<TransferToken> FindToken(const std::string& docURL) const;

  // Writes one block into the upload's file at offset (the caller holds the
  // upload's lock, not the service lock, and has checked that offset is at
  // most the bytes held, and that the block is sound unless it lies at the
  // end of them: there it may still be checked, and refused, after). False
  // when it can't be written.
  bool WriteBlockFile(int64_t uploadId, int64_t offset, std::string_view data);
  // Hands a block written and accepted on to the upload's running digest.
  void DigestBlock(int64_t uploadId, int64_t offset, std::string data);
  // Records the contiguous bytes held after a block.
  void SetPosition(int64_t uploadId, int64_t position);
  // The digest of the upload's file (the caller holds the upload's lock):
  // the one taken while its blocks came, else the file read whole.
  UploadDigest Digest(const PendingUpload& upload) const;

  // Turns a finished upload into content and returns its id. Content that
  // doesn't match the upload's MD5 is discarded (the upload restarts from 0)
  // and nothing is returned. `digest`, when it is this upload's, spares
  // reading the file again.
  std::optional<int64_t> CommitUpload(const PendingUpload& upload, const UploadDigest* digest = nullptr);
  std::optional<int64_t> FindDoc(const std::string& md5, int64_t size) const;
  // Stores bytes as content (or finds equal content) and returns its id.
  int64_t AddDoc(const std::string& bytes);
  // A new file in the service's own folder for a body to be received into.
  std::filesystem::path ReceivingPath() const;
  // Stores a received file as content (moved into place, or left where it is
  // when equal content is stored) and returns its id.
  int64_t AddReceivedDoc(const ReceivedFile& file);

  std::filesystem::path ContentPath(int64_t docId) const;
  std::filesystem::path UploadPath(int64_t uploadId) const;
  // Removes every content and upload file (the store's rows are cleared by the caller).
  void ClearFiles();

 private:
  int64_t OldestDownloadToken() const;

  Store& m_store;
  std::filesystem::path m_content;
  std::filesystem::path m_uploads;
  // No download token was made before this time (ms): until it is a day old,
  // purging expired tokens, a scan of them all, would find nothing.
  int64_t m_oldestDownload;
  std::array<std::mutex, 64> m_uploadLocks;
  std::mutex m_droppedLock;
  std::vector<int64_t> m_dropped;  // uploads whose files are still to remove
  mutable RunningDigests m_running;
};

}  // namespace devserver
