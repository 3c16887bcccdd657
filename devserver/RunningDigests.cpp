/*
 * A single worker thread hashes queued blocks in FIFO order, and all shared state sits under
 * m_lock. Add queues a block only when it continues its upload's bytes without a gap. Finish waits
 * until the thread has hashed everything queued before it finalizes.
 */
#include "RunningDigests.h"

#include <md5.h>

namespace devserver {

struct RunningDigests::Running {
  MD5_CTX context;
  int64_t queued = 0;  // bytes handed to the thread, in order from 0
  int64_t hashed = 0;  // of those, taken into the context
  bool broken = false;
};

// m_thread is declared last, so every other member exists before Run starts.
RunningDigests::RunningDigests() : m_thread([this] { Run(); }) {}

RunningDigests::~RunningDigests() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_stop = true;
  }
  m_work.notify_all();
  m_thread.join();
}

void RunningDigests::Add(int64_t uploadId, int64_t offset, std::string bytes) {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    std::shared_ptr<Running>& digest = m_uploads[uploadId];
    if (!digest) {
      digest = std::make_shared<Running>();
      MD5Init(&digest->context);
    }
    if (digest->broken) return;
    // A resent block, for example one at offset 0 when 4096 bytes are queued, breaks the digest;
    // later blocks are ignored until Finish or Forget removes the entry.
    if (offset != digest->queued) {
      digest->broken = true;
      return;
    }
    digest->queued += static_cast<int64_t>(bytes.size());
    m_queue.push_back(Block{digest, std::move(bytes)});
  }
  m_work.notify_one();
}

std::optional<std::string> RunningDigests::Finish(int64_t uploadId, int64_t size) {
  std::unique_lock<std::mutex> hold(m_lock);
  auto found = m_uploads.find(uploadId);
  if (found == m_uploads.end()) return std::nullopt;
  // The copied pointer, like any queued Block, keeps the context alive after the map entry is
  // erased.
  const std::shared_ptr<Running> digest = found->second;
  m_uploads.erase(found);
  if (digest->broken || digest->queued != size) return std::nullopt;
  // The wait releases m_lock so Run can go on; MD5End must wait because Run updates the context
  // without the lock.
  m_done.wait(hold, [&] { return digest->hashed == digest->queued; });
  char hex[MD5_DIGEST_STRING_LENGTH];
  MD5End(&digest->context, hex);
  return std::string(hex);
}

void RunningDigests::Forget(int64_t uploadId) {
  std::lock_guard<std::mutex> hold(m_lock);
  auto found = m_uploads.find(uploadId);
  if (found == m_uploads.end()) return;
  // A block still queued for it is hashed into the forgotten context.
  found->second->broken = true;
  m_uploads.erase(found);
}

void RunningDigests::Run() {
  std::unique_lock<std::mutex> hold(m_lock);
  for (;;) {
    // Stop is checked first, so blocks still queued at destruction are never hashed.
    m_work.wait(hold, [this] { return m_stop || !m_queue.empty(); });
    if (m_stop) return;
    Block block = std::move(m_queue.front());
    m_queue.pop_front();
    // Only this thread touches a context until every queued byte is hashed.
    hold.unlock();
    MD5Update(&block.digest->context, reinterpret_cast<const uint8_t*>(block.bytes.data()), block.bytes.size());
    hold.lock();
    // Counted under the lock so that Finish's predicate reads it consistently.
    block.digest->hashed += static_cast<int64_t>(block.bytes.size());
    m_done.notify_all();
  }
}

}  // namespace devserver
