/*
 * Runs one simulation on a new World and Model: steps come either from a recorded list or from a
 * Chooser fed by a seeded generator, each is applied, and a crash check follows every step. Quiet
 * points, spaced about quietEvery random steps apart with a random spread and also put at the end,
 * wait until the engines settle and nothing moves, then compare both devices with the service and
 * check that no live content is lost, nothing was written outside the roots and no unexplained
 * copy exists. A failing run records failedAt, the index of the last step taken; Shrink replays
 * shorter step lists to find a small one that still shows the same check.
 */
#include "SimRunner.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "SimActions.h"
#include "SimModel.h"
#include "SimWorld.h"
#include "TempDir.h"

namespace simtest {

namespace {

using Clock = std::chrono::steady_clock;

// The watcher holds a change back for a short while to coalesce it with the
// next; nothing outside the engine can see such a change, so quiet must last
// longer than that hold.
constexpr auto kQuietWindow = std::chrono::milliseconds(3000);
// WaitQuiet gives up after this long; with its 100 ms polls that is about 1500 looks.
constexpr auto kQuietLimit = std::chrono::seconds(150);

// rfind from position 0 can only match at the start, so this is a prefix test.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Seed and index land in separate bit ranges while index stays below 65536: seed 3, index 5 gives
// (3 << 24) ^ (5 << 8) = 50332928, and the low 8 bits are always zero.
std::uint64_t TagOf(std::uint64_t seed, int index) { return (seed << 24) ^ (static_cast<std::uint64_t>(index) << 8); }

// Both engines settled, and nothing moving on any side, for the whole window.
bool WaitQuiet(World& world, std::string& why) {
  // Quiet is measured from quietSince, which moves forward on every poll that sees a change or an
  // unsettled engine.
  const auto start = Clock::now();
  auto quietSince = start;
  std::string lastA, lastB;
  Tree lastTreeA, lastTreeB, lastService;
  bool first = true;
  while (Clock::now() - start < kQuietLimit) {
    const std::string a = world.engine(kA).Status(), b = world.engine(kB).Status();
    Tree treeA = ReadLocalTree(world.engine(kA).root(), false);
    Tree treeB = ReadLocalTree(world.engine(kB).root(), false);
    Tree service = world.ServiceTree();
    const bool settled = StartsWith(a, "settled") && StartsWith(b, "settled");
    // The first poll has nothing to compare with, so it never counts as still.
    const bool still = !first && a == lastA && b == lastB && treeA == lastTreeA && treeB == lastTreeB && service == lastService;
    if (!settled || !still)
      quietSince = Clock::now();
    else if (Clock::now() - quietSince >= kQuietWindow)
      return true;
    lastA = a;
    lastB = b;
    lastTreeA = std::move(treeA);
    lastTreeB = std::move(treeB);
    lastService = std::move(service);
    first = false;
    // A dead engine stops the wait early; Alive keeps its exit for the CheckExit that follows.
    if (!world.engine(kA).Alive() || !world.engine(kB).Alive()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // why keeps the last statuses seen, for the message of a wait that never got quiet.
  why = "A: " + lastA + ", B: " + lastB;
  return false;
}

// CheckExit hands each recorded exit over once, so the same crash is not reported twice.
std::vector<Violation> CrashCheck(World& world) {
  std::vector<Violation> found;
  for (int side : {kA, kB}) {
    const std::string exit = world.engine(side).CheckExit();
    if (!exit.empty()) found.push_back({kNoCrash, std::string("engine ") + SideName(side) + " " + exit + "\n" + world.engine(side).Tail()});
  }
  return found;
}

// A content in more than one file of one side: no user copies a file, so
// only a conflict the model explains may leave two. Empty files are alike.
std::string StrayCopies(const std::vector<std::pair<const char*, const Tree*>>& sides,
                        const std::set<std::string>& explained) {
  // Only files with bytes whose md5 the model has not explained are grouped; a side where two
  // paths share one md5 gives a line such as A: "x" "y".
  std::ostringstream out;
  for (const auto& [name, tree] : sides) {
    std::map<std::string, std::vector<std::string>> paths;
    for (const auto& [path, entry] : *tree)
      if (!entry.isDir && entry.size > 0 && !explained.count(entry.md5)) paths[entry.md5].push_back(path);
    for (const auto& [md5, at] : paths) {
      if (at.size() < 2) continue;
      out << "  " << name << ":";
      for (const std::string& path : at) out << " \"" << path << "\"";
      out << "\n";
    }
  }
  return out.str();
}

// The crash check runs before the restart below, which would otherwise start a crashed engine
// again without a report.
std::vector<Violation> Quiesce(World& world, Model& model, bool verbose) {
  std::vector<Violation> found = CrashCheck(world);
  // Faults are cleared so the engines can reach the service while converging.
  world.Admin("faults/clear");
  for (int side : {kA, kB})
    if (!world.engine(side).running()) world.StartEngine(side);

  Tree a, b, service;
  std::string why;
  bool quiet = false, same = false;
  // A round that ends unequal may have met work still on its way (a change
  // held back, a link poll in flight): a second and third look before judging.
  for (int round = 0; round < 3 && !same; ++round) {
    // Each round waits for quiet again, so work that finishes between rounds is seen.
    quiet = WaitQuiet(world, why);
    a = ReadLocalTree(world.engine(kA).root());
    b = ReadLocalTree(world.engine(kB).root());
    service = world.ServiceTree();
    same = SameContent(a, service) && SameContent(b, service);
    // A wait that never got quiet would only spend the whole limit again.
    if (!quiet) break;
  }
  if (verbose)
    std::cerr << "  quiet point: " << (quiet ? "quiet" : "not quiet") << ", " << service.size() << " items on the service, "
              << model.live().size() << " live contents\n";
  // A second check catches engines that ended during the waits.
  const std::vector<Violation> crashes = CrashCheck(world);
  found.insert(found.end(), crashes.begin(), crashes.end());
  if (!same)
    found.push_back({kConverged, std::string(quiet ? "" : "never quiet (" + why + "); ") + "the trees differ\n  A against the service:\n" +
                                     DiffTrees(a, service) + "  B against the service:\n" + DiffTrees(b, service)});

  // += 0 only inserts the key: copies ends as the set of every file md5 on any side.
  std::map<std::string, int> copies;
  for (const Tree* tree : {&a, &b, &service})
    for (const auto& [path, entry] : *tree)
      if (!entry.isDir) copies[entry.md5] += 0;
  std::ostringstream lost;
  // Each live content of the model must still be in some file on A, B or the service.
  for (const auto& [md5, how] : model.live())
    if (!copies.count(md5)) lost << "  " << how << " (" << md5 << ")\n";
  if (!lost.str().empty()) found.push_back({kNothingLost, "contents in no file:\n" + lost.str()});

  const std::string outside = world.CheckOutsideRoots();
  if (!outside.empty()) found.push_back({kInsideRoots, outside});

  // The explained set is read after Settle.
  model.Settle();
  const std::string stray = StrayCopies({{"A", &a}, {"B", &b}, {"the service", &service}}, model.explained());
  if (!stray.empty()) found.push_back({kNoStrayCopies, "the same content in more than one file:\n" + stray});
  return found;
}

// With DORV_SIM_KEEP set to a folder, a run that shows a violation leaves
// there the whole log of each engine and of its host, for reading later.
void KeepLogs(World& world) {
  // Without the variable, or with it empty, nothing is copied.
  const char* keep = std::getenv("DORV_SIM_KEEP");
  if (!keep || !*keep) return;
  // The pid and this per-process counter keep the folders of runs apart.
  static int runs = 0;
  const std::filesystem::path into = std::filesystem::path(keep) / ("run-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
  // With an error_code the copies do not throw; a log that cannot be copied is left out.
  std::error_code error;
  for (int side : {kA, kB}) {
    const std::filesystem::path home = world.engine(side).home(), to = into / SideName(side);
    std::filesystem::create_directories(to, error);
    std::filesystem::copy_file(home / "host.out", to / "host.out", error);
    std::filesystem::copy_file(home / "data" / "Halvorn" / "dorv" / "dorv.log", to / "dorv.log", error);
  }
  std::cerr << "  logs kept in " << into.string() << "\n";
}

// A pause of zero or less sleeps not at all.
void Pause(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Runs steps (given, or chosen when `random` is set) on a new world.
RunResult Run(const std::vector<Step>* recorded, std::mt19937_64* random, std::uint64_t seed,
              const RunOptions& options) {
  RunResult result;
  dorvtest::TempDir top("dorv-sim");
  World world(top.path());
  Model model;
  std::string why;
  // A world whose engines never settle fails before any step runs.
  if (!WaitQuiet(world, why)) {
    result.violations.push_back({kConverged, "the engines never settled after their first start (" + why + ")"});
    return result;
  }
  const int count = recorded ? static_cast<int>(recorded->size()) : options.steps;
  int nextQuiet = options.quietEvery;
  // The chooser exists only for random runs; a replay takes every step from the list.
  std::unique_ptr<Chooser> chooser = random ? std::make_unique<Chooser>(world, *random) : nullptr;
  // The run ends at the first step that shows a violation.
  for (int i = 0; i < count && result.violations.empty(); ++i) {
    Step step;
    if (recorded) {
      step = (*recorded)[i];
    } else {
      step = chooser->Next(TagOf(seed, i));
      ++result.randomSteps;
      // A trip runs whole: a quiet point would split it.
      if (i + 1 == nextQuiet && chooser->InTrip()) ++nextQuiet;
    }
    Pause(step.pauseMs);
    const int index = static_cast<int>(result.steps.size());
    if (options.verbose) std::cerr << "  step " << index << ": " << Describe(step) << "\n";
    result.steps.push_back(step);
    if (step.op == Op::Quiesce) {
      result.violations = Quiesce(world, model, options.verbose);
    } else {
      ApplyStep(world, model, step, index);
      result.violations = CrashCheck(world);
    }
    // Only random runs insert their own quiet points, recorded in steps so a replay meets them at
    // the same place.
    if (!recorded && result.violations.empty() && (i + 1 == nextQuiet || i + 1 == count)) {
      Step quiet;
      quiet.op = Op::Quiesce;
      quiet.side = kService;
      result.steps.push_back(quiet);
      result.violations = Quiesce(world, model, options.verbose);
      const int third = std::max(1, options.quietEvery / 3);
      // random is set here, since only random runs reach this line. With quietEvery 12, third is 4
      // and the next quiet point comes 8 to 16 steps later.
      nextQuiet = i + 1 + options.quietEvery - third + static_cast<int>((*random)() % (2 * third + 1));
    }
    // failedAt is the index of the step just recorded, which a shrink keeps as the list's last
    // step.
    if (!result.violations.empty()) result.failedAt = static_cast<int>(result.steps.size()) - 1;
  }
  // A replay that does not end on a quiet point gets one, without a step being recorded for it.
  if (recorded && result.violations.empty() && (result.steps.empty() || result.steps.back().op != Op::Quiesce)) {
    result.violations = Quiesce(world, model, options.verbose);
    if (!result.violations.empty()) result.failedAt = static_cast<int>(result.steps.size()) - 1;
  }
  if (!result.violations.empty())
    for (Violation& v : result.violations)
      if (v.check != kNoCrash && v.check != kInsideRoots) v.text += world.engine(kA).Tail() + world.engine(kB).Tail();
  for (int side : {kA, kB}) {
    const std::string stop = world.engine(side).Stop();
    // An unclean stop counts only when the run found nothing else.
    if (!stop.empty() && result.violations.empty()) {
      result.violations.push_back({kNoCrash, std::string("engine ") + SideName(side) + " " + stop});
      result.failedAt = static_cast<int>(result.steps.size()) - 1;
    }
  }
  if (!result.violations.empty()) KeepLogs(world);
  return result;
}

bool Shows(const RunResult& result, int check) {
  for (const Violation& v : result.violations)
    if (v.check == check) return true;
  return false;
}

}  // namespace

// One seed gives the same choices each run, both steps and quiet-point spread; timings can still
// differ.
RunResult RunSeed(std::uint64_t seed, const RunOptions& options) {
  std::mt19937_64 random(seed);
  return Run(nullptr, &random, seed, options);
}

// No generator: steps keep the tags they were recorded with.
RunResult Replay(const std::vector<Step>& steps, const RunOptions& options) {
  return Run(&steps, nullptr, 0, options);
}

// Removes chunks of the list and keeps any shorter list whose replay still shows check, each
// replay spending one of replays. With 21 steps, body is 20 and parts 2, so chunks of 10 are tried
// at 0 and 10.
std::vector<Step> Shrink(const std::vector<Step>& steps, int check, int replays, const RunOptions& options) {
  std::vector<Step> current = steps;
  // The last step (the quiet point that found it) always stays.
  size_t parts = 2;
  // Lists of two steps or fewer are not cut further.
  while (replays > 0 && current.size() > 2) {
    const size_t body = current.size() - 1;
    const size_t chunk = (body + parts - 1) / parts;
    bool removed = false;
    for (size_t start = 0; start < body && replays > 0; start += chunk) {
      std::vector<Step> candidate(current.begin(), current.begin() + static_cast<long>(start));
      candidate.insert(candidate.end(), current.begin() + static_cast<long>(std::min(body, start + chunk)), current.end());
      const RunResult again = Replay(candidate, options);
      --replays;
      if (Shows(again, check)) {
        // The kept list ends at the replay's own failure, which may come earlier than the
        // candidate's end.
        current.assign(again.steps.begin(), again.steps.begin() + again.failedAt + 1);
        if (current.back().op != Op::Quiesce) {
          Step quiet;
          quiet.op = Op::Quiesce;
          quiet.side = kService;
          current.push_back(quiet);
        }
        // After a success, chunks grow again (parts shrinks, never below 2).
        parts = std::max<size_t>(parts - 1, 2);
        removed = true;
        break;
      }
    }
    if (!removed) {
      // When one-step chunks remove nothing, no smaller cut exists.
      if (chunk <= 1) break;
      parts = std::min(parts * 2, body);
    }
  }
  return current;
}

std::string Report(const RunResult& result) {
  // A check value indexes this table directly, so its order must follow the checks' numbering;
  // index 0 is unused.
  static const char* names[] = {"", "trees differ", "content lost", "written outside the roots", "crash",
                                "copy no conflict explains"};
  std::ostringstream out;
  for (const Violation& v : result.violations) out << "violation (" << names[v.check] << "): " << v.text << "\n";
  out << "after step " << result.failedAt << " of " << result.steps.size() << "\n";
  return out.str();
}

}  // namespace simtest
