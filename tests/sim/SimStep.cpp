/*
 * Turns sides and steps into words and makes the bytes a step writes. Content is fixed by tag and
 * size alone: a readable header carrying the tag in hex, then letters from a xorshift generator
 * seeded by the tag.
 */
#include "SimStep.h"

#include <cstdio>

namespace simtest {

// Any side not named here, the service among them, reads as "service".
const char* SideName(int side) {
  switch (side) {
    case kA: return "A";
    case kB: return "B";
    case kW: return "W";
    default: return "service";
  }
}

std::string Content(std::uint64_t tag, std::int64_t size) {
  // Zero or a negative size gives an empty file.
  if (size <= 0) return {};
  // Any file with bytes holds at least the whole header.
  if (size < kHeaderBytes) size = kHeaderBytes;
  char header[kHeaderBytes + 1];
  std::snprintf(header, sizeof(header), "#sim %016llx ..........", static_cast<unsigned long long>(tag));
  // The header's last byte becomes a newline.
  header[kHeaderBytes - 1] = '\n';
  std::string bytes(header, kHeaderBytes);
  bytes.reserve(static_cast<size_t>(size));
  // Tag 0 starts at 1, not at the zero state xorshift never leaves.
  std::uint64_t state = tag * 0x9E3779B97F4A7C15ull + 1;
  while (static_cast<std::int64_t>(bytes.size()) < size) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    bytes += static_cast<char>('a' + state % 26);
  }
  return bytes;
}

std::string Describe(const Step& s) {
  // Indexed by the Op value, so the order must follow the enum.
  static const char* names[] = {"write",  "append", "truncate", "atomic-save", "mkdir",   "rename",
                                "move",   "case-rename", "delete", "swap",   "burst",   "kill",
                                "restart", "fault", "service-restart", "quiesce"};
  std::string out = std::string(SideName(s.side)) + " " + names[static_cast<int>(s.op)];
  if (!s.path.empty()) out += " \"" + s.path + "\"";
  if (!s.to.empty()) out += " -> \"" + s.to + "\"";
  switch (s.op) {
    case Op::Write:
    case Op::Append:
    case Op::AtomicSave:
    case Op::Swap:
      out += " (" + std::to_string(s.size) + " bytes, tag " + std::to_string(s.tag) + ")";
      break;
    case Op::Burst:
      out += " (" + std::to_string(s.size) + " files, tag " + std::to_string(s.tag) + ")";
      break;
    case Op::Truncate:
      out += " (to " + std::to_string(s.size) + " bytes)";
      break;
    case Op::Fault:
      out += " " + s.text;
      break;
    default:
      break;
  }
  // The user's pause before the step: a recorded case without it may never
  // meet the timing the run met.
  if (s.pauseMs > 0) out += " (after " + std::to_string(s.pauseMs) + " ms)";
  return out;
}

}  // namespace simtest
