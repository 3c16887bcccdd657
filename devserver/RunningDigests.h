#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace devserver {

// The MD5 of each upload's bytes, taken block by block on a thread of its own
// while the next blocks travel: completing a large upload then need not read
// its whole file again. Blocks count only in the order they lie in the file;
// a block anywhere else (sent again over bytes held, or the rest of an upload
// begun before the service started) ends that upload's running digest, and
// its completion reads the file as before.
class RunningDigests {
 public:
  RunningDigests();
  ~RunningDigests();
  RunningDigests(const RunningDigests&) = delete;
  RunningDigests& operator=(const RunningDigests&) = delete;

  // The block just written at offset into the upload's file. Called in the
  // order the blocks are written (under the upload's lock).
  void Add(int64_t uploadId, int64_t offset, std::string bytes);
  // Lower-case hex MD5 of the upload's first `size` bytes once every block up
  // to there came in order (waits for the thread to reach them); nothing
  // otherwise. Either way the upload's digest is then forgotten.
  std::optional<std::string> Finish(int64_t uploadId, int64_t size);
  // The upload's file was cut or dropped: its digest starts over.
  void Forget(int64_t uploadId);

 private:
  struct Running;
  struct Block {
    std::shared_ptr<Running> digest;
    std::string bytes;
  };
  void Run();

  std::mutex m_lock;
  std::condition_variable m_work;  // a block queued, or the end
  std::condition_variable m_done;  // a block hashed
  std::map<int64_t, std::shared_ptr<Running>> m_uploads;
  std::deque<Block> m_queue;
  bool m_stop = false;
  std::thread m_thread;
};

}  // namespace devserver
