/*
 * Keeps the service's file bytes and the store rows that describe them: finished content under
 * content/<docId>, upload bytes under uploads/<id>, plus the docs, uploads and tokens tables.
 * BeginUpload makes or reuses an upload row, and NewToken issues the token a transfer presents.
 * Blocks then arrive through WriteBlockFile, DigestBlock and SetPosition, with the caller holding
 * LockUpload. Digest and CommitUpload turn the finished file into a docs row, reusing equal
 * content by MD5 and size. DropUpload only queues an upload's file; RemoveDroppedFiles, which the
 * destructor also runs, deletes the file once no writer holds that upload's lock.
 */
#include "Transfers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <limits>

#include "Ids.h"
#include "Md5.h"
#include "ServiceError.h"

namespace devserver {

namespace {

// 24 * 3600 * 1000 = 86,400,000 ms; the LL keeps the product in 64 bits.
constexpr int64_t kDownloadTokenLifeMs = 24LL * 3600 * 1000;

// Column indexes follow the SELECT list in FindUpload; a change to one must be made in the other.
PendingUpload ReadUpload(const Stmt& s) {
  PendingUpload u;
  u.id = s.Int(0);
  u.fileId = s.Int(1);
  u.userId = s.Int(2);
  u.md5 = s.Text(3);
  u.size = s.Int(4);
  u.position = s.Int(5);
  u.baseG = s.Int(6);
  return u;
}

// Truncates first, so an empty string leaves an empty file; CommitUpload uses this to discard a
// mismatched upload.
void WriteWhole(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw ServiceError(Code::Internal, "cannot write content");
}

}  // namespace

// m_oldestDownload queries the store in the initializer list, which works because m_store is
// declared, and so initialized, before it.
Transfers::Transfers(Store& store, const std::filesystem::path& dataDir)
    : m_store(store),
      m_content(dataDir / "content"),
      m_uploads(dataDir / "uploads"),
      m_oldestDownload(OldestDownloadToken()) {
  std::filesystem::create_directories(m_content);
  std::filesystem::create_directories(m_uploads);
}

Transfers::~Transfers() { RemoveDroppedFiles(); }

// With no download tokens the COALESCE yields INT64_MAX, so NewToken's purge test stays false
// until a download token exists.
int64_t Transfers::OldestDownloadToken() const {
  Stmt s(m_store, "SELECT COALESCE(MIN(createTime), ?) FROM tokens WHERE direction='down'");
  s.Bind(1, std::numeric_limits<int64_t>::max());
  return s.Step() ? s.Int(0) : std::numeric_limits<int64_t>::max();
}

std::filesystem::path Transfers::ContentPath(int64_t docId) const { return m_content / std::to_string(docId); }
std::filesystem::path Transfers::UploadPath(int64_t uploadId) const { return m_uploads / std::to_string(uploadId); }

// Returns the first row for the file; BeginUpload drops any existing upload before it inserts,
// which keeps one row per file.
std::optional<PendingUpload> Transfers::FindUpload(int64_t fileId) const {
  Stmt s(m_store, "SELECT id, fileId, userId, md5, size, position, baseG FROM uploads WHERE fileId=?");
  s.Bind(1, fileId);
  if (!s.Step()) return std::nullopt;
  return ReadUpload(s);
}

PendingUpload Transfers::BeginUpload(int64_t userId, int64_t fileId, const std::string& md5, int64_t size,
                                     int64_t baseG, bool resume, bool anyContent) {
  // Resuming needs the same MD5 and size; anyContent takes the upload whatever it holds. Either
  // way only baseG changes and the stored position is kept.
  if (auto existing = FindUpload(fileId)) {
    if (anyContent || (resume && existing->md5 == md5 && existing->size == size)) {
      Stmt s(m_store, "UPDATE uploads SET baseG=? WHERE id=?");
      s.Bind(1, baseG).Bind(2, existing->id).Run();
      existing->baseG = baseG;
      return *existing;
    }
    // A mismatched upload is dropped, rows, tokens and queued file, before the new row is made.
    DropUpload(fileId);
  }
  Stmt s(m_store, "INSERT INTO uploads(fileId, userId, md5, size, position, baseG, createTime) VALUES(?,?,?,?,0,?,?)");
  s.Bind(1, fileId).Bind(2, userId).Bind(3, md5).Bind(4, size).Bind(5, baseG).Bind(6, NowMs()).Run();
  PendingUpload u;
  u.id = m_store.LastInsertId();
  u.fileId = fileId;
  u.userId = userId;
  u.md5 = md5;
  u.size = size;
  u.baseG = baseG;
  // Its file is made by its first block.
  return u;
}

void Transfers::DropUpload(int64_t fileId) {
  auto existing = FindUpload(fileId);
  if (!existing) return;
  {
    // A block may be on its way into the file: it goes once that block is written.
    std::lock_guard<std::mutex> hold(m_droppedLock);
    m_dropped.push_back(existing->id);
  }
  // The running digest goes with the upload, so a later upload reusing nothing of it starts clean.
  m_running.Forget(existing->id);
  Stmt d(m_store, "DELETE FROM uploads WHERE id=?");
  d.Bind(1, existing->id).Run();
  Stmt t(m_store, "DELETE FROM tokens WHERE uploadId=?");
  t.Bind(1, existing->id).Run();
}

std::unique_lock<std::mutex> Transfers::LockUpload(int64_t uploadId) {
  // Ids share 64 mutexes by id mod 64 (ids 3 and 67 share one); the unsigned cast keeps the index
  // non-negative for any id.
  return std::unique_lock<std::mutex>(m_uploadLocks[static_cast<uint64_t>(uploadId) % m_uploadLocks.size()]);
}

// The list is swapped out under m_droppedLock so that lock is not held while upload locks are
// tried.
void Transfers::RemoveDroppedFiles() {
  std::vector<int64_t> dropped;
  {
    std::lock_guard<std::mutex> hold(m_droppedLock);
    if (m_dropped.empty()) return;
    dropped.swap(m_dropped);
  }
  std::vector<int64_t> busy;
  for (int64_t id : dropped) {
    // try_to_lock never waits; a held lock, possibly held for another id sharing the mutex, sends
    // the id back to the list for a later call.
    std::unique_lock<std::mutex> upload(m_uploadLocks[static_cast<uint64_t>(id) % m_uploadLocks.size()],
                                        std::try_to_lock);
    if (!upload) {
      busy.push_back(id);
      continue;
    }
    std::error_code ec;
    // Errors are ignored, so a file that never existed (no block came) is no failure.
    std::filesystem::remove(UploadPath(id), ec);
  }
  if (busy.empty()) return;
  std::lock_guard<std::mutex> hold(m_droppedLock);
  m_dropped.insert(m_dropped.end(), busy.begin(), busy.end());
}

TransferToken Transfers::NewToken(int64_t userId, int64_t fileId, int64_t uploadId, int64_t docId, int64_t size,
                                  bool upload) {
  TransferToken t;
  t.docURL = RandomHex(16);
  t.context = RandomHex(16);
  t.userId = userId;
  t.fileId = fileId;
  t.uploadId = uploadId;
  t.docId = docId;
  t.size = size;
  t.upload = upload;
  // Download tokens last a day; upload tokens as long as their upload.
  int64_t now = NowMs();
  // Example: oldest token at 0, now 90,000,000: 0 < 3,600,000, so tokens created before 3,600,000
  // are deleted and the oldest is read again. Until then the scan is skipped.
  if (m_oldestDownload < now - kDownloadTokenLifeMs) {
    Stmt purge(m_store, "DELETE FROM tokens WHERE direction='down' AND createTime<?");
    purge.Bind(1, now - kDownloadTokenLifeMs).Run();
    m_oldestDownload = OldestDownloadToken();
  }
  // Only download tokens move the mark; upload tokens are removed with their upload.
  if (!upload) m_oldestDownload = std::min(m_oldestDownload, now);
  Stmt s(m_store,
         "INSERT INTO tokens(docURL, context, userId, fileId, uploadId, docId, size, direction, createTime) "
         "VALUES(?,?,?,?,?,?,?,?,?)");
  s.Bind(1, t.docURL).Bind(2, t.context).Bind(3, userId).Bind(4, fileId).Bind(5, uploadId).Bind(6, docId);
  s.Bind(7, size).Bind(8, std::string(upload ? "up" : "down")).Bind(9, now).Run();
  return t;
}

std::optional<TransferToken> Transfers::FindToken(const std::string& docURL) const {
  Stmt s(m_store, "SELECT docURL, context, userId, fileId, uploadId, docId, size, direction FROM tokens WHERE docURL=?");
  s.Bind(1, docURL);
  if (!s.Step()) return std::nullopt;
  TransferToken t;
  t.docURL = s.Text(0);
  t.context = s.Text(1);
  t.userId = s.Int(2);
  t.fileId = s.Int(3);
  t.uploadId = s.Int(4);
  t.docId = s.Int(5);
  t.size = s.Int(6);
  // Any direction other than "up" reads as a download.
  t.upload = s.Text(7) == "up";
  return t;
}

bool Transfers::WriteBlockFile(int64_t uploadId, int64_t offset, std::string_view data) {
  // O_CREAT without O_TRUNC keeps bytes already held, so blocks land at their offsets in an
  // existing file.
  int fd = ::open(UploadPath(uploadId).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  size_t done = 0;
  // pwrite may write less than asked; the loop continues from where it stopped. A return of 0
  // counts as failure so the loop cannot spin.
  while (ok && done < data.size()) {
    ssize_t n = ::pwrite(fd, data.data() + done, data.size() - done, offset + static_cast<off_t>(done));
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  // What lay past the block goes (the position becomes the block's end). The
  // file is cut only when it is longer: cut to nothing, the file system
  // writes it out on close, a disk write per block.
  const off_t end = offset + static_cast<off_t>(data.size());
  struct stat st = {};
  if (ok && (::fstat(fd, &st) != 0 || (st.st_size > end && ::ftruncate(fd, end) != 0))) ok = false;
  ::close(fd);
  // After a failed write the file no longer matches the running digest, so Digest falls back to
  // reading the file.
  if (!ok) m_running.Forget(uploadId);
  return ok;
}

void Transfers::DigestBlock(int64_t uploadId, int64_t offset, std::string data) {
  m_running.Add(uploadId, offset, std::move(data));
}

void Transfers::SetPosition(int64_t uploadId, int64_t position) {
  Stmt s(m_store, "UPDATE uploads SET position=? WHERE id=?");
  s.Bind(1, position).Bind(2, uploadId).Run();
}

UploadDigest Transfers::Digest(const PendingUpload& upload) const {
  UploadDigest digest;
  digest.uploadId = upload.id;
  const std::filesystem::path data = UploadPath(upload.id);
  // Finish is given the expected size, so it yields a digest only when the blocks it saw make up
  // the whole upload; otherwise the file is hashed whole.
  std::optional<std::string> running = m_running.Finish(upload.id, upload.size);
  digest.md5 = running ? *running : Md5OfFile(data);
  std::error_code ec;
  const auto size = std::filesystem::file_size(data, ec);
  // -1 never equals a real upload size, so CommitUpload treats an unreadable file as a mismatch.
  digest.size = ec ? -1 : static_cast<int64_t>(size);
  return digest;
}

std::optional<int64_t> Transfers::FindDoc(const std::string& md5, int64_t size) const {
  // With several equal rows the lowest id wins, so repeated lookups agree.
  Stmt s(m_store, "SELECT id FROM docs WHERE md5=? AND size=? ORDER BY id LIMIT 1");
  s.Bind(1, md5).Bind(2, size);
  if (!s.Step()) return std::nullopt;
  return s.Int(0);
}

std::optional<int64_t> Transfers::CommitUpload(const PendingUpload& upload, const UploadDigest* digest) {
  std::filesystem::path data = UploadPath(upload.id);
  // A passed digest is used only when it is this upload's and was read (non-empty MD5); otherwise
  // the file is read here.
  const UploadDigest read = digest && digest->uploadId == upload.id && !digest->md5.empty() ? *digest : Digest(upload);
  std::error_code ec;
  m_running.Forget(upload.id);
  // On mismatch the row stays with position 0 and an empty file, so the client uploads again from
  // the start under the same upload id.
  if (read.md5 != upload.md5 || read.size != upload.size) {
    WriteWhole(data, {});
    Stmt s(m_store, "UPDATE uploads SET position=0 WHERE id=?");
    s.Bind(1, upload.id).Run();
    return std::nullopt;
  }
  int64_t docId;
  if (auto existing = FindDoc(upload.md5, upload.size)) {
    docId = *existing;
    // Equal content is already stored; the upload's copy is not needed.
    std::filesystem::remove(data, ec);
  } else {
    Stmt s(m_store, "INSERT INTO docs(md5, size) VALUES(?,?)");
    s.Bind(1, upload.md5).Bind(2, upload.size).Run();
    docId = m_store.LastInsertId();
    // The docs row is inserted before the rename so its id names the content file.
    std::filesystem::rename(data, ContentPath(docId), ec);
    if (ec) throw ServiceError(Code::Internal, "cannot store content");
  }
  Stmt d(m_store, "DELETE FROM uploads WHERE id=?");
  d.Bind(1, upload.id).Run();
  Stmt t(m_store, "DELETE FROM tokens WHERE uploadId=?");
  t.Bind(1, upload.id).Run();
  return docId;
}

int64_t Transfers::AddDoc(const std::string& bytes) {
  std::string md5 = Md5Hex(bytes);
  int64_t size = static_cast<int64_t>(bytes.size());
  if (auto existing = FindDoc(md5, size)) return *existing;
  Stmt s(m_store, "INSERT INTO docs(md5, size) VALUES(?,?)");
  s.Bind(1, md5).Bind(2, size).Run();
  int64_t docId = m_store.LastInsertId();
  WriteWhole(ContentPath(docId), bytes);
  return docId;
}

// The "received-" prefix keeps these names apart from numeric upload ids in the same folder.
std::filesystem::path Transfers::ReceivingPath() const { return m_uploads / ("received-" + RandomHex(16)); }

int64_t Transfers::AddReceivedDoc(const ReceivedFile& file) {
  if (auto existing = FindDoc(file.md5, file.size)) return *existing;
  Stmt s(m_store, "INSERT INTO docs(md5, size) VALUES(?,?)");
  s.Bind(1, file.md5).Bind(2, file.size).Run();
  int64_t docId = m_store.LastInsertId();
  std::error_code error;
  // Moved, not copied; when equal content exists the earlier return leaves the file where it is.
  std::filesystem::rename(file.path, ContentPath(docId), error);
  if (error) throw ServiceError(Code::Internal, "cannot store content");
  return docId;
}

void Transfers::ClearFiles() {
  std::error_code ec;
  // Removal errors are ignored; the folders are then made again so later writes find them.
  std::filesystem::remove_all(m_content, ec);
  std::filesystem::remove_all(m_uploads, ec);
  std::filesystem::create_directories(m_content);
  std::filesystem::create_directories(m_uploads);
}

}  // namespace devserver
