/*
 * Run drives the whole upload. ReadBlock reads and hashes a block, PostBlock hands it to the Up
 * pool, and the next block is read while FinishBlock waits. The offset then jumps to the position
 * the service names. Buffers move from the blocks into the tasks and come back through Recycle
 * into m_spare. m_reply and m_serverCode are reset on each run and read by the caller afterwards.
 */
#include "client/core/transfer/FileBlockUpload.h"

#include "client/core/LogWriter.h"
#include "client/core/context/ThreadsPools.h"
#include "client/core/protocol/WireSize.h"
#include "client/core/tasks/TransferTasks.h"
#include "base/MyThreadsPool.h"
#include "common/Md5.h"

namespace {

const char* const kTag = "FileBlockUpload::Run";

}  // namespace

FileBlockUpload::FileBlockUpload(const RequestHeader& header, const TransportToken& token, const juce::File& file)
    : m_header(header), m_token(token), m_file(file) {}

TransferResult FileBlockUpload::Run(int64_t size, const std::function<bool()>& shouldEnd, int from) {
  // Results from a previous run must not leak into this one.
  m_reply = UploadFileContentReply();
  m_serverCode = -1;
  if (!CheckWireFileSize(size)) {
    WriteLog(ErrorLog, kTag, "File too large to upload: " + m_file.getFullPathName());
    return TransferResult::Failed;
  }
  juce::FileInputStream stream(m_file);
  if (!stream.openedOk()) {
    WriteLog(ErrorLog, kTag, "File not Exist: " + m_file.getFullPathName());
    return TransferResult::Failed;
  }
  if (from < 0 || from > size) {
    WriteLog(ErrorLog, kTag, "No upload can go on from " + juce::String(from) + " of " + juce::String(size) + " bytes");
    return TransferResult::Failed;
  }
  int offset = from;
  int failures = 0;
  // Holds the block read ahead. Its offset of -1 matches no real offset until a read succeeds.
  Block next;
  while (offset < size) {
    if (shouldEnd && shouldEnd()) return TransferResult::Cancelled;
    if (m_beforeBlock && !m_beforeBlock()) return TransferResult::Cancelled;
    Block block;
    // The read-ahead block is used only when the service asked for exactly its offset. For
    // example, after a 2097152-byte block at 0 it was read at 2097152; if the service names
    // 1048576 instead, it is dropped and read again.
    if (next.offset == offset) {
      block = std::move(next);
    } else {
      Recycle(std::move(next.data));
      next = Block();
      if (!ReadBlock(stream, offset, size, block)) {
        // Read failures and send failures share one counter across the run.
        if (++failures > kMaxFailures) {
          WriteLog(ErrorLog, kTag, "Read UpFile content error try 10 times");
          return TransferResult::Failed;
        }
        // Tries the same offset again.
        continue;
      }
    }
    const int length = static_cast<int>(block.data.size());
    UploadFileContentTask* task = PostBlock(block);
    // The block's bytes have moved into the task, so the read-ahead slot starts empty. A failed
    // read-ahead leaves offset -1, and the next pass reads again.
    next = Block();
    if (offset + length < size) ReadBlock(stream, offset + length, size, next);
    const BlockEnd end = FinishBlock(task, shouldEnd);
    if (end == BlockEnd::Stopped) return TransferResult::Cancelled;
    if (end == BlockEnd::Failed) {
      if (++failures > kMaxFailures) {
        WriteLog(ErrorLog, kTag, "Send UpFile content error try 10 times");
        return TransferResult::Failed;
      }
      // The read-ahead block sits past offset, so it could not be reused on the retry; its buffer
      // is kept now.
      Recycle(std::move(next.data));
      next = Block();
      continue;
    }
    const int position = m_reply.doc.position;
    // A position at or before offset would send the same bytes again forever (offset 0 and
    // position 0, for example); one past size points outside the file.
    if (position <= offset || position > size) {
      WriteLog(ErrorLog, kTag,
               "The service named position " + juce::String(position) + " after the block at " +
                   juce::String(offset) + " of " + juce::String(size) + " bytes");
      return TransferResult::Failed;
    }
    if (m_onBlockSent) m_onBlockSent(length);
    offset = position;
  }
  // Also reached with no block sent when from equals size.
  m_serverCode = 200;
  return TransferResult::Done;
}

void FileBlockUpload::Recycle(std::string&& buffer) {
  // Keeps only buffers big enough for a full block, and no more than two.
  if (buffer.capacity() >= static_cast<size_t>(kBlockSize) && m_spare.size() < 2) m_spare.push_back(std::move(buffer));
}

bool FileBlockUpload::ReadBlock(juce::FileInputStream& stream, int offset, int64_t size, Block& block) {
  Recycle(std::move(block.data));
  block = Block();
  if (!m_spare.empty()) {
    block.data = std::move(m_spare.back());
    m_spare.pop_back();
  }
  // The last block is shorter: a 5000000-byte file at offset 4194304 gives 805696 bytes.
  const int64_t want = std::min<int64_t>(kBlockSize, size - offset);
  block.data.resize(static_cast<size_t>(want));
  if (!stream.setPosition(offset)) return false;
  const int read = stream.read(block.data.data(), static_cast<int>(want));
  if (read <= 0) return false;
  // Shrinks to a short read, so the MD5 and the sent length cover only the bytes actually read.
  block.data.resize(static_cast<size_t>(read));
  md5_ctxt context;
  md5_init(&context);
  md5_loop(&context, reinterpret_cast<const uint8_t*>(block.data.data()), static_cast<unsigned int>(block.data.size()));
  uint8_t digest[16];
  md5_result(digest, &context);
  block.md5 = juce::String::toHexString(digest, sizeof digest, 0).toStdString();
  block.offset = offset;
  return true;
}

UploadFileContentTask* FileBlockUpload::PostBlock(Block& block) {
  const int length = static_cast<int>(block.data.size());
  UploadFileContentRequest request(m_header, DataDescriptor(block.offset, length, block.md5, length), m_token,
                                   std::string());
  request.data = std::move(block.data);
  auto* task = new UploadFileContentTask("UploadFileContentTask", std::move(request));
  GetUpThreadsPool()->PostWorkTask(task, true);
  return task;
}

FileBlockUpload::BlockEnd FileBlockUpload::FinishBlock(UploadFileContentTask* task,
                                                       const std::function<bool()>& shouldEnd) {
  const bool ran = TransferStop::WaitFor(*task, shouldEnd);
  // The buffer is taken back before SignReleaseEvent; after that this code no longer touches the
  // task.
  Recycle(std::move(task->m_request.data));
  // A stopped block keeps no reply, and m_serverCode stays as it was.
  if (!ran) {
    task->SignReleaseEvent();
    return BlockEnd::Stopped;
  }
  const bool success = task->IsSuccess();
  if (success) {
    task->GetResult(m_reply);
  } else {
    // Per the header, the code is the service's, or -1 when no reply was read.
    m_serverCode = task->m_reply.code;
    WriteMessageLog(ErrorLog, "Upload Send File Content Block Error, code " + juce::String(m_serverCode));
  }
  task->SignReleaseEvent();
  return success ? BlockEnd::Sent : BlockEnd::Failed;
}
