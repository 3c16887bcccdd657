// The program's log writer: microseconds per line of one thread alone and of
// several threads writing at once (the engine's pumps and transfer threads
// log every step), on a log in a temporary folder.
//
//   log_bench [lines per thread] [threads]   (default 20000 and 4)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "client/core/LogWriter.h"

namespace {

double MicrosPerLine(CLogWriter& log, int lines, int threads) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> writers;
  for (int t = 0; t < threads; ++t)
    writers.emplace_back([&log, lines, t] {
      for (int i = 0; i < lines; ++i)
        log.WriteMessage(KeyPoint, "Begin Up Add File, Path is /home/user/Dorv/folder/f" + juce::String(t * lines + i) + ".bin");
    });
  for (std::thread& writer : writers) writer.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return seconds * 1e6 / (static_cast<double>(lines) * threads);
}

}  // namespace

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
  const int threads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 4;
  char pattern[] = "/tmp/log-bench-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const std::filesystem::path folder = pattern;
  {
    CLogWriter log(juce::String(folder.string()), "dorv.log");
    if (!log.Init("log_bench")) return 1;
    for (int round = 1; round <= 3; ++round) {
      const double alone = MicrosPerLine(log, lines, 1);
      const double together = MicrosPerLine(log, lines, threads);
      std::printf("round %d: %.2f us a line from one thread, %.2f us a line from %d threads at once\n", round, alone,
                  together, threads);
    }
  }
  std::filesystem::remove_all(folder);
  return 0;
}
