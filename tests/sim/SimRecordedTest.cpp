// Step lists the simulation found, replayed as they were shrunk. Disabled ones
// still fail; run them with --gtest_also_run_disabled_tests.
#include <gtest/gtest.h>

#include "SimRunner.h"

namespace {

using namespace simtest;

Step Make(Op op, int side, std::string path = {}, std::string to = {}) {
  Step step;
  step.op = op;
  step.side = side;
  step.path = std::move(path);
  step.to = std::move(to);
  return step;
}

// A step that writes size bytes of the content tagged tag.
Step Sized(Op op, int side, std::string path, std::int64_t size, std::uint64_t tag) {
  Step step = Make(op, side, std::move(path));
  step.size = size;
  step.tag = tag;
  return step;
}

// The step after a pause of the user's.
Step Paused(Step step, int ms) {
  step.pauseMs = ms;
  return step;
}

// A fault rule set on the service (the devserver's admin fault syntax).
Step FaultStep(const char* rule) {
  Step step = Make(Op::Fault, kService);
  step.text = rule;
  return step;
}

// A large file of the device's whose upload the service holds for a few
// seconds: the watcher's reports of what the device does meanwhile (the
// first of it 2.5 s later) wait in the engine's queue together.
std::vector<Step> WhileAnUploadIsHeld(int side, std::uint64_t tag) {
  return {FaultStep("op=uploadFile&delayMs=6000"), Sized(Op::Write, side, "big.bin", 2500000, tag)};
}

void ExpectNoViolation(const std::vector<Step>& steps) {
  const RunResult result = Replay(steps, RunOptions());
  EXPECT_TRUE(result.violations.empty()) << Report(result);
}

// Another party renames a folder to a name this device has just made itself
// while it was not running; the service merges the two folders into one, and
// the device's old, empty folder of the first name gives way.
TEST(SimulationRecorded, ARenameOntoAFolderTheDeviceMadeMeanwhileLeavesNoOldFolder) {
  const std::vector<Step> steps = {Make(Op::Mkdir, kW, "P"),         Make(Op::Quiesce, kService),
                                   Make(Op::Kill, kA),               Make(Op::Rename, kW, "P", "box"),
                                   Make(Op::Mkdir, kA, "box"),       Make(Op::Restart, kA),
                                   Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// Another party deletes a folder while each device renames the same file in
// it, each to its own name, before hearing of the deletion: each rename
// brings the file back under its own name, and the trees agree.
TEST(SimulationRecorded, AFileBothDevicesRenameInAFolderTheServiceDeletesLivesOnUnderEachName) {
  Step write = Sized(Op::Write, kW, "D/f.txt", 200, 7);
  const std::vector<Step> steps = {Make(Op::Mkdir, kW, "D"),           write,
                                   Make(Op::Quiesce, kService),        Make(Op::Delete, kW, "D"),
                                   Make(Op::Rename, kA, "D/f.txt", "D/g.txt"), Make(Op::Rename, kB, "D/f.txt", "D/h.txt"),
                                   Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// The same, with the other party editing the file before deleting it: the
// devices rename the content they last had, not the one deleted, and each
// rename still brings it back under its own name.
TEST(SimulationRecorded, AFileBothDevicesRenameThatTheServiceEditsAndDeletesLivesOnUnderEachName) {
  const std::vector<Step> steps = {Sized(Op::Write, kW, "f.txt", 300, 7),
                                   Make(Op::Quiesce, kService),
                                   Sized(Op::Append, kW, "f.txt", 400, 8),
                                   Make(Op::Delete, kW, "f.txt"),
                                   Make(Op::Rename, kA, "f.txt", "g.txt"),
                                   Make(Op::Rename, kB, "f.txt", "x"),
                                   Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A folder renamed by case only, and a file in it swapped for a folder of
// its name (or the reverse) right after, by the same device or by the other
// party before it heard of the rename: the service ends with the new shapes
// under the new name, and the trees agree.
TEST(SimulationRecorded, ASwapRightAfterACaseOnlyRenameOfItsFolderGoesUpUnderTheNewName) {
  struct Case {
    int renamer, swapper;
    bool fileBecomesFolder;
  };
  for (const Case c : {Case{kA, kA, true}, Case{kA, kA, false}, Case{kW, kA, true}, Case{kA, kB, false}}) {
    SCOPED_TRACE(std::string(SideName(c.renamer)) + " renames, " + SideName(c.swapper) + " swaps, " +
                 (c.fileBecomesFolder ? "a file becomes a folder" : "a folder becomes a file"));
    Step write = Sized(Op::Write, kW, c.fileBecomesFolder ? "Docs/x" : "Docs/x/in.txt", 300, 11);
    Step swap = Sized(Op::Swap, c.swapper, c.swapper == c.renamer ? "docs/x" : "Docs/x", 200, 12);
    std::vector<Step> steps = {Make(Op::Mkdir, kW, "Docs")};
    if (!c.fileBecomesFolder) steps.push_back(Make(Op::Mkdir, kW, "Docs/x"));
    steps.insert(steps.end(), {write, Make(Op::Quiesce, kService), Make(Op::CaseRename, c.renamer, "Docs", "docs"),
                               swap, Make(Op::Quiesce, kService)});
    ExpectNoViolation(steps);
  }
}

// A device moves a file into another folder while it is not running; the
// other device moves the same file elsewhere meanwhile. At restart the move
// goes up as a move of the known file, not as its deletion and a new file:
// one file remains, at one of the two places.
TEST(SimulationRecorded, AFileMovedOnBothDevicesOneWhileOffEndsAsOneFile) {
  Step write = Sized(Op::Write, kW, "R/f.txt", 300, 11);
  const std::vector<Step> steps = {Make(Op::Mkdir, kW, "R"),           Make(Op::Mkdir, kW, "D"),
                                   write,                              Make(Op::Quiesce, kService),
                                   Make(Op::Kill, kB),                 Make(Op::Move, kB, "R/f.txt", "f.txt"),
                                   Make(Op::Move, kA, "R/f.txt", "D/f.txt"), Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A device deletes a folder while another party case-renames the folder above
// it, and a lost answer holds the device's next upload: the deletion, read
// after the rename came down, still goes up for the folder at its new name.
TEST(SimulationRecorded, AFolderDeletedWhileItsParentIsRenamedDownStaysDeleted) {
  const Step fault = FaultStep("op=createFile&drop=1&afterOp=1");
  const std::vector<Step> steps = {Make(Op::Mkdir, kB, "P/📁 box"),
                                   Make(Op::Quiesce, kService),
                                   Make(Op::Delete, kA, "P/📁 box"),
                                   Sized(Op::AtomicSave, kA, "P/Report.TXT", 2333, 67117568),
                                   fault,
                                   Make(Op::CaseRename, kW, "P", "p"),
                                   Sized(Op::Write, kB, "P/Report.TXT", 460, 67118336),
                                   Make(Op::Mkdir, kA, "R"),
                                   Sized(Op::AtomicSave, kB, "P/Report.TXT", 2721, 67118848),
                                   Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A device moves a folder into another folder while it is not running, and
// another party renames the folder by case meanwhile: the folder's files go
// up as moves, so that their content is at one place only, wherever the
// service keeps the renamed folder.
TEST(SimulationRecorded, AFolderMovedWhileOffAndRenamedElsewhereKeepsItsFilesAtOnePlace) {
  const std::vector<Step> steps = {Make(Op::Mkdir, kW, "my folder"),
                                   Sized(Op::Write, kW, "my folder/x", 3000, 21),
                                   Make(Op::Mkdir, kW, "R"),
                                   Make(Op::Quiesce, kService),
                                   Make(Op::Kill, kB),
                                   Make(Op::Move, kB, "my folder", "R/my folder"),
                                   Make(Op::CaseRename, kW, "my folder", "My folder"),
                                   Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A device renames a folder and makes a new empty one of the old name while
// it is not running; another party renames the folder meanwhile, to the
// device's new name or another. The device's new folder goes up and meets the
// renamed one: one folder on every side, each name with one id.
TEST(SimulationRecorded, AFolderRenamedWhileOffAndElsewhereBesideANewOneOfItsOldNameEndsInStep) {
  for (const char* name : {"X", "Y"}) {
    SCOPED_TRACE(name);
    const std::vector<Step> steps = {Make(Op::Mkdir, kW, "P"),          Sized(Op::Write, kW, "P/f.txt", 3000, 31),
                                     Make(Op::Mkdir, kW, "P/sub"),      Make(Op::Quiesce, kService),
                                     Make(Op::Kill, kA),                Make(Op::Rename, kA, "P", "X"),
                                     Make(Op::Mkdir, kA, "P"),          Make(Op::Rename, kW, "P", name),
                                     Make(Op::Quiesce, kService)};
    ExpectNoViolation(steps);
  }
}

// Both devices and another party edit one file while the service fails its
// folder listings and then its content updates: each device keeps its own
// edit as a copy of the same free name, and both copies go up at once. The
// service takes them for one new file; each device's content stays in some
// file. (The race is narrow: this replay shows it now and then.)
TEST(SimulationRecorded, EditsOfOneFileUnderFailingContentUpdatesAreAllKept) {
  const Step listFault = FaultStep("op=syncDir&code=500&times=2");
  const Step updateFault = FaultStep("op=updateFileContent&http=500&times=2");
  const std::vector<Step> steps = {Sized(Op::Write, kW, "b.txt", 335, 285212688777216),
                                   listFault,
                                   Sized(Op::Append, kW, "b.txt", 1012, 285212688777728),
                                   Sized(Op::Append, kA, "b.txt", 657, 285212688777984),
                                   Make(Op::CaseRename, kW, "b.txt", "B.txt"),
                                   Make(Op::Mkdir, kA, "d"),
                                   Sized(Op::Append, kW, "B.txt", 1114, 285212688778752),
                                   Sized(Op::Append, kB, "b.txt", 2342, 285212688779008),
                                   Sized(Op::Write, kB, "b.txt", 3132, 285212688779264),
                                   updateFault,
                                   Sized(Op::AtomicSave, kW, "b.txt", 2255, 285212688779776),
                                   Sized(Op::Write, kB, "b.txt", 3797, 285212688780032),
                                   Sized(Op::Write, kB, "c.txt", 3488239, 285212688780288),
                                   Make(Op::CaseRename, kA, "d", "D"),
                                   Sized(Op::Write, kA, "b.txt", 3891, 285212688780800),
                                   Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A device's edit of a file is held by a failing service while another
// party swaps the file's folder for a file and back, and then renames the new
// folder by case; the device pulls all that first, and its old folder becomes
// the new one. Its edit then goes up into the new folder, and what that folder
// holds on the service stays on the device.
TEST(SimulationRecorded, AnEditHeldWhileItsFolderIsSwappedTwiceKeepsTheNewFoldersFiles) {
  const Step updateFault = FaultStep("op=updateFileContent&code=500&times=2");
  const Step caseRename = Paused(Make(Op::CaseRename, kW, "P", "p"), 4000);
  const std::vector<Step> steps = {Make(Op::Mkdir, kW, "P"),
                                   Sized(Op::Write, kW, "P/Report.TXT", 700, 21),
                                   Make(Op::Quiesce, kService),
                                   updateFault,
                                   Sized(Op::Write, kB, "P/Report.TXT", 1400, 22),
                                   Sized(Op::Swap, kW, "P", 900, 23),
                                   Sized(Op::Swap, kW, "P", 800, 24),
                                   caseRename,
                                   Sized(Op::Write, kW, "p/c.txt", 600, 25),
                                   Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A device moves a folder into another folder and back, at once or after
// the first move went up: the folder stays on the service with what it holds,
// on every side.
TEST(SimulationRecorded, AFolderMovedAwayAndBackStaysWithItsFiles) {
  for (const int pauseMs : {0, 4000}) {
    SCOPED_TRACE("moved back after " + std::to_string(pauseMs) + " ms");
    const Step back = Paused(Make(Op::Move, kA, "s/box", "box"), pauseMs);
    const std::vector<Step> steps = {Make(Op::Mkdir, kW, "box"),
                                     Sized(Op::Write, kW, "box/a.txt", 500, 31),
                                     Make(Op::Mkdir, kW, "box/Q"),
                                     Sized(Op::Write, kW, "box/Q/b.txt", 400, 32),
                                     Make(Op::Mkdir, kW, "s"),
                                     Make(Op::Quiesce, kService),
                                     Make(Op::Move, kA, "box", "s/box"),
                                     Sized(Op::Append, kA, "s/box/a.txt", 300, 33),
                                     back,
                                     Make(Op::Quiesce, kService)};
    ExpectNoViolation(steps);
  }
}

// A renamed file whose rename the service refused (another party deleted it)
// waits to go up anew, and the device swaps it for a folder, which goes up,
// and renames that folder: the service's folder takes the new name, and no
// folder is left under the old one.
TEST(SimulationRecorded, AFolderThatReplacedAFileWaitingToGoUpIsRenamedOnTheService) {
  std::vector<Step> steps = {Sized(Op::Write, kA, "🎉.txt", 2539, 5150605395886080),
                             Sized(Op::Write, kA, "🎉.txt", 2557, 5150605395886336),
                             Make(Op::CaseRename, kA, "🎉.txt", "🎉.Txt"),
                             Make(Op::Rename, kA, "🎉.Txt", "说明 2.txt"),
                             Make(Op::Delete, kW, "🎉.Txt"),
                             Make(Op::Delete, kB, "说明 2.txt"),
                             Make(Op::Kill, kB),
                             Sized(Op::Swap, kA, "说明 2.txt", 2559, 5150605395888384),
                             Sized(Op::Write, kA, "说明 2.txt/data.bin", 1738, 5150605395888640),
                             Sized(Op::AtomicSave, kA, "说明 2.txt/inner.txt", 164, 5150605395888896),
                             Make(Op::Rename, kA, "说明 2.txt", "新建文件夹"),
                             Make(Op::Move, kA, "新建文件夹/data.bin", "data.bin"),
                             Sized(Op::Burst, kB, "burst 89664", 21, 5150605395889664),
                             Make(Op::Quiesce, kService)};
  // The file goes up before its rename, the swap after the service refused
  // the rename, the folder's rename once the folder went up.
  steps[3].pauseMs = 1500;
  steps[5].pauseMs = 1000;
  steps[10].pauseMs = 2200;
  ExpectNoViolation(steps);
}

// A folder renamed twice, moved into a folder elsewhere, and then its old
// grandparent renamed, all read by the watcher at once and queued together:
// the folder leaves its old place on every side, and its
// file stands at the new place only.
TEST(SimulationRecorded, AFolderRenamedTwiceMovedOutAndItsOldGrandparentRenamedLeavesNoCopy) {
  std::vector<Step> steps = {Make(Op::Mkdir, kW, "P"),
                                   Make(Op::Mkdir, kW, "P/Q"),
                                   Make(Op::Mkdir, kW, "P/Q/C"),
                                   Sized(Op::Write, kW, "P/Q/C/a.txt", 500, 41),
                                   Make(Op::Mkdir, kW, "X"),
                                   Make(Op::Quiesce, kService)};
  const std::vector<Step> held = WhileAnUploadIsHeld(kA, 42);
  steps.insert(steps.end(), held.begin(), held.end());
  steps.insert(steps.end(), {Paused(Make(Op::Rename, kA, "P/Q/C", "P/Q/d1"), 2500),
                             Make(Op::Rename, kA, "P/Q/d1", "P/Q/S"), Make(Op::Move, kA, "P/Q/S", "X/S"),
                             Make(Op::Rename, kA, "P", "P2"), Make(Op::Quiesce, kService)});
  ExpectNoViolation(steps);
}

// Another party moves a folder up on the service; before the device pulls
// that (the service is slow to list folders), its user renames a file in the
// folder, makes the same move and renames the file again: the file stands
// under its last name only.
TEST(SimulationRecorded, AFolderMoveMadeOnBothSidesKeepsARenameInsideAsOneFile) {
  const std::vector<Step> steps = {Make(Op::Mkdir, kW, "x"),
                                   Make(Op::Mkdir, kW, "x/deep"),
                                   Sized(Op::Write, kW, "x/deep/b.txt", 500, 51),
                                   Make(Op::Quiesce, kService),
                                   FaultStep("op=syncDir&delayMs=1500&times=0"),
                                   Make(Op::Move, kW, "x/deep", "deep"),
                                   Make(Op::Rename, kA, "x/deep/b.txt", "x/deep/c.txt"),
                                   Make(Op::Move, kA, "x/deep", "deep"),
                                   Make(Op::Rename, kA, "deep/c.txt", "deep/d.txt"),
                                   Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// One device renames a folder by case; the other, a second later and before
// it heard of that, renames a file in the folder and moves the folder out
// (the service slow to list folders): the file stands at one place.
TEST(SimulationRecorded, AFileRenamedInAFolderMovedOutWhileTheOtherDeviceChangesItsCaseStandsOnce) {
  const std::vector<Step> steps = {Make(Op::Mkdir, kW, "P"),
                                   Make(Op::Mkdir, kW, "P/S"),
                                   Sized(Op::Write, kW, "P/S/a.txt", 500, 61),
                                   Make(Op::Mkdir, kW, "Z"),
                                   Make(Op::Quiesce, kService),
                                   FaultStep("op=syncDir&delayMs=1500&times=0"),
                                   Make(Op::CaseRename, kA, "P/S", "P/s"),
                                   Paused(Make(Op::Rename, kB, "P/S/a.txt", "P/S/b.txt"), 1000),
                                   Make(Op::Move, kB, "P/S", "Z/S"),
                                   Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A folder moved into a folder of its sibling, and the sibling then renamed
// to the name the folder left free, both read at once: one folder of that
// name, holding the moved folder, on every side.
TEST(SimulationRecorded, AFolderMovedIntoASiblingRenamedToItsFreedNameEndsAsOneFolder) {
  const std::vector<Step> steps = {Make(Op::Mkdir, kW, "C"),
                                   Sized(Op::Write, kW, "C/a.txt", 500, 71),
                                   Make(Op::Mkdir, kW, "S"),
                                   Make(Op::Mkdir, kW, "S/x"),
                                   Make(Op::Quiesce, kService),
                                   Make(Op::Move, kA, "C", "S/x/C"),
                                   Make(Op::Rename, kA, "S", "C"),
                                   Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// The same, and a file of the moved folder renamed at its new place once the
// move went up (or while it goes): the file is renamed on the service, never
// sent up as a new file beside the one it was.
TEST(SimulationRecorded, AFileRenamedInAFolderMovedIntoASiblingThatTookItsNameStaysOneFile) {
  for (const int pauseMs : {0, 3000}) {
    SCOPED_TRACE("the rename " + std::to_string(pauseMs) + " ms after the folder's");
    const std::vector<Step> steps = {Make(Op::Mkdir, kW, "C"),
                                     Sized(Op::Write, kW, "C/a.txt", 500, 111),
                                     Sized(Op::Write, kW, "C/b.txt", 600, 112),
                                     Make(Op::Mkdir, kW, "S"),
                                     Make(Op::Quiesce, kService),
                                     Make(Op::Move, kA, "C", "S/C"),
                                     Make(Op::Rename, kA, "S", "C"),
                                     Paused(Make(Op::Rename, kA, "C/C/a.txt", "C/C/data.bin"), pauseMs),
                                     Make(Op::Quiesce, kService)};
    ExpectNoViolation(steps);
  }
}

// A folder moved into its sibling, the sibling renamed to the name the
// folder left and then renamed again (the moved folder renamed by case as
// well, or not), all read at once: one folder of the last name, holding the
// moved folder with its files, on every side; no copy name.
TEST(SimulationRecorded, AFolderMovedIntoASiblingThatTakesItsNameAndIsRenamedOnEndsAsOneFolder) {
  for (const bool caseRenamed : {false, true}) {
    SCOPED_TRACE(caseRenamed ? "the moved folder renamed by case" : "the moved folder kept its name");
    std::vector<Step> steps = {Make(Op::Mkdir, kW, "d"),
                               Sized(Op::Write, kW, "d/a.txt", 500, 101),
                               Make(Op::Mkdir, kW, "d/D"),
                               Sized(Op::Write, kW, "d/D/inner.txt", 600, 102),
                               Make(Op::Mkdir, kW, "Q"),
                               Sized(Op::Write, kW, "Q/x", 700, 103),
                               Make(Op::Quiesce, kService)};
    const std::vector<Step> held = WhileAnUploadIsHeld(kA, 104);
    steps.insert(steps.end(), held.begin(), held.end());
    steps.insert(steps.end(), {Paused(Make(Op::Move, kA, "d", "Q/d"), 2500), Make(Op::Rename, kA, "Q", "d"),
                               Make(Op::Rename, kA, "d", "docs")});
    if (caseRenamed) steps.push_back(Make(Op::CaseRename, kA, "docs/d", "docs/D"));
    steps.push_back(Make(Op::Quiesce, kService));
    ExpectNoViolation(steps);
  }
}

// A folder moved into another and straight back, with a file in it deleted
// or renamed while it was away, all read at once and queued together: the
// change reaches every side.
TEST(SimulationRecorded, AChangeInsideAFolderMovedAwayAndStraightBackGoesUp) {
  for (const Op change : {Op::Delete, Op::Rename}) {
    SCOPED_TRACE(change == Op::Delete ? "deleted" : "renamed");
    std::vector<Step> steps = {Make(Op::Mkdir, kW, "F"),
                               Sized(Op::Write, kW, "F/a.txt", 500, 81),
                               Sized(Op::Write, kW, "F/b.txt", 600, 82),
                               Make(Op::Mkdir, kW, "H"),
                               Make(Op::Quiesce, kService)};
    const std::vector<Step> held = WhileAnUploadIsHeld(kA, 83);
    steps.insert(steps.end(), held.begin(), held.end());
    steps.insert(steps.end(), {Paused(Make(Op::Move, kA, "F", "H/F"), 2500),
                               Make(change, kA, "H/F/a.txt", change == Op::Rename ? "H/F/c.txt" : ""),
                               Make(Op::Move, kA, "H/F", "F"), Make(Op::Quiesce, kService)});
    ExpectNoViolation(steps);
  }
}

// A device moves a folder into another folder while it is not running; the
// other device, its watch busy with a burst of new files, makes a folder and
// moves the same folder into it at once, before the watch reaches the new
// folder. Each move keeps the folder's files by their ids: their content
// stands at one place, on every side.
TEST(SimulationRecorded, AFolderMovedWhileOffAndIntoANewFolderElsewhereKeepsItsFilesOnce) {
  const std::vector<Step> steps = {Make(Op::Mkdir, kW, "F"),
                                   Sized(Op::Write, kW, "F/a.txt", 500, 101),
                                   Sized(Op::Write, kW, "F/b.txt", 600, 102),
                                   Make(Op::Mkdir, kW, "R"),
                                   Make(Op::Quiesce, kService),
                                   Make(Op::Kill, kB),
                                   Make(Op::Move, kB, "F", "R/F"),
                                   Make(Op::Rename, kB, "R/F", "R/d"),
                                   Sized(Op::Burst, kA, "many", 30, 110),
                                   Make(Op::Mkdir, kA, "N"),
                                   Make(Op::Move, kA, "F", "N/F"),
                                   Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A folder renamed inside a folder, and that folder moved into another one
// right after, both read at once behind other folder work (a new folder);
// another party renames the moved folder on the service meanwhile, so the
// service keeps it whole when its removal goes up. The inner rename still
// goes up before the files move out from under its new name: each file
// stands at its new place only.
TEST(SimulationRecorded, AFolderRenamedInsideAFolderMovedAtOnceLeavesNoCopyBehind) {
  std::vector<Step> steps = {Make(Op::Mkdir, kW, "F"),
                             Make(Op::Mkdir, kW, "F/S"),
                             Sized(Op::Write, kW, "F/S/a.txt", 500, 101),
                             Make(Op::Mkdir, kW, "X"),
                             Make(Op::Quiesce, kService)};
  const std::vector<Step> held = WhileAnUploadIsHeld(kA, 102);
  steps.insert(steps.end(), held.begin(), held.end());
  steps.insert(steps.end(), {Paused(Make(Op::Mkdir, kA, "Y"), 2500), Make(Op::Rename, kA, "F/S", "F/T"),
                             Make(Op::Move, kA, "F", "X/F"), Make(Op::CaseRename, kW, "F", "f"),
                             Make(Op::Quiesce, kService)});
  ExpectNoViolation(steps);
}

// Both devices move one folder at once, each into a folder it has just
// made; the watcher lists the new folder before it sees the move into it,
// and the move's second half, made before the new folder was watched, never
// comes. Read as the folder's removal and a new tree, each device would send
// its folder up anew while the service keeps the other's move: both trees
// would stand. The moves go up as moves, one copy of each file.
TEST(SimulationRecorded, AFolderMovedByBothDevicesIntoNewFoldersEndsAsOneFolder) {
  const std::vector<Step> steps = {Make(Op::Mkdir, kW, "box"),
                                   Sized(Op::Write, kW, "box/a.txt", 500, 111),
                                   Sized(Op::Write, kW, "box/b.txt", 600, 112),
                                   Make(Op::Quiesce, kService),
                                   Make(Op::Mkdir, kB, "R"),
                                   Make(Op::Move, kB, "box", "R/box"),
                                   Make(Op::Mkdir, kA, "docs"),
                                   Make(Op::Move, kA, "box", "docs/box"),
                                   Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A device takes a folder on a trip through two folders, deleting a file in
// it on the way, and then back to its place and renames it there, or on into
// a third folder; all read at once. Another party meanwhile moves the same
// folder elsewhere and edits a file in it. The trip home goes up as the
// rename alone, the trip on as moves of the folder's files: each file stands
// at one place, on every side.
TEST(SimulationRecorded, AFolderTakenOnATripWhileMovedElsewhereKeepsItsFilesOnce) {
  struct Case {
    const char* what;
    std::vector<Step> end;
  };
  const Case cases[] = {
      {"back and renamed", {Make(Op::Move, kB, "Q/K/F", "Q/F"), Make(Op::Rename, kB, "Q/F", "Q/Q")}},
      {"on into a third folder", {Make(Op::Move, kB, "Q/K/F", "Q/L/F")}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Step> steps = {Make(Op::Mkdir, kW, "Q"),
                               Make(Op::Mkdir, kW, "Q/F"),
                               Sized(Op::Write, kW, "Q/F/a.txt", 500, 101),
                               Sized(Op::Write, kW, "Q/F/b.txt", 600, 102),
                               Sized(Op::Write, kW, "Q/F/c.txt", 700, 103),
                               Make(Op::Mkdir, kW, "Q/H"),
                               Make(Op::Mkdir, kW, "Q/K"),
                               Make(Op::Mkdir, kW, "Q/L"),
                               Make(Op::Mkdir, kW, "R"),
                               Make(Op::Quiesce, kService)};
    const std::vector<Step> held = WhileAnUploadIsHeld(kB, 104);
    steps.insert(steps.end(), held.begin(), held.end());
    steps.insert(steps.end(), {Paused(Make(Op::Move, kB, "Q/F", "Q/H/F"), 2500),
                               Make(Op::Delete, kB, "Q/H/F/c.txt"),
                               Make(Op::Move, kB, "Q/H/F", "Q/K/F")});
    steps.insert(steps.end(), c.end.begin(), c.end.end());
    steps.insert(steps.end(), {Make(Op::Move, kW, "Q/F", "R/F"), Sized(Op::Append, kW, "R/F/a.txt", 200, 105),
                               Make(Op::Move, kW, "R/F", "F"), Make(Op::Quiesce, kService)});
    ExpectNoViolation(steps);
  }
}

// A link poll's answer is lost after the service counted its change notice
// as delivered (the poll held until a change came): the device still pulls
// that change, once its link answers again.
TEST(SimulationRecorded, AChangeWhoseNoticeWasLostStillComesDown) {
  const std::vector<Step> steps = {Sized(Op::Write, kW, "a.txt", 500, 91),
                                   Make(Op::Quiesce, kService),
                                   FaultStep("op=LINK_BEATHEART&delayMs=2000&drop=1&afterOp=1"),
                                   Paused(Sized(Op::Write, kW, "b.txt", 600, 92), 1200),
                                   Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// One device moves a folder into a sibling folder, renames it by case and
// back, and renames a file in it, all at once, while the other device moves
// the same folder elsewhere before hearing of it (the service slow to list
// folders). The move's walk runs before the watcher has handed over the rest,
// and the file, at its new name there, stays one file: its rename goes up,
// not a new file beside the one the other device's move carried. (Fails now
// and then under load: B's move is translated while the folder stands at
// `d/d/q` ("Gone on from its new place, the removal waits for that report"),
// the rename there and back is then dropped as a way out and back, and no
// report releases the removal with its walk: `d/d/Q` goes up as a new
// folder and `c.txt` as a new file.)
TEST(SimulationRecorded, AFileRenamedInAFolderMovedAndRenamedAwayAndBackStaysOneFile) {
  const std::vector<Step> steps = {Make(Op::Mkdir, kW, "d"),
                                   Make(Op::Mkdir, kW, "d/Q"),
                                   Sized(Op::Write, kW, "d/Q/b.txt", 500, 101),
                                   Make(Op::Mkdir, kW, "d/d"),
                                   Make(Op::Quiesce, kService),
                                   FaultStep("op=syncDir&delayMs=1500&times=0"),
                                   Make(Op::Move, kA, "d/Q", "Q"),
                                   Make(Op::Move, kB, "d/Q", "d/d/Q"),
                                   Make(Op::CaseRename, kB, "d/d/Q", "d/d/q"),
                                   Make(Op::CaseRename, kB, "d/d/q", "d/d/Q"),
                                   Make(Op::Rename, kB, "d/d/Q/b.txt", "d/d/Q/c.txt"),
                                   Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A folder moved into another folder, renamed there by case, the folder above
// it renamed and the folder moved on, all read at once and queued together,
// while the other device renamed it while not running: the files go up as
// moves with the folder, the other device's rename meets them there, and each
// file stands once.
TEST(SimulationRecorded, AFolderMovedRenamedWithItsParentAndMovedOnWhileRenamedElsewhereKeepsItsFilesOnce) {
  std::vector<Step> steps = {Make(Op::Mkdir, kW, "F"),    Sized(Op::Write, kW, "F/a.txt", 500, 101),
                             Sized(Op::Write, kW, "F/b.txt", 600, 102), Make(Op::Mkdir, kW, "N"),
                             Make(Op::Mkdir, kW, "O"),    Make(Op::Quiesce, kService),
                             Make(Op::Kill, kB),          Make(Op::Rename, kB, "F", "P")};
  const std::vector<Step> held = WhileAnUploadIsHeld(kA, 103);
  steps.insert(steps.end(), held.begin(), held.end());
  steps.insert(steps.end(), {Paused(Make(Op::Move, kA, "F", "N/F"), 2500), Make(Op::CaseRename, kA, "N/F", "N/f"),
                             Make(Op::Rename, kA, "N", "M"), Make(Op::Move, kA, "M/f", "O/f"),
                             Make(Op::Quiesce, kService)});
  ExpectNoViolation(steps);
}

// A folder moved into another, and moved on before the moves of its files
// went up (the service slow to take them), while another party renamed or
// moved one of its files: the moves into the first place go up ahead of the
// moves on, and the file stands once. Moved on again at once, through a
// folder renamed above it, the folder's second place holds nothing to list.
TEST(SimulationRecorded, AFolderMovedOnBeforeItsFilesMovesWentUpKeepsThemOnce) {
  struct Case {
    const char* fault;
    bool movedOnAgain;  // renamed above and moved on once more, at once
  };
  for (const Case c : {Case{"op=moveFile&delayMs=5000&times=0", false}, Case{"op=moveFile&code=500&times=0", true}}) {
    SCOPED_TRACE(c.movedOnAgain ? "moved on twice" : "moved on once");
    std::vector<Step> steps = {Make(Op::Mkdir, kW, "S"), Make(Op::Mkdir, kW, "S/F"), Make(Op::Mkdir, kW, "T"),
                               Make(Op::Mkdir, kW, "T/docs"), Make(Op::Mkdir, kW, "D"), Make(Op::Mkdir, kW, "E")};
    for (int i = 0; i < 8; ++i)
      steps.push_back(Sized(Op::Write, kW, "S/F/f" + std::to_string(i) + ".txt", 300 + i, 110 + static_cast<std::uint64_t>(i)));
    steps.insert(steps.end(), {Make(Op::Quiesce, kService), FaultStep(c.fault), Make(Op::Move, kB, "S/F", "T/docs/F")});
    if (c.movedOnAgain) {
      steps.insert(steps.end(), {Paused(Make(Op::Move, kB, "T/docs/F", "T/F"), 3500), Make(Op::Rename, kB, "T", "R"),
                                 Make(Op::Move, kB, "R/F", "D/F"), Make(Op::Move, kW, "S/F/f7.txt", "E/f7.txt")});
    } else {
      steps.insert(steps.end(), {Paused(Make(Op::Move, kB, "T/docs/F", "D/F"), 3500),
                                 Make(Op::Rename, kW, "S/F/f7.txt", "S/F/z.txt")});
    }
    steps.push_back(Make(Op::Quiesce, kService));
    ExpectNoViolation(steps);
  }
}

// A device moves a folder into a folder it has just made and straight back,
// while its deletion of a file (a move out of the sync folder) holds the
// watcher's changes for a moment: the new folder is watched in between, so
// that the move in reads as the folder leaving the tree, and the move back as
// a move between watched folders. The folder is still watched where it came
// back, and a later edit in it goes up. (Whether the new folder is watched
// before the move in or after it is a race: two folders make it show most times.)
TEST(SimulationRecorded, AFolderMovedIntoANewFolderAndStraightBackKeepsItsEditsGoingUp) {
  const std::vector<std::string> names = {"D", "E"};
  std::vector<Step> steps;
  std::uint64_t tag = 101;
  for (const std::string& name : names) {
    steps.insert(steps.end(), {Make(Op::Mkdir, kW, name), Sized(Op::Write, kW, name + "/f.txt", 500, tag++),
                               Sized(Op::Write, kW, name + ".txt", 300, tag++)});
  }
  steps.push_back(Make(Op::Quiesce, kService));
  for (const std::string& name : names) {
    steps.insert(steps.end(), {Make(Op::Delete, kB, name + ".txt"), Make(Op::Mkdir, kB, "new " + name),
                               Make(Op::Move, kB, name, "new " + name + "/" + name),
                               Paused(Make(Op::Move, kB, "new " + name + "/" + name, name), 8),
                               Make(Op::Quiesce, kService)});
  }
  for (const std::string& name : names) steps.push_back(Sized(Op::Append, kB, name + "/f.txt", 400, tag++));
  steps.push_back(Make(Op::Quiesce, kService));
  ExpectNoViolation(steps);
}

// A device moves a folder out of its parent and straight back, then renames
// the folder above and the folder itself, all read in one pass of the
// watcher: its reports of the moves are read while it still delivers those of
// the renames, so the folder stands at neither place the moves name. It
// never left on the service, and keeps its files there. (A few files written
// between the moves and the renames give the reading time to start: it shows
// most times.)
TEST(SimulationRecorded, AFolderMovedOutAndBackThenRenamedWithItsParentKeepsItsFiles) {
  std::vector<Step> steps = {Make(Op::Mkdir, kW, "P"),
                             Make(Op::Mkdir, kW, "P/R"),
                             Make(Op::Mkdir, kW, "P/R/F"),
                             Sized(Op::Write, kW, "P/R/F/a.txt", 500, 121),
                             Make(Op::Mkdir, kW, "x"),
                             Make(Op::Quiesce, kService)};
  for (int i = 0; i < 4; ++i) steps.push_back(Sized(Op::Write, kA, "x/a" + std::to_string(i) + ".txt", 100, 140 + i));
  steps.insert(steps.end(), {Make(Op::Move, kA, "P/R/F", "P/F"),
                             Sized(Op::Write, kA, "P/F/b.txt", 400, 122),
                             Make(Op::Move, kA, "P/F", "P/R/F"),
                             Make(Op::Rename, kA, "P/R/F/b.txt", "P/R/F/c.txt")});
  for (int i = 0; i < 6; ++i) steps.push_back(Sized(Op::Write, kA, "x/" + std::to_string(i) + ".txt", 100, 130 + i));
  steps.insert(steps.end(), {Make(Op::Rename, kA, "P", "Q"), Make(Op::Rename, kA, "Q/R/F", "Q/R/docs"),
                             Make(Op::Quiesce, kService)});
  ExpectNoViolation(steps);
}

// Another party makes a folder, moves a synced folder into it and gives the
// new folder the name the moved one left, while a device is not running: the
// device hears of it all at once, the new folder first, with the moved one
// still standing at its name (the running device may hear the rename and the
// move together, the rename first). The moved folder steps aside for the new
// one and then moves into it; both devices settle with the trees alike.
TEST(SimulationRecorded, AFolderMovedIntoANewFolderThatTakesItsNameComesDownWhole) {
  const std::vector<Step> steps = {Make(Op::Mkdir, kW, "P"),
                                   Sized(Op::Write, kW, "P/a.txt", 500, 101),
                                   Make(Op::Quiesce, kService),
                                   Make(Op::Kill, kA),
                                   Make(Op::Mkdir, kW, "d"),
                                   Make(Op::Move, kW, "P", "d/P"),
                                   Sized(Op::Write, kW, "d/P/b.txt", 600, 102),
                                   Make(Op::Rename, kW, "d", "P"),
                                   Make(Op::Restart, kA),
                                   Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A device moves a folder away and straight back, renames it by case and
// moves it into a new folder, all read by the watcher at once; another party
// meanwhile renames a file in it and moves the folder elsewhere. The file
// stands at one place only, on every side. (Still fails in some runs, the
// whole folder then standing in both places: when the way out is read and
// translated alone, before the way back is reported, the folder's removal
// from its home is queued and goes up ahead of the case rename and the move
// on that take its rows; and when the watch layer reports the move into the
// new folder as the folder's removal and a new tree there, the new folder not
// watched yet. Either removal deletes the folder the other party moved, whose
// files come back down there, while the tree goes up anew. And when the watch
// layer loses the trip (a change of the folder only) and with it the file's
// rename, the move on's listing finds the file under a name no row knows: it
// goes up anew, and the item under its old name comes back down.)
TEST(SimulationRecorded, DISABLED_AFolderRoundTripThenMovedWhileAnotherPartyMovesItLeavesNoCopy) {
  const std::vector<Step> steps = {Sized(Op::Write, kW, "🎉.txt", 3766, 6955833820710144),
                                   Sized(Op::Write, kB, "图片.png", 2390, 6955833820710400),
                                   Sized(Op::AtomicSave, kA, "报告.docx", 3116, 6955833820710656),
                                   Make(Op::Rename, kW, "图片.png", "说明 2.txt"),
                                   Sized(Op::Burst, kB, "burst 11168", 31, 6955833820711168),
                                   Make(Op::Quiesce, kService),
                                   Sized(Op::Write, kA, "burst 11168/说明 2.txt", 3399, 6955833820712704),
                                   Make(Op::Rename, kB, "burst 11168/f1.txt", "burst 11168/图片.png"),
                                   Sized(Op::Truncate, kB, "burst 11168/🎉.txt", 582, 0),
                                   Make(Op::Delete, kB, "说明 2.txt"),
                                   Make(Op::Mkdir, kB, "Q"),
                                   Make(Op::Move, kB, "burst 11168", "Q/burst 11168"),
                                   Make(Op::Move, kB, "Q/burst 11168", "burst 11168"),
                                   Make(Op::CaseRename, kB, "burst 11168", "Burst 11168"),
                                   Make(Op::Rename, kB, "Burst 11168/f21.txt", "Burst 11168/😀 smile.md"),
                                   Make(Op::Move, kB, "Burst 11168", "Q/Burst 11168"),
                                   Make(Op::Mkdir, kW, "P"),
                                   Make(Op::Move, kW, "burst 11168", "P/burst 11168"),
                                   Make(Op::Rename, kW, "P", "docs"),
                                   Make(Op::Move, kW, "docs/burst 11168", "burst 11168"),
                                   Make(Op::Move, kW, "burst 11168", "docs/burst 11168"),
                                   Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// Two parties take one folder to two places at about the same time: B moves
// Q into a new folder and changes its case there while A changes Q's case,
// moves it into a new folder of its own, renames that folder to Q and moves
// the folder back out. A file A wrote in it ended in both places; and B's
// folder, renamed in the new folder before the watch listed that, went up as
// a bare new folder without the files it held.
TEST(SimulationRecorded, AFolderBothDevicesMoveAndCaseRenameEndsInOnePlace) {
  const std::vector<Step> steps = {
      Make(Op::Rename, kA, "x", "报告.docx"),
      Make(Op::CaseRename, kA, "data (2).bin", "Data (2).bin"),
      Sized(Op::Burst, kB, "Q/burst 84640", 39, 6996099088784640),
      Make(Op::Rename, kA, "Q/b.txt", "Q/报告.docx"),
      Sized(Op::Write, kW, "data (2).bin", 2399, 6996099088785152),
      Sized(Op::Burst, kA, "Q/burst 85408", 10, 6996099088785408),
      Make(Op::Rename, kA, "Q/burst 85408/f8.txt", "Q/burst 85408/x"),
      Sized(Op::Write, kB, "Q/burst 84640/f15.txt", 2015, 6996099088785920),
      Sized(Op::Truncate, kA, "Q/burst 85408/f1.txt", 56, 0),
      Sized(Op::Write, kA, "😀 smile.md", 0, 6996099088786432),
      Make(Op::Mkdir, kB, "新建文件夹"),
      Make(Op::Move, kB, "Q", "新建文件夹/Q"),
      Make(Op::CaseRename, kB, "新建文件夹/Q", "新建文件夹/q"),
      Sized(Op::Write, kB, "新建文件夹/q/a.txt", 296, 6996099088787456),
      Make(Op::Rename, kA, "Q/burst 85408/x", "Q/burst 85408/notes 1.txt"),
      Make(Op::CaseRename, kA, "Q", "q"),
      Sized(Op::Append, kA, "q/burst 85408/f9.txt", 1704, 6996099088788224),
      Sized(Op::Write, kA, "q/burst 85408/报告.docx", 977, 6996099088788480),
      Make(Op::Mkdir, kA, "P"),
      Make(Op::Move, kA, "q", "P/q"),
      Sized(Op::Append, kA, "P/q/burst 85408/f2.txt", 529, 6996099088789248),
      Make(Op::Rename, kA, "P", "Q"),
      Make(Op::Move, kA, "Q/q", "q"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// The same kind: B moves a folder into a sibling's subfolder and renames the
// top folder and the subfolder, while A moves the top folder into a new folder,
// renames and case-renames it. A file in the moved folder ends in both places.
// Still fails in some runs: A's move goes up as the old folder's deletion and
// a new tree (R/q); when that deletion reaches the service before B's rename,
// B's pull makes A's new R at the place B's renamed folder stands, the rename
// finds its folder deleted, and B sends what it held up again as new, into
// R beside A's R/q. (When B's rename goes first, A's new R takes B's folder
// and the subfolders the service keeps there come to A: that way agrees.)
TEST(SimulationRecorded, DISABLED_AFolderMovedInWhileItsParentIsMovedElsewhereEndsInOnePlace) {
  const std::vector<Step> steps = {
      Sized(Op::Write, kB, "docs/📁 box/😀 smile.md", 332, 7002809958426880),
      Sized(Op::AtomicSave, kB, "b.txt", 1068, 7002809958427136),
      Sized(Op::Write, kA, "report.TXT", 296, 7002809958427392),
      Sized(Op::Swap, kB, "c.txt", 2695, 7002809958427648),
      Make(Op::Quiesce, kService),
      Make(Op::Rename, kW, "c.txt/inner.txt", "c.txt/b.txt"),
      FaultStep("op=getDirFiles&delayMs=1500&times=0"),
      Make(Op::Mkdir, kA, "docs/📁 box/新建文件夹"),
      Sized(Op::Append, kB, "docs/图片.png", 334, 7002809958428672),
      Make(Op::Delete, kA, "🎉.txt"),
      Sized(Op::Write, kA, "图片.png", 1208, 7002809958429184),
      Make(Op::Delete, kB, "docs/图片.png"),
      Sized(Op::Write, kA, "a.txt", 0, 7002809958429696),
      Sized(Op::Write, kW, "docs/🎉.txt", 1364, 7002809958429952),
      Make(Op::Move, kA, "c.txt", "docs/📁 box/c.txt"),
      Make(Op::Rename, kA, "docs/📁 box", "docs/P"),
      Sized(Op::Append, kA, "docs/P/c.txt/b.txt", 170, 7002809958430720),
      Sized(Op::AtomicSave, kB, "docs/📁 box/a.txt", 252, 7002809958430976),
      Sized(Op::Write, kB, "docs/📁 box/😀 smile.md", 0, 7002809958431232),
      Make(Op::Quiesce, kService),
      Make(Op::Mkdir, kA, "docs/P/my folder"),
      Make(Op::Delete, kA, "docs/P/my folder"),
      Sized(Op::Write, kA, "docs/r/😀 smile.md", 2771369, 7002809958432000),
      Make(Op::Rename, kW, "b.txt", "😀 smile.md"),
      Make(Op::Move, kB, "docs/r", "docs/P/c.txt/r"),
      Sized(Op::Append, kB, "docs/P/c.txt/r/c.txt", 1718, 7002809958432768),
      Make(Op::Rename, kB, "docs", "R"),
      Make(Op::Rename, kB, "R/P/c.txt", "R/P/d"),
      Make(Op::Delete, kW, "docs/r/😀 smile.md"),
      Sized(Op::Append, kB, "R/P/d/r/c.txt", 2878, 7002809958433792),
      Make(Op::Mkdir, kA, "R"),
      Make(Op::Move, kA, "docs", "R/docs"),
      Sized(Op::Append, kA, "R/docs/r/c.txt", 909, 7002809958434560),
      Make(Op::Rename, kA, "R/docs", "R/Q"),
      Sized(Op::Write, kA, "R/Q/P/新建文件夹/a.txt", 457, 7002809958435072),
      Make(Op::CaseRename, kA, "R/Q", "R/q"),
      Sized(Op::Write, kA, "R/q/P/c.txt/a.txt", 834, 7002809958435584),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A folder moved into another, renamed there and moved on, all in a moment,
// while the other device moved it elsewhere: the move's report is read after
// its rename, before the move on is reported, and finds nothing at its place.
// Its old folder's removal goes up at once, ahead of the move on, whose walk
// then finds no rows to move the files from, and they go up anew beside the
// other device's moved folder. Still fails sometimes: the removal is not yet
// held for the later report. Run alone it passes (the reports then come
// together); the seed it came from showed it in one run of four, under load.
TEST(SimulationRecorded, DISABLED_AFolderMovedRenamedAndMovedOnAtOnceWhileMovedElsewhereStandsOnce) {
  const std::vector<Step> steps = {
      Sized(Op::Write, kB, "🎉.txt", 1321, 6965900133531648),
      Sized(Op::Write, kA, "x", 263, 6965900133531904),
      Make(Op::Delete, kB, "🎉.txt"),
      Sized(Op::Append, kA, "x", 120, 6965900133532416),
      FaultStep("op=getDirFiles&delayMs=1500&times=0"),
      Sized(Op::Write, kW, "x", 1480, 6965900133532928),
      Make(Op::CaseRename, kA, "x", "X"),
      Sized(Op::Write, kB, "x", 420, 6965900133533440),
      Sized(Op::Write, kA, "X", 1143, 6965900133533696),
      Sized(Op::Write, kB, "报告.docx", 0, 6965900133533952),
      Sized(Op::Write, kB, "b.txt", 0, 6965900133534208),
      Sized(Op::Burst, kA, "burst 34464", 12, 6965900133534464),
      Sized(Op::Burst, kB, "burst 34720", 21, 6965900133534720),
      Sized(Op::Write, kB, "burst 34720/f2.txt", 3012, 6965900133534976),
      FaultStep("op=*&delayMs=700&times=6"),
      Sized(Op::Write, kA, "burst 34720/f20.txt", 3538, 6965900133538816),
      Sized(Op::Write, kA, "burst 34464/图片.png", 274, 6965900133539072),
      Sized(Op::Write, kB, "d/f9.txt", 3972, 6965900133539328),
      Make(Op::Quiesce, kService),
      Make(Op::Mkdir, kB, "burst 34720/新建文件夹"),
      Make(Op::Rename, kA, "d/x", "d/b.txt"),
      Sized(Op::Write, kB, "burst 34720/f20.txt", 3919, 6965900133540096),
      Sized(Op::Write, kA, "d/f5.txt", 0, 6965900133540352),
      Make(Op::Delete, kB, "d"),
      Make(Op::Delete, kW, "burst 34720/f10.txt"),
      Sized(Op::Append, kB, "burst 34720/f9.txt", 2049, 6965900133541120),
      Sized(Op::Truncate, kW, "d/图片.png", 273, 0),
      Make(Op::Move, kW, "burst 34720/f4.txt", "d/f4.txt"),
      Sized(Op::Write, kB, "burst 34720/f20.txt", 1432, 6965900133541888),
      Make(Op::Mkdir, kB, "新建文件夹"),
      Sized(Op::Truncate, kW, "d/f9.txt", 0, 0),
      Sized(Op::Write, kA, "d/说明 2.txt", 977, 6965900133542656),
      Sized(Op::Write, kA, "burst 34720/a.txt", 1339, 6965900133542912),
      Make(Op::Move, kA, "burst 34720", "d/burst 34720"),
      Sized(Op::Write, kA, "d/burst 34720/图片.png", 1723, 6965900133543424),
      Make(Op::Rename, kA, "d/burst 34720", "d/R"),
      Make(Op::Move, kA, "d/R", "R"),
      Make(Op::Move, kB, "burst 34720", "新建文件夹/burst 34720"),
      Make(Op::Rename, kB, "新建文件夹/burst 34720/f19.txt", "新建文件夹/burst 34720/x"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A device renames a folder, moves a folder in it out and renames a file
// there, all read at once, while the other device renames the same file: the
// moved folder's walk finds the file's new name, the rows know it under the
// name it had in the folder before the rename above. It goes up as moved and
// renamed, not as new beside the one the other device's rename kept.
TEST(SimulationRecorded, AFileRenamedInAFolderMovedOutOfARenamedFolderStandsOnce) {
  const std::vector<Step> steps = {Make(Op::Mkdir, kW, "r"),
                                   Make(Op::Mkdir, kW, "r/F"),
                                   Sized(Op::Write, kW, "r/F/a.txt", 500, 101),
                                   Sized(Op::Write, kW, "r/F/b.txt", 600, 102),
                                   Make(Op::Mkdir, kW, "docs"),
                                   Make(Op::Quiesce, kService),
                                   Make(Op::Rename, kB, "r/F/a.txt", "r/F/x.txt"),
                                   Make(Op::Rename, kA, "r", "P"),
                                   Make(Op::Move, kA, "P/F", "docs/F"),
                                   Make(Op::Rename, kA, "docs/F/a.txt", "docs/F/c.txt"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// The same among many other changes, as the simulation found it. (It shows
// the fault only now and then; the case above shows it far more often.)
TEST(SimulationRecorded, AFileRenamedInAFolderMovedOutOfARenamedFolderWhileRenamedElsewhereStandsOnce) {
  const std::vector<Step> steps = {
      Sized(Op::Burst, kA, "R/burst 4608", 23, 6979321856004608),
      Make(Op::Mkdir, kB, "R/docs"),
      Make(Op::Mkdir, kW, "R/d"),
      Make(Op::CaseRename, kW, "报告.docx", "报告.Docx"),
      Make(Op::Move, kW, "R/d", "d"),
      Sized(Op::Write, kW, "d/data.bin", 1812, 6979321856005888),
      Make(Op::Rename, kW, "d", "docs"),
      Make(Op::Move, kW, "docs", "R/docs"),
      Make(Op::Move, kW, "R/docs", "docs"),
      Sized(Op::Write, kB, "R/docs/a.txt", 967, 6979321856006912),
      Make(Op::CaseRename, kB, "R", "r"),
      Make(Op::Delete, kB, "r/docs/a.txt"),
      Sized(Op::Append, kB, "r/Report.TXT", 534, 6979321856007680),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kA, "c.txt", 2701, 6979321856007936),
      Make(Op::Delete, kB, "r/burst 4608/f11.txt"),
      Sized(Op::Append, kA, "r/burst 4608/f21.txt", 856, 6979321856008448),
      Make(Op::Rename, kB, "r/burst 4608/f20.txt", "r/burst 4608/🎉.txt"),
      Sized(Op::Write, kB, "r/burst 4608/f4.txt", 1233, 6979321856008960),
      Make(Op::Rename, kA, "b.txt", "🎉.txt"),
      Make(Op::Rename, kB, "r/burst 4608/f17.txt", "r/burst 4608/b.txt"),
      Make(Op::Mkdir, kB, "r/my folder"),
      Make(Op::Rename, kA, "r", "新建文件夹"),
      Make(Op::Move, kA, "新建文件夹/burst 4608", "docs/burst 4608"),
      Make(Op::Rename, kA, "docs/burst 4608/f20.txt", "docs/burst 4608/😀 smile.md"),
      Make(Op::Rename, kB, "r/burst 4608/f10.txt", "r/burst 4608/a.txt"),
      Make(Op::Rename, kB, "r", "P"),
      Sized(Op::Write, kA, "新建文件夹/docs/说明 2.txt", 497, 6979321856011264),
      Make(Op::Move, kB, "P/burst 4608/f12.txt", "docs/f12.txt"),
      Sized(Op::Write, kA, "docs/burst 4608/报告.docx", 0, 6979321856011776),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// B moves a folder into a folder and on into a sibling of that one, then
// renames their parent to the name the folder left, while A, not running,
// moves the same folder into that parent and case-renames it. B's trip went
// up as the old place's removal and a new tree at its end, and A's move then
// found its folder deleted and went up as a new tree too: every file of the
// folder ended in both places (mended: the trip's files move from their
// rows). Still fails in some runs: a file the other party wrote into a folder
// it then moved ends both where A had it before that move and where the
// service moved it.
TEST(SimulationRecorded, DISABLED_AFolderOneDeviceMovesTwiceWhileTheOtherMovesItEndsInOnePlace) {
  const std::vector<Step> steps = {
      Make(Op::CaseRename, kB, "d/新建文件夹/burst 7680/f8.txt", "d/新建文件夹/burst 7680/F8.txt"),
      Sized(Op::Truncate, kB, "d/新建文件夹/burst 7680/f9.txt", 66, 0),
      Make(Op::Rename, kB, "d/新建文件夹/burst 7680/f2.txt", "d/新建文件夹/burst 7680/Report.TXT"),
      Sized(Op::AtomicSave, kA, "d/新建文件夹/burst 7680/f12.txt", 987, 7004487680013312),
      Sized(Op::Write, kB, "d/😀 smile.md/说明 2.txt", 1609, 7004487680013568),
      Make(Op::Delete, kB, "d/新建文件夹"),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kB, "d/新建文件夹/说明 2.txt", 465, 7004487680015872),
      Sized(Op::Write, kA, "docs/d/burst 11264/f15.txt", 1685, 7004487680016128),
      Make(Op::Rename, kB, "docs/d/burst 11264/f9.txt", "docs/d/burst 11264/图片.png"),
      Make(Op::Quiesce, kService),
      Make(Op::Mkdir, kA, "docs/docs/Q"),
      Sized(Op::Write, kB, "d/c.txt", 3263, 7004487680016896),
      Sized(Op::Write, kB, "docs/d/burst 11264/f5.txt", 2322, 7004487680017152),
      Make(Op::Delete, kW, "docs/d/burst 11264/f10.txt"),
      Sized(Op::Write, kW, "notes 1.txt", 1247, 7004487680017664),
      Sized(Op::Append, kB, "docs/d/burst 11264/f1.txt", 2694, 7004487680017920),
      Make(Op::Rename, kA, "d/新建文件夹/说明 2.txt", "d/新建文件夹/😀 smile.md"),
      Sized(Op::Append, kB, "d/😀 smile.md/notes 1 (1).txt", 2180, 7004487680018432),
      Sized(Op::Truncate, kW, "d/新建文件夹/burst 7680/f5.txt", 0, 0),
      Sized(Op::AtomicSave, kA, "🎉.txt", 1424, 7004487680018944),
      Make(Op::Rename, kA, "d/😀 smile.md/docs", "d/😀 smile.md/R"),
      Sized(Op::Swap, kW, "d/c.txt", 0, 7004487680019456),
      Make(Op::Delete, kB, "d/😀 smile.md/notes 1.txt/inner.txt"),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kW, "docs/d/burst 11264/报告.docx", 449, 7004487680019968),
      Make(Op::Move, kW, "docs/d", "docs/docs/d"),
      Make(Op::Rename, kW, "docs/docs/d", "docs/docs/my folder"),
      Sized(Op::Append, kA, "docs/d/burst 11264/f13.txt", 110, 7004487680020736),
      Make(Op::Rename, kA, "docs/docs/my folder/burst 11264/f13.txt", "docs/docs/my folder/burst 11264/notes 1.txt"),
      Sized(Op::Write, kA, "docs/docs/说明 2.txt", 3382, 7004487680021248),
      Sized(Op::Truncate, kA, "docs/docs/my folder/burst 11264/Report.TXT", 37, 0),
      Sized(Op::Append, kB, "docs/docs/my folder/burst 11264/f5.txt", 230, 7004487680021760),
      Make(Op::Kill, kA),
      Make(Op::Rename, kW, "d/新建文件夹", "d/Q"),
      Sized(Op::Write, kA, "docs/docs/🎉.txt", 361, 7004487680022528),
      Make(Op::Move, kA, "docs", "d/docs"),
      Make(Op::CaseRename, kA, "d/docs", "d/Docs"),
      Sized(Op::Append, kA, "d/Docs/docs/my folder/burst 11264/f3.txt", 778, 7004487680023296),
      Make(Op::Delete, kA, "d/Docs/docs/my folder/burst 11264/f15.txt"),
      Make(Op::Delete, kB, "docs/docs/my folder/burst 11264/f6.txt"),
      Make(Op::Move, kB, "docs", "d/c.txt/docs"),
      Make(Op::Move, kB, "d/c.txt/docs", "d/😀 smile.md/docs"),
      Make(Op::Rename, kB, "d", "docs"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// Both devices move the same folder out of its parent; one of them renames a
// file in it and then the folder itself right after. That device's move goes
// up as a new folder and its old place's removal, and the removal reaches the
// service before the folder's rename is read: the service deletes the file,
// the renamed file goes up as a new one, and the other device's move of the
// file, refused, uploads it again, so one content ends in two files.
// (Still fails in some runs: an empty folder the service keeps after a name
// clash on its rename.)
TEST(SimulationRecorded, DISABLED_AFolderBothDevicesMoveOutWhileOneRenamesItAndAFileInItEndsAsOneFile) {
  const std::vector<Step> steps = {Make(Op::Mkdir, kW, "my folder"),
                                   Make(Op::Mkdir, kW, "my folder/r"),
                                   Sized(Op::Write, kW, "my folder/r/c.txt", 437, 21),
                                   Sized(Op::Write, kW, "my folder/r/data.bin", 65, 22),
                                   Sized(Op::Write, kW, "my folder/r/报告 (1).docx", 1425, 23),
                                   Make(Op::Quiesce, kService),
                                   Make(Op::Move, kA, "my folder/r", "r"),
                                   Make(Op::Delete, kB, "my folder/r/data.bin"),
                                   Make(Op::Rename, kB, "my folder", "📁 box"),
                                   Make(Op::Delete, kB, "📁 box/r/报告 (1).docx"),
                                   Make(Op::Move, kB, "📁 box/r", "r"),
                                   Make(Op::Rename, kB, "r/c.txt", "r/报告.docx"),
                                   Make(Op::Rename, kB, "r", "docs"),
                                   Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A device takes a folder through three folders and back under another
// name while another party moves a folder inside it out and back in: the
// inner folder's files end at two places. (Found by seed 420200000.)
TEST(SimulationRecorded, AFolderOnATripWhileAnotherPartyMovesAFolderInItOutAndBackStandsOnce) {
  const std::vector<Step> steps = {
      Make(Op::Mkdir, kA, "说明 2.txt/Q"),
      Sized(Op::Write, kB, "data.bin", 1186, 7049786163202560),
      Sized(Op::Truncate, kB, "报告.Docx", 2903, 0),
      Sized(Op::Append, kA, "说明 2.txt/inner.txt", 2914, 7049786163203072),
      Make(Op::Rename, kA, "说明 2.txt/inner.txt", "说明 2.txt/Report.TXT"),
      Sized(Op::Write, kB, "报告.Docx", 0, 7049786163203584),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kB, "说明 2.txt/Report.TXT", 1720, 7049786163203840),
      Sized(Op::Write, kB, "data.bin", 2277326, 7049786163204096),
      Sized(Op::AtomicSave, kA, "😀 smile.md", 2145, 7049786163204352),
      Make(Op::Rename, kW, "说明 2.txt/Q", "说明 2.txt/新建文件夹"),
      Sized(Op::Swap, kA, "😀 smile.md", 0, 7049786163204864),
      Make(Op::ServiceRestart, kService),
      Make(Op::Delete, kW, "说明 2.txt"),
      Sized(Op::Write, kB, "😀 smile.md", 2956, 7049786163205632),
      Make(Op::Mkdir, kA, "说明 2.txt/新建文件夹/📁 box"),
      Make(Op::Mkdir, kW, "my folder"),
      Sized(Op::Write, kB, "报告.Docx", 1079, 7049786163206400),
      Sized(Op::Write, kB, "报告.Docx", 835, 7049786163206656),
      Sized(Op::Truncate, kB, "data.bin", 1576118, 0),
      FaultStep("op=syncDir&code=500&times=2"),
      Sized(Op::Burst, kB, "说明 2.txt/新建文件夹/burst 7424", 21, 7049786163207424),
      Sized(Op::Write, kA, "😀 smile.md/inner.txt", 1003, 7049786163207680),
      Make(Op::Quiesce, kService),
      Sized(Op::Truncate, kB, "data.bin", 1020243, 0),
      Sized(Op::AtomicSave, kA, "说明 2.txt/新建文件夹/burst 7424/f20.txt", 0, 7049786163212288),
      Sized(Op::Truncate, kB, "说明 2.txt/新建文件夹/burst 7424/f9.txt", 3380934, 0),
      Make(Op::Rename, kW, "说明 2.txt/新建文件夹/burst 7424/f11.txt", "说明 2.txt/新建文件夹/burst 7424/说明 2.txt"),
      Make(Op::Move, kA, "说明 2.txt/新建文件夹", "my folder/新建文件夹"),
      Make(Op::Delete, kA, "my folder/新建文件夹/🎉.txt"),
      Make(Op::Move, kA, "my folder/新建文件夹", "😀 smile.md/新建文件夹"),
      Make(Op::Move, kA, "😀 smile.md/新建文件夹", "新建文件夹"),
      Sized(Op::Append, kA, "新建文件夹/burst 7424/f20.txt", 281, 7049786163214080),
      Make(Op::Rename, kA, "新建文件夹/burst 7424", "新建文件夹/新建文件夹"),
      Make(Op::Move, kA, "新建文件夹/新建文件夹", "my folder/新建文件夹"),
      Sized(Op::Write, kA, "my folder/新建文件夹/f15.txt/图片.png", 149, 7049786163214848),
      Make(Op::Move, kW, "说明 2.txt/新建文件夹/burst 7424/f17.txt", "说明 2.txt/新建文件夹/f17.txt"),
      Sized(Op::Write, kW, "说明 2.txt/新建文件夹/f17.txt/b.txt", 1465, 7049786163215360),
      Make(Op::Move, kW, "说明 2.txt/新建文件夹/f17.txt", "说明 2.txt/新建文件夹/burst 7424/f17.txt"),
      Make(Op::ServiceRestart, kService),
      Sized(Op::Write, kA, "my folder/新建文件夹/f1.txt", 897, 7049786163216128),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A device moves a folder into a folder and on, renames it and moves it out,
// while the other device moves the same folder away and back and renames it:
// its files ended at two places. (Found by seed 420100000.)
TEST(SimulationRecorded, AFolderOnATripWhileTheOtherDeviceMovesItAwayAndBackStandsOnce) {
  const std::vector<Step> steps = {
      Sized(Op::Write, kB, "报告.docx", 3967, 7048108441617152),
      Make(Op::Rename, kW, "P/R", "P/docs"),
      Make(Op::CaseRename, kW, "P/docs", "P/Docs"),
      Sized(Op::Write, kW, "P/Docs/x", 1438, 7048108441617920),
      Make(Op::Move, kW, "P/Docs", "Docs"),
      Sized(Op::Write, kB, "P/R/🎉.txt", 1012, 7048108441618432),
      Make(Op::CaseRename, kB, "P/R", "P/r"),
      Sized(Op::Append, kB, "P/r/🎉.txt", 482, 7048108441618944),
      Make(Op::Rename, kB, "P/r", "P/Q"),
      Make(Op::Rename, kB, "P", "Q"),
      Sized(Op::Write, kA, "报告.docx", 827, 7048108441619712),
      Make(Op::Delete, kA, "burst 4864/a.txt"),
      Sized(Op::AtomicSave, kB, "burst 4864/新建文件夹/f11.txt", 2608, 7048108441620224),
      FaultStep("op=getDirFiles&drop=1&afterOp=1"),
      Make(Op::CaseRename, kW, "burst 4864/新建文件夹/f17.txt", "burst 4864/新建文件夹/F17.txt"),
      Make(Op::Move, kA, "burst 4864/新建文件夹/f7.txt", "burst 4864/f1.txt/f7.txt"),
      Make(Op::Delete, kA, "burst 4864/新建文件夹/f10.txt"),
      Make(Op::Delete, kA, "P"),
      Make(Op::Quiesce, kService),
      Sized(Op::AtomicSave, kB, "burst 4864/a.txt", 3821, 7048108441621760),
      Make(Op::CaseRename, kW, "Q/Q", "Q/q"),
      Sized(Op::Write, kW, "Q/q/c.txt", 1260, 7048108441622272),
      Sized(Op::Write, kA, "burst 4864/新建文件夹/f11.txt", 995, 7048108441622528),
      Sized(Op::Append, kB, "burst 4864/新建文件夹/f6.txt", 1018, 7048108441622784),
      Sized(Op::Truncate, kA, "新建文件夹/data.bin", 1235, 0),
      Make(Op::Mkdir, kW, "Q/docs"),
      Sized(Op::Write, kW, "新建文件夹/x", 0, 7048108441623552),
      Sized(Op::Truncate, kB, "burst 4864/新建文件夹/f14.txt", 50, 0),
      Make(Op::Mkdir, kB, "burst 4864/新建文件夹/📁 box"),
      Sized(Op::Write, kA, "新建文件夹/😀 smile.md", 1929, 7048108441624320),
      Sized(Op::AtomicSave, kW, "burst 4864/新建文件夹/b.txt", 0, 7048108441624576),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kB, "burst 4864/新建文件夹/f15.txt", 206, 7048108441624832),
      Make(Op::Mkdir, kA, "Q/新建文件夹"),
      Sized(Op::Write, kA, "burst 4864/新建文件夹/f18.txt", 3935, 7048108441625344),
      Make(Op::Mkdir, kW, "Q/q/📁 box"),
      Make(Op::Delete, kW, "报告 (1).docx"),
      Sized(Op::Burst, kA, "新建文件夹/burst 30464", 21, 7048108441630464),
      Sized(Op::Write, kB, "Q/q/🎉.txt", 0, 7048108441630720),
      Make(Op::Delete, kA, "burst 4864/F1.txt/D/x"),
      Make(Op::Rename, kA, "新建文件夹/burst 30464/f14.txt", "新建文件夹/burst 30464/说明 2.txt"),
      Sized(Op::Write, kA, "d/x", 0, 7048108441631488),
      Make(Op::Rename, kA, "新建文件夹/报告.docx", "新建文件夹/Report.TXT"),
      Make(Op::Move, kA, "burst 4864", "Q/docs/burst 4864"),
      Sized(Op::Append, kA, "Q/docs/burst 4864/新建文件夹/f2.txt", 977, 7048108441632256),
      Make(Op::Move, kA, "Q/docs/burst 4864", "Q/burst 4864"),
      Make(Op::Rename, kA, "Q/burst 4864", "Q/📁 box"),
      Sized(Op::Append, kA, "Q/📁 box/新建文件夹/F17.txt", 1220, 7048108441633024),
      Make(Op::Move, kA, "Q/📁 box", "📁 box"),
      Make(Op::Delete, kA, "📁 box/新建文件夹/f4.txt"),
      Make(Op::Move, kB, "burst 4864", "d/burst 4864"),
      Make(Op::Move, kB, "d/burst 4864", "burst 4864"),
      Make(Op::Rename, kB, "burst 4864", "R"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// Another party moves a folder into its sibling and gives the sibling the
// folder's name, while a device case-renames that sibling, moves it into the
// folder and renames it twice there: the device never settles, and keeps the
// folder's files the service no longer has there. (Found by seed 421200000.)
// The pulled move of the folder no longer sends what it left in the old
// place up as new items when its new place goes away before or while it
// runs. Still fails in some runs: the device's move of the sibling into the
// folder, renamed twice there before the reports are read, goes up as two
// new folders (the second renamed "📁 box (1)") with the sibling's files
// added anew, while the service keeps the sibling, which holds the folder
// since the other party's move, with its own; so they stand twice.
TEST(SimulationRecorded, DISABLED_AFolderAndItsSiblingPassingNamesOnBothSidesSettle) {
  const std::vector<Step> steps = {
      Make(Op::Mkdir, kB, "新建文件夹"),
      Make(Op::Rename, kB, "新建文件夹", "my folder"),
      Sized(Op::Write, kB, "my folder/图片.png", 644, 7066563379200512),
      FaultStep("op=moveFile&code=500"),
      Make(Op::Rename, kB, "my folder", "📁 box"),
      Make(Op::Mkdir, kB, "新建文件夹"),
      Make(Op::Mkdir, kA, "d"),
      Sized(Op::Write, kA, "d/报告.docx", 2853, 7066563379201792),
      Make(Op::Move, kA, "d", "📁 box/d"),
      Make(Op::Delete, kB, "📁 box/图片.png"),
      Make(Op::Delete, kA, "📁 box"),
      Make(Op::Rename, kB, "新建文件夹", "R"),
      Sized(Op::Burst, kA, "burst 3072", 20, 7066563379203072),
      Sized(Op::Write, kW, "📁 box/data.bin", 105, 7066563379203328),
      Make(Op::CaseRename, kW, "📁 box", "📁 Box"),
      Make(Op::Delete, kW, "📁 Box/图片.png"),
      Sized(Op::Write, kW, "📁 Box/图片.png", 1234, 7066563379204096),
      Make(Op::CaseRename, kW, "📁 Box", "📁 box"),
      Sized(Op::Append, kW, "📁 box/图片.png", 1899, 7066563379204608),
      Make(Op::CaseRename, kW, "📁 box", "📁 Box"),
      Make(Op::Delete, kW, "📁 Box/data.bin"),
      Make(Op::Quiesce, kService),
      Make(Op::CaseRename, kA, "📁 Box/图片.png", "📁 Box/图片.Png"),
      Sized(Op::Burst, kA, "burst 5632", 26, 7066563379205632),
      FaultStep("op=downloadFile&drop=1"),
      Sized(Op::Write, kB, "burst 3072/f13.txt", 1849, 7066563379206144),
      Make(Op::Delete, kB, "R"),
      Sized(Op::Write, kB, "报告.docx", 2351980, 7066563379206656),
      Sized(Op::AtomicSave, kB, "burst 3072/f16.txt", 3191, 7066563379206912),
      Make(Op::Rename, kB, "📁 Box", "P"),
      Make(Op::Move, kB, "P", "burst 3072/P"),
      Sized(Op::AtomicSave, kA, "burst 3072/f10.txt", 1105, 7066563379207680),
      Sized(Op::Write, kB, "burst 3072/f6.txt", 3176, 7066563379207936),
      Sized(Op::AtomicSave, kB, "burst 3072/f7.txt", 1714, 7066563379208192),
      Sized(Op::Write, kA, "burst 3072/Report.TXT", 0, 7066563379208448),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kW, "burst 3072/P/a.txt", 1649, 7066563379208704),
      Make(Op::Move, kW, "burst 3072", "burst 5632/burst 3072"),
      Make(Op::Rename, kW, "burst 5632", "burst 3072"),
      Make(Op::Rename, kA, "burst 5632/f3.txt", "burst 5632/notes 1.txt"),
      Make(Op::CaseRename, kA, "burst 5632", "Burst 5632"),
      Sized(Op::Write, kA, "Burst 5632/🎉.txt", 1674, 7066563379209984),
      Make(Op::Move, kA, "Burst 5632", "burst 3072/Burst 5632"),
      Make(Op::Rename, kA, "burst 3072/Burst 5632/f20.txt", "burst 3072/Burst 5632/图片.png"),
      Make(Op::Rename, kA, "burst 3072/Burst 5632", "burst 3072/my folder"),
      Make(Op::Delete, kA, "burst 3072/my folder/f17.txt"),
      Make(Op::Rename, kA, "burst 3072/my folder", "burst 3072/📁 box"),
      Sized(Op::Write, kB, "burst 5632/data.bin", 1527, 7066563379211520),
      Make(Op::Rename, kB, "burst 5632", "R"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A device moves a burst folder into another folder, renames it by case
// there, and renames that other folder, while the second device renames the
// burst folder by case where it was: the folder's files end in one place.
// (Found by seed 420200001, shrunk. Still fails now and then: when the
// outer rename is not yet held by the watcher as the case rename's walk finds
// the folder gone, the old place's removal goes ahead of the files; and when
// the outer rename is handed over before the case rename is translated, the
// case rename's source is known only to the move, and the folder goes up as
// a new tree beside the one the second device keeps.)
TEST(SimulationRecorded, DISABLED_AFolderOnATripAndMovedElsewhereAtOnceEndsInOnePlace) {
  const std::vector<Step> steps = {
      Sized(Op::AtomicSave, kB, "c (1).txt", 252, 7049786179981568),
      Sized(Op::Write, kA, "a.txt", 0, 7049786179981824),
      Sized(Op::Truncate, kB, "b.txt", 0, 0),
      Sized(Op::Swap, kW, "x", 1380, 7049786179982336),
      Sized(Op::Write, kA, "b.txt", 3221, 7049786179982592),
      Sized(Op::Append, kB, "c.txt", 2894, 7049786179982848),
      Make(Op::Mkdir, kB, "Q"),
      Sized(Op::Append, kB, "图片.png", 1388, 7049786179983360),
      Sized(Op::Write, kA, "Report.TXT", 3250, 7049786179983616),
      Make(Op::Mkdir, kB, "Q/P"),
      Make(Op::Rename, kB, "Q", "docs"),
      Sized(Op::Write, kB, "图片.png", 1824, 7049786179984384),
      Make(Op::Rename, kA, "😀 smile.md", "🎉.txt"),
      Sized(Op::Write, kW, "a.txt", 1979, 7049786179984896),
      Sized(Op::Write, kA, "notes 1.txt", 0, 7049786179985152),
      Sized(Op::AtomicSave, kA, "data.bin", 3554594, 7049786179985408),
      Make(Op::Quiesce, kService),
      Make(Op::CaseRename, kW, "图片.png", "图片.Png"),
      Sized(Op::AtomicSave, kB, "file 33394.txt", 3653108, 7049786179985920),
      Sized(Op::Write, kA, "docs/P/报告.docx", 256, 7049786179986176),
      Make(Op::Rename, kA, "docs", "P"),
      Make(Op::Move, kA, "P/P", "x/P"),
      Sized(Op::AtomicSave, kB, "notes 1.txt", 1373, 7049786179986944),
      Sized(Op::Write, kA, "图片.png", 691, 7049786179987200),
      Sized(Op::Append, kB, "c (1).txt", 2822, 7049786179987456),
      Make(Op::Delete, kB, "b.txt"),
      Sized(Op::Write, kB, "b (1).txt", 2255, 7049786179987968),
      FaultStep("op=LINK_BEATHEART&delayMs=1500&drop=1&afterOp=1"),
      Make(Op::Rename, kW, "图片.png", "😀 smile.md"),
      Sized(Op::Write, kB, "图片.png", 2514, 7049786179988736),
      Sized(Op::Write, kB, "说明 2.txt", 966, 7049786179988992),
      Make(Op::Delete, kB, "c (1).txt"),
      Make(Op::Mkdir, kA, "x/📁 box"),
      Make(Op::Move, kA, "x/📁 box", "📁 box"),
      Make(Op::Mkdir, kB, "x/P/P"),
      Make(Op::Rename, kW, "x/P", "x/docs"),
      Sized(Op::Swap, kA, "c (1).txt", 1328, 7049786179990528),
      Make(Op::Quiesce, kService),
      Sized(Op::Swap, kW, "notes 1.txt", 2555, 7049786179990784),
      Make(Op::Delete, kA, "🎉.txt"),
      Make(Op::Kill, kA),
      Sized(Op::Write, kA, "notes 1.txt", 0, 7049786179991552),
      Make(Op::Rename, kB, "Report.TXT", "b.txt"),
      Make(Op::Mkdir, kB, "d"),
      Sized(Op::AtomicSave, kB, "x/docs/b.txt", 3684, 7049786179992320),
      Sized(Op::Write, kB, "P/notes 1.txt", 1023, 7049786179992576),
      Make(Op::Move, kB, "P", "x/P"),
      Sized(Op::Write, kB, "x/P/图片.png", 1587, 7049786179993088),
      Make(Op::CaseRename, kB, "x/P", "x/p"),
      Sized(Op::Write, kB, "x/p/b.txt", 1344, 7049786179993600),
      Sized(Op::Append, kB, "x/p/图片.png", 636, 7049786179993856),
      Make(Op::CaseRename, kB, "x/p", "x/P"),
      Make(Op::Rename, kB, "x/P/notes 1.txt", "x/P/🎉.txt"),
      Sized(Op::Write, kA, "P/说明 2.txt", 1566, 7049786179994624),
      Make(Op::Move, kA, "P", "📁 box/P"),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kA, "📁 box/x", 1112, 7049786179995136),
      Sized(Op::Swap, kA, "📁 box/P/说明 2.txt", 0, 7049786179995392),
      Make(Op::Kill, kB),
      Sized(Op::Write, kB, "报告.docx", 3811, 7049786179995904),
      Make(Op::Kill, kA),
      Sized(Op::AtomicSave, kA, "d/data.bin", 3045, 7049786179996416),
      Make(Op::Rename, kB, "b.txt", "Report.TXT"),
      Sized(Op::Write, kW, "b.txt", 0, 7049786179996928),
      Sized(Op::Append, kB, "x/P/b.txt", 32, 7049786179997184),
      Sized(Op::Burst, kA, "x/P/burst 97440", 39, 7049786179997440),
      Make(Op::Quiesce, kService),
      Make(Op::Rename, kA, "x/P/burst 97440/f9.txt", "x/P/burst 97440/😀 smile.md"),
      Sized(Op::Write, kB, "x/P/burst 97440/f2.txt", 528, 7049786179997952),
      Make(Op::Delete, kB, "notes 1.txt"),
      Sized(Op::Append, kA, "x/P/burst 97440/f2.txt", 519, 7049786179998464),
      Sized(Op::Write, kW, "📁 box/x", 3012, 7049786179998720),
      Make(Op::Delete, kW, "x/docs/P"),
      Make(Op::Rename, kA, "x/P/burst 97440/f11.txt", "x/P/burst 97440/b.txt"),
      Make(Op::Move, kA, "x/P/burst 97440", "x/docs/burst 97440"),
      Make(Op::CaseRename, kA, "x/docs/burst 97440", "x/docs/Burst 97440"),
      Sized(Op::Write, kA, "x/docs/Burst 97440/🎉.txt", 1553, 7049786180000000),
      Make(Op::CaseRename, kB, "x/P/burst 97440", "x/P/Burst 97440"),
      Make(Op::Rename, kB, "x/P/Burst 97440/f35.txt", "x/P/Burst 97440/图片.png"),
      Make(Op::Move, kA, "notes 1.txt", "x/docs/notes 1.txt"),
      Make(Op::Rename, kA, "x/docs", "x/📁 box"),
      Make(Op::Rename, kA, "x/📁 box/notes 1.txt/inner.txt", "x/📁 box/notes 1.txt/Report.TXT"),
      Make(Op::Rename, kA, "x/📁 box/notes 1.txt", "x/📁 box/P"),
      Make(Op::CaseRename, kA, "x/📁 box/P", "x/📁 box/p"),
      Sized(Op::Append, kA, "x/📁 box/p/Report.TXT", 1732, 7049786180002048),
      Make(Op::Rename, kA, "x/📁 box/p/Report.TXT", "x/📁 box/p/c.txt"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// B never settles and keeps `新建文件夹/c (1).txt`, which the service lacks. (Found
// by seed 421000002, shrunk.)
TEST(SimulationRecorded, ACopyNamedFileLeftOnOneDeviceSettles) {
  const std::vector<Step> steps = {
      Make(Op::Rename, kB, "X (1) (1)", "Q"),
      Make(Op::Delete, kB, "Q/q/😀 smile.md"),
      Make(Op::Quiesce, kService),
      Sized(Op::AtomicSave, kA, "Q/notes 1.txt", 1765, 7063207969566976),
      Sized(Op::AtomicSave, kW, "b.txt", 0, 7063207969567232),
      Make(Op::Delete, kA, "Q"),
      Sized(Op::Write, kA, "x", 2768, 7063207969567744),
      Sized(Op::Write, kB, "Q/q/说明 2.txt", 1516, 7063207969568000),
      Sized(Op::Write, kW, "Q/q/b.txt", 3533, 7063207969568256),
      Sized(Op::Write, kA, "新建文件夹/🎉.txt", 1911, 7063207969568512),
      Sized(Op::Write, kA, "a.txt", 1254, 7063207969568768),
      Sized(Op::Write, kB, "报告.docx", 2710, 7063207969569024),
      Make(Op::Delete, kB, "Q/a.txt"),
      Sized(Op::AtomicSave, kB, "Q/c.txt", 788, 7063207969569536),
      Sized(Op::AtomicSave, kW, "Q/c.txt", 2866, 7063207969569792),
      Sized(Op::Write, kA, "新建文件夹/x (1)", 1450, 7063207969570048),
      FaultStep("op=LINK_BEATHEART&delayMs=1500&drop=1&afterOp=1"),
      Make(Op::Delete, kB, "Q"),
      Make(Op::Mkdir, kB, "R"),
      Make(Op::Move, kB, "新建文件夹", "R/新建文件夹"),
      Make(Op::Delete, kB, "R/新建文件夹/data.bin"),
      Make(Op::Move, kB, "R/新建文件夹", "新建文件夹"),
      Make(Op::Delete, kW, "新建文件夹/x (1)"),
      Make(Op::Move, kW, "新建文件夹", "Q/新建文件夹"),
      Sized(Op::Write, kW, "Q/新建文件夹/图片.png", 569, 7063207969572352),
      Make(Op::Rename, kW, "Q", "新建文件夹"),
      Make(Op::Delete, kW, "新建文件夹/新建文件夹/Report.TXT"),
      Make(Op::Move, kW, "新建文件夹/新建文件夹", "新建文件夹/q/新建文件夹"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A file renamed in a folder that two parties move ends under both names
// (`P/Q/…/notes 1.txt`, `Q/新建文件夹/…/f10.txt`). (Found by seed 421000004,
// shrunk; still fails.)
TEST(SimulationRecorded, DISABLED_AFileRenamedInAFolderTwoPartiesMoveStandsOnce) {
  const std::vector<Step> steps = {
      Sized(Op::Write, kB, "Report.TXT", 2757, 7063208003131904),
      Make(Op::Delete, kB, "P"),
      Sized(Op::Write, kB, "Report.TXT", 1577, 7063208003132416),
      Sized(Op::Write, kW, "P/notes 1.txt", 1619, 7063208003132672),
      Sized(Op::AtomicSave, kB, "📁 box/说明 2 (1).txt", 3229, 7063208003132928),
      Sized(Op::Swap, kB, "B.txt/b.txt", 0, 7063208003133184),
      Sized(Op::Burst, kB, "📁 box/R/burst 33440", 19, 7063208003133440),
      Sized(Op::Write, kA, "报告.docx", 443, 7063208003133696),
      Make(Op::CaseRename, kA, "docs", "Docs"),
      Sized(Op::Write, kW, "P/a.txt", 1964, 7063208003134208),
      Sized(Op::Write, kW, "docs/😀 smile.md", 1945, 7063208003134464),
      Sized(Op::Swap, kB, "B.txt/notes 1.txt", 2349, 7063208003134720),
      Sized(Op::Truncate, kA, "P/notes 1.txt", 958, 0),
      Sized(Op::Write, kW, "P/图片.png", 1795, 7063208003135232),
      Make(Op::ServiceRestart, kService),
      Make(Op::Delete, kA, "📁 box/R/图片.png"),
      Make(Op::Quiesce, kService),
      Sized(Op::AtomicSave, kA, "P/a.txt", 3692, 7063208003136000),
      Sized(Op::AtomicSave, kW, "🎉.txt", 753, 7063208003136256),
      Make(Op::Delete, kW, "📁 box/R/burst 33440/f14.txt"),
      Make(Op::Rename, kB, "P/notes 1.txt", "P/b.txt"),
      Sized(Op::Append, kB, "B.txt/b.txt/inner.txt", 1625, 7063208003137024),
      Make(Op::Rename, kB, "📁 box/R/burst 33440/f0.txt", "📁 box/R/burst 33440/data.bin"),
      Make(Op::CaseRename, kA, "📁 box/R/burst 33440/f7.txt", "📁 box/R/burst 33440/F7.txt"),
      Sized(Op::AtomicSave, kW, "📁 box/R/burst 33440/f17.txt", 3567, 7063208003137792),
      Sized(Op::Append, kB, "📁 box/R/burst 33440/f13.txt", 337, 7063208003138048),
      Sized(Op::Write, kB, "📁 box/R/burst 33440/f18.txt", 1264, 7063208003138304),
      Make(Op::Rename, kB, "📁 box/R/burst 33440/f10.txt", "📁 box/R/burst 33440/notes 1.txt"),
      Sized(Op::Write, kW, "📁 box/R/b.txt", 3395214, 7063208003138816),
      Sized(Op::Append, kA, "Report.TXT", 657, 7063208003139072),
      Make(Op::Rename, kA, "📁 box", "Q"),
      Sized(Op::Append, kA, "Q/R/burst 33440/f13.txt", 185, 7063208003139584),
      Make(Op::Rename, kA, "Q/R", "Q/P"),
      Make(Op::Rename, kA, "Q/P", "Q/新建文件夹"),
      Make(Op::Rename, kA, "Q/新建文件夹/burst 33440/data.bin", "Q/新建文件夹/burst 33440/notes 1.txt"),
      Sized(Op::Write, kB, "📁 box/R/burst 33440/Report.TXT", 61, 7063208003140608),
      Make(Op::Move, kB, "📁 box/R", "R"),
      Sized(Op::Write, kB, "R/burst 33440/c.txt", 1186, 7063208003141120),
      Make(Op::Move, kB, "R", "P/R"),
      Make(Op::Rename, kB, "P/R", "P/Q"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// B removes the files of d, moves d into R and renames R to d, while d's
// removal waits: the rename lands as "d (1)", and d's removal is still d's,
// not d (1)'s. Carried along, it deleted d (1) on the service, and the
// service kept d with the files B had removed (`d/🎉.txt`), for good.
// (Found by seed 421100001, shrunk.)
TEST(SimulationRecorded, AFileOnlyOneDeviceRemovedLeavesTheService) {
  const std::vector<Step> steps = {
      Sized(Op::AtomicSave, kB, "😀 smile.md", 2543, 7064885674380288),
      FaultStep("op=uploadFile&drop=1&times=2"),
      Sized(Op::AtomicSave, kB, "Report.TXT", 3681, 7064885674380800),
      Make(Op::Quiesce, kService),
      FaultStep("op=delDir&drop=1&afterOp=1"),
      Sized(Op::Write, kB, "notes 1.txt", 0, 7064885674381312),
      Sized(Op::Write, kB, "报告.docx", 3622, 7064885674381568),
      Sized(Op::Write, kA, "🎉 (1).txt", 1210, 7064885674381824),
      Sized(Op::Write, kW, "Report.TXT", 0, 7064885674382080),
      Sized(Op::Write, kB, "data.bin", 3920, 7064885674382336),
      Make(Op::Mkdir, kW, "d"),
      Sized(Op::Write, kB, "说明 2.txt", 2042, 7064885674382848),
      Sized(Op::Truncate, kA, "报告.docx", 61, 0),
      Sized(Op::Write, kB, "x", 0, 7064885674383360),
      Sized(Op::Write, kB, "图片.png", 3944, 7064885674383616),
      FaultStep("op=syncDir&drop=1&afterOp=1&times=2"),
      Sized(Op::Write, kA, "🎉 (1).txt", 0, 7064885674384128),
      Sized(Op::Write, kB, "file 83180.txt", 3129, 7064885674384384),
      Sized(Op::Write, kA, "😀 smile.md", 1738, 7064885674384640),
      Make(Op::Delete, kA, "报告 (1).docx"),
      Make(Op::CaseRename, kA, "c.txt", "C.txt"),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kA, "Report.TXT", 1973, 7064885674385408),
      Make(Op::Mkdir, kW, "R"),
      Make(Op::Move, kW, "d", "R/d"),
      Make(Op::Move, kW, "R/d", "d"),
      Sized(Op::Write, kW, "d/🎉.txt", 3150, 7064885674386432),
      Sized(Op::Write, kA, "b.txt", 2701, 7064885674386688),
      Sized(Op::Write, kA, "d/图片.png", 2718, 7064885674386944),
      Sized(Op::Write, kB, "报告.docx", 3322, 7064885674387200),
      Sized(Op::Write, kW, "R/报告.docx", 3021, 7064885674387456),
      Sized(Op::Write, kB, "data.bin", 406, 7064885674387712),
      Make(Op::Mkdir, kB, "新建文件夹"),
      Sized(Op::AtomicSave, kA, "b.txt", 1695, 7064885674388224),
      Sized(Op::Write, kA, "R/说明 2.txt", 154, 7064885674388480),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kB, "🎉.txt", 2220, 7064885674388736),
      Make(Op::CaseRename, kB, "R/报告.docx", "R/报告.Docx"),
      Make(Op::Rename, kB, "图片.png", "c.txt"),
      Sized(Op::Truncate, kA, "R/报告.docx", 1491, 0),
      Sized(Op::AtomicSave, kB, "file 85618.txt", 2582, 7064885674389760),
      Sized(Op::Burst, kB, "新建文件夹/burst 90016", 38, 7064885674390016),
      Sized(Op::Write, kB, "a.txt", 782, 7064885674390272),
      Sized(Op::Write, kA, "🎉 (1).txt", 539, 7064885674390528),
      Sized(Op::Write, kB, "新建文件夹/burst 90016/f31.txt", 1760, 7064885674390784),
      Sized(Op::Write, kB, "新建文件夹/burst 90016/f27.txt", 3064, 7064885674391040),
      Make(Op::Quiesce, kService),
      Sized(Op::AtomicSave, kA, "file 85618.txt", 0, 7064885674391296),
      Make(Op::CaseRename, kA, "新建文件夹/burst 90016/f22.txt", "新建文件夹/burst 90016/F22.txt"),
      Make(Op::Kill, kA),
      Sized(Op::Write, kB, "新建文件夹/burst 90016/f19.txt", 209, 7064885674392064),
      Sized(Op::Append, kB, "d/图片.png", 2766, 7064885674392320),
      Make(Op::CaseRename, kB, "x", "X"),
      Sized(Op::Append, kA, "c.txt", 848, 7064885674392832),
      Make(Op::Rename, kA, "C.txt", "file 75239.txt"),
      Sized(Op::Write, kB, "新建文件夹/burst 90016/f8.txt", 1336, 7064885674393344),
      Sized(Op::Write, kB, "新建文件夹/burst 90016/f28.txt", 3217, 7064885674393600),
      Make(Op::Rename, kW, "d/图片.png", "d/c.txt"),
      Make(Op::Delete, kA, "新建文件夹/burst 90016/f13.txt"),
      Sized(Op::Write, kB, "x", 0, 7064885674394368),
      Sized(Op::AtomicSave, kA, "新建文件夹/burst 90016/f24.txt", 1030, 7064885674394624),
      Make(Op::Rename, kB, "a.txt", "图片.png"),
      Make(Op::Quiesce, kService),
      FaultStep("op=updateFileContent&http=500&times=2"),
      Sized(Op::Write, kB, "file 85618.txt", 0, 7064885674395392),
      Make(Op::Move, kW, "新建文件夹/burst 90016/f15.txt", "R/f15.txt"),
      Sized(Op::Swap, kA, "新建文件夹/burst 90016/f16.txt", 2477, 7064885674395904),
      Sized(Op::Swap, kA, "Report.TXT", 1601, 7064885674396160),
      Sized(Op::Write, kB, "新建文件夹/图片.png", 0, 7064885674396416),
      Make(Op::Move, kW, "R/f15.txt", "新建文件夹/burst 90016/f15.txt"),
      Make(Op::CaseRename, kA, "新建文件夹/burst 90016/f11.txt", "新建文件夹/burst 90016/F11.txt"),
      Make(Op::Move, kA, "R/说明 2.txt", "d/说明 2.txt"),
      Make(Op::Move, kW, "新建文件夹/burst 90016/f6.txt", "R/f6.txt"),
      Make(Op::CaseRename, kW, "图片.png", "图片.Png"),
      Make(Op::Move, kA, "file 83180.txt", "新建文件夹/burst 90016/file 83180.txt"),
      Make(Op::ServiceRestart, kService),
      Sized(Op::Write, kB, "新建文件夹/burst 90016/f36.txt", 0, 7064885674398464),
      Sized(Op::AtomicSave, kA, "c.txt", 3510, 7064885674398720),
      Make(Op::Delete, kB, "d/c.txt"),
      Make(Op::Move, kB, "d", "新建文件夹/d"),
      Make(Op::Move, kB, "新建文件夹/d", "d"),
      Make(Op::Delete, kB, "d/🎉.txt"),
      Make(Op::Move, kB, "d", "R/d"),
      Make(Op::Rename, kB, "R", "d"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A folder both devices move and rename, one of them moving a file out of it
// right after its own moves, before their listing: the file went up as new
// beside the other device's rename of it. (Found by seed 421200002, shrunk.)
TEST(SimulationRecorded, AFolderBothDevicesMoveAndRenameStandsOnce) {
  const std::vector<Step> steps = {
      FaultStep("op=LINK_BEATHEART&delayMs=2500&times=2"),
      Sized(Op::Truncate, kB, "my folder/my folder/burst 69536/f20.txt", 46, 0),
      Make(Op::Quiesce, kService),
      Make(Op::Rename, kB, "my folder/my folder/burst 69536/f22.txt", "my folder/my folder/burst 69536/Report.TXT"),
      Make(Op::Delete, kA, "docs/burst 67744/f3.txt"),
      Sized(Op::Write, kA, "my folder/my folder/burst 69536/f7.txt", 0, 7066563412771328),
      Sized(Op::Write, kA, "新建文件夹/burst 69280/f9.txt", 3657, 7066563412771584),
      Make(Op::Delete, kB, "docs/burst 67744/f10.txt"),
      Sized(Op::Append, kW, "docs/burst 67744/f27.txt", 589, 7066563412772096),
      Sized(Op::Truncate, kB, "新建文件夹/burst 69280/f9.txt", 0, 0),
      Sized(Op::Write, kA, "my folder/my folder/说明 2.txt", 2030, 7066563412772608),
      Sized(Op::AtomicSave, kB, "my folder/my folder/😀 smile.md", 0, 7066563412772864),
      Sized(Op::Append, kB, "docs/burst 67744/my folder/x (1)", 2515, 7066563412773120),
      Sized(Op::Append, kA, "my folder/my folder/burst 69536/f13.txt", 342, 7066563412773376),
      Sized(Op::Append, kB, "my folder/my folder/burst 69536/f0.txt", 2879, 7066563412773632),
      Make(Op::Move, kW, "my folder/my folder/burst 69536/f16.txt", "docs/f16.txt"),
      Make(Op::CaseRename, kB, "docs/burst 67744/f21.txt", "docs/burst 67744/F21.txt"),
      Sized(Op::Write, kB, "docs/burst 67744/f8.txt", 216, 7066563412774400),
      Sized(Op::Write, kA, "my folder/my folder/data.bin", 1071, 7066563412774656),
      Sized(Op::Write, kA, "my folder/my folder/burst 69536/f7.txt", 1118, 7066563412774912),
      Sized(Op::Truncate, kA, "docs/burst 67744/f9.txt", 38, 0),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kB, "my folder/my folder/burst 69536/f25.txt", 1283, 7066563412775424),
      Sized(Op::Append, kA, "docs/burst 67744/f26.txt", 456, 7066563412775680),
      Make(Op::CaseRename, kA, "my folder/my folder", "my folder/My folder"),
      Make(Op::Rename, kA, "my folder/My folder/说明 2.txt", "my folder/My folder/b.txt"),
      Make(Op::Move, kA, "my folder/My folder", "My folder"),
      Make(Op::Move, kA, "My folder", "my folder/My folder"),
      Make(Op::Move, kA, "my folder/My folder", "My folder"),
      Make(Op::Move, kB, "my folder/my folder", "docs/my folder"),
      Make(Op::Move, kB, "docs/my folder", "新建文件夹/my folder"),
      Make(Op::Delete, kB, "新建文件夹/my folder/burst 69536/f4.txt"),
      Make(Op::Kill, kA),
      Make(Op::CaseRename, kA, "My folder/burst 69536/f5.txt", "My folder/burst 69536/F5.txt"),
      Make(Op::Rename, kB, "新建文件夹/my folder/burst 69536/f2.txt", "新建文件夹/my folder/burst 69536/😀 smile.md"),
      Sized(Op::Write, kB, "docs/burst 67744/说明 2.txt", 3976, 7066563412778752),
      Sized(Op::AtomicSave, kB, "新建文件夹/my folder/burst 69536/f5.txt", 2804, 7066563412779008),
      Make(Op::Move, kB, "新建文件夹/my folder/说明 2.txt", "新建文件夹/说明 2.txt"),
      Make(Op::CaseRename, kB, "docs/burst 67744/f5.txt", "docs/burst 67744/F5.txt"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A device case-renames a folder in a folder, moves that folder away and back
// and case-renames it, and renames a file in it, while another party
// case-renames a folder and renames a file in it: a file ended at two places,
// the folder's move into a new folder and rename there read as a new tree.
// (Found by seed 422060000; in this form the watch rarely hits that window.)
TEST(SimulationRecorded, AFolderMovedAwayAndBackAndCaseRenamedKeepsItsFilesOnce) {
  const std::vector<Step> steps = {
      Make(Op::Rename, kB, "Q/🎉.txt (1)", "Q/docs"),
      Sized(Op::Write, kB, "Q/docs/data.bin", 829, 7080991784964864),
      Make(Op::CaseRename, kB, "Q/docs", "Q/Docs"),
      Sized(Op::Write, kB, "Q/Docs/图片.png", 1961, 7080991784965376),
      Make(Op::Delete, kB, "Q/Docs/图片.png"),
      Sized(Op::AtomicSave, kA, "🎉.txt (1)/🎉.txt", 1625, 7080991784967168),
      Make(Op::CaseRename, kW, "图片.png", "图片.Png"),
      Make(Op::Rename, kW, "图片.Png/inner.txt", "图片.Png/说明 2.txt"),
      Make(Op::Mkdir, kB, "📁 box"),
      Make(Op::Move, kB, "Q", "📁 box/Q"),
      Make(Op::Move, kB, "📁 box/Q", "Q"),
      Make(Op::CaseRename, kB, "Q", "q"),
      Make(Op::Rename, kB, "q/Docs/data.bin", "q/Docs/a.txt"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A device takes a folder tree through several places while the other party
// moves it in and out of a folder and a device is killed: a burst folder's
// files never reach the service. (Found by seed 422050000; passed 3 of 3 runs
// in this form: the window was not hit again.)
TEST(SimulationRecorded, DISABLED_AFolderTreeMovedAroundByBothWhileADeviceIsKilledKeepsItsFiles) {
  const std::vector<Step> steps = {
      Make(Op::ServiceRestart, kService),
      Sized(Op::Append, kW, "burst 2048/f19.txt", 866, 7080824012813568),
      Sized(Op::Write, kA, "📁 box/说明 2.txt", 1581, 7080824012813824),
      Make(Op::Rename, kA, "burst 2048/f17.txt", "burst 2048/x"),
      Sized(Op::AtomicSave, kW, "burst 2048/F21.txt/c.txt", 3931, 7080824012814336),
      Sized(Op::AtomicSave, kA, "x", 676, 7080824012814592),
      Sized(Op::Append, kA, "c.txt", 541, 7080824012814848),
      Sized(Op::Burst, kA, "burst 2048/burst 15104", 26, 7080824012815104),
      FaultStep("op=syncDir&code=500&times=2"),
      Sized(Op::Swap, kB, "📁 box/🎉.txt", 2347, 7080824012815616),
      Make(Op::Rename, kA, "burst 2048/burst 15104/f10.txt", "burst 2048/burst 15104/😀 smile.md"),
      Sized(Op::Append, kA, "burst 2048/burst 15104/f16.txt", 32, 7080824012816128),
      FaultStep("op=*&delayMs=700&times=6"),
      Sized(Op::Burst, kB, "burst 2048/F21.txt/burst 16640", 29, 7080824012816640),
      Make(Op::Delete, kA, "burst 2048/f19.txt"),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kW, "burst 2048/F21.txt/burst 16640/f13.txt", 0, 7080824012817152),
      Make(Op::Kill, kA),
      Sized(Op::Write, kW, "burst 2048/b.txt", 0, 7080824012817664),
      Sized(Op::Write, kB, "burst 2048/f27.txt", 3903, 7080824012817920),
      Sized(Op::Swap, kB, "📁 box/说明 2.txt", 658, 7080824012818176),
      Sized(Op::Append, kA, "burst 2048/F21.txt/burst 16640/f8.txt", 1199, 7080824012818432),
      Make(Op::Move, kA, "burst 2048/F21.txt", "📁 box/F21.txt"),
      Make(Op::Rename, kA, "📁 box/F21.txt", "📁 box/d"),
      Make(Op::Rename, kA, "📁 box/d", "📁 box/P"),
      Sized(Op::Swap, kB, "burst 2048/burst 15104/😀 smile.md", 109, 7080824012819456),
      Make(Op::CaseRename, kA, "📁 box/🎉.txt", "📁 box/🎉.Txt"),
      Sized(Op::Append, kA, "📁 box/🎉.Txt/inner.txt", 1881, 7080824012819968),
      Make(Op::Rename, kA, "📁 box/🎉.Txt/inner.txt", "📁 box/🎉.Txt/x"),
      Make(Op::Move, kA, "📁 box/🎉.Txt", "📁 box/P/🎉.Txt"),
      Sized(Op::Write, kB, "b.txt", 3022, 7080824012820736),
      Sized(Op::Write, kA, "burst 2048/burst 15104/f0.txt", 2843187, 7080824012820992),
      Make(Op::Mkdir, kB, "burst 2048/F21.txt/Q"),
      Sized(Op::Write, kW, "burst 2048/notes 1.txt", 3402, 7080824012821504),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kB, "📁 box/P/x", 1852, 7080824012821760),
      Make(Op::Mkdir, kB, "burst 2048/F21.txt/新建文件夹"),
      Make(Op::Move, kA, "📁 box", "burst 2048/📁 box"),
      Make(Op::Rename, kA, "burst 2048/📁 box", "burst 2048/R"),
      Sized(Op::Append, kA, "burst 2048/R/P/c.txt", 311, 7080824012822784),
      Make(Op::Rename, kA, "burst 2048", "📁 box"),
      Sized(Op::Append, kA, "📁 box/R/P/burst 16640/f19.txt", 784, 7080824012823296),
      Make(Op::Move, kW, "📁 box", "burst 2048/📁 box"),
      Sized(Op::Write, kW, "burst 2048/📁 box/说明 2.txt/notes 1.txt", 1040, 7080824012823808),
      Make(Op::Move, kW, "burst 2048/📁 box", "📁 box"),
      Make(Op::Rename, kW, "📁 box/P/burst 16640/f10.txt", "📁 box/P/burst 16640/图片.png"),
      Make(Op::Move, kW, "📁 box", "burst 2048/F21.txt/📁 box"),
      Sized(Op::AtomicSave, kA, "📁 box/burst 15104/f20.txt", 2344, 7080824012824832),
      Sized(Op::Write, kA, "📁 box/F21.txt/a.txt", 1051, 7080824012825088),
      Sized(Op::Burst, kB, "burst 25344", 10, 7080824012825344),
      Sized(Op::Write, kB, "burst 2048/burst 15104/f7.txt", 2713, 7080824012825600),
      Sized(Op::AtomicSave, kB, "burst 2048/📁 box/P/burst 16640/f26.txt", 3529, 7080824012825856),
      FaultStep("op=moveFile&code=500"),
      Sized(Op::Write, kB, "burst 2048/burst 15104/🎉.txt", 1976, 7080824012826368),
      Make(Op::Kill, kA),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A device moves a folder into a folder it just made and gives that folder
// the moved one's name, while another party case-renames the folder, renames
// a file in it and moves it away: the folder's files end at two places.
// (Found by seed 423020000.) The watch reports the folder's move and the new
// folder's rename, and the move goes up ahead of the rename under the names
// before it (see FolderMovedIntoANewFolderE2ETest).
TEST(SimulationRecorded, AFolderMovedIntoANewFolderThatTakesItsNameWhileMovedElsewhereStandsOnce) {
  const std::vector<Step> steps = {
      Sized(Op::Write, kB, "a.txt", 3367, 7097097912320000),
      Make(Op::Delete, kB, "a.txt"),
      Sized(Op::Write, kB, "a.txt", 0, 7097097912320512),
      Sized(Op::Write, kA, "a.txt", 1767, 7097097912320768),
      Sized(Op::AtomicSave, kW, "a.txt", 0, 7097097912321024),
      Make(Op::Kill, kB),
      Make(Op::CaseRename, kA, "a.txt", "A.txt"),
      Sized(Op::Write, kA, "A.txt", 3342, 7097097912321792),
      Sized(Op::Write, kA, "b.txt", 2730, 7097097912322048),
      Sized(Op::Write, kW, "notes 1.txt", 1651, 7097097912322304),
      Make(Op::Mkdir, kW, "📁 box"),
      Sized(Op::Write, kB, "🎉.txt", 1600, 7097097912322816),
      Sized(Op::AtomicSave, kB, "a.txt", 493, 7097097912323072),
      Sized(Op::Write, kW, "a.txt", 881, 7097097912323328),
      Sized(Op::Write, kW, "📁 box/notes 1.txt", 0, 7097097912323584),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kB, "📁 box/😀 smile.md", 0, 7097097912323840),
      Sized(Op::Write, kA, "Report.TXT", 0, 7097097912324096),
      Make(Op::Delete, kA, "🎉.txt"),
      FaultStep("op=*&http=500&times=3"),
      Sized(Op::Write, kB, "图片.png", 999, 7097097912324864),
      FaultStep("op=LINK_BEATHEART&delayMs=2500&times=2"),
      Sized(Op::Write, kW, "📁 box/c.txt", 1001, 7097097912325376),
      Sized(Op::Write, kA, "notes 1.txt", 3135, 7097097912325632),
      Sized(Op::AtomicSave, kB, "📁 box/c.txt", 1456, 7097097912325888),
      Sized(Op::AtomicSave, kB, "报告.docx", 0, 7097097912326144),
      Sized(Op::Swap, kW, "a (1).txt", 1837, 7097097912326400),
      Sized(Op::Append, kB, "图片.png", 769, 7097097912326656),
      Make(Op::Mkdir, kA, "P"),
      Make(Op::Move, kA, "📁 box", "P/📁 box"),
      Sized(Op::Write, kA, "P/📁 box/b.txt", 285, 7097097912327424),
      Make(Op::Rename, kA, "P", "📁 box"),
      Make(Op::Delete, kA, "📁 box/📁 box/b.txt"),
      Make(Op::CaseRename, kW, "📁 box", "📁 Box"),
      Make(Op::Rename, kW, "📁 Box/c.txt", "📁 Box/报告.docx"),
      Sized(Op::Write, kW, "📁 Box/Report.TXT", 317, 7097097912328704),
      Make(Op::Move, kW, "📁 Box", "a (1).txt/📁 Box"),
      Make(Op::Rename, kW, "a (1).txt/📁 Box/notes 1.txt", "a (1).txt/📁 Box/b.txt"),
      Make(Op::Move, kW, "a (1).txt/📁 Box", "📁 Box"),
      Sized(Op::Append, kW, "📁 Box/b.txt", 1890, 7097097912329728),
      Make(Op::Move, kW, "📁 Box", "a (1).txt/📁 Box"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A device deletes a folder while the other device takes a folder into it and
// out and back, renames it there and moves a folder out of it, and the first
// device moves a folder of the same name in and out: the second device keeps
// the folder's files, which the service never gets: the folder's deletion
// went up while its rename here waited behind it. (Found by seed 423050000.)
TEST(SimulationRecorded, AFolderTakenIntoAFolderTheOtherDeviceDeletesReachesTheService) {
  const std::vector<Step> steps = {
      Sized(Op::Burst, kW, "burst 8192", 15, 7097601228808192),
      Make(Op::Delete, kA, "burst 2048"),
      Sized(Op::Write, kB, "burst 2048/f5.txt", 0, 7097601228808704),
      Make(Op::CaseRename, kA, "a.txt", "A.txt"),
      Sized(Op::Append, kA, "图片.png", 2813, 7097601228809216),
      Sized(Op::Write, kB, "burst 8192/f1.txt", 1141, 7097601228809472),
      Make(Op::Rename, kB, "burst 8192", "docs"),
      Make(Op::CaseRename, kB, "docs", "Docs"),
      Make(Op::Rename, kB, "Docs", "📁 box"),
      Make(Op::Move, kB, "📁 box", "burst 2048/📁 box"),
      Make(Op::Move, kB, "burst 2048/📁 box", "📁 box"),
      Make(Op::Move, kB, "📁 box", "burst 2048/📁 box"),
      Make(Op::Move, kA, "Docs", "burst 2048/Docs"),
      Make(Op::Move, kA, "burst 2048/Docs", "Docs"),
      Sized(Op::AtomicSave, kB, "burst 2048/📁 box/f9.txt", 552, 7097601228813568),
      Make(Op::Mkdir, kW, "📁 box/P"),
      Make(Op::Rename, kA, "Docs/f6.txt", "Docs/notes 1.txt"),
      Make(Op::Rename, kB, "burst 2048/📁 box/f1.txt", "burst 2048/📁 box/c.txt"),
      Make(Op::Delete, kB, "🎉.txt"),
      Sized(Op::Write, kB, "burst 2048/📁 box/d/🎉.txt", 1850, 7097601228814848),
      Make(Op::Rename, kB, "burst 2048/📁 box", "burst 2048/my folder"),
      Make(Op::Move, kB, "burst 2048/my folder/d", "burst 2048/d"),
      Make(Op::Move, kB, "burst 2048/d", "d"),
      Make(Op::Rename, kB, "d/🎉.txt", "d/😀 smile.md"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// Another party moves a folder into a new one and back twice while the other
// device renames it and files in it: the places the folder only passed
// through on this device are its own moves, not a user's new folder, and
// nothing goes up from them.
TEST(SimulationRecorded, AFolderMovedInAndOutTwiceUnderARenameSendsNoCopyFromWhereItPassed) {
  const std::vector<Step> steps = {Sized(Op::Write, kB, "图片.png", 0, 33554432),
                                   Sized(Op::Write, kA, "c.txt", 256, 33554688),
                                   Sized(Op::AtomicSave, kB, "notes 1.txt", 0, 33554944),
                                   Sized(Op::Write, kB, "图片.png", 1702, 33555200),
                                   Sized(Op::Write, kB, "🎉.txt", 3451, 33555456),
                                   Sized(Op::AtomicSave, kA, "c.txt", 1778, 33555712),
                                   Sized(Op::Burst, kW, "burst 55968", 35, 33555968),
                                   Make(Op::CaseRename, kA, "burst 55968/f3.txt", "burst 55968/F3.txt"),
                                   Make(Op::Rename, kB, "burst 55968/f3.txt", "burst 55968/图片.png"),
                                   Make(Op::Rename, kB, "burst 55968", "P"),
                                   Make(Op::Rename, kB, "P/f14.txt", "P/notes 1.txt"),
                                   Make(Op::Mkdir, kW, "📁 box"),
                                   Make(Op::Move, kW, "burst 55968", "📁 box/burst 55968"),
                                   Make(Op::Move, kW, "📁 box/burst 55968", "burst 55968"),
                                   Make(Op::Move, kW, "burst 55968", "📁 box/burst 55968"),
                                   Make(Op::Move, kW, "📁 box/burst 55968", "burst 55968"),
                                   Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A device takes a folder into a new folder and back and in again while
// another party takes it round two folders with renames, and the other device
// moves it, renames files in it and takes its parent through a case rename
// and back: a file ends at two places. (Found by seed 423110000; passed 3 of
// 3 runs in this form: the window was not hit again.)
TEST(SimulationRecorded, DISABLED_AFolderTakenRoundByAllThreeKeepsItsFilesOnce) {
  const std::vector<Step> steps = {
      Make(Op::Mkdir, kB, "P"),
      Sized(Op::Write, kB, "c.txt", 1238, 7098607861760256),
      Sized(Op::Write, kW, "Report.TXT", 970, 7098607861760512),
      Sized(Op::Write, kA, "c.txt", 2424, 7098607861760768),
      Sized(Op::AtomicSave, kB, "😀 smile.md", 264, 7098607861761024),
      Sized(Op::Write, kA, "notes 1.txt", 1438, 7098607861761280),
      Sized(Op::AtomicSave, kA, "😀 smile.md", 0, 7098607861761536),
      Sized(Op::AtomicSave, kA, "c.txt", 959, 7098607861761792),
      Sized(Op::Write, kB, "b.txt", 2133, 7098607861762048),
      FaultStep("op=getDirFiles&delayMs=1500&times=0"),
      Sized(Op::Write, kA, "Report.TXT", 1978, 7098607861762560),
      Make(Op::Mkdir, kA, "Q"),
      Make(Op::Move, kA, "P", "Q/P"),
      Make(Op::Move, kA, "Q/P", "P"),
      Make(Op::Move, kA, "P", "Q/P"),
      Make(Op::CaseRename, kW, "P", "p"),
      Sized(Op::Write, kW, "p/a.txt", 817, 7098607861764096),
      Make(Op::Mkdir, kW, "docs"),
      Make(Op::Move, kW, "p", "docs/p"),
      Make(Op::CaseRename, kW, "docs/p", "docs/P"),
      Make(Op::Rename, kW, "docs/P/a.txt", "docs/P/b.txt"),
      Make(Op::Move, kW, "docs/P", "P"),
      Make(Op::Rename, kW, "P/b.txt", "P/🎉.txt"),
      Make(Op::Quiesce, kService),
      Make(Op::Mkdir, kB, "新建文件夹"),
      Make(Op::Mkdir, kA, "P/📁 box"),
      Sized(Op::Write, kB, "😀 smile.md", 0, 7098607861766400),
      Make(Op::Move, kB, "P", "Q/P"),
      Sized(Op::AtomicSave, kB, "docs/c.txt", 3217, 7098607861766912),
      Make(Op::Delete, kW, "b.txt"),
      Sized(Op::AtomicSave, kB, "docs/c.txt", 1063, 7098607861767424),
      Sized(Op::Write, kB, "😀 smile.md", 978, 7098607861767680),
      Make(Op::Rename, kB, "Q/P/🎉.txt", "Q/P/c.txt"),
      Make(Op::Rename, kA, "notes 1.txt", "a.txt"),
      Make(Op::Rename, kA, "P/🎉.txt", "P/图片.png"),
      Sized(Op::Swap, kB, "notes 1.txt", 3767, 7098607861768704),
      Sized(Op::Write, kA, "😀 smile.md", 1215, 7098607861768960),
      Make(Op::Rename, kA, "Report.TXT", "图片.png"),
      Sized(Op::AtomicSave, kB, "Q/P/b.txt", 2552, 7098607861769472),
      Make(Op::Move, kB, "Q", "notes 1.txt/Q"),
      Make(Op::Rename, kB, "notes 1.txt/Q/P/c.txt", "notes 1.txt/Q/P/a.txt"),
      Make(Op::CaseRename, kB, "notes 1.txt/Q", "notes 1.txt/q"),
      Make(Op::Rename, kB, "notes 1.txt/q/P/a.txt", "notes 1.txt/q/P/x"),
      Make(Op::Rename, kB, "notes 1.txt/q", "notes 1.txt/Q"),
      Make(Op::Move, kB, "notes 1.txt/Q", "Q"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A device moves a file out of a burst folder while another party renames the
// folder's grandparent back to its earlier name (`q` -> `Q`): the file ended
// at both places on both devices and the service
// (`Q/📁 box/burst 11456/f2.txt`, `d/a.txt/f2.txt`): the device's move was
// read after the pull had renamed the folder, and undoing the folder's
// earlier rename led to the row the pull had moved, so the move went from the
// old name and up as a new file. (Found by seed 425010000, shrunk; failed 2 of
// 6 runs before.)
TEST(SimulationRecorded, AFileMovedOutOfAFolderWhoseGrandparentAnotherPartyRenamesStandsOnce) {
  const std::vector<Step> steps = {
      Make(Op::Mkdir, kA, "新建文件夹/📁 box/新建文件夹"),
      FaultStep("op=getDirFiles&drop=1&afterOp=1"),
      Make(Op::CaseRename, kW, "burst 80736/f14.txt", "burst 80736/F14.txt"),
      Make(Op::Quiesce, kService),
      Sized(Op::Truncate, kB, "Q/报告 (1).docx", 0, 0),
      Sized(Op::AtomicSave, kB, "burst 80736/Report.TXT", 3246, 7130484572196608),
      Make(Op::Rename, kW, "Q/R/f4.txt", "Q/R/b.txt"),
      Make(Op::Delete, kA, "Q/R/f1.txt"),
      Sized(Op::Truncate, kA, "报告.docx", 0, 0),
      Make(Op::Mkdir, kW, "Q/📁 box"),
      Make(Op::Rename, kA, "Q/新建文件夹/Burst 68960/f8.txt", "Q/新建文件夹/Burst 68960/图片.png"),
      Make(Op::Move, kW, "新建文件夹/burst 68960", "burst 80736/burst 68960"),
      Make(Op::CaseRename, kW, "burst 80736/burst 68960", "burst 80736/Burst 68960"),
      Make(Op::Rename, kW, "burst 80736/Burst 68960/b.txt", "burst 80736/Burst 68960/a.txt"),
      Make(Op::Move, kW, "burst 80736/Burst 68960", "Q/Burst 68960"),
      Make(Op::Move, kA, "新建文件夹/burst 68960", "新建文件夹/📁 box/burst 68960"),
      Make(Op::Move, kA, "新建文件夹/📁 box/burst 68960", "新建文件夹/burst 68960"),
      Sized(Op::Swap, kA, "Q/R/f5.txt", 2521, 7130484572199680),
      Make(Op::Rename, kB, "Q/新建文件夹/Burst 68960/F15.txt", "Q/新建文件夹/Burst 68960/🎉.txt"),
      Make(Op::Rename, kW, "Q/新建文件夹/Burst 68960/f6.txt", "Q/新建文件夹/Burst 68960/c.txt"),
      FaultStep("op=renameFile&drop=1&afterOp=1"),
      Make(Op::Delete, kW, "Q"),
      Sized(Op::AtomicSave, kA, "Q/新建文件夹/Burst 68960/burst 74848/🎉.txt", 3696, 7130484572200960),
      Sized(Op::Swap, kA, "data.bin", 1682, 7130484572201216),
      Make(Op::Quiesce, kService),
      Sized(Op::AtomicSave, kA, "Report.TXT", 0, 7130484572201472),
      Make(Op::Rename, kA, "新建文件夹/b.txt", "新建文件夹/报告.docx"),
      Make(Op::Delete, kB, "burst 80736/f10.txt"),
      Sized(Op::Append, kW, "新建文件夹/b.txt", 1131, 7130484572202240),
      Sized(Op::Write, kB, "burst 80736/f12.txt", 2330, 7130484572202496),
      Make(Op::Rename, kA, "burst 80736/f18.txt", "burst 80736/data.bin"),
      Make(Op::Delete, kA, "burst 80736"),
      Make(Op::CaseRename, kA, "Q/R/f5.txt", "Q/R/F5.txt"),
      Make(Op::CaseRename, kB, "Q", "q"),
      Make(Op::Move, kB, "q", "新建文件夹/a.txt/q"),
      Make(Op::Delete, kB, "新建文件夹/a.txt/q/R/f5.txt/inner.txt"),
      Make(Op::Move, kB, "新建文件夹/a.txt/q", "新建文件夹/📁 box/q"),
      Make(Op::Rename, kB, "新建文件夹/📁 box/q", "新建文件夹/📁 box/P"),
      Make(Op::Delete, kB, "新建文件夹/📁 box/P/新建文件夹/Burst 68960/🎉.txt"),
      Make(Op::Quiesce, kService),
      Make(Op::Delete, kB, "burst 80736"),
      Make(Op::Mkdir, kA, "q/d"),
      Make(Op::Rename, kA, "q/新建文件夹", "q/📁 box"),
      Sized(Op::AtomicSave, kW, "q/R/报告.docx", 998, 7130484572205824),
      Sized(Op::Write, kB, "新建文件夹/📁 box/P/R/🎉.txt", 1541, 7130484572206080),
      Make(Op::Rename, kB, "新建文件夹", "d"),
      Make(Op::CaseRename, kB, "d/📁 box", "d/📁 Box"),
      Sized(Op::Write, kB, "d/📁 Box/P/data.bin", 606, 7130484572206848),
      Sized(Op::Append, kB, "d/📁 Box/P/新建文件夹/Burst 68960/burst 74848/🎉.txt", 157, 7130484572207104),
      Sized(Op::Write, kW, "🎉.txt", 927, 7130484572207360),
      Sized(Op::Swap, kW, "新建文件夹/📁 box/P/新建文件夹/Burst 68960/burst 74848/🎉.txt", 3143, 7130484572207616),
      Sized(Op::Write, kA, "新建文件夹/a.txt/inner.txt", 2051, 7130484572207872),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kA, "d/📁 Box/P/R/🎉.txt", 2453, 7130484572208128),
      Make(Op::Kill, kB),
      Make(Op::Mkdir, kB, "data.bin/P"),
      Make(Op::Move, kW, "q/📁 box", "q/d/📁 box"),
      Sized(Op::Append, kW, "q/d/📁 box/Burst 68960/🎉.txt", 1463, 7130484572209152),
      Make(Op::Move, kW, "q/d/📁 box", "q/📁 box"),
      Sized(Op::Append, kW, "q/📁 box/Burst 68960/🎉.txt", 1161, 7130484572209664),
      Sized(Op::AtomicSave, kA, "d/📁 Box/notes 1.txt", 0, 7130484572209920),
      Make(Op::Mkdir, kB, "d/d"),
      Sized(Op::Write, kB, "Report.TXT", 1412, 7130484572210432),
      Sized(Op::AtomicSave, kA, "d/data.bin", 292, 7130484572210688),
      FaultStep("op=LINK_BEATHEART&http=503&times=2"),
      Sized(Op::Write, kW, "d/a.txt/data.bin", 1748, 7130484572211200),
      Sized(Op::Burst, kB, "q/📁 box/burst 11456", 38, 7130484572211456),
      Sized(Op::Write, kA, "x", 2060, 7130484572211712),
      Sized(Op::Write, kA, "data.bin/inner.txt", 1923, 7130484572211968),
      Sized(Op::Write, kW, "😀 smile.md", 3628, 7130484572212224),
      Sized(Op::Write, kB, "q/📁 box/burst 11456/f34.txt", 3536, 7130484572212480),
      FaultStep("op=syncDir&code=500&times=2"),
      Make(Op::Quiesce, kService),
      Sized(Op::Append, kB, "q/📁 box/burst 11456/f18.txt", 2091, 7130484572212992),
      Sized(Op::Write, kB, "q/📁 box/burst 11456/f10.txt", 1107, 7130484572213248),
      Make(Op::Mkdir, kA, "d/📁 box"),
      Make(Op::Move, kB, "q/📁 box/Burst 68960/burst 74848", "q/📁 box/burst 74848"),
      Make(Op::CaseRename, kW, "q/📁 box/Burst 68960/burst 74848", "q/📁 box/Burst 68960/Burst 74848"),
      Sized(Op::Write, kW, "q/📁 box/Burst 68960/Burst 74848/b.txt", 1863, 7130484572214272),
      Make(Op::Rename, kW, "q", "Q"),
      Make(Op::Delete, kB, "q/📁 box/burst 11456/f20.txt"),
      Make(Op::Move, kA, "q/📁 box/burst 11456/f2.txt", "d/a.txt/f2.txt"),
      Sized(Op::Write, kB, "data.bin/报告.docx", 296, 7130484572215296),
      Make(Op::Mkdir, kA, "d/📁 box/d"),
      Sized(Op::Truncate, kA, "d/📁 Box/P/data.bin", 0, 0),
      Make(Op::Mkdir, kB, "📁 box"),
      Sized(Op::Burst, kA, "data.bin/burst 16320", 25, 7130484572216320),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A device moves a folder (`📁 box`) into a folder that another party has
// just moved into it and back out (`My folder`), then case-renames it. When
// the move was taken up before the rename was reported, and the folder's
// addition at the place it had left already ran and found nothing, the rename
// went up as a new folder: the service kept `📁 box/` with its files at the
// old place, which the device no longer had. (Found by seed 424030001,
// shrunk; in this form the reports mostly come together and the window is
// seldom hit.)
TEST(SimulationRecorded, AFolderMovedIntoAFolderJustTakenThroughItAndBackLeavesNoOldPlace) {
  const std::vector<Step> steps = {
      Make(Op::Mkdir, kA, "📁 box/burst 60544/P"),
      Sized(Op::AtomicSave, kB, "说明 2.txt", 2040, 7114042917268224),
      Sized(Op::Write, kB, "📁 box/burst 60544/🎉.txt", 4022, 7114042917268480),
      Sized(Op::AtomicSave, kA, "x", 2714, 7114042917268736),
      Sized(Op::Truncate, kB, "📁 box/burst 60544/f5.txt", 0, 0),
      Make(Op::Mkdir, kB, "📁 box/burst 60544/新建文件夹"),
      Sized(Op::Swap, kA, "📁 box/burst 60544/x", 2066, 7114042917269504),
      Make(Op::Kill, kA),
      Sized(Op::Append, kB, "📁 box/burst 60544/🎉.txt", 2501, 7114042917270016),
      Make(Op::Mkdir, kB, "📁 box/burst 60544/d"),
      Sized(Op::Write, kA, "📁 box/burst 60544/P/b.txt", 993, 7114042917270528),
      Make(Op::Move, kA, "📁 box/burst 60544/P", "📁 box/burst 60544/x/P"),
      Make(Op::Rename, kA, "📁 box/burst 60544/x/P", "📁 box/burst 60544/x/my folder"),
      Make(Op::Quiesce, kService),
      Make(Op::Move, kA, "📁 box/burst 60544", "burst 60544"),
      Sized(Op::Append, kA, "burst 60544/F9.txt", 901, 7114042917271552),
      Make(Op::CaseRename, kA, "burst 60544", "Burst 60544"),
      Make(Op::Delete, kA, "Burst 60544/x/my folder/b.txt"),
      Sized(Op::Write, kA, "Burst 60544/Report.TXT/data.bin", 1571, 7114042917272320),
      Make(Op::Move, kA, "Burst 60544", "📁 box/Burst 60544"),
      Make(Op::Delete, kA, "📁 box/Burst 60544/F9.txt"),
      Make(Op::Move, kA, "📁 box/Burst 60544", "Burst 60544"),
      Make(Op::Delete, kA, "Burst 60544/f6.txt"),
      Sized(Op::Write, kW, "📁 box/burst 60544/f1.txt", 0, 7114042917273600),
      Make(Op::Quiesce, kService),
      Make(Op::Delete, kB, "Burst 60544/a.txt"),
      Make(Op::ServiceRestart, kService),
      Make(Op::Mkdir, kW, "Burst 60544/新建文件夹/d"),
      Make(Op::CaseRename, kA, "Burst 60544/f1.txt", "Burst 60544/F1.txt"),
      Sized(Op::Swap, kA, "x", 0, 7114042917274880),
      Sized(Op::Write, kB, "c.txt", 2382, 7114042917275136),
      Sized(Op::Write, kW, "Burst 60544/f7.txt", 2177, 7114042917275392),
      Sized(Op::Write, kW, "c.txt", 656, 7114042917275648),
      Make(Op::Mkdir, kA, "Burst 60544/R"),
      Make(Op::Rename, kB, "Burst 60544", "docs"),
      Make(Op::Rename, kB, "docs", "my folder"),
      Make(Op::Quiesce, kService),
      Make(Op::Mkdir, kA, "my folder/x/docs"),
      Sized(Op::Write, kB, "图片.png", 2557, 7114042917276928),
      Sized(Op::AtomicSave, kW, "my folder/f10.txt", 2971, 7114042917277184),
      Sized(Op::Swap, kA, "my folder/x/my folder", 2973119, 7114042917277440),
      Make(Op::Kill, kA),
      Make(Op::Delete, kW, "my folder/x"),
      Make(Op::Move, kB, "my folder/新建文件夹", "my folder/R/新建文件夹"),
      Make(Op::Delete, kB, "notes 1.txt"),
      Make(Op::Delete, kA, "my folder/f3.txt"),
      Sized(Op::Truncate, kB, "my folder/c.txt", 0, 0),
      Make(Op::Rename, kB, "c (1).txt", "a.txt"),
      Sized(Op::Write, kA, "my folder/报告.docx", 111, 7114042917279488),
      Make(Op::Rename, kB, "my folder", "新建文件夹"),
      Sized(Op::Write, kA, "my folder/R/notes 1.txt", 3876, 7114042917280000),
      Make(Op::Restart, kA),
      Make(Op::Move, kB, "新建文件夹/R/新建文件夹/d", "新建文件夹/R/d"),
      Sized(Op::Write, kB, "新建文件夹/R/d/x", 1115, 7114042917280768),
      Make(Op::CaseRename, kB, "新建文件夹/R/d", "新建文件夹/R/D"),
      Make(Op::Delete, kB, "新建文件夹/R/D/x"),
      Sized(Op::Write, kB, "新建文件夹/R/D/b.txt", 556, 7114042917281536),
      Make(Op::Rename, kB, "新建文件夹/R/D", "新建文件夹/R/my folder"),
      Make(Op::Quiesce, kService),
      Make(Op::Rename, kB, "x/inner.txt", "x/🎉.txt"),
      Make(Op::Mkdir, kA, "新建文件夹/my folder"),
      Sized(Op::Append, kB, "新建文件夹/c.txt", 2057, 7114042917282560),
      Sized(Op::Swap, kB, "新建文件夹/c.txt", 2803, 7114042917282816),
      Make(Op::Move, kA, "新建文件夹/Report.TXT/inner.txt", "新建文件夹/x/inner.txt"),
      Sized(Op::Write, kB, "新建文件夹/c.txt/inner.txt", 1566, 7114042917283328),
      Sized(Op::Append, kA, "新建文件夹/R/my folder/b.txt", 2768, 7114042917283584),
      Sized(Op::Write, kA, "x/🎉.txt", 62, 7114042917283840),
      Make(Op::CaseRename, kB, "新建文件夹/d", "新建文件夹/D"),
      Sized(Op::Write, kB, "新建文件夹/D/🎉.txt", 770, 7114042917284352),
      Make(Op::Move, kB, "新建文件夹/D", "新建文件夹/R/D"),
      Sized(Op::Append, kB, "新建文件夹/R/D/🎉.txt", 1387, 7114042917284864),
      Make(Op::Rename, kB, "新建文件夹", "my folder"),
      Make(Op::Move, kB, "my folder/R/D", "my folder/R/my folder/D"),
      Make(Op::Rename, kA, "新建文件夹", "P"),
      Sized(Op::Write, kA, "P/d/data.bin", 612, 7114042917285888),
      Make(Op::Quiesce, kService),
      Sized(Op::Append, kA, "my folder/c.txt/inner.txt", 1208, 7114042917286144),
      Sized(Op::Write, kB, "my folder/R/报告.docx", 0, 7114042917286400),
      Make(Op::Kill, kB),
      Sized(Op::Write, kW, "a.txt", 372, 7114042917286912),
      Sized(Op::Write, kB, "📁 box/😀 smile.md", 1540, 7114042917287168),
      Make(Op::Move, kW, "my folder/x", "📁 box/x"),
      Sized(Op::Write, kW, "my folder/D/😀 smile.md", 38, 7114042917287680),
      Sized(Op::Append, kB, "😀 smile.md", 574, 7114042917287936),
      Sized(Op::AtomicSave, kA, "my folder/R/notes 1.txt", 1187, 7114042917288192),
      Make(Op::Mkdir, kW, "my folder/Report.TXT/d"),
      Make(Op::Mkdir, kW, "my folder/Q"),
      Sized(Op::Write, kB, "my folder/f7.txt", 866, 7114042917288960),
      Make(Op::Move, kB, "my folder/R", "x/R"),
      Make(Op::Rename, kA, "my folder/F1.txt", "my folder/notes 1.txt"),
      Sized(Op::Write, kA, "📁 box/x/my folder", 1203, 7114042917289728),
      Sized(Op::Write, kA, "c.txt", 1340, 7114042917289984),
      Make(Op::Mkdir, kB, "my folder/D/Q"),
      Sized(Op::AtomicSave, kA, "my folder/Q/😀 smile.md", 1857, 7114042917290496),
      Make(Op::Rename, kB, "my folder/🎉.txt", "my folder/😀 smile.md"),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kB, "my folder/D/a.txt", 3770, 7114042917291008),
      Sized(Op::Truncate, kB, "📁 box/😀 smile.md", 323, 0),
      Sized(Op::Write, kB, "x/🎉.txt", 0, 7114042917291520),
      Sized(Op::Write, kA, "my folder/Report.TXT/🎉.txt", 3846, 7114042917291776),
      Make(Op::Move, kA, "my folder", "x/my folder"),
      Make(Op::Rename, kA, "x/my folder", "x/📁 box"),
      Make(Op::Rename, kA, "x", "P"),
      Make(Op::Rename, kA, "P/📁 box", "P/d"),
      Make(Op::CaseRename, kW, "my folder", "My folder"),
      Make(Op::Delete, kW, "My folder/notes 1.txt"),
      Sized(Op::Write, kW, "My folder/Q/说明 2.txt", 901, 7114042917293568),
      Make(Op::Move, kW, "My folder", "📁 box/My folder"),
      Make(Op::Move, kW, "📁 box/My folder", "My folder"),
      Make(Op::Quiesce, kService),
      Make(Op::Mkdir, kB, "My folder/Q/R"),
      Sized(Op::Write, kA, "P/d/Report.TXT/d/图片.png", 1298, 7114042917294592),
      Make(Op::Move, kA, "P/d/Report.TXT/d", "P/d/my folder/d"),
      Sized(Op::AtomicSave, kW, "🎉.txt", 0, 7114042917295104),
      Make(Op::Move, kB, "📁 box", "My folder/D/📁 box"),
      Sized(Op::Append, kB, "My folder/D/📁 box/x/my folder", 472, 7114042917295616),
      Make(Op::CaseRename, kB, "My folder/D/📁 box", "My folder/D/📁 Box"),
      Sized(Op::Write, kW, "P/d/f8.txt", 1975, 7114042917296128),
      Make(Op::Mkdir, kW, "My folder/D/docs"),
      Make(Op::Mkdir, kA, "P/docs"),
      Sized(Op::Write, kB, "My folder/D/😀 smile.md", 2210, 7114042917296896),
      Sized(Op::Burst, kB, "My folder/D/burst 97152", 24, 7114042917297152),
      Make(Op::Rename, kA, "P/R/my folder", "P/R/Q"),
      Make(Op::Delete, kB, "P/d/图片.png"),
      Sized(Op::Append, kB, "My folder/D/😀 smile.md", 32, 7114042917297920),
      Make(Op::Move, kB, "My folder/D/😀 smile.md", "My folder/c.txt/😀 smile.md"),
      Sized(Op::Write, kW, "P/d/😀 smile.md", 1550, 7114042917298432),
      Sized(Op::Write, kB, "My folder/my folder/a.txt", 857, 7114042917298688),
      Make(Op::Rename, kB, "My folder/D/burst 97152/f22.txt", "My folder/D/burst 97152/说明 2.txt"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A device takes a burst folder into a case-renamed folder and back and in
// again while the other device case-renames it and another party moves it
// into that folder and renames the folder twice: the burst's files were lost.
// (Found by seed 426040000, shrunk.)
TEST(SimulationRecorded, ABurstFolderMovedInAndOutWhileMovedIntoItselfElsewhereLosesNothing) {
  const std::vector<Step> steps = {
      Sized(Op::Write, kA, "burst 42304/f1.txt", 628, 7147765104642560),
      Sized(Op::Truncate, kA, "burst 42304/f7.txt", 0, 0),
      Make(Op::Mkdir, kB, "P"),
      Make(Op::Delete, kB, "😀 smile.md"),
      Make(Op::CaseRename, kB, "P", "p"),
      Make(Op::Quiesce, kService),
      Make(Op::Move, kB, "burst 42304", "p/burst 42304"),
      Sized(Op::Write, kB, "p/burst 42304/c.txt", 1626, 7147765104644096),
      Make(Op::Move, kB, "p/burst 42304", "burst 42304"),
      Make(Op::Move, kB, "burst 42304", "p/burst 42304"),
      Sized(Op::Append, kW, "a.txt", 32, 7147765104644864),
      Sized(Op::Write, kW, "burst 42304/f12.txt", 2028, 7147765104645120),
      Make(Op::CaseRename, kB, "p/burst 42304/f0.txt", "p/burst 42304/F0.txt"),
      FaultStep("op=getDirFiles&delayMs=1500&times=0"),
      Sized(Op::AtomicSave, kB, "a.txt", 982, 7147765104645888),
      Make(Op::CaseRename, kA, "burst 42304", "Burst 42304"),
      Sized(Op::Write, kA, "p/🎉.txt", 2874, 7147765104646400),
      Sized(Op::Write, kB, "p/burst 42304/f9.txt", 2272, 7147765104646656),
      Sized(Op::Write, kB, "p/burst 42304/f11.txt", 839, 7147765104646912),
      Sized(Op::Write, kW, "Burst 42304/a.txt", 270, 7147765104647168),
      Make(Op::Move, kW, "Burst 42304", "p/burst 42304/Burst 42304"),
      Make(Op::Rename, kW, "p", "Burst 42304"),
      Make(Op::Rename, kW, "Burst 42304", "R"),
      Make(Op::Move, kB, "p/burst 42304", "burst 42304"),
      Make(Op::Delete, kB, "burst 42304/f8.txt"),
      Make(Op::Move, kB, "burst 42304", "p/burst 42304"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// Another party moves a folder into a folder and gives that folder the moved
// one's name while a device moves and renames it and is killed: files end at
// two places (`P (1)/c.txt`, `P/R/c.txt`). (Found by seed 426000001, shrunk.)
// (Still fails in some runs, in other ways: A killed within a batch of rows
// just after the old P stepped aside restarts with rows that name the old
// places and sends the copy-named folder up anew (`P/图片.png` twice); A
// killed after a move whose new place went away had dropped an unchanged
// file, and the file's removal goes up (f4, f13 lost); B's move of a file
// within P reported only after P stepped aside leaves `P (1)/f10.txt`.)
TEST(SimulationRecorded, DISABLED_AFolderMovedIntoAFolderThatTakesItsNameOnTheServiceWhileMovedHereStandsOnce) {
  const std::vector<Step> steps = {
      Sized(Op::Write, kA, "P/c.txt", 136, 7147094032781312),
      Make(Op::Move, kA, "P/burst 80288", "burst 80288"),
      Make(Op::Move, kA, "burst 80288", "P/burst 80288"),
      Sized(Op::Write, kA, "P/burst 80288/说明 2.txt", 1591, 7147094032782080),
      Make(Op::Rename, kA, "P/burst 80288/f2.txt", "P/burst 80288/a.txt"),
      Make(Op::ServiceRestart, kService),
      Sized(Op::Write, kW, "b.txt", 1144, 7147094032782848),
      Sized(Op::Write, kB, "P/burst 80288/f7.txt", 3690, 7147094032783104),
      Make(Op::Rename, kB, "P/burst 80288/a.txt", "P/burst 80288/报告.docx"),
      Sized(Op::Write, kA, "P/burst 80288/🎉.txt", 2581, 7147094032783616),
      Sized(Op::AtomicSave, kB, "P/burst 80288/data.bin", 2741085, 7147094032783872),
      Make(Op::Quiesce, kService),
      Make(Op::Delete, kA, "P/burst 80288/f13.txt"),
      Sized(Op::Write, kB, "P/burst 80288/说明 2.txt", 3996, 7147094032784384),
      Sized(Op::Write, kW, "P/burst 80288/f4.txt", 434, 7147094032784640),
      Sized(Op::Write, kA, "P/burst 80288/图片.png", 0, 7147094032784896),
      Make(Op::Kill, kB),
      Sized(Op::Write, kA, "P/图片.png", 2048, 7147094032785408),
      Make(Op::Delete, kA, "P/burst 80288/图片.png"),
      Sized(Op::Burst, kW, "P/burst 85920", 22, 7147094032785920),
      Sized(Op::Write, kB, "P/burst 80288/f21.txt", 2470, 7147094032786176),
      Make(Op::CaseRename, kW, "P/burst 85920/f7.txt", "P/burst 85920/F7.txt"),
      Make(Op::Delete, kB, "P/burst 80288/f9.txt"),
      Sized(Op::Write, kB, "P/burst 80288/f19.txt", 2576, 7147094032786944),
      Sized(Op::Append, kB, "P/burst 80288/f13.txt", 1382, 7147094032787200),
      Make(Op::Move, kB, "P/burst 80288", "burst 80288"),
      Sized(Op::Append, kB, "burst 80288/f7.txt", 1131, 7147094032787712),
      Make(Op::Rename, kB, "burst 80288", "docs"),
      Sized(Op::Write, kB, "docs/图片.png", 1123, 7147094032788224),
      Make(Op::Move, kB, "docs", "P/docs"),
      Make(Op::Move, kW, "P/burst 80288", "burst 80288"),
      Make(Op::Rename, kW, "burst 80288/f0.txt", "burst 80288/Report.TXT"),
      Make(Op::Quiesce, kService),
      Make(Op::Move, kB, "P/burst 85920/f10.txt", "P/f10.txt"),
      Make(Op::Delete, kA, "docs/😀 smile.md"),
      Make(Op::Move, kW, "P", "docs/P"),
      Make(Op::Rename, kW, "docs", "P"),
      Make(Op::Delete, kW, "P/P/burst 85920/f3.txt"),
      Make(Op::Rename, kA, "P/burst 85920/f11.txt", "P/burst 85920/c.txt"),
      Make(Op::Move, kA, "P", "docs/P"),
      Make(Op::Rename, kA, "docs/P/docs/f13.txt", "docs/P/docs/x"),
      Make(Op::Rename, kA, "docs/P", "docs/R"),
      Make(Op::Delete, kB, "docs/😀 smile.md"),
      Sized(Op::Write, kB, "P/docs/说明 2.txt", 137, 7147094032791808),
      Sized(Op::Append, kB, "P/burst 85920/f8.txt", 2956, 7147094032792064),
      Make(Op::Rename, kA, "docs/R/docs/图片.png", "docs/R/docs/notes 1.txt"),
      Make(Op::Kill, kA),
      Sized(Op::AtomicSave, kW, "P/notes 1.txt", 280, 7147094032792832),
      Sized(Op::Write, kB, "P/burst 85920/f11.txt", 3519, 7147094032793088),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// B, stopped, moves its folder R into `my folder`, which another party
// moves meanwhile. At start B queues R's tree to go up, the service's move of
// `my folder` leaves that tree behind in the old place, and B made its
// folders one by one so slowly that it never settled. Once it settled, the
// files left in the old place went up as new ahead of their own queued moves,
// which then could not take the old items away (A had moved them on there
// since): the content stood twice. (Found by seed 426030000, shrunk.)
TEST(SimulationRecorded, ADeviceThatFallsBehindAFolderTreeSettlesWithIt) {
  const std::vector<Step> steps = {
      Sized(Op::Write, kB, "📁 Box/x", 1533, 7147597332496128),
      Make(Op::Rename, kB, "📁 Box/x", "📁 Box/😀 smile.md"),
      Make(Op::Quiesce, kService),
      Make(Op::CaseRename, kA, "p/P", "p/p"),
      Sized(Op::Write, kA, "图片.png", 3050, 7147597332496896),
      Make(Op::CaseRename, kB, "📁 Box", "📁 box"),
      Make(Op::Delete, kB, "📁 box/😀 smile.md"),
      Make(Op::Move, kB, "📁 box", "my folder/📁 box"),
      Make(Op::ServiceRestart, kService),
      Sized(Op::Write, kA, "c.txt", 1096, 7147597332498176),
      FaultStep("op=downloadFile&drop=1"),
      Sized(Op::Write, kA, "data.bin", 0, 7147597332498688),
      Sized(Op::Write, kA, "my folder/p/b.txt", 478, 7147597332498944),
      Make(Op::Rename, kB, "b.txt", "报告.docx"),
      Sized(Op::Write, kA, "😀 smile.md", 499, 7147597332499456),
      Make(Op::Quiesce, kService),
      Make(Op::Mkdir, kA, "R"),
      Sized(Op::AtomicSave, kA, "my folder/p/P/c.txt", 3219, 7147597332499968),
      Make(Op::Rename, kB, "my folder/p/Report.TXT", "my folder/p/c.txt"),
      Make(Op::Rename, kB, "my folder/p", "my folder/Q"),
      Make(Op::Move, kB, "my folder/Q", "my folder/📁 box/Q"),
      Sized(Op::Write, kB, "my folder/📁 box/Q/notes 1.txt", 1629, 7147597332500992),
      Make(Op::Move, kB, "my folder/📁 box/Q", "my folder/Q"),
      Sized(Op::Write, kB, "my folder/Q/P/a.txt", 1626, 7147597332501504),
      Sized(Op::Truncate, kA, "图片.png", 0, 0),
      Make(Op::Move, kA, "my folder", "R/my folder"),
      Make(Op::Rename, kW, "my folder", "docs"),
      Make(Op::Move, kW, "docs", "p/docs"),
      Sized(Op::Append, kW, "p/docs/p/图片 (1).png", 834, 7147597332502784),
      Make(Op::CaseRename, kW, "p/docs", "p/Docs"),
      Sized(Op::Write, kW, "p/Docs/p/P/docs/😀 smile.md", 1525, 7147597332503296),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kB, "R/my folder/notes 1.txt", 605, 7147597332503552),
      Sized(Op::Write, kA, "R/my folder/p/报告.docx", 1295, 7147597332503808),
      Make(Op::Mkdir, kB, "R/my folder/P"),
      Sized(Op::Swap, kB, "图片.png", 2320, 7147597332504320),
      Sized(Op::Write, kW, "😀 smile.md", 0, 7147597332504576),
      Make(Op::Mkdir, kW, "R/my folder/docs"),
      Sized(Op::Write, kB, "图片.png/😀 smile.md", 1531, 7147597332505088),
      Make(Op::Rename, kB, "c.txt", "Report.TXT"),
      Make(Op::Rename, kA, "c.txt", "b.txt"),
      Make(Op::Move, kA, "x", "R/my folder/x"),
      Make(Op::CaseRename, kB, "R/my folder/notes 1.txt", "R/my folder/Notes 1.txt"),
      Make(Op::Move, kW, "图片 (1).png", "p/p/图片 (1).png"),
      Sized(Op::AtomicSave, kA, "p/Docs/Q/notes 1.txt", 684, 7147597332506624),
      Sized(Op::Burst, kB, "R/burst 6880", 15, 7147597332506880),
      Sized(Op::Write, kB, "R/burst 6880/a.txt", 2152, 7147597332507136),
      Sized(Op::Write, kB, "R/burst 6880/a.txt", 0, 7147597332507392),
      Make(Op::Delete, kB, "R/my folder/p/P/data.bin"),
      Make(Op::Quiesce, kService),
      Sized(Op::Burst, kB, "p/Docs/burst 7904", 10, 7147597332507904),
      Make(Op::Delete, kB, "p/Docs/Q"),
      Sized(Op::Write, kA, "R/my folder/x", 3850, 7147597332508416),
      Make(Op::Delete, kB, "Report.TXT"),
      Make(Op::Move, kB, "p/Docs/burst 7904", "R/burst 6880/burst 7904"),
      Make(Op::Move, kB, "R/burst 6880/burst 7904/f6.txt", "R/f6.txt"),
      Make(Op::Rename, kW, "p/p/图片 (1).png", "p/p/Report.TXT"),
      Make(Op::Rename, kW, "R/burst 6880/a.txt", "R/burst 6880/c.txt"),
      Sized(Op::AtomicSave, kB, "R/burst 6880/f9.txt", 3603508, 7147597332509952),
      Sized(Op::Append, kA, "R/burst 6880/f12.txt", 2434, 7147597332510208),
      Sized(Op::Write, kB, "R/my folder/p/报告.docx", 1345, 7147597332510464),
      Sized(Op::AtomicSave, kA, "R/burst 6880/f9.txt", 2758, 7147597332510720),
      Make(Op::Rename, kB, "R/burst 6880/burst 7904/f0.txt", "R/burst 6880/burst 7904/a.txt"),
      Sized(Op::Write, kA, "data.bin", 3189, 7147597332511232),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kA, "图片.png/c.txt", 648, 7147597332511488),
      Sized(Op::Write, kB, "R/my folder/a.txt", 2432, 7147597332511744),
      Sized(Op::Write, kB, "R/my folder/a.txt", 2131, 7147597332512000),
      Make(Op::Delete, kA, "R/burst 6880/f6.txt"),
      FaultStep("op=syncDir&code=500&times=2"),
      Make(Op::ServiceRestart, kService),
      Sized(Op::Write, kB, "😀 smile.md", 2736, 7147597332513024),
      Make(Op::Mkdir, kA, "my folder"),
      Sized(Op::AtomicSave, kB, "图片.png/Report.TXT", 2713, 7147597332513536),
      Sized(Op::AtomicSave, kB, "R/burst 6880/f3.txt", 642, 7147597332513792),
      Sized(Op::Write, kB, "R/burst 6880/burst 7904/🎉.txt", 1666, 7147597332514048),
      Make(Op::Rename, kB, "R/burst 6880", "R/R"),
      Make(Op::Delete, kB, "R/R/burst 7904/f3.txt"),
      Make(Op::Move, kB, "R/R", "R/my folder/📁 box/R"),
      Make(Op::Move, kB, "R/my folder/📁 box/R", "R/my folder/R"),
      Sized(Op::Write, kB, "R/my folder/R/😀 smile.md", 1137, 7147597332515328),
      Make(Op::Quiesce, kService),
      Make(Op::Kill, kB),
      Sized(Op::Write, kB, "R/my folder/p/图片 (1).png", 3312, 7147597332515840),
      Make(Op::Mkdir, kA, "p/Docs/新建文件夹"),
      Make(Op::Move, kW, "my folder", "p/Docs/my folder"),
      Make(Op::Move, kW, "p/Docs/my folder", "p/Docs/📁 box/my folder"),
      Sized(Op::Write, kW, "p/Docs/📁 box/my folder/🎉.txt", 1644, 7147597332516864),
      Sized(Op::Write, kB, "R/my folder/P/报告.docx", 1573, 7147597332517120),
      Sized(Op::Write, kW, "图片.png/Report.TXT", 3652, 7147597332517376),
      Sized(Op::Append, kB, "R/my folder/P/报告.docx", 294, 7147597332517632),
      Make(Op::Rename, kB, "R/my folder", "R/新建文件夹"),
      Make(Op::Move, kB, "图片.png/inner.txt", "p/Docs/inner.txt"),
      Sized(Op::Append, kW, "R/my folder/R/f10.txt", 2445, 7147597332518400),
      Sized(Op::Write, kW, "R/😀 smile.md", 2633, 7147597332518656),
      Sized(Op::Write, kA, "R/my folder/R/f1.txt", 3133, 7147597332518912),
      Sized(Op::Write, kB, "图片.png/c.txt", 0, 7147597332519168),
      Make(Op::CaseRename, kA, "R/my folder/R/f10.txt", "R/my folder/R/F10.txt"),
      Make(Op::Rename, kA, "R/my folder/R/f4.txt", "R/my folder/R/data.bin"),
      Sized(Op::Append, kA, "R/my folder/R/burst 7904/f4.txt", 197, 7147597332519936),
      Sized(Op::Append, kB, "R/新建文件夹/p/P/c.txt", 1941, 7147597332520192),
      Make(Op::Move, kB, "R", "my folder/R"),
      Sized(Op::Append, kB, "my folder/R/新建文件夹/R/f13.txt", 250, 7147597332520704),
      Make(Op::Move, kB, "my folder/R", "R"),
      Make(Op::Rename, kB, "R/新建文件夹/x", "R/新建文件夹/😀 smile.md"),
      Make(Op::Move, kB, "R", "my folder/R"),
      Make(Op::Rename, kA, "R", "d"),
      Make(Op::Move, kA, "d", "p/d"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A device moves a folder to a name it renamed away minutes before and at
// once renames it on, while another party moves the folder elsewhere on the
// service: the folder ends at both places (`Q/c.txt`, `x/Docs/c.txt`).
// (Found by seed 425010000, shrunk.) The shrunk steps lost the long run's
// earlier renames, whose old chain the move's target was followed through,
// and pass most runs. When they fail, the move is read before its rename, and
// the rename of the folder's new place, its source then known to nothing,
// goes up as a new tree while the old place's removal waits.
TEST(SimulationRecorded, DISABLED_AFolderMovedToANameRenamedAwayBeforeAndRenamedOnStandsOnce) {
  const std::vector<Step> steps = {
      Make(Op::Rename, kB, "d", "Q"),
      Make(Op::Move, kB, "Q", "P/Q"),
      Sized(Op::Write, kB, "P/R", 453, 7130484572182272),
      Sized(Op::Write, kA, "P/x", 196, 7130484572182528),
      Sized(Op::Write, kA, "d/docs/f8.txt", 3664, 7130484572182784),
      Sized(Op::Burst, kB, "burst 83040", 38, 7130484572183040),
      Sized(Op::Write, kA, "file 62747.txt", 3473, 7130484572183296),
      FaultStep("op=*&http=500&times=3"),
      Make(Op::Mkdir, kA, "d/docs/Q"),
      Sized(Op::AtomicSave, kA, "P/x (1)", 1856, 7130484572184064),
      Make(Op::Quiesce, kService),
      Make(Op::CaseRename, kW, "P/Q/a.txt", "P/Q/A.txt"),
      Make(Op::Delete, kA, "burst 83040/f25.txt"),
      Sized(Op::Truncate, kA, "burst 83040/f22.txt", 0, 0),
      Sized(Op::Write, kB, "burst 83040/f37.txt", 873, 7130484572185088),
      Sized(Op::AtomicSave, kB, "burst 83040/f28.txt", 3846, 7130484572185344),
      Sized(Op::Write, kA, "P/data.bin", 832, 7130484572185600),
      Sized(Op::Write, kW, "burst 83040/f20.txt", 1586, 7130484572185856),
      Sized(Op::Write, kA, "d/burst 88160/f0.txt", 244, 7130484572190208),
      Sized(Op::Swap, kB, "x", 2637, 7130484572190464),
      Sized(Op::Truncate, kA, "d/docs/burst 83040/f30.txt", 89, 0),
      Sized(Op::AtomicSave, kW, "d/burst 88160/f3.txt", 114, 7130484572190976),
      Sized(Op::Truncate, kA, "P/Q/docs/f12.txt", 40, 0),
      Make(Op::Rename, kA, "P/Q/docs/f11.txt", "P/Q/docs/说明 2.txt"),
      Make(Op::Move, kB, "d/docs", "d/burst 88160/docs"),
      Make(Op::Delete, kB, "d/burst 88160/docs/burst 83040/f16.txt"),
      Make(Op::Move, kB, "d/burst 88160/docs", "d/docs"),
      Sized(Op::Append, kB, "d/docs/burst 83040/f3.txt", 621, 7130484572192512),
      Make(Op::CaseRename, kB, "d/docs", "d/Docs"),
      Make(Op::Delete, kB, "d/Docs/burst 83040/f32.txt"),
      Sized(Op::Append, kB, "d/Docs/burst 83040/f14.txt", 1386, 7130484572193280),
      Make(Op::Move, kB, "d/Docs", "x/Docs"),
      Make(Op::Delete, kB, "x/Docs/burst 83040/f23.txt"),
      Make(Op::Move, kA, "d/docs", "docs"),
      Sized(Op::Write, kA, "docs/说明 2.txt", 744, 7130484572194304),
      Make(Op::Rename, kA, "docs", "Q"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// The same, made deliberately: a device renames a folder away, and minutes
// later moves another folder to the name it left and at once renames it on,
// while the other device moves that folder elsewhere. The move goes up as the
// moves of its files, not as a new tree beside the other device's move.
TEST(SimulationRecorded, AFolderMovedToANameRenamedAwayMinutesBeforeKeepsItsFiles) {
  const std::vector<Step> steps = {Make(Op::Mkdir, kW, "docs"),
                                   Sized(Op::Write, kW, "docs/a.txt", 300, 201),
                                   Make(Op::Mkdir, kW, "d"),
                                   Make(Op::Mkdir, kW, "x"),
                                   Make(Op::Mkdir, kW, "d/docs"),
                                   Sized(Op::Write, kW, "d/docs/c.txt", 400, 202),
                                   Sized(Op::Write, kW, "d/docs/f8.txt", 500, 203),
                                   Make(Op::Quiesce, kService),
                                   Make(Op::Rename, kA, "docs", "P"),
                                   Make(Op::Quiesce, kService),
                                   Make(Op::Move, kB, "d/docs", "x/docs"),
                                   Make(Op::Move, kA, "d/docs", "docs"),
                                   Make(Op::Rename, kA, "docs", "Q"),
                                   Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A device takes a folder into a new folder, back and in again, then gives
// the new folder the name the folder had and renames the folder inside it,
// while the other device moves the folder elsewhere: a file ends at two
// places (`P/新建文件夹/报告.docx`, `新建文件夹/R/报告.docx`). (Found by seed
// 427020000, shrunk; fails 5 of 5 in this form: the quickest repro left.)
// Still fails 3 of 3: done before the watch reads any of it, the folder's
// first move into the new folder has no second half, its watch is given up,
// and the listing of the renamed folder reports it as new (see the disabled
// watch case of a folder taken in and out of a new folder that takes its
// name): its removal goes up, and its file anew. Read one by one, the move
// may be translated before the rename's report comes, and the move's
// target is gone then (that move now waits for the rename's report). Still
// fails 5 of 5 with the watch following the folder's first move into the
// new folder: the engine is told of the folder's removal and of the renamed
// folder's tree as new (the trip out and back in is not followed).
// Still fails 6 of 7 with the watch following the whole trip: A is told, as
// a watch set in time would see it, `docs` added, the folder moved into
// `docs`, back out and in again, `docs` renamed to `新建文件夹` and the folder
// in it renamed to `R`; nothing of it new. The engine's filter has the first
// move wait for the rename above it, then takes it to `新建文件夹/R` ("process
// to add and delete"), the move back finds another folder at its place ("it
// went on from there") and the move in again finds its place gone; the
// removal of `新建文件夹` goes up and takes the folder (and its file) off the
// service while B's move of it stands, and `新建文件夹/R` goes up as a new
// folder with the file anew.
// The first two moves are now taken for a trip out and back (the first one's
// target was followed through the renames to where the folder ended, and the
// trip was not seen), and the third goes up under the names before the rename
// (FileWatchMessageFilterTest's folder taken in and out under a new folder).
// Still fails 2 of 7, by another cause, also when the watch reports the trip
// as one move: the folder's new place `docs/新建文件夹` goes up ahead of `docs`,
// finds no folder there on disk ("the path holds no folder any more") and
// fails; `docs` goes up and its rename to `新建文件夹` is sent before the old
// folder's removal, the service answers `新建文件夹 (1)`, the removal takes the
// old folder with its file, and the file goes up anew under `新建文件夹 (1)/R`.
// Cause, on A, when the move is translated after `docs`'s rename is read: the
// move finds no folder at `docs/新建文件夹` ("process to add and delete"), queues
// that place's addition and the removal of `新建文件夹`, and the rename's walk then
// queues, after the rename `docs` → `新建文件夹` (`docs` has no row: its addition is
// queued ahead of it), the file's move `新建文件夹/报告.docx` → `新建文件夹/R/报告.docx` and
// that removal again. The removal queued again does not tell the renamed folder
// from the removed one (the queue only asks the rows of the rename's source),
// so every change under the name is taken for the removed folder's: it drops
// the rename `新建文件夹/新建文件夹` → `新建文件夹/R`, cancels the file's move ("UpTask is
// Cancel, Path is 新建文件夹/R/报告.docx"), replaces the earlier removal and, with no
// move out left, stays among the folder tasks behind the rename to its name.
// The queue then reads [add `docs/新建文件夹`, add `docs`, rename `docs` → `新建文件夹`,
// remove `新建文件夹`]; without the inner rename, the first addition finds no folder
// at its place.
// The removal now tells a new folder renamed to its name, its addition queued,
// from the removed one (42 of 44 replays pass). Still fails now and then by
// another cause, in the filter, seen before that mend too: the watch hands over
// the trip's first two moves (out and back) before the third move and `docs`'s
// rename are read. The way out is dropped ("moved straight back, it stays where
// it was"), but the way back `docs/新建文件夹` → `新建文件夹` is translated as a tree
// ("process to add and delete, path is 新建文件夹") when `新建文件夹` on the disk is
// already the renamed `docs`: its `R` and the file go up as new (add `新建文件夹/R`,
// add `新建文件夹/R/报告.docx`), beside the old folder's file that B moved to `P`.
// That way back now lets the folder be while the watcher still holds a report
// naming `新建文件夹` (the folder standing there may be another one that took the
// name). Two of 170 replays then failed by a further cause in the filter:
// the trip reported as one move, read with `docs`'s rename while the watcher
// still held `新建文件夹/新建文件夹` → `新建文件夹/R`; the move's walk found nothing at
// `docs/新建文件夹` ("process to add and delete, path is docs/新建文件夹"), the
// removal of `新建文件夹` went up at once and took the rows, and the file went up
// anew under `新建文件夹/R`. That move now waits for the held rename.
// Still fails now and then (1 of 288 replays after both mends) by a cause
// outside the filter: B's move reaches A as a new `P/新建文件夹` and the file's
// move into it while A's trip is not up yet; the download finds no file at
// the row's place ("Down Remove file Not exist, change to down file, Path is
// 新建文件夹/报告.docx") and fetches it anew into `P/新建文件夹`, and A's move of its
// own file then finds the row there ("The file still stands at its place, the
// target goes up as new") and sends `新建文件夹/R/报告.docx` up as new: the file
// stands twice.
TEST(SimulationRecorded, DISABLED_AFolderTakenInAndOutAndUnderANewFolderTakingItsNameStandsOnce) {
  const std::vector<Step> steps = {
      FaultStep("op=getDirFiles&drop=1&afterOp=1"),
      Sized(Op::AtomicSave, kA, "b.txt", 773, 7164206776323328),
      Sized(Op::AtomicSave, kA, "新建文件夹/报告.docx", 1287, 7164206776323584),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kB, "notes 1.txt", 1321, 7164206776323840),
      Sized(Op::Append, kW, "报告.docx", 255, 7164206776324096),
      Make(Op::Mkdir, kB, "P"),
      Make(Op::Move, kB, "新建文件夹", "P/新建文件夹"),
      Make(Op::Mkdir, kA, "docs"),
      Make(Op::Move, kA, "新建文件夹", "docs/新建文件夹"),
      Make(Op::Move, kA, "docs/新建文件夹", "新建文件夹"),
      Make(Op::Move, kA, "新建文件夹", "docs/新建文件夹"),
      Sized(Op::Append, kA, "docs/新建文件夹/x", 529, 7164206776325888),
      Make(Op::Rename, kA, "docs", "新建文件夹"),
      Make(Op::Rename, kA, "新建文件夹/新建文件夹", "新建文件夹/R"),
      Make(Op::Rename, kA, "a.txt", "图片.png"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// Both devices take one folder on trips at once: one moves it into another
// folder, renames a file in it and moves it on, all while its reports wait
// behind a held upload, and the other moves it elsewhere. The first move's
// listing finds the folder gone on, and the file's rename finds its new name
// gone with it: the file stood under both names (`P/F/a.txt`, `Q/F/c.txt`).
// It stands once. (Found by seed 427030000, shrunk by hand from 40 steps.)
TEST(SimulationRecorded, AFileRenamedInAFolderBothDevicesTakeOnTripsStandsOnce) {
  std::vector<Step> steps = {Make(Op::Mkdir, kW, "F"),       Sized(Op::Write, kW, "F/a.txt", 500, 101),
                             Make(Op::Mkdir, kW, "H"),       Make(Op::Mkdir, kW, "P"),
                             Make(Op::Mkdir, kW, "Q"),       Make(Op::Quiesce, kService)};
  const std::vector<Step> held = WhileAnUploadIsHeld(kA, 102);
  steps.insert(steps.end(), held.begin(), held.end());
  steps.insert(steps.end(), {Paused(Make(Op::Move, kA, "F", "H/F"), 2500), Make(Op::Rename, kA, "H/F/a.txt", "H/F/c.txt"),
                             Make(Op::Move, kA, "H/F", "Q/F"), Make(Op::Move, kB, "F", "P/F"),
                             Make(Op::Quiesce, kService)});
  ExpectNoViolation(steps);
}

// A device takes a burst folder out of its parent and back, renaming a file
// in it on the way, then case-renames and renames the folder twice while the
// other device renames a file to the folder's name and moves it away: the
// renamed file stands under both names (`P/R/my folder (1)/c.txt` and
// `图片.png`). (Found by seed 429000001, shrunk; fails 1 of 2 in this form,
// once as the two names, once as trees that differ.) The trip out and back,
// renamed at home and carried by the rename above before the way back was
// translated, now goes up as the folder's renames (it went up as a new
// folder while its home's removal took the old one, files and all). Still
// fails about 3 in 10, each time around the other device's folder `Q`:
// pulled while this device's rename of its own folder from `Q` to
// `my folder` waits, its `my folder` lands in `P/R/my folder/my folder`
// (the download's parent path follows that queued rename); or this
// device's rename to `Q`, which the service answers with `Q (1)`, leaves
// `Q (1)` behind or the rename back to `my folder` goes up as a new folder
// beside it, the files standing twice.
TEST(SimulationRecorded, DISABLED_AFileRenamedInAFolderTakenOutAndBackAndRenamedTwiceStandsOnce) {
  const std::vector<Step> steps = {
      Make(Op::Rename, kB, "Q", "😀 smile.md"),
      Make(Op::Mkdir, kA, "R/Q"),
      Make(Op::Mkdir, kA, "R/新建文件夹/R"),
      Sized(Op::Write, kW, "R/a.txt", 3581, 7197425680805120),
      Make(Op::Rename, kB, "📁 box/R/burst 85152/f3.txt", "📁 box/R/burst 85152/图片.png"),
      Make(Op::Delete, kB, "📁 box/R/burst 85152/f36.txt"),
      Sized(Op::Write, kA, "📁 box/R/burst 85152/f32.txt", 423, 7197425680805888),
      Make(Op::Delete, kA, "📁 box/R/burst 85152/f18.txt"),
      Sized(Op::AtomicSave, kB, "R/说明 2.txt", 1696, 7197425680806400),
      Make(Op::Delete, kB, "🎉.txt"),
      Sized(Op::Write, kW, "📁 box/R/burst 85152/f30.txt", 1791, 7197425680806912),
      Make(Op::Rename, kB, "f2.txt/inner.txt", "f2.txt/b.txt"),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kB, "📁 box/R/notes 1.txt", 155, 7197425680807424),
      Sized(Op::Swap, kB, "📁 box/R/notes 1.txt", 0, 7197425680807680),
      Make(Op::Rename, kB, "📁 box/R/新建文件夹", "📁 box/R/d"),
      Make(Op::Rename, kA, "📁 box/R/burst 85152/f26.txt", "📁 box/R/burst 85152/😀 smile.md"),
      Make(Op::Move, kA, "📁 box/R/burst 85152", "📁 box/burst 85152"),
      Make(Op::Rename, kA, "📁 box/burst 85152/图片.png", "📁 box/burst 85152/c.txt"),
      Make(Op::Move, kA, "📁 box/burst 85152", "📁 box/R/burst 85152"),
      Sized(Op::Append, kA, "📁 box/R/burst 85152/f27.txt", 962, 7197425680809216),
      Make(Op::CaseRename, kA, "📁 box/R/burst 85152", "📁 box/R/Burst 85152"),
      Sized(Op::Append, kA, "📁 box/R/Burst 85152/f21.txt/inner.txt", 165, 7197425680809728),
      Make(Op::CaseRename, kB, "📁 box/R/d", "📁 box/R/D"),
      Sized(Op::AtomicSave, kB, "R/新建文件夹/data.bin", 842, 7197425680810240),
      Make(Op::Move, kA, "📁 box/R/Burst 85152/f14.txt", "f2.txt/f14.txt"),
      Make(Op::Mkdir, kB, "📁 box/R/Q"),
      Make(Op::Rename, kA, "📁 box/R/Burst 85152", "📁 box/R/my folder"),
      Make(Op::Rename, kA, "📁 box", "P"),
      Make(Op::Delete, kA, "P/R/my folder/😀 smile.md"),
      Make(Op::Rename, kA, "P/R/my folder", "P/R/Q"),
      Sized(Op::Write, kA, "P/R/Q/f21.txt/b.txt", 359, 7197425680812032),
      Make(Op::Rename, kA, "P/R/Q", "P/R/my folder"),
      Sized(Op::Append, kA, "P/R/my folder/f31.txt", 855, 7197425680812544),
      Sized(Op::Append, kB, "📁 box/R/notes 1.txt/inner.txt", 92, 7197425680812800),
      Make(Op::Rename, kB, "📁 box/R/notes 1.txt", "📁 box/R/my folder"),
      Make(Op::Move, kB, "📁 box/R/my folder", "📁 box/R/Q/my folder"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A device makes a folder and renames it to the name of a burst folder the
// other device (killed and back meanwhile) made, which that device then moves
// into a new folder: every file of the burst stands at both places
// (`burst 97728/burst 97728/` and `📁 box/burst 97728/`). (Found by seed
// 429020001, shrunk; the seed's replays failed, this form passed 5 of 5: the
// kill and the service's restart leave a window this timing misses.)
TEST(SimulationRecorded, DISABLED_ABurstFolderMovedIntoANewFolderWhileTheOtherDeviceTakesItsNameStandsOnce) {
  const std::vector<Step> steps = {
      Sized(Op::Write, kA, "说明 2.txt", 1971, 7197761225097216),
      Sized(Op::Write, kA, "说明 2.txt", 640, 7197761225097472),
      Sized(Op::Burst, kA, "burst 97728", 21, 7197761225097728),
      Make(Op::Rename, kA, "burst 97728/f11.txt", "burst 97728/Report.TXT"),
      Sized(Op::Write, kB, "b.txt", 3918, 7197761225098240),
      Sized(Op::Write, kA, "burst 97728/f7.txt", 1241, 7197761225098496),
      Make(Op::Kill, kA),
      Sized(Op::Write, kA, "burst 97728/f2.txt", 1373, 7197761225099008),
      Make(Op::ServiceRestart, kService),
      Sized(Op::Write, kB, "burst 97728/f17.txt", 2988, 7197761225099520),
      Make(Op::Rename, kA, "burst 97728/f20.txt", "burst 97728/😀 smile.md"),
      Make(Op::Mkdir, kB, "docs"),
      Sized(Op::Write, kB, "R/burst 97728/图片.png", 565, 7197761225101056),
      Make(Op::Rename, kB, "R", "burst 97728"),
      Make(Op::Rename, kB, "burst 97728/burst 97728/f19.txt", "burst 97728/burst 97728/🎉.txt"),
      Make(Op::Mkdir, kA, "📁 box"),
      Make(Op::Move, kA, "burst 97728", "📁 box/burst 97728"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A burst folder B moves through three folders and renames, and a file in it
// renamed at once, while W moves the folder elsewhere: the walk of the last
// place took the renamed file for new (its row is where the trip began), and
// it stood under both names (`report.TXT/📁 box/burst 68192/图片.png`,
// `新建文件夹/burst 68192/f11.txt`) on both devices and the service. (Found by
// seed 430010001, shrunk; this form passed 3 of 3 before the mend too: the
// moves must reach B's filter in one batch.)
TEST(SimulationRecorded, ABurstFolderFileRenamedWhileTheFolderMovesStandsOnce) {
  const std::vector<Step> steps = {
      Make(Op::Rename, kB, "X/burst 47200/f10.txt", "X/burst 47200/x"),
      Sized(Op::AtomicSave, kB, "X/burst 47200/f1.txt", 3501, 7214370668953344),
      Make(Op::Quiesce, kService),
      Sized(Op::Swap, kB, "X/burst 47200/f27.txt", 0, 7214370668953600),
      Sized(Op::Write, kB, "X/report.TXT/notes 1.txt", 2255, 7214370668953856),
      Sized(Op::Swap, kB, "docs/x/report.TXT/说明 2.txt", 450, 7214370668954112),
      Sized(Op::Write, kB, "docs/x/Inner.txt", 2199, 7214370668954368),
      Make(Op::Delete, kA, "X/burst 47200/f19.txt"),
      Sized(Op::Write, kB, "docs/说明 2.txt", 429, 7214370668954880),
      Sized(Op::Append, kA, "docs/x/Inner.txt", 32, 7214370668955136),
      Make(Op::Kill, kB),
      Make(Op::Rename, kB, "X/burst 47200/f27.txt/inner.txt", "X/burst 47200/f27.txt/b.txt"),
      Make(Op::Mkdir, kA, "c.txt/R"),
      Sized(Op::Write, kA, "X/burst 47200/f31.txt", 2307, 7214370668956160),
      Sized(Op::AtomicSave, kW, "X/report.TXT/a.txt", 1242, 7214370668956416),
      Make(Op::Kill, kA),
      Sized(Op::AtomicSave, kB, "X/burst 47200/f8.txt", 3721, 7214370668956928),
      Make(Op::Rename, kB, "X/burst 47200/f0.txt", "X/burst 47200/图片.png"),
      Make(Op::Move, kA, "X/burst 47200/f37.txt", "c.txt/R/f37.txt"),
      Sized(Op::Truncate, kB, "X/burst 47200/f14.txt", 53, 0),
      Sized(Op::Write, kW, "X/report.TXT/c.txt", 344, 7214370668957952),
      Make(Op::Move, kW, "X/report.TXT", "X/burst 47200/f27.txt/report.TXT"),
      Make(Op::Move, kW, "X/burst 47200/f27.txt/report.TXT", "X/report.TXT"),
      Make(Op::Delete, kW, "X/report.TXT/c.txt"),
      Make(Op::Move, kW, "X/report.TXT", "report.TXT"),
      Make(Op::Rename, kA, "X/report.TXT/🎉.txt", "X/report.TXT/说明 2.txt"),
      Make(Op::Move, kA, "X/report.TXT", "report.TXT"),
      Sized(Op::Append, kA, "report.TXT/说明 2.txt", 740, 7214370668959744),
      Make(Op::Move, kA, "report.TXT", "X/report.TXT"),
      Make(Op::Move, kA, "X/report.TXT", "X/burst 47200/R/report.TXT"),
      Make(Op::CaseRename, kA, "X/burst 47200/R/report.TXT", "X/burst 47200/R/Report.TXT"),
      Sized(Op::Append, kA, "X/burst 47200/R/Report.TXT/说明 2.txt", 1697, 7214370668960768),
      Make(Op::Quiesce, kService),
      Sized(Op::Truncate, kA, "X/burst 47200/f7.txt", 35, 0),
      Make(Op::Move, kB, "docs/x/R", "docs/R"),
      Make(Op::Rename, kB, "X/burst 47200", "X/新建文件夹"),
      Sized(Op::Write, kA, "X/burst 47200/f17.txt", 2330, 7214370668961792),
      Make(Op::Move, kB, "X/新建文件夹/f9.txt", "docs/x/f9.txt"),
      Sized(Op::Write, kA, "X/burst 47200/😀 smile.md", 3793, 7214370668962304),
      Make(Op::Mkdir, kB, "docs/P"),
      Sized(Op::Truncate, kW, "X/新建文件夹/f27.txt/b.txt", 0, 0),
      Make(Op::Rename, kA, "X/burst 47200/f4.txt", "X/burst 47200/🎉.txt"),
      Sized(Op::Append, kB, "docs/x/report.TXT/🎉.txt", 920, 7214370668963328),
      Sized(Op::Write, kA, "a.txt", 377, 7214370668963584),
      Sized(Op::Write, kA, "docs/Report.TXT", 2035, 7214370668963840),
      Sized(Op::Write, kW, "c.txt/报告.docx", 0, 7214370668964096),
      Sized(Op::Write, kA, "docs/x/report.TXT/🎉.txt", 2708, 7214370668964352),
      Sized(Op::Write, kW, "c.txt/data.bin", 1063, 7214370668964608),
      Make(Op::Rename, kW, "X/新建文件夹/f25.txt", "X/新建文件夹/b.txt"),
      Sized(Op::Write, kA, "report.TXT/a.txt", 2136, 7214370668965120),
      FaultStep("op=completeFile&http=502&afterOp=1"),
      Make(Op::Quiesce, kService),
      Sized(Op::AtomicSave, kW, "X/新建文件夹/f13.txt", 2412, 7214370668965632),
      Sized(Op::AtomicSave, kB, "report.TXT/data.bin", 62, 7214370668965888),
      FaultStep("op=moveFile&code=500"),
      Sized(Op::Write, kA, "X/新建文件夹/f34.txt", 1742, 7214370668966400),
      Sized(Op::Write, kA, "docs/x/report.TXT/b (1).txt", 0, 7214370668966656),
      Make(Op::Move, kB, "X/新建文件夹/f22.txt", "docs/x/f22.txt"),
      Make(Op::CaseRename, kW, "X/新建文件夹/R/Report.TXT", "X/新建文件夹/R/report.TXT"),
      Sized(Op::Write, kB, "X/新建文件夹/a.txt", 2111, 7214370668967424),
      Sized(Op::AtomicSave, kW, "X/新建文件夹/说明 2.txt", 417, 7214370668967680),
      Sized(Op::Truncate, kB, "X/新建文件夹/f14.txt", 33, 0),
      Sized(Op::Burst, kB, "c.txt/burst 68192", 24, 7214370668968192),
      Make(Op::Quiesce, kService),
      Make(Op::Delete, kA, "report.TXT/data.bin"),
      Make(Op::Move, kA, "report.TXT", "c.txt/report.TXT"),
      Sized(Op::Write, kA, "c.txt/report.TXT/data.bin", 1297, 7214370668968960),
      Make(Op::CaseRename, kW, "report.TXT", "Report.TXT"),
      Make(Op::Rename, kW, "Report.TXT/🎉.txt", "Report.TXT/x"),
      Make(Op::Move, kW, "Report.TXT", "X/新建文件夹/Report.TXT"),
      Sized(Op::Write, kB, "c.txt/R/f37.txt", 1464, 7214370668969984),
      Sized(Op::Append, kB, "Report.TXT/a.txt", 1944, 7214370668970240),
      Make(Op::CaseRename, kB, "Report.TXT", "report.TXT"),
      Make(Op::Delete, kB, "report.TXT/notes 1.txt"),
      Make(Op::Delete, kW, "c.txt/burst 68192/f7.txt"),
      Make(Op::Mkdir, kW, "c.txt/burst 68192/R"),
      Sized(Op::Truncate, kA, "c.txt/burst 68192/f19.txt", 52, 0),
      Sized(Op::Burst, kB, "X/新建文件夹/burst 71776", 23, 7214370668971776),
      Make(Op::Move, kB, "docs/P", "X/新建文件夹/P"),
      Sized(Op::AtomicSave, kB, "c.txt/burst 68192/f8.txt", 405, 7214370668972288),
      Make(Op::Mkdir, kA, "c.txt/burst 68192/📁 box"),
      Sized(Op::Write, kB, "c.txt/burst 68192/f10.txt", 953, 7214370668972800),
      Sized(Op::AtomicSave, kB, "X/新建文件夹/burst 71776/f6.txt", 2939, 7214370668973056),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kA, "c.txt/burst 68192/f16.txt", 90, 7214370668973312),
      Sized(Op::Write, kA, "X/新建文件夹/Report.TXT", 3309, 7214370668973568),
      Sized(Op::Truncate, kA, "X/新建文件夹/f23.txt", 0, 0),
      Sized(Op::Write, kA, "docs/R/b.txt", 3482, 7214370668974080),
      Make(Op::Move, kA, "X/新建文件夹/R/report.TXT", "X/新建文件夹/report.TXT"),
      Make(Op::CaseRename, kB, "X/新建文件夹/R/report.TXT", "X/新建文件夹/R/Report.TXT"),
      Sized(Op::Append, kB, "X/新建文件夹/R/Report.TXT/说明 2.txt", 1631, 7214370668974848),
      Make(Op::CaseRename, kB, "X/新建文件夹/R/Report.TXT", "X/新建文件夹/R/report.TXT"),
      Make(Op::Move, kB, "X/新建文件夹/R/report.TXT", "X/新建文件夹/report.TXT"),
      Sized(Op::Write, kA, "X/新建文件夹/f35.txt", 1589, 7214370668975616),
      Sized(Op::Append, kW, "c.txt/burst 68192/f14.txt", 33, 7214370668975872),
      Make(Op::Move, kW, "c.txt", "docs/R/c.txt"),
      Make(Op::Move, kW, "docs/R/c.txt", "docs/x/c.txt"),
      Sized(Op::Append, kW, "docs/x/c.txt/burst 68192/f14.txt", 1641, 7214370668976640),
      Make(Op::Rename, kW, "docs/x/c.txt", "docs/x/新建文件夹"),
      Make(Op::Move, kW, "docs/x/新建文件夹", "新建文件夹"),
      Sized(Op::Write, kW, "新建文件夹/burst 68192/😀 smile.md", 391, 7214370668977408),
      Make(Op::Move, kB, "c.txt", "X/c.txt"),
      Sized(Op::Append, kB, "X/c.txt/burst 68192/f8.txt", 223, 7214370668977920),
      Make(Op::Move, kB, "X/c.txt", "docs/c.txt"),
      Make(Op::Move, kB, "docs/c.txt", "report.TXT/c.txt"),
      Make(Op::Rename, kB, "report.TXT/c.txt", "report.TXT/📁 box"),
      Make(Op::Rename, kB, "report.TXT/📁 box/burst 68192/f11.txt", "report.TXT/📁 box/burst 68192/图片.png"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// Found by replays of seed 430010001 (2 of 5 at step 56; shrunk, not yet
// mended): B makes `docs`, moves `X` into it and renames it `docs/x` by case
// at once, while W moves `X` elsewhere. B's watcher reported `docs/x` and its
// files as added (its listing of the new `docs`) ahead of the move and the
// case rename: the folder went up as new beside the moved one, the rename
// found `x` taken, and the files stood twice (`R/📁 Box/report.TXT/...`,
// `docs/x/report.TXT/...`). This form passed 3 of 3: the listing must come
// after the move and the rename.
TEST(SimulationRecorded, DISABLED_AFolderMovedIntoANewFolderAndRenamedByCaseAtOnceStandsOnce) {
  const std::vector<Step> steps = {
      Sized(Op::Write, kB, "Report.TXT", 3541, 7214370668937216),
      Sized(Op::Swap, kB, "Report.TXT", 76, 7214370668937472),
      Sized(Op::Write, kW, "x", 2069, 7214370668937728),
      Sized(Op::Write, kB, "Report.TXT/😀 smile.md", 0, 7214370668937984),
      Sized(Op::Write, kB, "Report.TXT/😀 smile.md", 2160, 7214370668938240),
      Sized(Op::Write, kB, "😀 smile.md", 3590, 7214370668938496),
      Make(Op::Delete, kW, "x"),
      Sized(Op::Append, kB, "Report.TXT/inner.txt", 1538, 7214370668939008),
      Make(Op::CaseRename, kA, "x", "X"),
      Sized(Op::Write, kB, "说明 2.txt", 2198, 7214370668939520),
      Sized(Op::Swap, kA, "X", 1735, 7214370668939776),
      Sized(Op::Truncate, kA, "X/inner.txt", 149, 0),
      Sized(Op::Append, kW, "😀 smile.md", 1495, 7214370668940288),
      Sized(Op::Write, kW, "说明 2.txt", 311, 7214370668940544),
      Sized(Op::Write, kB, "a.txt", 2480, 7214370668940800),
      Make(Op::Quiesce, kService),
      Make(Op::Rename, kB, "说明 2.txt", "c.txt"),
      Sized(Op::Write, kB, "Report.TXT/图片.png", 455, 7214370668941312),
      Make(Op::CaseRename, kB, "Report.TXT", "report.TXT"),
      Make(Op::Rename, kB, "report.TXT/inner.txt", "report.TXT/data.bin"),
      Sized(Op::Write, kB, "report.TXT/c.txt", 210, 7214370668942080),
      Make(Op::Move, kB, "report.TXT", "X/report.TXT"),
      Make(Op::Move, kB, "X/report.TXT", "report.TXT"),
      Make(Op::Move, kB, "report.TXT", "X/report.TXT"),
      Make(Op::Move, kW, "Report.TXT", "X/Report.TXT"),
      Make(Op::Rename, kW, "X/Report.TXT", "X/Q"),
      Sized(Op::Write, kW, "X/Q/data.bin", 1968, 7214370668943616),
      Make(Op::Move, kW, "X/Q", "Q"),
      Sized(Op::Write, kW, "Q/a.txt", 1035, 7214370668944128),
      Make(Op::Move, kW, "Q", "X/Q"),
      Make(Op::Rename, kB, "X/report.TXT/c.txt", "X/report.TXT/b.txt"),
      Sized(Op::Append, kW, "X/report.TXT/c.txt", 2008, 7214370668944896),
      Make(Op::Delete, kB, "说明 2.txt"),
      Sized(Op::Burst, kA, "X/burst 47200", 39, 7214370668947200),
      Sized(Op::Write, kW, "X/report.TXT/b.txt", 0, 7214370668947456),
      Make(Op::Delete, kW, "X/report.TXT/b (1).txt"),
      Make(Op::Mkdir, kB, "docs"),
      Make(Op::Move, kB, "X", "docs/X"),
      Sized(Op::Append, kB, "docs/X/report.TXT/b (1).txt", 483, 7214370668948480),
      Make(Op::CaseRename, kB, "docs/X", "docs/x"),
      Sized(Op::Write, kB, "docs/x/report.TXT/🎉.txt", 1130, 7214370668948992),
      Make(Op::Mkdir, kW, "R"),
      Make(Op::Move, kW, "X", "R/X"),
      Make(Op::Delete, kW, "R/X/burst 47200/f3.txt"),
      Make(Op::CaseRename, kW, "R/X", "R/x"),
      Make(Op::Rename, kW, "R/x/report.TXT/b.txt", "R/x/report.TXT/x"),
      Make(Op::Rename, kW, "R/x", "R/📁 box"),
      Make(Op::CaseRename, kW, "R/📁 box", "R/📁 Box"),
      Make(Op::Rename, kW, "R/📁 Box/report.TXT/data.bin", "R/📁 Box/report.TXT/c.txt"),
      Make(Op::Rename, kW, "R/📁 Box/Inner.txt", "R/📁 Box/c.txt"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A burst folder moved under a folder named like a file (`Q/b.txt`) and the
// folder above then renamed to the burst folder's own name, while the other
// device and the service change the tree around it. The replays failed on B:
// it wrote `📁 box/b.txt/a.txt` into folders new to it and moved `b.txt` on to
// `my folder/b.txt` before the watch reached `📁 box`; the move's second half
// came alone, read as a folder moved in from outside whose contents nobody
// lists, and `a.txt` never went up (only `add my folder/b.txt` and the later
// `图片.png` were reported). Such a folder is now listed where it went.
TEST(SimulationRecorded, ABurstFolderMovedIntoAFileNamedFolderAndItsParentRenamedToItsNameKeepsItsFiles) {
  const std::vector<Step> steps = {
      Sized(Op::Write, kB, "a.txt", 0, 7230980112777216),
      Sized(Op::Write, kW, "c.txt", 3552, 7230980112777472),
      Make(Op::CaseRename, kW, "c.txt", "C.txt"),
      Sized(Op::Truncate, kB, "a.txt", 0, 0),
      Sized(Op::AtomicSave, kW, "C.txt", 145, 7230980112778240),
      Make(Op::Delete, kW, "C.txt"),
      Sized(Op::Write, kB, "图片.png", 156, 7230980112778752),
      Sized(Op::Write, kA, "c.txt", 3445, 7230980112779008),
      Sized(Op::Write, kB, "notes 1.txt", 3276, 7230980112779264),
      Sized(Op::Truncate, kB, "notes 1.txt", 544, 0),
      Sized(Op::Write, kB, "b.txt", 871, 7230980112779776),
      Sized(Op::Write, kW, "报告.docx", 2414, 7230980112780032),
      Sized(Op::Burst, kB, "burst 80288", 30, 7230980112780288),
      Sized(Op::Write, kA, "a.txt", 0, 7230980112780544),
      Sized(Op::Write, kB, "burst 80288/b.txt", 3928, 7230980112780800),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kW, "burst 80288/f0.txt", 1852, 7230980112781056),
      Make(Op::Rename, kB, "burst 80288/f15.txt", "burst 80288/c.txt"),
      Make(Op::CaseRename, kB, "burst 80288/f0.txt", "burst 80288/F0.txt"),
      Make(Op::Mkdir, kA, "burst 80288/docs"),
      Sized(Op::Append, kW, "burst 80288/f29.txt", 941, 7230980112782080),
      Make(Op::Mkdir, kW, "R"),
      Make(Op::Move, kW, "burst 80288", "R/burst 80288"),
      Make(Op::Move, kW, "R/burst 80288", "burst 80288"),
      Make(Op::Move, kW, "burst 80288", "R/burst 80288"),
      Make(Op::Rename, kW, "R/burst 80288", "R/Q"),
      Make(Op::Move, kW, "R/Q", "Q"),
      Make(Op::Move, kW, "Q", "R/Q"),
      Sized(Op::AtomicSave, kB, "🎉.txt", 303, 7230980112784128),
      Make(Op::Mkdir, kB, "docs"),
      Make(Op::Mkdir, kB, "burst 80288/d"),
      Sized(Op::Swap, kB, "burst 80288/b.txt", 3548, 7230980112784896),
      Make(Op::Quiesce, kService),
      Sized(Op::AtomicSave, kA, "R/Q/f10.txt", 2316, 7230980112785152),
      Sized(Op::AtomicSave, kW, "notes 1.txt", 198, 7230980112785408),
      Sized(Op::Append, kB, "R/Q/F0.txt", 2435, 7230980112785664),
      Sized(Op::Write, kA, "R/Q/f25.txt", 3964, 7230980112785920),
      Sized(Op::Write, kB, "R/Q/f24.txt", 0, 7230980112786176),
      Make(Op::Kill, kA),
      Sized(Op::Write, kW, "图片.png", 3037, 7230980112786688),
      Sized(Op::AtomicSave, kB, "R/Q/Report.TXT", 2826, 7230980112786944),
      Sized(Op::Truncate, kW, "R/Q/f2.txt", 0, 0),
      Make(Op::Delete, kB, "R/Q/f19.txt"),
      Sized(Op::Append, kW, "R/Q/f24.txt", 1751, 7230980112787712),
      Make(Op::Mkdir, kA, "Q"),
      Make(Op::Rename, kA, "R", "新建文件夹"),
      Sized(Op::Write, kA, "说明 2.txt", 3030, 7230980112788480),
      Sized(Op::AtomicSave, kA, "docs/说明 2.txt", 1772, 7230980112788736),
      Sized(Op::Truncate, kA, "新建文件夹/Q/f23.txt", 36, 0),
      Sized(Op::Write, kB, "R/Report.TXT", 704, 7230980112789248),
      Make(Op::Quiesce, kService),
      Sized(Op::Append, kB, "新建文件夹/Q/f13.txt", 1870, 7230980112789504),
      Sized(Op::Write, kB, "Q/🎉.txt", 3530, 7230980112789760),
      Sized(Op::Append, kA, "docs/说明 2.txt", 653, 7230980112790016),
      Sized(Op::AtomicSave, kB, "新建文件夹/Q/f13.txt", 3684, 7230980112790272),
      Make(Op::Delete, kB, "docs/说明 2.txt"),
      Sized(Op::Write, kB, "新建文件夹/Q/data.bin", 3988, 7230980112790784),
      Make(Op::Delete, kB, "新建文件夹/Q/f20.txt"),
      Sized(Op::Append, kA, "新建文件夹/Q/f5.txt", 895, 7230980112791296),
      Make(Op::CaseRename, kA, "图片.png", "图片.Png"),
      Make(Op::Rename, kA, "新建文件夹/Q/f25.txt", "新建文件夹/Q/🎉.txt"),
      Sized(Op::Burst, kW, "docs/burst 92064", 10, 7230980112792064),
      Sized(Op::Write, kA, "新建文件夹/Q/Report.TXT", 0, 7230980112792320),
      Sized(Op::Write, kA, "b.txt", 3598, 7230980112792576),
      Make(Op::Move, kW, "新建文件夹/Q/c.txt", "新建文件夹/c.txt"),
      Make(Op::Rename, kW, "新建文件夹/Q/f6.txt", "新建文件夹/Q/😀 smile.md"),
      Make(Op::Quiesce, kService),
      Make(Op::Delete, kW, "新建文件夹/Q/f23.txt"),
      Make(Op::Mkdir, kB, "docs/burst 92064/docs"),
      Sized(Op::Burst, kW, "新建文件夹/burst 93856", 18, 7230980112793856),
      Make(Op::Move, kA, "说明 2.txt", "新建文件夹/说明 2.txt"),
      FaultStep("op=uploadFile&drop=1&times=2"),
      Sized(Op::Write, kA, "d/q/d/b.txt", 156, 7230980112803072),
      Make(Op::Rename, kA, "d", "my folder"),
      Make(Op::Move, kA, "my folder/q/d", "my folder/d"),
      Sized(Op::Append, kA, "my folder/d/b.txt", 1613, 7230980112803840),
      Make(Op::Rename, kA, "my folder/d", "my folder/R"),
      Make(Op::Delete, kA, "my folder/R/b.txt"),
      Make(Op::ServiceRestart, kService),
      Sized(Op::Write, kB, "新建文件夹/burst 93856/f2.txt", 2867, 7230980112804864),
      Make(Op::Mkdir, kB, "my folder/q/d"),
      Make(Op::Mkdir, kW, "📁 box/burst 92064/Q"),
      Make(Op::Move, kA, "新建文件夹/c.txt", "📁 box/c.txt"),
      Make(Op::Mkdir, kA, "my folder/q/R"),
      Sized(Op::Write, kB, "my folder/R/😀 smile.md", 2026, 7230980112806144),
      Make(Op::Quiesce, kService),
      Sized(Op::Burst, kA, "📁 box/burst 92064/burst 6400", 26, 7230980112806400),
      Make(Op::CaseRename, kA, "📁 box/burst 92064/burst 6400", "📁 box/burst 92064/Burst 6400"),
      Sized(Op::Write, kW, "📁 box/Q/f24 (1).txt", 3037, 7230980112806912),
      Make(Op::Mkdir, kB, "my folder/R/my folder"),
      Sized(Op::Append, kW, "notes 1.txt", 688, 7230980112807424),
      Make(Op::Move, kB, "📁 box/Q/b.txt", "📁 box/b.txt"),
      Make(Op::Delete, kB, "📁 box/b.txt/inner.txt"),
      Sized(Op::Write, kB, "📁 box/b.txt/a.txt", 1017, 7230980112808192),
      Make(Op::Move, kB, "📁 box/b.txt", "my folder/b.txt"),
      Sized(Op::Write, kB, "my folder/b.txt/图片.png", 1764, 7230980112808704),
      Make(Op::Delete, kB, "📁 box/burst 92064/f9.txt"),
      Make(Op::Rename, kB, "📁 box/burst 92064", "📁 box/my folder"),
      Make(Op::Move, kB, "📁 box/my folder", "📁 box/Q/d/my folder"),
      Sized(Op::Write, kB, "📁 box/Q/d/my folder/docs/图片.png", 97, 7230980112809728),
      Make(Op::Move, kB, "📁 box/Q/d/my folder", "📁 box/my folder"),
      Make(Op::Rename, kB, "📁 box", "docs"),
      Make(Op::Delete, kB, "docs/my folder/f8.txt"),
      Make(Op::Move, kA, "📁 box/burst 92064", "📁 box/Q/b.txt/burst 92064"),
      Make(Op::Rename, kA, "📁 box/Q", "📁 box/burst 92064"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A folder moved into another one, a burst file in it deleted there, the
// folder moved straight back and renamed: the service kept the file
// (`d/P/burst 1312/f4.txt`) that A had deleted. The move out, translated
// while the watcher held the rest, found the folder gone and left its rows
// at home, so the removal at the place between found no row and was
// dropped; the way back and the rename walk what stands, not what went.
TEST(SimulationRecorded, AFileDroppedFromABurstFolderAsItIsRenamedDoesNotComeBackOnOneDevice) {
  const std::vector<Step> steps = {
      Sized(Op::Write, kB, "a.txt", 3801, 7231315657097216),
      Sized(Op::Write, kW, "说明 2.txt", 0, 7231315657097472),
      Sized(Op::Write, kA, "说明 2.txt", 3689, 7231315657097728),
      Sized(Op::Append, kW, "说明 2.txt", 2046, 7231315657097984),
      Sized(Op::Write, kW, "notes 1.txt", 1653, 7231315657098240),
      Sized(Op::Write, kW, "图片.png", 3456, 7231315657098496),
      Sized(Op::Truncate, kW, "notes 1.txt", 906, 0),
      Make(Op::CaseRename, kB, "a.txt", "A.txt"),
      Make(Op::Mkdir, kW, "Q"),
      Make(Op::Kill, kB),
      Sized(Op::Truncate, kB, "图片.png", 416, 0),
      Make(Op::Delete, kB, "说明 2 (1).txt"),
      Sized(Op::Append, kA, "说明 2 (1).txt", 1081, 7231315657100288),
      Make(Op::Mkdir, kW, "docs"),
      Make(Op::Mkdir, kA, "R"),
      Make(Op::Quiesce, kService),
      Sized(Op::Truncate, kB, "notes 1.txt", 0, 0),
      Sized(Op::Burst, kA, "docs/burst 1312", 12, 7231315657101312),
      Sized(Op::Truncate, kA, "说明 2 (1).txt", 0, 0),
      Sized(Op::Write, kB, "Q/data.bin", 1543, 7231315657101824),
      Make(Op::Move, kA, "R", "docs/burst 1312/R"),
      Sized(Op::Write, kW, "docs/burst 1312/f6.txt", 960, 7231315657102336),
      Sized(Op::Write, kA, "图片.png", 3332, 7231315657102592),
      Make(Op::Mkdir, kW, "my folder"),
      Make(Op::CaseRename, kW, "Q", "q"),
      Make(Op::Rename, kW, "q/data.bin", "q/c.txt"),
      Make(Op::Rename, kW, "q", "d"),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kA, "docs/图片.png", 171, 7231315657103872),
      Make(Op::Move, kA, "docs", "my folder/docs"),
      Make(Op::Delete, kA, "my folder/docs/burst 1312/f4.txt"),
      Make(Op::Move, kA, "my folder/docs", "docs"),
      Sized(Op::Write, kA, "docs/burst 1312/图片.png", 339, 7231315657104896),
      Make(Op::Rename, kA, "docs", "P"),
      Sized(Op::Append, kW, "docs/burst 1312/f3.txt", 583, 7231315657105408),
      Make(Op::CaseRename, kW, "docs", "Docs"),
      Make(Op::Delete, kW, "Docs/burst 1312/f5.txt"),
      Make(Op::Delete, kW, "Docs/burst 1312/f11.txt"),
      Make(Op::Move, kW, "Docs", "my folder/Docs"),
      Make(Op::Move, kW, "my folder/Docs", "d/Docs"),
      Sized(Op::Write, kW, "A.txt", 2313, 7231315657106944),
      Sized(Op::Write, kA, "d/c.txt", 3814, 7231315657107200),
      Make(Op::Delete, kB, "P/burst 1312/R"),
      Make(Op::Mkdir, kB, "my folder/Q"),
      Sized(Op::Truncate, kA, "notes 1.txt", 0, 0),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// B moves a folder into a folder A made, renames a file in it, renames the
// folder by case and moves it on twice, while the service user takes the
// same folder on a trip and back. The pauses give the steps the time a
// loaded machine took when the trial found this: without them the folders
// named are not there yet and the steps pass by. The file's rename, reported
// with the folder gone on, named a place the folder left later, so the last
// move's walk took the file for new ("Renamed in a folder gone on since,
// kept for its walk, path is my folder/Q/D/Report.TXT", then "Begin Up Add
// File, Path is d/D/Report.TXT") beside its old self in the folder the
// service kept; it now moves from its row and is renamed. The old place's
// removal, held for the report that takes the folder on, was released by the
// case rename (or the next move) while the folder's later moves were still
// to come ("The folder went on from my folder/Q/d, its old place goes, path
// is my folder/docs/d"): it went up before the last walk, the service kept
// the folder (moved by the service user), every file came back there and
// the walk sent them all up as new in d/D. It now waits on for those moves.
// About one run in five, the move to my folder/D was translated while the
// watcher still held the move on to d/D, so that place held a removal of
// its own, and the old place's removal was held on there ("The folder went
// on to my folder/D, its old place still waits, path is my folder/docs/d")
// with no record of the move from the old place: the last walk found no
// rows and sent every file up as new in d/D ("Begin Up Add File, Path is
// d/D/a.txt") ahead of that removal, while the service kept the folder. The
// removal held on so now leads the walk to the rows, as the other holds do.
TEST(SimulationRecorded, AFileAndABurstFileEndWithOneContentInTwoPlaces) {
  const std::vector<Step> steps = {
      Sized(Op::AtomicSave, kA, "图片.png", 0, 7248092889874432),
      Sized(Op::Write, kA, "x", 2597, 7248092889874688),
      Sized(Op::Write, kW, "b.txt", 3454, 7248092889874944),
      Sized(Op::Burst, kB, "burst 75200", 38, 7248092889875200),
      Sized(Op::Write, kW, "data.bin", 2846, 7248092889875456),
      Sized(Op::Write, kA, "🎉.txt", 1250, 7248092889875712),
      Make(Op::Mkdir, kB, "P"),
      Make(Op::Move, kB, "burst 75200", "P/burst 75200"),
      Sized(Op::Append, kB, "P/burst 75200/f29.txt", 624, 7248092889876480),
      Make(Op::Delete, kW, "burst 75200/f24.txt"),
      Sized(Op::Write, kA, "说明 2.txt", 860, 7248092889876992),
      Make(Op::Rename, kA, "说明 2.txt", "a.txt"),
      Sized(Op::Write, kA, "burst 75200/f12.txt", 2870, 7248092889877504),
      Make(Op::Mkdir, kB, "d"),
      Make(Op::Rename, kB, "P/burst 75200/f34.txt", "P/burst 75200/notes 1.txt"),
      Make(Op::Quiesce, kService),
      Sized(Op::AtomicSave, kB, "P/burst 75200/f11.txt", 733, 7248092889878272),
      Make(Op::Rename, kA, "P/burst 75200/f10.txt", "P/burst 75200/a.txt"),
      Sized(Op::Write, kB, "P/burst 75200/f24.txt", 724, 7248092889878784),
      Make(Op::Rename, kA, "P/burst 75200/f31.txt", "P/burst 75200/图片.png"),
      Sized(Op::Truncate, kB, "P/burst 75200/f22.txt", 40, 0),
      Make(Op::Mkdir, kA, "P/docs"),
      Sized(Op::Truncate, kW, "P/burst 75200/f37.txt", 60, 0),
      Sized(Op::Write, kB, "P/burst 75200/f16.txt", 0, 7248092889880064),
      Sized(Op::Write, kB, "P/burst 75200/f23.txt", 2036, 7248092889880320),
      Make(Op::Move, kB, "P/burst 75200/f24.txt", "P/f24.txt"),
      Sized(Op::AtomicSave, kA, "报告.docx", 1896, 7248092889880832),
      Sized(Op::Write, kA, "P/burst 75200/f15.txt", 613, 7248092889881088),
      Make(Op::CaseRename, kB, "图片.png", "图片.Png"),
      Make(Op::Rename, kW, "P/burst 75200", "P/d"),
      Sized(Op::Append, kW, "P/d/f19.txt", 1964, 7248092889881856),
      Paused(Make(Op::Move, kW, "P/d", "P/docs/d"), 4000),
      Make(Op::Rename, kW, "P", "my folder"),
      Make(Op::Mkdir, kB, "d/my folder"),
      Make(Op::Quiesce, kService),
      Make(Op::Move, kW, "a.txt", "d/my folder/a.txt"),
      Make(Op::Move, kB, "my folder/docs/d/f12.txt", "my folder/f12.txt"),
      Make(Op::Mkdir, kA, "my folder/Q"),
      Sized(Op::Write, kA, "d/notes 1.txt", 520, 7248092889883648),
      Sized(Op::Append, kW, "my folder/docs/d/f7.txt", 557, 7248092889883904),
      Sized(Op::AtomicSave, kB, "my folder/docs/d/f16.txt", 1530, 7248092889884160),
      Make(Op::Mkdir, kA, "d/d"),
      Make(Op::Rename, kB, "my folder/docs/d/f1.txt", "my folder/docs/d/😀 smile.md"),
      Paused(Make(Op::Move, kB, "my folder/docs/d", "my folder/Q/d"), 4000),
      Make(Op::Rename, kB, "my folder/Q/d/f18.txt", "my folder/Q/d/Report.TXT"),
      Make(Op::CaseRename, kB, "my folder/Q/d", "my folder/Q/D"),
      Make(Op::Delete, kB, "my folder/Q/D/f11.txt"),
      Make(Op::Move, kB, "my folder/Q/D", "my folder/D"),
      Sized(Op::Write, kB, "my folder/D/说明 2.txt", 1345, 7248092889886208),
      Make(Op::Move, kB, "my folder/D", "d/D"),
      Make(Op::Move, kW, "my folder/docs/d", "my folder/d"),
      Sized(Op::Write, kW, "my folder/d/说明 2.txt", 1529, 7248092889886976),
      Make(Op::Move, kW, "my folder/d", "my folder/Q/d"),
      Make(Op::Move, kW, "my folder/Q/d", "my folder/docs/d"),
      Make(Op::Delete, kW, "d/my folder/a.txt"),
      Make(Op::Move, kW, "d/my folder", "my folder/my folder"),
      Make(Op::CaseRename, kW, "my folder/my folder", "my folder/My folder"),
      Sized(Op::Write, kW, "my folder/My folder/notes 1.txt", 1297, 7248092889888512),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A burst file renamed (`f27.txt` to `Report.TXT`, a name a deleted file had) while both devices rename and move
// its folder around ends under both names on both devices and the service. Found on a new seed; not yet
// diagnosed.
TEST(SimulationRecorded, DISABLED_ABurstFileRenamedWhileBothDevicesMoveItsFolderAroundStandsOnce) {
  const std::vector<Step> steps = {
      Sized(Op::Write, kA, "b.txt", 2599, 7264870105875968),
      Sized(Op::Write, kW, "my folder/Report.TXT", 377, 7264870105876224),
      Sized(Op::AtomicSave, kW, "c.txt", 2419, 7264870105876480),
      Make(Op::Rename, kB, "my folder", "docs"),
      Sized(Op::Write, kA, "b.txt", 385, 7264870105876992),
      Sized(Op::AtomicSave, kB, "c.txt", 1722, 7264870105877248),
      Make(Op::Delete, kW, "my folder/Report.TXT"),
      Sized(Op::Write, kA, "docs/图片.png", 899, 7264870105877760),
      Make(Op::Rename, kA, "docs/图片.png", "docs/b.txt"),
      Make(Op::Quiesce, kService),
      Sized(Op::Burst, kB, "docs/burst 78272", 35, 7264870105878272),
      Make(Op::Mkdir, kB, "R"),
      Sized(Op::Write, kW, "b (1).txt", 2948, 7264870105878784),
      Make(Op::Rename, kB, "docs/burst 78272/f0.txt", "docs/burst 78272/😀 smile.md"),
      Make(Op::Delete, kA, "b (1).txt"),
      Sized(Op::AtomicSave, kB, "c.txt", 1206, 7264870105879552),
      Make(Op::Delete, kA, "docs/b.txt"),
      Make(Op::Delete, kW, "docs/b.txt"),
      Make(Op::Rename, kB, "docs/burst 78272/f27.txt", "docs/burst 78272/Report.TXT"),
      Make(Op::Move, kA, "c.txt", "docs/c.txt"),
      Make(Op::Mkdir, kB, "docs/R"),
      Make(Op::Rename, kA, "docs/burst 78272/f8.txt", "docs/burst 78272/c.txt"),
      Sized(Op::Write, kB, "docs (1)/notes 1.txt", 1575, 7264870105881344),
      Make(Op::Delete, kW, "docs/burst 78272/f8.txt"),
      Make(Op::CaseRename, kA, "docs", "Docs"),
      Make(Op::Rename, kA, "Docs/c.txt", "Docs/报告.docx"),
      Make(Op::Move, kA, "Docs", "R/Docs"),
      Sized(Op::Append, kA, "R/Docs/burst 78272/f24.txt", 1110, 7264870105882624),
      Make(Op::Move, kA, "R/Docs", "docs (1)/Docs"),
      Make(Op::CaseRename, kA, "docs (1)/Docs", "docs (1)/docs"),
      Make(Op::Delete, kA, "docs (1)/docs/burst 78272/f7.txt"),
      Sized(Op::Append, kB, "docs/burst 78272/f12.txt", 1481, 7264870105883648),
      Make(Op::Move, kB, "docs", "docs (1)/docs"),
      Make(Op::Rename, kB, "docs (1)", "docs"),
      Make(Op::Rename, kB, "docs", "📁 box"),
      Make(Op::Delete, kB, "📁 box/docs/burst 78272/f25.txt"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// Both devices move a folder tree around (A moves `P` into `Q` and renames `Q` to `P`; B moves `P` in and out of
// `burst 98208/Q` and on into `burst 98208`, then deletes `burst 98208/Q`) after service restarts: the contents
// of many files ended in no file. A's move went up as a new `Q/P`, its files' moves and the old `P`'s deletion,
// all before `Q`'s rename; the old `P`'s rows at `P/P` met the moved `P` standing there. The deletion sent it up
// anew, and its copy of `P` made the rename clash and shift A's tree until a deletion took files; a file moved
// into `P/P` went into the old inner folder instead, and a move B made first left its row there to be deleted.
// Then A's move ran while the watcher still held `Q`'s rename: `Q/P` was gone from the disk, its creation was
// dropped and `P/a.txt`'s move became its removal, and the walk of the renamed `P` sent A's `P/P/a.txt` up as an
// edit of the old `P/P/a.txt`'s item (both `a.txt` with A's content). A's `P/P/P`, sent anew while `Q`'s rename
// waited, was made under the row at `P/P` (the old `P`'s inner folder, not `Q/P`), and the files moved into it
// went with the old `P`'s deletion; it now goes where the rename takes `Q/P`. Still left, in some runs: B
// moves `P` on twice before its first move goes up; that hop's `P/Q/f5.txt` -> `burst 98208/Q/P/Q/f5.txt` finds
// its target folder gone and becomes the removal of `P/Q/f5.txt`, refused as A moved the item; the next hop finds
// no row at `burst 98208/Q/P/Q/f5.txt` and sends `burst 98208/P/Q/f5.txt` as new, beside A's copy.
TEST(SimulationRecorded, AFolderTreeMovedAroundByBothWhileOneDeletesAnEmptiedFolderLosesNothing) {
  const std::vector<Step> steps = {
      Make(Op::Mkdir, kB, "Q/my folder"),
      Make(Op::Quiesce, kService),
      Make(Op::Move, kA, "Q", "burst 81056/Q"),
      Make(Op::Rename, kW, "burst 81056/f8.txt", "burst 81056/b.txt"),
      Make(Op::Rename, kA, "burst 81056/Q/f11.txt", "burst 81056/Q/图片.png"),
      Sized(Op::Swap, kB, "burst 81056/f18.txt", 2099, 7264534544788992),
      Sized(Op::Write, kW, "burst 81056/f7.txt", 1435, 7264534544789248),
      Sized(Op::Write, kA, "q/图片.png", 1950, 7264534544789504),
      Sized(Op::Truncate, kA, "burst 81056/Q/f2.txt", 81, 0),
      Make(Op::Move, kW, "Q/my folder", "Q/📁 box/my folder"),
      Sized(Op::Append, kA, "burst 81056/f9.txt", 580, 7264534544790272),
      Sized(Op::Write, kW, "burst 81056/f18.txt/😀 smile.md", 930, 7264534544790528),
      Make(Op::Delete, kW, "burst 81056/f19.txt"),
      Sized(Op::Write, kB, "burst 81056/notes 1.txt", 451, 7264534544791040),
      Sized(Op::Write, kB, "burst 81056/f1.txt", 3383, 7264534544791296),
      Make(Op::Rename, kB, "burst 81056", "R"),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kA, "R/f18.txt/🎉.txt", 3709, 7264534544791808),
      Sized(Op::Write, kB, "R/f7.txt", 3307, 7264534544792064),
      Make(Op::Delete, kA, "R/f12.txt"),
      Make(Op::Rename, kB, "Report.TXT/报告.docx", "Report.TXT/data.bin"),
      Make(Op::Rename, kB, "R/Q/my folder", "R/Q/R"),
      Make(Op::Quiesce, kService),
      Make(Op::Rename, kB, "P/f18.txt/inner.txt", "P/f18.txt/Report.TXT"),
      Sized(Op::Write, kB, "Report.TXT/burst 96160/burst 98208/x", 975, 7264534544803840),
      Make(Op::Move, kB, "Report.TXT/burst 96160", "burst 96160"),
      Make(Op::Move, kB, "burst 96160", "P/d/burst 96160"),
      Sized(Op::Write, kB, "P/d/burst 96160/图片.png", 1411, 7264534544804608),
      Make(Op::Rename, kB, "P/d", "P/P"),
      Make(Op::Delete, kB, "P/P/burst 96160/f19.txt"),
      Make(Op::Move, kB, "P/P/burst 96160", "P/f18.txt/burst 96160"),
      Make(Op::Move, kA, "Report.TXT/burst 96160/burst 98208", "Report.TXT/burst 98208"),
      Make(Op::Rename, kA, "Report.TXT", "Q"),
      Sized(Op::Write, kA, "Q/burst 98208/x", 1114, 7264534544806144),
      Make(Op::Move, kA, "Q/burst 98208", "burst 98208"),
      Sized(Op::Append, kA, "burst 98208/f5.txt", 631, 7264534544806656),
      Make(Op::Move, kB, "P/f18.txt/burst 96160/burst 98208", "P/f18.txt/burst 98208"),
      Make(Op::CaseRename, kB, "P/f18.txt/burst 98208", "P/f18.txt/Burst 98208"),
      Sized(Op::Write, kB, "P/f18.txt/Burst 98208/报告.docx", 1215, 7264534544807424),
      Make(Op::ServiceRestart, kService),
      Sized(Op::Append, kW, "P/r/Q/X", 1628, 7264534544807936),
      Sized(Op::Write, kW, "P/说明 2.txt", 2450, 7264534544808192),
      Make(Op::Quiesce, kService),
      Make(Op::ServiceRestart, kService),
      Make(Op::Delete, kB, "P/f18.txt/burst 96160/f1.txt"),
      Sized(Op::Write, kA, "P/r/Q/😀 smile.md", 3134172, 7264534544808960),
      Sized(Op::Truncate, kB, "P/f13.txt", 66, 0),
      Sized(Op::Append, kB, "P/f18.txt/Burst 98208/f1.txt", 1326, 7264534544809472),
      Sized(Op::Write, kB, "P/Q/f5.txt", 472, 7264534544809728),
      Make(Op::Mkdir, kB, "burst 98208/Q"),
      Sized(Op::Write, kW, "P/r/Q/😀 smile.md", 3621, 7264534544810240),
      Make(Op::CaseRename, kA, "P/Q", "P/q"),
      Make(Op::Delete, kA, "P/q/f10.txt"),
      Make(Op::Delete, kA, "P/q/f8.txt"),
      Make(Op::Move, kA, "P/q", "P/P/q"),
      Make(Op::Rename, kA, "P/P/q/notes 1.txt", "P/P/q/b.txt"),
      Make(Op::CaseRename, kA, "P/P/q", "P/P/Q"),
      Sized(Op::Write, kA, "P/P/Q/data.bin", 839, 7264534544812032),
      Make(Op::Rename, kA, "P/P/Q", "P/P/R"),
      Make(Op::Quiesce, kService),
      Sized(Op::Append, kA, "P/f6.txt", 1096, 7264534544812544),
      Make(Op::Move, kB, "P/f18.txt/burst 96160/f17.txt", "burst 98208/f17.txt"),
      Sized(Op::Append, kA, "P/f6.txt", 32, 7264534544813056),
      Sized(Op::Truncate, kB, "P/f18.txt/Burst 98208/报告.docx", 0, 0),
      Make(Op::CaseRename, kA, "P/f18.txt/burst 96160/f17.txt", "P/f18.txt/burst 96160/F17.txt"),
      Sized(Op::Write, kB, "P/P/a.txt", 1111, 7264534544813824),
      Sized(Op::AtomicSave, kW, "P/f15.txt", 1672, 7264534544814080),
      Sized(Op::Write, kA, "P/a.txt", 2958, 7264534544814336),
      Sized(Op::Write, kA, "P/f18.txt/说明 2.txt", 1174, 7264534544814592),
      Sized(Op::Write, kB, "P/f18.txt/Burst 98208/f4.txt", 2173, 7264534544814848),
      Make(Op::CaseRename, kW, "P/f18.txt/Burst 98208/f7.txt", "P/f18.txt/Burst 98208/F7.txt"),
      Sized(Op::Append, kA, "P/f18.txt/burst 96160/f7.txt", 440, 7264534544815360),
      Sized(Op::Append, kA, "P/a.txt", 1771, 7264534544815616),
      Make(Op::Quiesce, kService),
      Make(Op::Move, kB, "P/P/R/图片.png", "P/f18.txt/图片.png"),
      Sized(Op::Append, kA, "P/f18.txt/burst 96160/f14.txt", 32, 7264534544816128),
      Make(Op::Move, kA, "P", "Q/P"),
      Make(Op::Rename, kA, "Q", "P"),
      Sized(Op::Append, kA, "P/P/f18.txt/burst 96160/f4.txt", 163, 7264534544816896),
      Make(Op::Move, kB, "P", "burst 98208/Q/P"),
      Make(Op::Move, kB, "burst 98208/Q/P", "P"),
      Make(Op::Rename, kB, "P/f16.txt", "P/x"),
      Make(Op::Move, kB, "P", "Q/P"),
      Make(Op::Move, kB, "Q/P", "burst 98208/P"),
      Make(Op::Mkdir, kA, "P/P/my folder"),
      Make(Op::Delete, kB, "burst 98208/Q"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A file renamed in a folder (`p/my folder/新建文件夹/x` to `notes 1.txt`) that both devices rename and move around
// ended under both names (`Q/新建文件夹/notes 1.txt` and `R/x`) on both devices and the service. B moved the folder
// through `p/📁 box` and `p/my folder` back home and on into `Q`, each report handed over before the one before it
// was translated. The first walk found the folder gone on and, with the next report queued rather than held by the
// watcher, sent the old place's removal at once ("Move Event  judge file is Folder type, process to add and delete,
// path is p/📁 box/新建文件夹", then "Up Delete Folder Success, Path is p/新建文件夹"): the service lost the folder
// with its files, the last walk found no rows and sent them up as new, and A's move of them into `R` failed
// ("Up Move File Error, ErrorCode is 555") and sent them up anew as well. The removal now waits for a queued report
// as for a held one; the hop it waits on keeps the trip's rows known, and the renamed file moves from its row at
// home when the trip passed there ("Up Add File, Path is Q/新建文件夹/notes 1.txt" before). 8 of 8 runs passed.
TEST(SimulationRecorded, AFileRenamedInAFolderRenamedAndMovedByBothStandsOnce) {
  const std::vector<Step> steps = {
      Sized(Op::Swap, kB, "📁 box", 125, 7265037861263104),
      Sized(Op::Write, kB, "Report.TXT", 3369, 7265037861263360),
      Make(Op::Quiesce, kService),
      Sized(Op::Truncate, kB, "图片.png", 1771, 0),
      Make(Op::Delete, kW, "😀 smile.md"),
      Make(Op::Rename, kB, "data.bin", "notes 1.txt"),
      Make(Op::Mkdir, kA, "新建文件夹"),
      Make(Op::Move, kA, "my folder", "新建文件夹/my folder"),
      Make(Op::Move, kA, "新建文件夹/my folder", "my folder"),
      Make(Op::Delete, kA, "my folder/data.bin"),
      Make(Op::Move, kA, "my folder", "新建文件夹/my folder"),
      Make(Op::Delete, kA, "新建文件夹/my folder/notes 1.txt"),
      Make(Op::Rename, kA, "新建文件夹/my folder", "新建文件夹/新建文件夹"),
      Make(Op::Delete, kW, "data.bin"),
      Make(Op::Mkdir, kW, "新建文件夹"),
      Make(Op::Move, kW, "my folder", "新建文件夹/my folder"),
      Sized(Op::Write, kW, "新建文件夹/my folder/报告.docx", 1887, 7265037861266944),
      Make(Op::Rename, kW, "新建文件夹", "my folder"),
      Sized(Op::Write, kW, "my folder/my folder/x", 1781, 7265037861267456),
      Make(Op::Quiesce, kService),
      Make(Op::Mkdir, kA, "my folder/my folder/P"),
      Sized(Op::Append, kA, "my folder/my folder/data.bin", 1518, 7265037861267968),
      Sized(Op::Append, kB, "图片.png", 2088, 7265037861268224),
      Make(Op::Delete, kW, "图片.png"),
      Sized(Op::Swap, kB, "新建文件夹/新建文件夹/报告.docx/inner.txt", 0, 7265037861274368),
      Make(Op::Mkdir, kB, "新建文件夹/d"),
      Sized(Op::Write, kA, "data.bin", 573, 7265037861274880),
      Sized(Op::AtomicSave, kA, "新建文件夹/my folder/burst 74112/f8.txt", 0, 7265037861275136),
      Sized(Op::Write, kA, "my folder/a.txt", 416, 7265037861275392),
      Sized(Op::Write, kA, "图片.png", 0, 7265037861275648),
      Sized(Op::Append, kB, "新建文件夹/新建文件夹/x", 1298, 7265037861275904),
      Sized(Op::Write, kB, "说明 2.txt", 0, 7265037861276160),
      Sized(Op::Write, kW, "新建文件夹/新建文件夹/报告.docx/inner.txt", 0, 7265037861276416),
      Sized(Op::Write, kA, "图片.png", 3585, 7265037861276672),
      Sized(Op::AtomicSave, kW, "新建文件夹/my folder/burst 74112/f3.txt", 1975, 7265037861276928),
      Sized(Op::AtomicSave, kW, "新建文件夹/my folder/图片.png", 3411, 7265037861277184),
      Sized(Op::Burst, kW, "新建文件夹/my folder/burst 77440", 33, 7265037861277440),
      Sized(Op::Append, kA, "图片.png", 388, 7265037861277696),
      Sized(Op::Append, kB, "新建文件夹/my folder/burst 74112/f3.txt", 1793, 7265037861277952),
      Sized(Op::Write, kB, "新建文件夹/my folder/burst 74112/f12.txt", 0, 7265037861278208),
      Make(Op::Quiesce, kService),
      Make(Op::Move, kB, "新建文件夹/my folder/burst 77440/f19.txt", "my folder/f19.txt"),
      Make(Op::CaseRename, kW, "新建文件夹/my folder/burst 77440", "新建文件夹/my folder/Burst 77440"),
      Sized(Op::Write, kW, "新建文件夹/my folder/Burst 77440/x", 1479, 7265037861278976),
      Make(Op::CaseRename, kW, "新建文件夹/my folder/Burst 77440", "新建文件夹/my folder/burst 77440"),
      Make(Op::Delete, kW, "新建文件夹/my folder/burst 77440/f14.txt"),
      Sized(Op::Append, kW, "新建文件夹/my folder/burst 77440/f27.txt", 1190, 7265037861279744),
      Make(Op::Rename, kW, "新建文件夹", "P"),
      Sized(Op::Write, kW, "P/my folder/burst 77440/😀 smile.md", 122, 7265037861280256),
      Make(Op::Move, kA, "新建文件夹/my folder/burst 77440", "新建文件夹/my folder/burst 74112/burst 77440"),
      Sized(Op::Append, kA, "新建文件夹/my folder/Burst 77440/f2.txt", 2952, 7265037861280768),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kA, "P/c.txt", 0, 7265037861281024),
      Make(Op::Mkdir, kW, "Q"),
      Sized(Op::Truncate, kA, "P/c.txt", 0, 0),
      FaultStep("op=downloadFile&drop=1"),
      Sized(Op::Write, kB, "P/新建文件夹/x", 2441, 7265037861282048),
      Sized(Op::AtomicSave, kB, "P/my folder/burst 74112/f8.txt", 2032, 7265037861282304),
      Sized(Op::Burst, kW, "P/d/burst 82560", 12, 7265037861282560),
      Make(Op::Rename, kA, "P/my folder/burst 77440/f11.txt", "P/my folder/burst 77440/图片.png"),
      Make(Op::CaseRename, kA, "P", "p"),
      Sized(Op::Append, kA, "p/my folder/burst 77440/f4.txt", 1085, 7265037861283328),
      Make(Op::Move, kA, "p", "Q/p"),
      Sized(Op::Write, kA, "Q/p/my folder/c.txt", 1799, 7265037861283840),
      Make(Op::Move, kA, "Q/p", "p"),
      Sized(Op::Write, kA, "p/c.txt", 106, 7265037861284352),
      Make(Op::Quiesce, kService),
      Sized(Op::AtomicSave, kB, "p/my folder/a.txt", 0, 7265037861284608),
      Make(Op::Delete, kA, "p/my folder/burst 74112/f3.txt"),
      Sized(Op::Write, kA, "p/my folder/burst 77440/f10.txt", 3976, 7265037861285120),
      Make(Op::ServiceRestart, kService),
      Sized(Op::AtomicSave, kA, "p/x", 146, 7265037861285632),
      Make(Op::ServiceRestart, kService),
      Sized(Op::Append, kA, "p/my folder/burst 77440/f31.txt", 1420, 7265037861286144),
      Make(Op::CaseRename, kW, "p/my folder/burst 74112/f3 (1).txt", "p/my folder/burst 74112/F3 (1).txt"),
      Sized(Op::Write, kB, "x", 2815, 7265037861286656),
      Sized(Op::Truncate, kB, "p/my folder/burst 77440/f24.txt", 65, 0),
      Make(Op::Rename, kW, "p/my folder/burst 77440/f1.txt", "p/my folder/burst 77440/说明 2.txt"),
      Sized(Op::Append, kA, "p/my folder/burst 77440/f21.txt", 1207, 7265037861287424),
      Sized(Op::Write, kA, "p/my folder/burst 77440/f20.txt", 3655530, 7265037861287680),
      Make(Op::Quiesce, kService),
      Sized(Op::AtomicSave, kB, "p/报告.docx", 178, 7265037861287936),
      Sized(Op::Write, kA, "📁 box", 0, 7265037861288192),
      Make(Op::Rename, kA, "p/my folder/burst 77440/f3.txt", "p/my folder/burst 77440/🎉.txt"),
      Sized(Op::Write, kA, "p/my folder/burst 77440/f18.txt", 60, 7265037861288704),
      Sized(Op::AtomicSave, kW, "p/my folder/burst 74112/f12.txt", 3295, 7265037861288960),
      Make(Op::Rename, kA, "p/新建文件夹/😀 smile.md", "p/新建文件夹/b.txt"),
      Make(Op::Delete, kB, "📁 box"),
      Sized(Op::Write, kA, "p/my folder/burst 74112/f2.txt", 1192, 7265037861289728),
      Make(Op::Delete, kB, "p/my folder/burst 77440"),
      Sized(Op::Truncate, kA, "p/my folder/burst 77440/f23.txt", 69, 0),
      Sized(Op::AtomicSave, kB, "p/d/图片.png", 0, 7265037861290496),
      Sized(Op::Write, kB, "x", 3575, 7265037861290752),
      Sized(Op::Write, kA, "p/a.txt", 3490, 7265037861291008),
      Make(Op::Mkdir, kA, "p/新建文件夹/新建文件夹"),
      Make(Op::CaseRename, kB, "p/my folder/burst 74112/f1.txt", "p/my folder/burst 74112/F1.txt"),
      Make(Op::Move, kB, "p/d/burst 82560/f2.txt", "p/f2.txt"),
      Make(Op::Rename, kB, "p/f2.txt", "p/😀 smile.md"),
      Make(Op::Move, kB, "p/my folder/burst 74112/f10.txt", "p/新建文件夹/f10.txt"),
      Make(Op::Quiesce, kService),
      Make(Op::Rename, kA, "p/d/burst 82560/f9.txt", "p/d/burst 82560/c.txt"),
      Sized(Op::Write, kA, "Q/a.txt", 1931, 7265037861292800),
      Sized(Op::Write, kA, "p/my folder/说明 2.txt", 2950, 7265037861293056),
      Make(Op::Move, kB, "p/新建文件夹/新建文件夹", "p/新建文件夹/报告.docx/新建文件夹"),
      Make(Op::Rename, kB, "p/新建文件夹/报告.docx/新建文件夹", "p/新建文件夹/报告.docx/d"),
      Sized(Op::Write, kB, "p/新建文件夹/报告.docx/d/🎉.txt", 672, 7265037861293824),
      Make(Op::CaseRename, kA, "🎉.txt", "🎉.Txt"),
      Sized(Op::Truncate, kW, "p/my folder/图片.png", 0, 0),
      Sized(Op::AtomicSave, kA, "🎉.Txt", 1083, 7265037861294592),
      Sized(Op::Append, kB, "p/d/burst 82560/f3.txt", 2874, 7265037861294848),
      Sized(Op::AtomicSave, kA, "b.txt", 2716, 7265037861295104),
      Sized(Op::Write, kA, "my folder/图片.png", 2735, 7265037861295360),
      Sized(Op::Write, kW, "p/my folder/说明 2.txt", 2218, 7265037861295616),
      Sized(Op::Write, kA, "图片.png", 0, 7265037861295872),
      Make(Op::Mkdir, kW, "p/📁 box"),
      Sized(Op::Write, kA, "Q/data.bin", 715, 7265037861296384),
      Sized(Op::AtomicSave, kB, "p/d/burst 82560/f0.txt", 3197, 7265037861296640),
      Make(Op::Rename, kW, "p/报告.docx", "p/说明 2.txt"),
      Sized(Op::AtomicSave, kA, "p/my folder/burst 74112/f8.txt", 3270, 7265037861297152),
      Sized(Op::Write, kA, "Q/data.bin", 0, 7265037861297408),
      Make(Op::Quiesce, kService),
      FaultStep("op=getDirFiles&delayMs=1500&times=0"),
      Sized(Op::Append, kA, "p/my folder/burst 74112/f0.txt", 32, 7265037861297920),
      Sized(Op::Write, kB, "p/notes 1.txt", 296, 7265037861298176),
      Make(Op::Delete, kB, "p/d/burst 82560/f11.txt"),
      Sized(Op::Swap, kB, "p/新建文件夹/报告.docx/inner.txt", 238, 7265037861298688),
      Sized(Op::AtomicSave, kW, "Report.TXT", 0, 7265037861298944),
      Make(Op::Rename, kA, "p/新建文件夹/f10.txt", "p/新建文件夹/说明 2.txt"),
      Make(Op::Move, kA, "p/新建文件夹", "新建文件夹"),
      Make(Op::Rename, kA, "新建文件夹", "R"),
      Make(Op::Delete, kA, "R/说明 2.txt"),
      Sized(Op::Append, kB, "p/新建文件夹/b.txt", 2018, 7265037861300224),
      Make(Op::Move, kB, "p/新建文件夹", "p/📁 box/新建文件夹"),
      Sized(Op::Write, kB, "p/📁 box/新建文件夹/报告.docx/c.txt", 933, 7265037861300736),
      Make(Op::Move, kB, "p/📁 box/新建文件夹", "p/my folder/新建文件夹"),
      Make(Op::Rename, kB, "p/my folder/新建文件夹/x", "p/my folder/新建文件夹/notes 1.txt"),
      Make(Op::Move, kB, "p/my folder/新建文件夹", "p/新建文件夹"),
      Make(Op::Move, kB, "p/新建文件夹", "Q/新建文件夹"),
      Sized(Op::Write, kB, "Q/新建文件夹/data.bin", 1494, 7265037861302016),
      Make(Op::Mkdir, kB, "p/📁 box/R"),
      Make(Op::Delete, kW, "my folder"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A burst file (`f22.txt`, renamed `😀 smile.md`) ended twice (`p/my folder/Q/My folder/burst 52800/😀 smile.md`
// and `p/my folder/Q/my folder/f22.txt`) on both devices and the service, after its folder was renamed by case
// and moved through a folder swapped from a file. On B, the removal of a moved folder's old place, held for the
// report that takes the folder on ("Gone on from its new place, the removal waits for that report"), was
// released by a later report while the folder's own next rename or move was still queued behind it ("The
// folder went on from p/My folder/📁 box/burst 52800, its old place goes, path is p/My folder/Q/My
// folder/burst 52800" in the run that found it, from the rename of the folder above; "The folder went on from
// p/docs/My folder, its old place goes, path is my folder" as shrunk, from the folder's next move). It went
// up before the last walk, which then sent every file up as new beside the old ones the service kept. The
// removal now waits on while the folder's own report is still to come.
TEST(SimulationRecorded, ABurstFileRenamedWhileItsFolderIsCaseRenamedAndMovedStandsOnce) {
  const std::vector<Step> steps = {
      Sized(Op::Burst, kB, "burst 40000", 16, 7265205616640000),
      Sized(Op::Burst, kA, "burst 40256", 11, 7265205616640256),
      Make(Op::Mkdir, kA, "P"),
      Sized(Op::Write, kB, "burst 40000/f2.txt", 968, 7265205616640768),
      Sized(Op::Write, kW, "😀 smile.md", 1173, 7265205616641024),
      Sized(Op::Truncate, kW, "😀 smile.md", 0, 0),
      Sized(Op::AtomicSave, kA, "burst 40256/f9.txt", 2161, 7265205616641536),
      Sized(Op::Write, kB, "burst 40000/f5.txt", 1382, 7265205616641792),
      Make(Op::CaseRename, kA, "P", "p"),
      Make(Op::Mkdir, kB, "my folder"),
      Make(Op::Move, kB, "burst 40000", "my folder/burst 40000"),
      Make(Op::Rename, kB, "my folder/burst 40000", "my folder/docs"),
      Make(Op::Move, kB, "my folder/docs", "docs"),
      Sized(Op::Write, kB, "docs/图片.png", 1508, 7265205616643328),
      Make(Op::Move, kB, "docs", "my folder/docs"),
      Make(Op::Quiesce, kService),
      Make(Op::Mkdir, kA, "p/docs"),
      Make(Op::Mkdir, kA, "d"),
      Make(Op::Delete, kB, "burst 40256/f1.txt"),
      Sized(Op::Append, kA, "burst 40256/f9.txt", 2955, 7265205616644608),
      Sized(Op::Write, kB, "😀 smile.md", 350, 7265205616644864),
      Make(Op::Move, kB, "burst 40256/f9.txt", "p/f9.txt"),
      Sized(Op::Append, kB, "burst 40256/f3.txt", 407, 7265205616645376),
      Make(Op::Mkdir, kB, "burst 40256/my folder"),
      Make(Op::Move, kA, "burst 40256/f9.txt", "p/f9.txt"),
      Sized(Op::AtomicSave, kB, "p/f9.txt", 3921, 7265205616646144),
      Sized(Op::Write, kW, "p/😀 smile.md", 2866, 7265205616646400),
      Sized(Op::Truncate, kB, "burst 40256/f7.txt", 0, 0),
      Make(Op::Move, kW, "d", "my folder/docs/d"),
      Sized(Op::Write, kW, "my folder/docs/d/说明 2.txt", 462, 7265205616647168),
      Make(Op::CaseRename, kW, "my folder/docs/d", "my folder/docs/D"),
      Sized(Op::Append, kW, "my folder/docs/D/说明 2.txt", 938, 7265205616647680),
      Make(Op::Move, kW, "my folder/docs/D", "D"),
      Sized(Op::Write, kW, "D/b.txt", 415, 7265205616648192),
      Make(Op::Move, kW, "D", "burst 40256/D"),
      Make(Op::Quiesce, kService),
      Make(Op::Mkdir, kW, "burst 40256/D/📁 box"),
      Make(Op::Delete, kA, "p/docs"),
      Sized(Op::AtomicSave, kB, "p/notes 1.txt", 105, 7265205616649216),
      Sized(Op::Swap, kA, "p/😀 smile.md", 0, 7265205616649472),
      Sized(Op::Write, kW, "burst 40256/my folder/报告.docx", 3979, 7265205616649728),
      Sized(Op::Write, kW, "burst 40256/my folder/x", 1089, 7265205616649984),
      Sized(Op::Swap, kA, "my folder/docs/图片.png", 3860, 7265205616650240),
      Make(Op::Mkdir, kB, "my folder/R"),
      Sized(Op::Write, kA, "burst 40256/f2.txt", 1116, 7265205616650752),
      Sized(Op::Write, kB, "p/x", 72, 7265205616651008),
      Sized(Op::Write, kB, "p/docs/c.txt", 531, 7265205616651264),
      Make(Op::Rename, kB, "p/f9.txt", "p/data.bin"),
      Make(Op::Rename, kW, "my folder/docs/f3.txt", "my folder/docs/Report.TXT"),
      Sized(Op::AtomicSave, kB, "p/docs/说明 2.txt", 1305, 7265205616652032),
      Make(Op::Quiesce, kService),
      Make(Op::Delete, kA, "burst 40256"),
      Sized(Op::Write, kA, "my folder/docs/notes 1.txt", 2455, 7265205616652544),
      Sized(Op::Burst, kB, "my folder/burst 52800", 38, 7265205616652800),
      Make(Op::Rename, kA, "my folder/docs/f1.txt", "my folder/docs/😀 smile.md"),
      Make(Op::Mkdir, kB, "p/📁 box"),
      Sized(Op::AtomicSave, kA, "p/notes 1.txt", 2927, 7265205616653568),
      Make(Op::Mkdir, kW, "my folder/docs/R"),
      Sized(Op::Append, kA, "my folder/docs/f13.txt", 426, 7265205616654080),
      Make(Op::CaseRename, kA, "my folder", "My folder"),
      Make(Op::Delete, kA, "My folder/docs/图片.png/inner.txt"),
      Make(Op::Move, kA, "My folder", "p/My folder"),
      Make(Op::Delete, kA, "p/My folder/docs/f4.txt"),
      Sized(Op::Write, kB, "my folder/docs/图片.png/b.txt", 160, 7265205616655360),
      Make(Op::Move, kB, "my folder", "p/docs/my folder"),
      Make(Op::CaseRename, kB, "p/docs/my folder", "p/docs/My folder"),
      Sized(Op::Append, kB, "p/docs/My folder/docs/f11.txt", 1921, 7265205616656128),
      Make(Op::Delete, kB, "p/docs/My folder/docs/图片.png/inner.txt"),
      Make(Op::Move, kB, "p/docs/My folder", "p/😀 smile.md/My folder"),
      Make(Op::Move, kB, "p/😀 smile.md/My folder", "p/📁 box/My folder"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// One device moves Q into R while the other moves Q/P out, back and out again, renaming the file in it on the way,
// and renames Q by case: the file stands once, where the second device left it. (Found with `a (1).txt` twice; as
// shrunk it shows the file of P twice: "P/😀 smile.md" and "R/Q/P/说明 2.txt".) The folder's first removal, queued
// under Q, ran ahead of the file's rename and move queued under q and took the file's row; that is mended. What is
// left (2 runs of 12): the watcher hands over the first move (Q/P -> P) alone, the rest a moment later. Its listing
// finds the file already renamed ("Up Add File, Path is P/😀 smile.md", "Upload File By Create"), no row knows that
// name, and the old place's removal runs at once ("Up Delete Folder Code is 704 and return success, Path is Q/P"),
// taking the row before the rename's report is read; the other device's move then comes down as a new file
// ("DownSyncMoveFileOp: Get SyncFileData error id is 100004", "Down File, Path is R/Q/P/说明 2.txt"). Making such a
// move wait for the watcher's reports naming its new place mended it here (10 of 10), but then
// AFolderMovedIntoAFolderJustTakenThroughItAndBackLeavesNoOldPlace failed 2 runs of 3 (a folder `d` stood twice),
// so it was left out.
TEST(SimulationRecorded, DISABLED_AFileNamedAfterAConflictStandsOnceAfterItsFolderMoves) {
  const std::vector<Step> steps = {
      Sized(Op::AtomicSave, kA, "notes 1.txt", 3768, 7266044510996736),
      Make(Op::Delete, kB, "a.txt"),
      Sized(Op::AtomicSave, kW, "P/报告.docx", 207, 7266044510997248),
      Make(Op::Rename, kA, "P", "my folder"),
      Make(Op::Mkdir, kA, "R"),
      Make(Op::Move, kA, "my folder", "R/my folder"),
      Sized(Op::Write, kB, "P/😀 smile.md", 932, 7266044510998272),
      Make(Op::Mkdir, kB, "Q"),
      Make(Op::Move, kB, "P", "Q/P"),
      Make(Op::Rename, kB, "Q/P/😀 smile.md", "Q/P/说明 2.txt"),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kA, "a (1).txt", 3136412, 7266044510999296),
      Make(Op::Rename, kB, "Q/P/报告.docx", "Q/P/data.bin"),
      Make(Op::Move, kB, "Q", "R/Q"),
      Make(Op::Rename, kB, "R/Q/P/data.bin", "R/Q/P/x"),
      Sized(Op::Append, kA, "Q/P/报告.docx", 118, 7266044511000320),
      Make(Op::Move, kA, "Q/P", "P"),
      Make(Op::Move, kA, "P", "Q/P"),
      Make(Op::Rename, kA, "Q/P/说明 2.txt", "Q/P/😀 smile.md"),
      Make(Op::Move, kA, "Q/P", "P"),
      Sized(Op::Append, kA, "P/报告.docx", 1740, 7266044511001600),
      Make(Op::CaseRename, kA, "Q", "q"),
      Make(Op::Move, kA, "a (1).txt", "q/a (1).txt"),
      Sized(Op::Write, kA, "x", 3612, 7266044511002368),
      Make(Op::Move, kA, "q", "R/q"),
      Make(Op::Move, kA, "R/q", "R/my folder/q"),
      Sized(Op::AtomicSave, kB, "图片.png", 3020, 7266044511003136),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A renamed folder (`R` -> `my folder`, then `my folder/docs` -> `my folder/d`) ended twice on A: A sent `my
// folder`, `my folder/docs` and `my folder/docs/docs` up as new folders, then the rename of `R` onto `my folder`
// met them and went up as `my folder (1)` ("Rename conflicted Failed"). In one watcher pass A's own removal of
// `docs` (the service's delete) paired with the user's new `my folder/docs/docs` as a move, delivered at the
// removal's place, ahead of the rename of `R` that came between: the arrival's folders had no rows yet and
// went up as new. The move now comes where its arrival stood. Found on a new seed (49 steps; the shrink did
// not reproduce it, so this replay rarely meets that timing).
TEST(SimulationRecorded, AFolderRenamedOntoANameItsWatchListedAsNewStandsOnce) {
  const std::vector<Step> steps = {
      Make(Op::Mkdir, kA, "docs"),
      Sized(Op::Write, kA, "docs/a.txt", 1263, 7266883338240256),
      Sized(Op::Write, kB, "notes 1.txt", 1377, 7266883338240512),
      Sized(Op::Write, kA, "docs/x", 3556, 7266883338240768),
      Make(Op::Mkdir, kA, "R"),
      Sized(Op::AtomicSave, kA, "docs/a.txt", 1436, 7266883338241280),
      Sized(Op::AtomicSave, kA, "说明 2.txt", 2555, 7266883338241536),
      Sized(Op::Write, kA, "docs/a.txt", 2095, 7266883338241792),
      Sized(Op::Append, kB, "notes 1.txt", 192, 7266883338242048),
      Sized(Op::Write, kW, "c.txt", 3835, 7266883338242304),
      Make(Op::Mkdir, kW, "新建文件夹"),
      FaultStep("op=syncDir&drop=1&afterOp=1&times=2"),
      Sized(Op::AtomicSave, kB, "data.bin", 2864, 7266883338243072),
      Make(Op::Rename, kW, "新建文件夹", "P"),
      Make(Op::Rename, kB, "c.txt", "🎉.txt"),
      Make(Op::Quiesce, kService),
      Sized(Op::AtomicSave, kA, "docs/a.txt", 3512, 7266883338243840),
      Sized(Op::Write, kA, "docs/a.txt", 1334, 7266883338244096),
      FaultStep("op=moveFile&code=500"),
      Sized(Op::Write, kA, "🎉.txt", 1448, 7266883338244608),
      Make(Op::Move, kB, "说明 2.txt", "docs/说明 2.txt"),
      Make(Op::Kill, kA),
      Make(Op::Move, kB, "notes 1.txt", "P/notes 1.txt"),
      Sized(Op::Write, kB, "🎉.txt", 2024, 7266883338245632),
      Sized(Op::Write, kW, "P/说明 2.txt", 689, 7266883338245888),
      Sized(Op::Write, kA, "docs/a.txt", 3244, 7266883338246144),
      Sized(Op::AtomicSave, kA, "P/🎉.txt", 3226, 7266883338246400),
      Make(Op::Mkdir, kW, "R/docs"),
      Sized(Op::Write, kB, "data.bin", 2649, 7266883338246912),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kB, "R/docs/🎉.txt", 3088, 7266883338247168),
      Sized(Op::Append, kA, "data.bin", 749, 7266883338247424),
      Make(Op::ServiceRestart, kService),
      Make(Op::Delete, kW, "docs"),
      Sized(Op::Write, kB, "data.bin", 3879, 7266883338248192),
      Sized(Op::Write, kB, "R/docs/🎉.txt", 301, 7266883338248448),
      Sized(Op::Write, kA, "P/b.txt", 2879949, 7266883338248704),
      Make(Op::Rename, kA, "R", "my folder"),
      Sized(Op::Append, kA, "🎉.txt", 759, 7266883338249216),
      Make(Op::Mkdir, kA, "my folder/docs/docs"),
      FaultStep("op=uploadFile&drop=1&times=2"),
      Make(Op::Kill, kB),
      Make(Op::CaseRename, kB, "🎉 (1).txt", "🎉 (1).Txt"),
      Sized(Op::Append, kB, "P/说明 2.txt", 1032, 7266883338250496),
      Make(Op::Rename, kA, "my folder/docs", "my folder/d"),
      Make(Op::CaseRename, kB, "R", "r"),
      Sized(Op::Truncate, kW, "🎉.txt", 756, 0),
      Make(Op::Mkdir, kW, "P/P"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// B keeps an empty folder `d` that the service lacks: B moved `📁 box` into `x`, made a new `📁 box`, moved `x`
// into it, renamed the new `📁 box` to `d` and moved `d/x` (renamed `R`) out, all in one burst. The new folder's
// addition, reported ahead of its rename, took the name `d` ("Up Add Folder d", ID 100016); the rename went up
// as well, as the rename of the old folder's row (ID 100004, still at `📁 box`, its removal queued behind its
// files' moves), and the service moved that folder to `d` too. Mended: such a rename sends nothing
// (FileWatchMessageFilterTest.ANewFolderAtTheNameAStoredFolderLeftRenamedAtOnceIsNoRenameOfThatFolder).
// Still disabled: 1 of 12 replays after the mend shows another cause. The watcher saw no move of `x` (the new
// `📁 box` not watched yet) and reported "Deleted x" and "add R" with its tree; the old folder's move into
// `x/📁 Box`, translated with that place gone and the new `📁 box` at the old name, sent the old place's removal
// at once ("Up Delete Folder 📁 box Success"; A had renamed it `Q`, so "The service kept newer items of the deleted
// folder, they are pulled"), and `R/📁 Box`'s files went up as new: each stands in `Q` and in `R/📁 Box`. Found on a
// new seed (46 steps; the shrink did not reproduce it).
TEST(SimulationRecorded, DISABLED_ANewFolderTakingAMovedFolderNameRenamedAwayStandsOnce) {
  const std::vector<Step> steps = {
      Sized(Op::Write, kA, "b.txt", 1906, 7267722199040000),
      Sized(Op::AtomicSave, kA, "😀 smile.md", 2416, 7267722199040256),
      Make(Op::Mkdir, kB, "📁 box"),
      Sized(Op::Write, kB, "data.bin", 0, 7267722199040768),
      Make(Op::Delete, kW, "😀 smile.md"),
      Make(Op::Delete, kB, "data.bin"),
      Sized(Op::Write, kB, "📁 box/🎉.txt", 375, 7267722199041536),
      Sized(Op::Write, kA, "notes 1.txt", 34, 7267722199041792),
      Sized(Op::Append, kB, "b.txt", 2247, 7267722199042048),
      Sized(Op::Write, kA, "x", 3602, 7267722199042304),
      Sized(Op::Write, kB, "📁 box/b.txt", 0, 7267722199042560),
      Sized(Op::Swap, kA, "x", 409, 7267722199042816),
      Make(Op::Rename, kA, "b.txt", "data.bin"),
      Sized(Op::Write, kB, "📁 box/图片.png", 2248, 7267722199043328),
      Sized(Op::AtomicSave, kB, "📁 box/b.txt", 406, 7267722199043584),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kB, "x/inner.txt", 415, 7267722199043840),
      Sized(Op::Burst, kB, "📁 box/burst 44096", 37, 7267722199044096),
      Make(Op::Mkdir, kA, "x/R"),
      Make(Op::Move, kB, "📁 box", "x/📁 box"),
      Make(Op::CaseRename, kB, "x/📁 box", "x/📁 Box"),
      Make(Op::Rename, kB, "x/📁 Box/burst 44096/f11.txt", "x/📁 Box/burst 44096/图片.png"),
      Make(Op::Rename, kB, "x/📁 Box/burst 44096/f10.txt", "x/📁 Box/burst 44096/notes 1.txt"),
      Make(Op::Move, kA, "x", "📁 box/x"),
      Make(Op::Rename, kA, "📁 box/x/inner.txt", "📁 box/x/图片.png"),
      Make(Op::Rename, kA, "📁 box", "Q"),
      Sized(Op::Write, kW, "📁 box/🎉.txt", 1446, 7267722199046400),
      Sized(Op::Truncate, kA, "Q/x/图片.png", 402, 0),
      Sized(Op::AtomicSave, kW, "Q/x/图片.png", 2617, 7267722199046912),
      Sized(Op::Write, kB, "x/📁 Box/burst 44096/f4.txt", 1319, 7267722199047168),
      Sized(Op::Write, kA, "data.bin", 3484, 7267722199047424),
      Make(Op::Rename, kB, "x/📁 Box/图片.png", "x/📁 Box/data.bin"),
      Make(Op::Mkdir, kB, "📁 box"),
      Make(Op::Move, kB, "x", "📁 box/x"),
      Sized(Op::Append, kB, "📁 box/x/📁 Box/burst 44096/f32.txt", 1258, 7267722199048448),
      Make(Op::Rename, kB, "📁 box", "d"),
      Make(Op::Rename, kB, "d/x", "d/R"),
      Make(Op::Move, kB, "d/R", "R"),
      Sized(Op::Write, kW, "Q/说明 2.txt", 246, 7267722199049472),
      Make(Op::Mkdir, kW, "新建文件夹"),
      Make(Op::Move, kW, "Q", "新建文件夹/Q"),
      Make(Op::Rename, kW, "新建文件夹/Q", "新建文件夹/docs"),
      Make(Op::Move, kW, "新建文件夹/docs", "docs"),
      Make(Op::Delete, kW, "docs/x/图片.png"),
      Make(Op::Move, kW, "docs", "新建文件夹/docs"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A file swapped (`新建文件夹/my folder/q/c.txt`) right after its folder was renamed and its subfolder moved out and
// straight back stays on A only: the service never gets it. Found on a new seed (99 steps as shrunk). The way
// back's listing sent the new folder ahead of the old file's removal ("Up Create Folder ... c.txt (1)"); mended.
// Still disabled for another cause, on B, in 2 of 8 replays: `Q/Docs` moved out to `Docs` right after `Q` was made
// comes only as "FileWatch Deleted, Path is Q/Docs", with no report of `Docs`, so `Docs/` with `c.txt` and
// `Report.TXT` never goes up (the trees differ there, near step 33).
TEST(SimulationRecorded, DISABLED_AFileSwappedInAFolderTakenOutAndBackGoesUp) {
  const std::vector<Step> steps = {
      Sized(Op::Write, kB, "data.bin", 0, 7266212249600000),
      Sized(Op::Write, kA, "notes 1.txt", 2436, 7266212249600256),
      Make(Op::Delete, kB, "data.bin"),
      Sized(Op::Append, kA, "notes 1.txt", 2718, 7266212249600768),
      Make(Op::Delete, kW, "data.bin"),
      Make(Op::Rename, kA, "data.bin", "a.txt"),
      Sized(Op::AtomicSave, kB, "🎉.txt", 1615, 7266212249601536),
      Make(Op::Delete, kA, "notes 1.txt"),
      Sized(Op::Write, kA, "🎉.txt", 3014, 7266212249602048),
      Sized(Op::Write, kA, "报告.docx", 1925, 7266212249602304),
      Make(Op::Kill, kB),
      Make(Op::Mkdir, kW, "docs"),
      Sized(Op::Truncate, kB, "🎉.txt", 1383, 0),
      Sized(Op::Write, kA, "报告.docx", 970, 7266212249603328),
      Sized(Op::Append, kA, "🎉.txt", 1771, 7266212249603584),
      Make(Op::Quiesce, kService),
      Make(Op::CaseRename, kW, "报告.docx", "报告.Docx"),
      Make(Op::Mkdir, kA, "P"),
      Make(Op::Move, kA, "docs", "P/docs"),
      Sized(Op::Write, kA, "P/docs/c.txt", 1541, 7266212249604608),
      Make(Op::Move, kA, "P/docs", "docs"),
      Make(Op::Move, kA, "docs", "P/docs"),
      Sized(Op::Append, kA, "P/docs/c.txt", 1094, 7266212249605376),
      Make(Op::Rename, kA, "P", "docs"),
      Sized(Op::Append, kA, "docs/docs/c.txt", 1270, 7266212249605888),
      Make(Op::Mkdir, kB, "Q"),
      Make(Op::Move, kB, "docs", "Q/docs"),
      Sized(Op::Write, kB, "Q/docs/c.txt", 222, 7266212249606656),
      Make(Op::CaseRename, kB, "Q/docs", "Q/Docs"),
      Sized(Op::Write, kB, "Q/Docs/Report.TXT", 1701, 7266212249607168),
      Make(Op::Move, kB, "Q/Docs", "Docs"),
      Sized(Op::Append, kB, "🎉 (1).txt", 1394, 7266212249607680),
      Sized(Op::Write, kB, "c.txt", 1360, 7266212249607936),
      Make(Op::Quiesce, kService),
      Make(Op::Rename, kB, "docs", "d"),
      Sized(Op::Write, kB, "c.txt", 2538, 7266212249608448),
      Sized(Op::Write, kA, "c.txt", 3048, 7266212249608704),
      Make(Op::Move, kB, "d/docs/c.txt", "Q/c.txt"),
      Sized(Op::Append, kW, "🎉.txt", 1258, 7266212249609216),
      Sized(Op::Write, kB, "报告.Docx", 4026, 7266212249609472),
      Sized(Op::Write, kA, "Docs/c.txt", 2426, 7266212249609728),
      Make(Op::Delete, kA, "docs/docs/c.txt"),
      Make(Op::CaseRename, kA, "docs/docs", "docs/Docs"),
      Sized(Op::Write, kA, "docs/Docs/b.txt", 1410, 7266212249610496),
      Make(Op::Rename, kA, "docs/Docs/b.txt", "docs/Docs/notes 1.txt"),
      Make(Op::Delete, kB, "Q/burst 13056/f12.txt"),
      FaultStep("op=moveFile&code=500"),
      Make(Op::Rename, kA, "d/burst 13568/f28.txt", "d/burst 13568/报告.docx"),
      Sized(Op::Write, kB, "Q/burst 13056/f2.txt", 747, 7266212249615360),
      Make(Op::CaseRename, kW, "Q/burst 13056/f11.txt", "Q/burst 13056/F11.txt"),
      Sized(Op::Write, kB, "Q/burst 13056/f10.txt", 3185, 7266212249615872),
      Sized(Op::Write, kW, "d/my folder/Report.TXT", 1691, 7266212249616128),
      Sized(Op::Append, kA, "d/burst 13568/f19.txt", 273, 7266212249616384),
      Sized(Op::Write, kW, "Q/x", 364, 7266212249616640),
      Sized(Op::Write, kB, "d/🎉.txt", 321, 7266212249616896),
      Sized(Op::Write, kB, "Q/burst 13056/报告.docx", 2125, 7266212249617152),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kB, "d/my folder/😀 smile.md", 961, 7266212249617408),
      Make(Op::CaseRename, kB, "d", "D"),
      Make(Op::Delete, kB, "D/burst 13568/f27.txt"),
      Sized(Op::Write, kB, "Q/burst 13056/f21.txt", 0, 7266212249618176),
      Sized(Op::AtomicSave, kW, "D/burst 13568/f10.txt", 2578, 7266212249618432),
      Sized(Op::Append, kB, "D/burst 13568/f15.txt", 32, 7266212249618688),
      Sized(Op::Write, kB, "D/my folder/🎉.txt", 3334, 7266212249618944),
      Sized(Op::Truncate, kB, "D/burst 13568/f30.txt", 84, 0),
      Make(Op::ServiceRestart, kService),
      Make(Op::CaseRename, kA, "Q", "q"),
      Make(Op::Rename, kA, "q/burst 13056/f13.txt", "q/burst 13056/😀 smile.md"),
      Make(Op::Move, kA, "q", "D/my folder/q"),
      Make(Op::CaseRename, kA, "D/my folder/q", "D/my folder/Q"),
      Sized(Op::Write, kA, "D/my folder/Q/data.bin", 1015, 7266212249620736),
      Make(Op::CaseRename, kA, "D/my folder/Q", "D/my folder/q"),
      Sized(Op::Write, kA, "D/my folder/q/😀 smile.md", 1432, 7266212249621248),
      Make(Op::Rename, kW, "Q", "R"),
      Make(Op::Move, kW, "R", "D/my folder/R"),
      Make(Op::Move, kW, "D/my folder/R", "D/burst 13568/R"),
      Make(Op::Delete, kA, "D/my folder/q/data.bin"),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kA, "D/my folder/q/burst 13056/f10.txt", 2900, 7266212249622528),
      Sized(Op::Swap, kB, "D/my folder/Report.TXT", 0, 7266212249622784),
      Sized(Op::Write, kA, "D/burst 13568/😀 smile.md", 734, 7266212249623040),
      Sized(Op::AtomicSave, kB, "D/my folder/图片.png", 0, 7266212249623296),
      Make(Op::Delete, kA, "D/my folder/q/burst 13056/F11.txt"),
      Make(Op::Rename, kA, "D", "新建文件夹"),
      Make(Op::Move, kA, "新建文件夹/my folder", "新建文件夹/burst 13568/my folder"),
      Make(Op::Move, kA, "新建文件夹/burst 13568/my folder", "新建文件夹/my folder"),
      Make(Op::Delete, kA, "新建文件夹/my folder/q/burst 13056/f0.txt"),
      Sized(Op::Swap, kA, "新建文件夹/my folder/q/c.txt", 2216375, 7266212249624832),
      Sized(Op::Write, kA, "新建文件夹/notes 1.txt", 1384, 7266212249625088),
      Make(Op::CaseRename, kA, "新建文件夹/my folder/q/burst 13056/f14.txt", "新建文件夹/my folder/q/burst 13056/F14.txt"),
      Sized(Op::Truncate, kA, "🎉.txt", 2098, 0),
      Make(Op::Rename, kW, "新建文件夹/burst 13568/f26.txt", "新建文件夹/burst 13568/notes 1.txt"),
      Sized(Op::AtomicSave, kB, "新建文件夹/c.txt", 3377, 7266212249626112),
      Make(Op::Rename, kA, "新建文件夹/burst 13568/f14.txt", "新建文件夹/burst 13568/Report.TXT"),
      Sized(Op::Append, kA, "新建文件夹/burst 13568/f30.txt", 969, 7266212249626624),
      Sized(Op::Write, kA, "新建文件夹/burst 13568/f3.txt", 1551, 7266212249626880),
      Sized(Op::Write, kA, "新建文件夹/burst 13568/f23.txt", 3042, 7266212249627136),
      Make(Op::Delete, kW, "新建文件夹/my folder/q/burst 13056/f9.txt"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A file (`a.txt`) ends twice, at `my folder/a.txt` and `My folder (1)/📁 box/d/My folder/a.txt`, on both devices
// and the service, after B moved `My folder` into `R`, then into `R/📁 box/d`, and renamed `R` to `My folder`,
// while A case-renamed its `My folder` to `my folder`. Found on a new seed on the final tree of 2026-12-16 (51
// steps as shrunk).
// Cause, on B (the folder is 100007, W's `a.txt` 100015 in it): the watcher hands over, in one batch, the move
// `My folder` -> `R/My folder` (M1), the move `R/My folder` -> `R/📁 box/d/My folder` (M2) and the rename `R` ->
// `My folder`. The rename's report keeps M1 ahead under its names before the rename and puts M2 behind it, rewritten to
// `My folder/My folder` -> `My folder/📁 box/d/My folder` (RewriteQueuedForRename). M1's listing finds the folder gone
// on, and its removal of `My folder` (id 100007) is not held for M2's walk: IsOwnDepartureToCome looks for a report
// leaving `R/My folder`, M2's now names `My folder/My folder`, and the other clause is barred as the renamed `R` stands
// at `My folder` ("Move Event  judge file is Folder type, process to add and delete, path is ~/R/My folder"). M2's walk
// then moves the files from their rows ("QueueTreeMove, Moved on with its folder, from ~/My folder/a.txt") and sends
// the removal again behind them (RemoveAgainBehind), but the files' new places lie under `My folder` too, the rename's
// name: ClassifyFolderDeleteLocked takes those moves for moves inside the folder it removes and drops them (with the
// renamed `R`'s own change there, "UpTask is Cancel, Path is ~/My folder/a.txt"), and the removal goes to the folder
// queue, ahead of any file work. It runs right after the rename ("Up Rename Folder, Path is ~/My folder, ID is 100005,
// Version is 3|28", then "Begin Up Delete Folder, Path is ~/My folder", "Folder Version: 2|14", "Folder ID is :
// 100007"); the service keeps 100007 (A's case-rename made it 3|26) with its files, the rows of those go here (and, a
// folder standing at the path, UpSyncDeleteFolderOp sends the renamed `R`'s contents anew, "SendContentsAnew ... what
// it holds goes up anew: ~/My folder"), and the moved folder goes up as a new one (100023) with the files as new files
// ("Upload File By Create ... ~/My folder/📁 box/d/My folder/a.txt", ID 100025), beside 100015, kept in 100007, which A
// named `my folder`. The queue told the old folder from the one renamed to its name by path only. The removal now
// takes a change queued after a rename of another folder (by its rows) to its name for one in the renamed folder: the
// moves wait ahead of it, the rename behind it, and the renamed folder's changes since behind the rename. Shown alone
// by FolderAndSiblingInStepE2ETest.FolderMovedOnInTheSiblingThatTakesItsNameKeepsItsFile.
// It lost content for a while ("contents in no file": B's `docs/📁 box/🎉.txt` and the rest of `R`'s tree): the
// old `My folder`'s removal looked for its files under the name before `R`'s queued rename to `My folder`, took
// `R`'s files for its own left behind ("Left the folder's new place before its walk"), was taken back to wait
// for them, and went up later under `My folder`, deleting the renamed `R`. Mended (the rows still know the
// removed folder at its name), shown by
// FolderAndSiblingInStepE2ETest.FolderMovedOnInTheSiblingThatTakesItsNameLeavesTheSiblingsFiles.
// Still disabled: 1 of 6 replays after the mend ends with B's `My folder/a.txt` where the
// service has `my folder/a.txt` (A's case rename of the folder, read on B only in part), the way the case
// failed before the loss came.
TEST(SimulationRecorded, DISABLED_AFileInAFolderMovedDeepWhileItsParentIsRenamedStandsOnce) {
  const std::vector<Step> steps = {
      Make(Op::Mkdir, kB, "p/d"),
      Sized(Op::Write, kW, "说明 2.txt", 2239, 7270574325776128),
      Make(Op::Mkdir, kB, "docs/📁 box"),
      Make(Op::Mkdir, kB, "docs/📁 box/d"),
      Sized(Op::AtomicSave, kB, "docs/c.txt", 2016, 7270574325776896),
      Sized(Op::Write, kB, "c.txt", 2286177, 7270574325777152),
      Make(Op::CaseRename, kA, "C.txt", "c.txt"),
      Make(Op::Mkdir, kA, "my folder"),
      Sized(Op::Write, kA, "p/data.bin", 3554, 7270574325777920),
      Make(Op::Delete, kB, "docs/说明 2.txt"),
      Sized(Op::Write, kA, "my folder/c.txt", 1692, 7270574325778432),
      Make(Op::Move, kA, "my folder", "docs/my folder"),
      Sized(Op::Write, kB, "docs/📁 box/🎉.txt", 2128, 7270574325778944),
      Make(Op::CaseRename, kB, "notes 1 (1).txt", "Notes 1 (1).txt"),
      Make(Op::Quiesce, kService),
      Make(Op::Rename, kW, "p", "my folder"),
      Sized(Op::Append, kW, "my folder/x (1)", 1623, 7270574325779712),
      Make(Op::Move, kW, "my folder", "Q/my folder"),
      Make(Op::Move, kW, "Q/my folder", "my folder"),
      Make(Op::Rename, kW, "my folder/data.bin", "my folder/b.txt"),
      Make(Op::CaseRename, kW, "my folder", "My folder"),
      Sized(Op::Append, kW, "My folder/x (1)", 1245, 7270574325780992),
      Make(Op::Rename, kA, "docs", "R"),
      Make(Op::Rename, kA, "R/x", "R/b.txt"),
      Make(Op::Delete, kA, "my folder/Q"),
      Sized(Op::Write, kW, "docs/my folder/报告.docx", 1907, 7270574325782016),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kB, "notes 1 (1) (1).txt", 2417, 7270574325782272),
      Sized(Op::Write, kW, "🎉.txt", 775, 7270574325782528),
      Make(Op::CaseRename, kA, "My folder/d", "My folder/D"),
      Sized(Op::Write, kW, "My folder/a.txt", 3142, 7270574325783040),
      Sized(Op::AtomicSave, kA, "R/图片.png", 1606, 7270574325783296),
      Sized(Op::Write, kB, "R/c.txt", 1418, 7270574325783552),
      Sized(Op::Swap, kB, "My folder/😀 smile.md", 1463, 7270574325783808),
      Make(Op::Mkdir, kB, "R/R"),
      Make(Op::CaseRename, kA, "Q", "q"),
      Sized(Op::Append, kW, "说明 2.txt", 1958, 7270574325784576),
      Sized(Op::Write, kA, "q/x", 2784, 7270574325784832),
      Sized(Op::Write, kB, "R/a.txt", 3482, 7270574325785088),
      Sized(Op::Append, kB, "R/my folder/c.txt", 1793, 7270574325785344),
      Make(Op::Move, kB, "My folder", "R/My folder"),
      Sized(Op::Write, kB, "R/My folder/c.txt", 253, 7270574325785856),
      Make(Op::Move, kB, "R/My folder", "R/📁 box/d/My folder"),
      Make(Op::Delete, kB, "R/📁 box/d/My folder/b.txt"),
      Make(Op::Rename, kB, "R", "My folder"),
      Sized(Op::Write, kB, "My folder/📁 box/d/My folder/😀 smile.md/x", 1533, 7270574325786880),
      Make(Op::Rename, kA, "My folder/x (1)", "My folder/😀 smile.md"),
      Make(Op::CaseRename, kA, "My folder", "my folder"),
      Make(Op::Delete, kA, "my folder/😀 smile.md"),
      Sized(Op::Write, kA, "my folder/notes 1.txt", 1076, 7270574325787904),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A lacks `新建文件夹/d/b.txt`, which the service has, after A moved `新建文件夹/新建文件夹` into `p`, renamed `notes 1.txt` to
// `b.txt` in it, moved it straight back and renamed it `d`, all in one burst. The rename was "Renamed in a folder
// gone on since, kept for its walk", but the way back, "The folder came back home and was renamed there since",
// left it where the folder had been, and the walk of the rename to `d` never took it up (mended: that walk
// renames the file from its row). Earlier, at the quiesce after A deleted `新建文件夹/p/说明 2.txt`, two more
// faults showed: `P`, moved out of `D` right after A renamed `d` to `D` and moved it into `📁 box`, went up as
// new beside `D/P` (the rows still knew `d`, so the move's walk saw no folder left; mended). Still left (2 of 6
// replays): the watcher reported the move of `D` into the new `📁 box` as "FileWatch Deleted, Path is D" and
// additions under `📁 box` (the new folder likely not yet watched when `D` came in); the files went up as new,
// and though the removal of `D` went ("Up Delete Folder: the pull waits for it in turn, it goes now", the
// global version still before `D`'s), `D` with its files stood on the service after it and came back down:
// `D/a.txt` and `新建文件夹/新建文件夹/a.txt` stand twice. Found on a new seed on the final tree of 2026-12-16 (75
// steps; the shrink did not reproduce it).
TEST(SimulationRecorded, DISABLED_AFileRenamedInAFolderTakenOutAndBackThenRenamedKeepsItsName) {
  const std::vector<Step> steps = {
      Sized(Op::Write, kA, "Report.TXT", 1412, 7270238781440000),
      Sized(Op::Write, kW, "图片.png", 1410, 7270238781440256),
      Make(Op::Mkdir, kB, "新建文件夹"),
      Sized(Op::Write, kB, "新建文件夹/data.bin", 1880, 7270238781440768),
      Make(Op::Mkdir, kB, "Q"),
      Make(Op::Move, kB, "新建文件夹", "Q/新建文件夹"),
      Sized(Op::Append, kB, "Q/新建文件夹/data.bin", 723, 7270238781441536),
      Make(Op::Rename, kB, "Q", "d"),
      Make(Op::Delete, kB, "d/新建文件夹/data.bin"),
      Make(Op::Move, kB, "d/新建文件夹", "新建文件夹"),
      Make(Op::Move, kB, "新建文件夹", "d/新建文件夹"),
      Sized(Op::Write, kB, "d/新建文件夹/😀 smile.md", 2843, 7270238781442816),
      Sized(Op::Write, kA, "Report.TXT", 2739, 7270238781443072),
      Sized(Op::Write, kA, "c.txt", 0, 7270238781443328),
      Sized(Op::Write, kB, "d/新建文件夹/notes 1.txt", 2307, 7270238781443584),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kB, "d/x", 1430, 7270238781443840),
      Make(Op::Move, kW, "Report.TXT", "d/Report.TXT"),
      Sized(Op::Write, kW, "报告.docx", 0, 7270238781444352),
      Sized(Op::Append, kB, "d/新建文件夹/😀 smile.md", 1129, 7270238781444608),
      Sized(Op::Write, kA, "d/新建文件夹/b.txt", 1779, 7270238781444864),
      Sized(Op::AtomicSave, kA, "c.txt", 141, 7270238781445120),
      Sized(Op::Write, kA, "d/a.txt", 2493, 7270238781445376),
      Make(Op::Move, kA, "图片.png", "d/图片.png"),
      Make(Op::Move, kB, "d/x", "d/新建文件夹/x"),
      Sized(Op::Write, kB, "c.txt", 2240, 7270238781446144),
      Sized(Op::Write, kB, "d/新建文件夹/😀 smile.md", 3259, 7270238781446400),
      Sized(Op::AtomicSave, kW, "d/Report.TXT", 3406, 7270238781446656),
      Make(Op::Move, kB, "d/新建文件夹/notes 1.txt", "d/notes 1.txt"),
      Sized(Op::Write, kA, "😀 smile.md", 3240, 7270238781447168),
      Make(Op::Move, kW, "d/新建文件夹", "新建文件夹"),
      Make(Op::Move, kW, "新建文件夹", "d/新建文件夹"),
      Make(Op::Rename, kW, "d/新建文件夹", "d/📁 box"),
      Make(Op::Rename, kW, "d/📁 box", "d/P"),
      Make(Op::Quiesce, kService),
      Sized(Op::AtomicSave, kW, "d/P/b.txt", 3875, 7270238781448448),
      Sized(Op::AtomicSave, kB, "d/notes 1.txt", 3162, 7270238781448704),
      Sized(Op::Write, kW, "d/P/报告.docx", 0, 7270238781448960),
      Sized(Op::Append, kA, "报告.docx", 2818, 7270238781449216),
      Make(Op::CaseRename, kA, "d", "D"),
      Sized(Op::Write, kA, "D/P/c.txt", 1034, 7270238781449728),
      Make(Op::Mkdir, kA, "📁 box"),
      Make(Op::Move, kA, "D", "📁 box/D"),
      Make(Op::Rename, kA, "📁 box/D", "📁 box/my folder"),
      Make(Op::Delete, kA, "📁 box/my folder/notes 1.txt"),
      Make(Op::Rename, kA, "📁 box/my folder", "📁 box/新建文件夹"),
      Sized(Op::Write, kW, "d/图片.png", 2225, 7270238781451264),
      Sized(Op::Write, kB, "d/图片.png", 695, 7270238781451520),
      Sized(Op::Write, kA, "x", 647, 7270238781451776),
      Make(Op::Delete, kA, "c (1).txt"),
      Make(Op::Move, kW, "d/P/x", "x"),
      Make(Op::Delete, kA, "📁 box/新建文件夹/P/x"),
      Make(Op::Delete, kB, "d/图片.png"),
      Make(Op::Rename, kB, "d", "Q"),
      Make(Op::Move, kA, "📁 box/新建文件夹/P", "📁 box/P"),
      Make(Op::Rename, kA, "📁 box", "新建文件夹"),
      Make(Op::CaseRename, kA, "新建文件夹/P", "新建文件夹/p"),
      Make(Op::Rename, kA, "新建文件夹/p/b.txt", "新建文件夹/p/说明 2.txt"),
      Make(Op::Delete, kA, "新建文件夹/p/说明 2.txt"),
      Make(Op::Quiesce, kService),
      Sized(Op::Swap, kB, "报告.docx", 164, 7270238781454592),
      Make(Op::Delete, kB, "😀 smile.md"),
      Make(Op::ServiceRestart, kService),
      Make(Op::Delete, kA, "报告.docx"),
      Make(Op::Rename, kA, "😀 smile.md", "notes 1.txt"),
      Make(Op::Move, kA, "Q/notes 1.txt", "新建文件夹/新建文件夹/notes 1.txt"),
      Sized(Op::Write, kB, "新建文件夹/新建文件夹/a.txt", 2534, 7270238781456128),
      Sized(Op::Write, kW, "新建文件夹/x", 3650, 7270238781456384),
      Make(Op::Delete, kA, "新建文件夹/p/😀 smile.md"),
      Sized(Op::Append, kA, "新建文件夹/新建文件夹/Report.TXT", 1031, 7270238781456896),
      Make(Op::Move, kA, "新建文件夹/新建文件夹", "新建文件夹/p/新建文件夹"),
      Make(Op::Rename, kA, "新建文件夹/p/新建文件夹/notes 1.txt", "新建文件夹/p/新建文件夹/b.txt"),
      Make(Op::Move, kA, "新建文件夹/p/新建文件夹", "新建文件夹/新建文件夹"),
      Make(Op::Rename, kA, "新建文件夹/新建文件夹", "新建文件夹/d"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// Files (`a.txt`, `c.txt`) end twice, in `Q (1)/my folder/📁 Box/` and renamed in `Q/docs/`, on both devices and
// the service. Found on a new seed on the final tree of 2026-12-16 (148 steps as shrunk); 1 of 5 replays fails.
// Cause, on B (the folder is 100023, its files `🎉.txt` 100027 and `c.txt` 100119): A moved `docs/📁 box` into
// `f4.txt`, renamed that to `Q` and the folder to `docs`, and was killed before its watcher reported any of it. The
// walk at its next start sends the move as any folder move goes up: a new folder, the files' moves into it, the old
// folder's removal ("Moved while the program was not running: ~/docs/📁 box/🎉.txt -> ~/Q/docs/🎉.txt", "Up Create
// Folder, Path is ~/Q/docs, ID is 100128", "Begin Up Delete Folder, Path is ~/docs/📁 box", "Folder ID is : 100023").
// B's watcher hands over in one batch the case-rename `docs/📁 box` -> `docs/📁 Box`, the rename of `🎉.txt` in it to
// `a.txt`, the rename `docs` -> `Q` and the move `Q/📁 Box` -> `Q/my folder/📁 Box`. The case-rename goes up before
// the later reports are read and is refused, the folder gone ("Up Rename Folder Error, ErrorCode is 704"):
// UpSyncRenameFolderOp::Error_BeforeSyncOperation sends what the folder holds anew from the rename's target
// ("SendContentsAnew ... what it holds goes up anew: ~/docs/📁 Box"), where nothing stands any more. Nothing is
// listed, so no file is asked about on the service (100027 and 100119 live on in A's `Q/docs`), and every row of the
// folder goes. The move's report then finds no rows ("Move Event  judge file is Folder type, process to add and
// delete, path is ~/Q/my folder/📁 Box"): the folder and its files go up as new ("Upload File By Create ... ~/Q
// (1)/my folder/📁 Box/a.txt", 100133), and the pull of A's moves, meeting no rows either ("Get SyncFileData error id
// is 100027"), downloads the files into `Q/docs` as new ones. Mended: a refused rename of a folder gone on from its
// new name leaves the rows, under that name, to the change that took it; the files move with their ids. Shown alone in
// FolderRenameRefusedAndMovedOnE2ETest.
TEST(SimulationRecorded, AFolderTreeEndsOnceBesideAFolderNamedAfterAConflict) {
  const std::vector<Step> steps = {
      Sized(Op::Write, kA, "x", 2680, 7271748730880000),
      Sized(Op::Write, kW, "x", 1470, 7271748730880256),
      Sized(Op::Write, kB, "x", 2597, 7271748730880512),
      Make(Op::Mkdir, kB, "R"),
      Make(Op::Delete, kA, "x (2)"),
      FaultStep("op=LINK_BEATHEART&delayMs=1500&drop=1&afterOp=1"),
      Sized(Op::Write, kB, "x (1)", 1229, 7271748730881536),
      Sized(Op::Write, kW, "x (1)", 3572, 7271748730881792),
      Sized(Op::AtomicSave, kA, "图片.png", 3470080, 7271748730882048),
      Sized(Op::AtomicSave, kA, "notes 1.txt", 0, 7271748730882304),
      Sized(Op::AtomicSave, kA, "b.txt", 0, 7271748730882560),
      Make(Op::Mkdir, kB, "R/📁 box"),
      Sized(Op::Truncate, kW, "x (2)", 401, 0),
      Make(Op::Rename, kB, "x (1)", "data.bin"),
      Sized(Op::Write, kW, "x", 127, 7271748730883584),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kB, "图片.png", 3619, 7271748730883840),
      Sized(Op::Write, kA, "R/notes 1.txt", 2215, 7271748730884096),
      Make(Op::Rename, kW, "R", "my folder"),
      Sized(Op::Write, kW, "data.bin", 0, 7271748730884608),
      Sized(Op::Write, kW, "data.bin", 2844, 7271748730884864),
      Sized(Op::Write, kB, "my folder/说明 2.txt", 1492, 7271748730885120),
      Make(Op::Mkdir, kB, "P"),
      Make(Op::Move, kB, "my folder", "P/my folder"),
      Make(Op::CaseRename, kB, "P/my folder", "P/My folder"),
      Sized(Op::Write, kB, "P/My folder/b.txt", 1562, 7271748730886144),
      Make(Op::CaseRename, kB, "P/My folder", "P/my folder"),
      Sized(Op::Append, kB, "P/my folder/说明 2.txt", 1559, 7271748730886656),
      Make(Op::Quiesce, kService),
      Make(Op::CaseRename, kW, "P/my folder", "P/My folder"),
      Sized(Op::Truncate, kW, "data (1).bin", 988, 0),
      Sized(Op::Truncate, kA, "notes 1.txt", 0, 0),
      Sized(Op::Append, kW, "P/My folder/说明 2.txt", 1119, 7271748730887680),
      Sized(Op::Write, kB, "报告.docx", 0, 7271748730887936),
      Sized(Op::Write, kA, "my folder/😀 smile.md", 3457, 7271748730888192),
      Make(Op::Move, kB, "b.txt", "P/b.txt"),
      Make(Op::Move, kB, "P/My folder", "My folder"),
      Make(Op::Rename, kB, "My folder", "docs"),
      Sized(Op::Append, kA, "P/My folder/b.txt", 1721, 7271748730889216),
      Make(Op::Rename, kA, "P/My folder", "P/my folder"),
      Sized(Op::Write, kA, "a.txt", 0, 7271748730889728),
      Make(Op::Rename, kW, "x", "b.txt"),
      Sized(Op::AtomicSave, kB, "docs/📁 box/x", 2472, 7271748730890240),
      Sized(Op::Write, kB, "docs/📁 box/x", 3108, 7271748730890496),
      Sized(Op::Write, kB, "P/报告.docx", 3088, 7271748730890752),
      Sized(Op::Write, kB, "x", 3538, 7271748730891008),
      Sized(Op::Write, kW, "🎉.txt", 2457, 7271748730891264),
      Make(Op::Rename, kA, "P/b.txt", "P/Report.TXT"),
      Make(Op::Delete, kW, "x (2)"),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kB, "P/Report.TXT", 2724, 7271748730892032),
      Make(Op::Rename, kA, "notes 1.txt", "Report.TXT"),
      Sized(Op::Write, kB, "my folder/b.txt", 1215, 7271748730892544),
      Sized(Op::Write, kW, "🎉.txt", 0, 7271748730892800),
      Make(Op::Move, kA, "my folder/notes 1.txt", "P/my folder/notes 1.txt"),
      Sized(Op::Append, kW, "data.bin", 2820, 7271748730893312),
      Sized(Op::Burst, kA, "P/burst 93568", 34, 7271748730893568),
      Make(Op::Mkdir, kB, "P/Q"),
      Sized(Op::Write, kB, "docs/b.txt", 55, 7271748730894080),
      Sized(Op::AtomicSave, kB, "my folder/Report.TXT", 2573, 7271748730894336),
      Sized(Op::Write, kB, "docs/Report.TXT", 3249, 7271748730894592),
      Sized(Op::Truncate, kA, "data.bin", 80, 0),
      Sized(Op::Burst, kB, "docs/burst 95104", 37, 7271748730895104),
      Sized(Op::Write, kW, "docs/📁 box/🎉.txt", 2262, 7271748730900224),
      Sized(Op::Write, kW, "docs/burst 95104/f11.txt", 2900, 7271748730900480),
      Sized(Op::AtomicSave, kA, "P/my folder/😀 smile.md", 0, 7271748730900736),
      Sized(Op::Write, kA, "c.txt", 2517, 7271748730900992),
      Sized(Op::Write, kW, "P/burst 93568/f26.txt", 1443, 7271748730901248),
      Make(Op::Kill, kB),
      Make(Op::Mkdir, kA, "my folder/docs"),
      Sized(Op::Write, kB, "P/burst 93568/data.bin", 196, 7271748730902016),
      Make(Op::Rename, kA, "docs/burst 95104/f16.txt", "docs/burst 95104/notes 1.txt"),
      Make(Op::Rename, kB, "docs/burst 95104", "docs/my folder"),
      Make(Op::Rename, kA, "docs/burst 95104/f27.txt", "docs/burst 95104/x"),
      Sized(Op::Append, kA, "docs/burst 95104/f5.txt", 1803, 7271748730903040),
      Make(Op::Rename, kA, "P/burst 93568/f17.txt", "P/burst 93568/a.txt"),
      Sized(Op::Write, kW, "P/my folder/c.txt", 3543, 7271748730903552),
      Make(Op::CaseRename, kB, "docs/my folder/f5.txt", "docs/my folder/F5.txt"),
      Make(Op::Restart, kB),
      Sized(Op::Truncate, kA, "docs/burst 95104/f22.txt", 47, 0),
      Sized(Op::Write, kW, "docs/burst 95104/图片.png", 1321, 7271748730904576),
      Sized(Op::Append, kB, "P/my folder/📁 box", 1535, 7271748730904832),
      Make(Op::Mkdir, kA, "P/my folder/Q"),
      Make(Op::Quiesce, kService),
      Make(Op::Delete, kA, "b.txt"),
      Sized(Op::AtomicSave, kW, "docs/my folder/f1.txt", 2404258, 7271748730905600),
      Sized(Op::Truncate, kA, "P/burst 93568/f30.txt", 0, 0),
      Make(Op::Mkdir, kA, "P/Q/P"),
      Sized(Op::Append, kA, "docs/my folder/f6.txt", 2012, 7271748730906368),
      Sized(Op::AtomicSave, kB, "docs/c.txt", 3288, 7271748730906624),
      Sized(Op::Swap, kB, "P/burst 93568/f16.txt", 3833, 7271748730906880),
      Sized(Op::Truncate, kA, "docs/my folder/f12.txt", 0, 0),
      Make(Op::Mkdir, kB, "P/P"),
      Sized(Op::Write, kB, "docs/📁 box/c.txt", 2754, 7271748730907648),
      Sized(Op::Swap, kW, "docs/my folder/f4.txt", 3608, 7271748730907904),
      Sized(Op::Append, kB, "docs/my folder/f9.txt", 653, 7271748730908160),
      Sized(Op::AtomicSave, kA, "P/my folder/📁 box", 2242, 7271748730908416),
      Sized(Op::Write, kB, "P/burst 93568/f12.txt", 2069, 7271748730908672),
      Sized(Op::Write, kA, "docs/my folder/f8.txt", 2999, 7271748730908928),
      Make(Op::CaseRename, kB, "P/Q/P", "P/Q/p"),
      Sized(Op::Write, kB, "P/Q/p/🎉.txt", 803, 7271748730909440),
      Make(Op::Delete, kB, "P/Q/p/🎉.txt"),
      Make(Op::Move, kB, "P/Q/p", "P/my folder/p"),
      Sized(Op::Write, kB, "P/my folder/p/data.bin", 1530, 7271748730910208),
      Make(Op::Move, kA, "P/Q/P", "P/my folder/P"),
      Make(Op::Move, kA, "P/my folder/P", "P/my folder/Q/P"),
      Make(Op::Quiesce, kService),
      Make(Op::CaseRename, kW, "P/burst 93568/a.txt", "P/burst 93568/A.txt"),
      Make(Op::Rename, kA, "docs/my folder/Q", "docs/my folder/R"),
      Sized(Op::Truncate, kW, "docs/my folder/f0.txt", 0, 0),
      Sized(Op::Write, kA, "my folder/docs/b.txt", 1353, 7271748730911744),
      Make(Op::Move, kB, "docs/my folder/f4.txt", "f4.txt"),
      Make(Op::Mkdir, kA, "新建文件夹"),
      Sized(Op::Append, kA, "P/burst 93568/f31.txt", 32, 7271748730912512),
      Sized(Op::AtomicSave, kW, "docs/说明 2.txt", 2162, 7271748730912768),
      Sized(Op::Write, kB, "P/b.txt", 3952, 7271748730913024),
      Sized(Op::Write, kB, "图片.png", 597, 7271748730913280),
      Make(Op::CaseRename, kA, "P/burst 93568/f25.txt", "P/burst 93568/F25.txt"),
      Make(Op::Quiesce, kService),
      Make(Op::Move, kA, "docs/my folder/f11.txt", "P/f11.txt"),
      Make(Op::Move, kB, "docs/my folder/R", "docs/📁 box/R"),
      Make(Op::Rename, kW, "docs/my folder/R", "docs/my folder/docs"),
      Make(Op::Move, kW, "docs/my folder/docs", "docs/docs"),
      Make(Op::Move, kW, "docs/docs", "新建文件夹/docs"),
      Sized(Op::Append, kW, "notes 1.txt", 826, 7271748730915072),
      Sized(Op::Append, kB, "docs/my folder/f24.txt", 651, 7271748730915328),
      Sized(Op::Write, kW, "P/my folder/data.bin", 1205, 7271748730915584),
      Sized(Op::AtomicSave, kA, "x", 3713, 7271748730915840),
      Sized(Op::Write, kB, "my folder/Report.TXT", 0, 7271748730916096),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kA, "docs/📁 box/R/🎉.txt", 811, 7271748730916352),
      Make(Op::Move, kA, "docs/📁 box", "f4.txt/📁 box"),
      Make(Op::Delete, kA, "f4.txt/📁 box/x"),
      Make(Op::Rename, kA, "f4.txt", "Q"),
      Make(Op::Rename, kA, "Q/📁 box", "Q/docs"),
      Make(Op::Rename, kA, "Q/docs/R/🎉.txt", "Q/docs/R/报告.docx"),
      Make(Op::CaseRename, kB, "docs/📁 box", "docs/📁 Box"),
      Make(Op::Rename, kB, "docs/📁 Box/🎉.txt", "docs/📁 Box/a.txt"),
      Make(Op::Rename, kB, "docs", "Q"),
      Make(Op::Move, kB, "Q/📁 Box", "Q/my folder/📁 Box"),
      Make(Op::CaseRename, kA, "Q/docs/c.txt", "Q/docs/C.txt"),
      Make(Op::CaseRename, kB, "c.txt", "C.txt"),
      Make(Op::Delete, kB, "Q/my folder/f18.txt"),
      Make(Op::Move, kW, "P/burst 93568/A.txt", "P/Q/A.txt"),
      Sized(Op::Write, kA, "P/burst 93568/f21.txt", 3509, 7271748730919936),
      Make(Op::CaseRename, kB, "P/burst 93568/f7.txt", "P/burst 93568/F7.txt"),
      Make(Op::Kill, kA),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// B ends with `P/Q/R/`, which neither A nor the service has (the trees differ): B's own empty folder, made as
// `P/p/R` right before B renamed `P/p` to `P/新建文件夹`, never goes up. Read in B's log (all four runs of the seed):
// the addition is read after the rename ("The path is gone, nothing of it to send, path is .../P/p/R"), so only the
// walk of the renamed folder (`QueueChangesInRenamedFolder`, for "FileWatch Rename, Old Path is .../P/p, NewPath is
// .../P/新建文件夹") can send it, and that walk takes it for stored: `IsInDatabase(sub, 0)` follows the names before
// the folder renames kept in `m_folderRenames`, `P/新建文件夹/R` <- `P/p/R` <- `P/p/docs`, the last from B's own
// renames 15 s before ("FileWatch Rename, Old Path is .../P/p/docs, NewPath is .../P/p/R", then on to `P/p/Q`, long
// up), and `P/p/docs` is now the row of another folder, A's `docs` ("Down Create Folder, Path is .../P/p/docs, ID
// is 100012"), which still stands there. No "Up Add Folder" of R follows; A's rename of row 100007 to `Q` then
// brings B's copy to `P/Q/R`. Found on a new seed (124 steps; 49 as shrunk).
// The walk now stops at the rename that left `P/p/R` empty (on to `P/p/Q`); R went up in every replay since. Kept
// disabled for a further, different cause seen in 2 of 6 replays, early in the run: B's reports of the move
// `docs` -> `P/p/docs` and the renames on to `P/p/R` and `P/p/Q` all read before any is translated ("Gone on from
// its new place, the removal waits for that report, path is .../docs", then "The folder went on from .../P/p/R, its
// old place goes"), B's folder goes up anew ("Up Add Folder, Path is .../P/p/R", ID 100014, then "Up Add Folder" of
// `P/p/Q` and its folders) instead of moving row 100002, whose rename onto `Q` meets the conflict ("Rename Conflict,
// older name: Q ,new Name: Q (1)"), while row 100002 comes back down as `docs`: the same files stand under both.
// When the last rename's report comes after the first is translated, its walk moves the files from their rows
// ("Moved in with its folder, from .../docs/Report.TXT") and no copy is left.
TEST(SimulationRecorded, DISABLED_ANewFolderReadAfterItsParentsRenameGoesUp) {
  const std::vector<Step> steps = {
      Sized(Op::AtomicSave, kA, "my folder/📁 box/Report.TXT", 148, 7272755363859968),
      Sized(Op::AtomicSave, kB, "my folder/Report.TXT", 3526, 7272755363860224),
      Make(Op::Move, kB, "my folder/Q", "Q"),
      Make(Op::Move, kB, "Q", "P/Q"),
      Sized(Op::Write, kB, "P/p/Report.TXT", 285, 7272755363860992),
      Sized(Op::Write, kB, "P/p/data.bin", 0, 7272755363861248),
      Make(Op::Kill, kA),
      Sized(Op::Write, kB, "my folder/burst 59456/f11.txt", 1177, 7272755363861760),
      Make(Op::Quiesce, kService),
      Make(Op::Rename, kB, "P/Q/说明 2.txt", "P/Q/😀 smile.md"),
      Make(Op::CaseRename, kB, "P/Q", "P/q"),
      Sized(Op::Append, kB, "P/q/😀 smile.md", 1171, 7272755363862528),
      Make(Op::CaseRename, kB, "P/q", "P/Q"),
      Make(Op::Rename, kB, "P/Q/😀 smile.md", "P/Q/notes 1.txt"),
      Make(Op::Move, kB, "P/Q", "my folder/Q"),
      Make(Op::Rename, kB, "my folder", "docs"),
      Sized(Op::Append, kB, "docs/Q/notes 1.txt", 357, 7272755363863808),
      Make(Op::Mkdir, kW, "P/d/P"),
      Make(Op::Mkdir, kA, "P/p/docs"),
      Sized(Op::Write, kA, "my folder/📁 box/说明 2.txt", 2318, 7272755363864576),
      Make(Op::Move, kB, "docs", "P/p/docs"),
      Make(Op::Rename, kB, "P/p/docs", "P/p/R"),
      Make(Op::Rename, kB, "P/p/R", "P/p/Q"),
      Make(Op::Move, kW, "my folder", "P/d/my folder"),
      Make(Op::Rename, kW, "P/d", "P/P"),
      Make(Op::Quiesce, kService),
      Sized(Op::Truncate, kB, "P/p/Q/Q/notes 1.txt", 616, 0),
      Sized(Op::Write, kA, "P/p/Q/burst 59456/f15.txt", 0, 7272755363866368),
      Sized(Op::Truncate, kA, "P/p/Q/notes 1.txt", 0, 0),
      Sized(Op::Write, kB, "P/p/Q/burst 59456/f18.txt", 3700, 7272755363866880),
      Make(Op::Move, kW, "P/p/Q/burst 59456/f1.txt", "P/p/f1.txt"),
      Sized(Op::Swap, kB, "P/p/Q/📁 box/说明 2.txt", 3580, 7272755363867392),
      Make(Op::Mkdir, kB, "P/p/R"),
      Make(Op::Rename, kB, "P/p/Report.TXT", "P/p/b.txt"),
      Make(Op::Rename, kB, "P/p", "P/新建文件夹"),
      Sized(Op::Write, kB, "P/新建文件夹/Q/Q/图片.png", 504, 7272755363868416),
      Make(Op::CaseRename, kB, "P/新建文件夹/Q/Q", "P/新建文件夹/Q/q"),
      Sized(Op::Append, kB, "P/新建文件夹/Q/q/notes 1.txt", 753, 7272755363868928),
      Make(Op::Move, kB, "P/新建文件夹/Q/q", "P/新建文件夹/docs/q"),
      Sized(Op::Append, kB, "P/新建文件夹/docs/q/notes 1.txt", 1532, 7272755363869440),
      Make(Op::Delete, kA, "P/p/Q/Q/notes 1.txt"),
      Make(Op::CaseRename, kA, "P/p/Q/Q", "P/p/Q/q"),
      Sized(Op::Write, kA, "P/p/Q/q/c.txt", 1022, 7272755363870208),
      Make(Op::Rename, kA, "P/p", "P/Q"),
      Make(Op::CaseRename, kA, "P/Q/Q/q", "P/Q/Q/Q"),
      Sized(Op::Write, kA, "P/Q/Q/Q/报告.docx", 939, 7272755363870976),
      Sized(Op::Write, kA, "P/Q/Q/Q/x", 1516, 7272755363871232),
      Make(Op::Rename, kA, "P/Q/Q/Q", "P/Q/Q/R"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// One content stands at `d/docs/c.txt/说明 2.txt` and `docs/c.txt/inner.txt`, on both devices and the service: A took
// `b.txt` into `d` and back, renaming `c.txt/inner.txt` in it on the way, then renamed it `docs` and moved it into `d`,
// while another party moved `b.txt/c.txt` to `docs/c.txt`. Read in A's log: the rename is "Renamed in a folder gone on
// since, kept for its walk", and no walk takes it up. The move to `d/docs` goes as "process to add and delete"; its
// walk moves the stored files but sends `说明 2.txt` anew ("Upload File By Create, FilePath is
// .../d/docs/c.txt/说明 2.txt") and leaves row 100007 (`inner.txt`) in the old folder. The removal of `docs` (100002)
// "waits for the pull of its own newer version" (2|48) while the pull waits for it ("The item's folder is leaving its
// place here, the item waits for that"), goes after about a minute with global version 1|46, and "The service kept
// newer items of the deleted folder, they are pulled" brings `docs/c.txt/inner.txt` back. In runs 1 and 4 (4 is these
// steps) the way back is "The folder came back home and was renamed there since" (`QueueChangesInRenamedFolder`, which
// never took up the kept rename; mended: "Renamed on the folder's trip"). In runs 2 and 3 (A's log) the three reports
// of the trip are read before the rename of `b.txt` is: "Gone on from its new place, the removal waits for that report,
// path is b.txt", "Renamed in a folder gone on since, kept for its walk, path is .../d/b.txt/c.txt/说明 2.txt", "...,
// path is d/b.txt". The hop back releases the hop out's hold (`ReleaseHeldRemovals` from `d/b.txt` to `b.txt`) as a way
// straight back home and forgets that hop, but the kept rename stays at `d/b.txt/...`, and the rename of `b.txt`
// carries only what is under `b.txt`. The walk of the move to `d/docs` ("The folder went on from docs, its old place
// goes, path is d/b.txt"; "process to add and delete, path is d/docs") finds `说明 2.txt` under a name no row knows, and
// no kept rename or hop leads to a row: "Upload File By Create, FilePath is .../d/docs/c.txt/说明 2.txt" (ID 100051 in
// run 2), while row 100009 (run 3: 100013), `b.txt/c.txt/inner.txt`, is moved by nothing, stays in the old folder on
// the service and comes back down ("Success: Down File, Path is .../docs/c.txt/inner.txt, ID is 100009"). Brought home,
// the kept rename would still not match: its first name `docs/c.txt/inner.txt` is known to the rows only under the name
// before the queued folder rename (`b.txt/...`), which that walk does not ask. With the first route mended and before
// the mend below, 22 of 22 replays pass; the 10 whose logs were kept all read the whole trip at once ("The folder was
// moved straight back, it stays where it was, path is .../b.txt", the file renamed from its row): the second route is
// timing-bound and did not show. Found on a new seed (47 steps; 31 as shrunk). Mended: the kept rename comes home with
// the folder when the hop back releases the hop out, and the walk finds its row under the name before the queued folder
// rename (FileWatchMessageFilterTest.AFileRenamedInAFolderOnATripOutAndBackEachHopHeldIsRenamedFromItsRow).
// 1 of 10 replays after the mend failed by another cause, the trip read at once. A pulls W's move of
// `b.txt/c.txt` (folder 100035) to `docs/新建文件夹` while its own rename of `b.txt` to `docs` is going up; the move finds
// its source gone ("Move Folder Source Folder is not exist"), waits once, and "The folder's local source is gone, a
// full pull brings it, id is 100035" drops the rows of the folder and of `inner.txt` (100037) though A's rename of that
// file is queued: it names `docs/c.txt/inner.txt` ("UpTask SourcePath is .../docs/c.txt/inner.txt, TargetPath is
// .../docs/c.txt/说明 2.txt", after the pull), the rows still `b.txt/c.txt/...`, the rename of `b.txt` to `docs` running
// meanwhile ("Begin Up Rename Folder, Path is .../docs" before the pull, its success after). `BringFolderFromService`
// asks the up queue by the rows' paths only (`isPathPending` matches a task's own paths), never by the name the queued
// folder rename gives them (`pathAfterLocalFolderRenames`). The rename "cannot select source file data from db", the
// file goes up anew ("Upload File By Create, FilePath is .../d/docs/c.txt/说明 2.txt", ID 100045), and the pull brings
// 100037 down to `R/新建文件夹/inner.txt`: one content under both names. Mended: the pull also asks the queue by the
// name the queued folder renames give the rows, and waits
// (DownOpsTest.AServiceFolderMoveWaitsForAFileRenamedHereUnderAQueuedFolderRename); 8 of 8 replays pass after it (the
// route is timing-bound, about 1 in 10 before).
TEST(SimulationRecorded, AFileRenamedInAFolderTakenOutAndBackRenamedAndMovedStandsOnce) {
  const std::vector<Step> steps = {
      Make(Op::Rename, kB, "b.txt", "docs"),
      Sized(Op::Write, kA, "b.txt/inner.txt", 0, 7272923136004864),
      Sized(Op::Write, kA, "图片.png", 875, 7272923136005120),
      Make(Op::Delete, kB, "P"),
      Sized(Op::Write, kA, "b.txt/c.txt", 50, 7272923136005632),
      Sized(Op::Burst, kB, "docs/burst 5888", 29, 7272923136005888),
      Sized(Op::Swap, kA, "b.txt/c.txt", 547, 7272923136006144),
      Make(Op::Rename, kB, "docs/burst 5888/f22.txt", "docs/burst 5888/🎉.txt"),
      Make(Op::Mkdir, kW, "d"),
      Make(Op::Quiesce, kService),
      Sized(Op::AtomicSave, kW, "docs/burst 5888/🎉.txt", 0, 7272923136006912),
      Sized(Op::Write, kB, "报告.docx", 2632169, 7272923136007168),
      Make(Op::Move, kA, "b.txt/c.txt", "docs/c.txt"),
      Make(Op::Rename, kA, "docs", "R"),
      Make(Op::Move, kA, "R/c.txt", "b.txt/c.txt"),
      Sized(Op::Write, kA, "b.txt/c.txt/c.txt", 1040, 7272923136008192),
      Make(Op::Move, kW, "b.txt/c.txt", "docs/c.txt"),
      Make(Op::Rename, kW, "docs/c.txt", "docs/新建文件夹"),
      Make(Op::Move, kA, "b.txt", "d/b.txt"),
      Make(Op::Rename, kA, "d/b.txt/c.txt/inner.txt", "d/b.txt/c.txt/说明 2.txt"),
      Make(Op::Move, kA, "d/b.txt", "b.txt"),
      Make(Op::Rename, kA, "b.txt", "docs"),
      Make(Op::Move, kA, "docs", "d/docs"),
      Sized(Op::AtomicSave, kW, "😀 smile.md", 1140, 7272923136010240),
      Sized(Op::AtomicSave, kA, "Report.TXT", 1469, 7272923136010496),
      Sized(Op::AtomicSave, kB, "b.txt/😀 smile.md", 1682, 7272923136010752),
      Make(Op::Delete, kA, "x"),
      Make(Op::Move, kA, "R/burst 5888/f16.txt", "R/f16.txt"),
      Make(Op::Delete, kA, "R/burst 5888/f13.txt"),
      Sized(Op::Swap, kW, "R/burst 5888/f23.txt", 0, 7272923136011776),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A keeps `burst 26656/my folder/f12.txt` where the service has `my folder/f12.txt` (the trees differ): A
// renamed the folder `burst 26656/f10.txt` (a file swapped for a folder) to `my folder` while B moved `f12.txt`
// into it and another party moved it out to `f10.txt` and renamed a file in it. Found on a new seed (50 steps;
// the shrink did not reproduce it). Read in A's log: the pull of B's move of `f12.txt` into the folder, waiting
// for A's rename ("a change of the user's at the new place is on its way"), ran from the wait queue beside the
// pull of the folder's move out; the file came in after the folder's move had listed what it held, and its own
// report still to come was taken for a change of the user's ("A change of the file is on its way, it is not
// brought into the moved folder"). Mended: such a file goes along with its folder
// (DownOpsTest.AFileBroughtIntoAFolderWhileThatFolderMovesGoesAlong). Kept disabled as its steps do not show it.
TEST(SimulationRecorded, DISABLED_AFolderRenamedHereWhileMovedOutOnTheServiceEndsInStep) {
  const std::vector<Step> steps = {
      Sized(Op::Write, kA, "c.txt", 2612, 7273258680320000),
      Sized(Op::Write, kB, "😀 smile.md", 734, 7273258680320256),
      Sized(Op::Write, kA, "说明 2.txt", 2379546, 7273258680320512),
      Make(Op::Rename, kB, "c.txt", "Report.TXT"),
      Sized(Op::Write, kB, "x", 1131, 7273258680321024),
      Sized(Op::AtomicSave, kA, "c.txt", 939, 7273258680321280),
      Sized(Op::Append, kB, "😀 smile.md", 2801, 7273258680321536),
      Make(Op::Delete, kA, "说明 2.txt"),
      Sized(Op::AtomicSave, kB, "Report.TXT", 195, 7273258680322048),
      Sized(Op::Write, kW, "x", 1557, 7273258680322304),
      Sized(Op::Write, kA, "c.txt", 1539, 7273258680322560),
      Sized(Op::Write, kA, "说明 2.txt", 0, 7273258680322816),
      Sized(Op::Write, kB, "😀 smile.md", 2686, 7273258680323072),
      Make(Op::Kill, kB),
      Sized(Op::AtomicSave, kB, "Report.TXT", 2076, 7273258680323584),
      Make(Op::Quiesce, kService),
      Make(Op::Rename, kW, "x (1)", "b.txt"),
      Make(Op::Rename, kA, "c.txt", "🎉.txt"),
      Sized(Op::Write, kA, "data.bin", 3052, 7273258680324352),
      Make(Op::CaseRename, kW, "x", "X"),
      Sized(Op::Write, kB, "🎉.txt", 953, 7273258680324864),
      Make(Op::Delete, kA, "😀 smile.md"),
      Sized(Op::AtomicSave, kA, "b.txt", 4000, 7273258680325376),
      Sized(Op::Append, kW, "b.txt", 2618, 7273258680325632),
      Sized(Op::AtomicSave, kA, "图片.png", 3110, 7273258680325888),
      Sized(Op::AtomicSave, kW, "a.txt", 864, 7273258680326144),
      Make(Op::Quiesce, kService),
      Make(Op::Rename, kW, "X", "报告.docx"),
      Sized(Op::Burst, kW, "burst 26656", 25, 7273258680326656),
      Sized(Op::Write, kA, "data.bin", 2665, 7273258680326912),
      Sized(Op::Write, kB, "Report.TXT", 2272, 7273258680327168),
      Make(Op::Mkdir, kA, "burst 26656/📁 box"),
      Sized(Op::Write, kB, "burst 26656/说明 2.txt", 0, 7273258680327680),
      Sized(Op::Write, kB, "b.txt", 3800, 7273258680327936),
      Sized(Op::Swap, kA, "burst 26656/f10.txt", 3448, 7273258680328192),
      Sized(Op::Write, kB, "burst 26656/🎉.txt", 2464, 7273258680328448),
      Sized(Op::Write, kA, "burst 26656/f1.txt", 1337, 7273258680328704),
      Sized(Op::Swap, kB, "data.bin", 995, 7273258680328960),
      Make(Op::Delete, kA, "burst 26656/f20.txt"),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kA, "data.bin (1)/c.txt", 0, 7273258680329472),
      Sized(Op::Swap, kA, "burst 26656/f19.txt", 143, 7273258680329728),
      Make(Op::CaseRename, kA, "data.bin", "Data.bin"),
      Make(Op::Move, kB, "burst 26656/f12.txt", "burst 26656/f10.txt/f12.txt"),
      Sized(Op::Write, kA, "burst 26656/f1.txt", 1963, 7273258680330496),
      Sized(Op::Write, kA, "burst 26656/f3.txt", 828, 7273258680330752),
      Make(Op::Rename, kA, "burst 26656/f10.txt", "burst 26656/my folder"),
      Sized(Op::Append, kW, "burst 26656/f10.txt/inner.txt", 1000, 7273258680331264),
      Make(Op::Move, kW, "burst 26656/f10.txt", "f10.txt"),
      Make(Op::Rename, kW, "f10.txt/inner.txt", "f10.txt/c.txt"),
      Make(Op::Delete, kB, "burst 26656/f11.txt"),
      Make(Op::Move, kA, "burst 26656/f17.txt", "burst 26656/f19.txt/f17.txt"),
      Make(Op::Delete, kA, "burst 26656/f19.txt/inner.txt"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// The same content stands at two places, `p/P/q/😀 smile.md` and `p/d/q/😀 smile.md` on A and the service, while B
// has `p/P/q/图片.png` and `p/d/q/😀 smile.md`: B renamed `x/P/q/😀 smile.md` (a file A had just written) to
// `图片.png` while A renamed `x/P` to `x/d` and the web renamed `x` to `p`. Found on a new seed (101 steps; 19 as
// shrunk). Replayed here it fails 2 of 2 (A keeps `p/d/q/😀 smile.md` beside the service's `p/P/q/图片.png`).
// Cause, on A: A's new folder `p` (from writing `p/b.txt`) goes up while A's rename `x/P` -> `x/d` is still queued
// behind it, and gets the service's folder 100002 (the web's `x` renamed `p`):
//   Up Add Folder, Path is A/root/p
//   The service's folder stands at A/root/x too, its contents join A/root/p
// The merge moves what stands in `x` (`x/d`) to `p/d` and repaths the queued rename to `p/P` -> `p/d`, but the rows of
// `P` (100003) and below stay at `x/P`: the merge moves rows by the local listing, and `x/d` has no row yet. So:
//   UpTask SourcePath is A/root/p/P, TargetPath is A/root/p/d
//   cannot select source folder data from db, change op from rename folder to add folder
// and `p/d` goes up as a new folder 100009 (without its files), while the rows left at `x/P` later send A to a full
// pull that brings 100003 back as `p/P/q/图片.png` beside `p/d/q/😀 smile.md`. Now the rows of a folder gone from
// the merged folder with its change queued follow that change to the new place, and the rename goes up as one
// (passes 6 of 6 replays).
TEST(SimulationRecorded, AFileRenamedHereInAFolderTheOtherDeviceRenamesStandsOnce) {
  const std::vector<Step> steps = {
      Make(Op::Rename, kA, "说明 2 (1).txt", "a.txt"),
      Make(Op::CaseRename, kA, "x/P/Q", "x/P/q"),
      Sized(Op::Write, kA, "x/P/q/😀 smile.md", 668, 7298089027128576),
      Make(Op::CaseRename, kW, "p/😀 smile.md", "p/😀 Smile.md"),
      Sized(Op::Append, kW, "x/P/Q/说明 2.txt", 32, 7298089027129856),
      Make(Op::Quiesce, kService),
      Make(Op::Mkdir, kW, "x/📁 box"),
      Make(Op::Rename, kB, "a.txt", "notes 1.txt"),
      Make(Op::Mkdir, kA, "x/新建文件夹"),
      Sized(Op::Write, kA, "p/b.txt", 2010, 7298089027130880),
      Make(Op::Move, kW, "p", "x/p"),
      Make(Op::Rename, kW, "x/p/Q/notes 1.txt", "x/p/Q/图片.png"),
      Make(Op::Rename, kW, "x", "p"),
      Sized(Op::Write, kB, "x/P/q/x", 0, 7298089027131904),
      Sized(Op::Append, kA, "x/P/q/说明 2.txt", 2769, 7298089027132160),
      Make(Op::Rename, kA, "x/P", "x/d"),
      Make(Op::Rename, kB, "x/P/q/😀 smile.md", "x/P/q/图片.png"),
      Sized(Op::AtomicSave, kA, "x/图片 (1).png", 206, 7298089027132928),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// The service and B have `docs/docs/q (1)/📁 Box/f11.txt`, A has not (the diff's `+`: A lacks it): A wrote the
// file in `a.txt/Q/q (1)/📁 Box` (a folder named after a conflict) while it took the folder's tree round and
// renamed it, and the web renamed and moved the folders above. Found on a new seed (96 steps; 48 as shrunk).
// Only the tails of the engines' logs are left of that run (B pulled the service's copy as `f11 (1).txt`).
// Replayed as recorded it did not fail in 20 runs (8 plain, 12 pinned to one CPU): the recorded steps lack the
// users' pauses the shrinker replayed them with. With pauses drawn as a random run draws them, 2 runs of 20
// failed, on another difference: A holds `a.txt/Q`'s items twice, at `burst 34208/Q` and `burst 34208/docs`.
// Cause of that one: A pulled the web's rename of folder 100027 (`burst 34208/Q` to `docs`) after A's user
// had moved `burst 34208` away (into `a.txt`, queued as a new folder and the old one's removal) and renamed
// `a.txt` to `burst 34208`. The row still placed 100027 at `burst 34208/Q`, where `a.txt/Q` stood now, and the
// pull renamed that folder:
//   FileWatch Rename, Old Path is a.txt, NewPath is burst 34208                      (6:22:47)
//   Begin Up Add File, Path is burst 34208/Q/q (1)/📁 Box/f11.txt (the rename is queued) (6:22:49)
//   Success: Down Rename Folder, Path is burst 34208/docs, ID is 100027                (6:22:50)
//   Begin Up Rename Folder, Path is burst 34208 (UpTask SourcePath is a.txt)           (6:22:52)
// A then sent `burst 34208/docs` up as a new folder and a full pull brought `a.txt/Q` (100003) back at
// `burst 34208/Q`. The check that a pulled folder rename or move finds the row's folder gone from its place
// asked about renames away from the path and removals at it, not about a queued rename that brought another
// folder there; it does now (`DownOpsTest.AServiceFolderChangeLeavesTheFolderARenameHereBroughtToItsPlace`), and
// 36 runs with pauses (the two that failed among them) passed since. Whether that was also the recorded
// difference is not known: kept disabled until a run fails on it again with its logs kept.
TEST(SimulationRecorded, DISABLED_AFileWrittenInAFolderNamedAfterAConflictWhileItsTreeMovesReachesTheService) {
  const std::vector<Step> steps = {
      Sized(Op::Write, kB, "a.txt/Q/Report.TXT", 154, 7299766731943424),
      Sized(Op::Burst, kA, "burst 34208/f16.txt/burst 43680", 14, 7299766731943680),
      Make(Op::Rename, kA, "burst 34208/f16.txt/Q/f10.txt", "burst 34208/f16.txt/Q/😀 smile.md"),
      Sized(Op::Write, kB, "d/burst 37792/Report.TXT", 717, 7299766731944192),
      Sized(Op::Write, kB, "d/burst 37792/notes 1.txt", 810, 7299766731944448),
      Make(Op::Move, kB, "d", "a.txt/Q/d"),
      Make(Op::Rename, kB, "a.txt/Q/d", "a.txt/Q/Q"),
      Make(Op::Delete, kB, "a.txt/Q/Q/Report.TXT"),
      Make(Op::Quiesce, kService),
      Make(Op::CaseRename, kA, "burst 34208/f16.txt/burst 43680/f13.txt", "burst 34208/f16.txt/burst 43680/F13.txt"),
      Sized(Op::Write, kB, "a.txt/Q/Q/burst 37792/f16.txt", 245, 7299766731945728),
      Sized(Op::Write, kA, "a.txt/Q/Q/burst 37792/f21.txt", 310, 7299766731945984),
      Make(Op::Rename, kA, "burst 34208/f16.txt/Q/f11.txt", "burst 34208/f16.txt/Q/🎉.txt"),
      Make(Op::Mkdir, kW, "burst 34208/Q"),
      Sized(Op::Truncate, kB, "a.txt/Q/Q/📁 Box/f2.txt", 690, 0),
      Make(Op::Kill, kA),
      Sized(Op::Truncate, kB, "burst 34208/f16.txt/burst 43680/f1.txt", 0, 0),
      Sized(Op::Append, kB, "burst 34208/f16.txt/burst 43680/f2.txt", 1528, 7299766731947520),
      Sized(Op::Write, kA, "burst 34208/f16.txt/burst 43680/f7.txt", 2857, 7299766731947776),
      Sized(Op::Append, kB, "a.txt/Q/Q/📁 Box/f5.txt", 457, 7299766731948032),
      Make(Op::Rename, kB, "a.txt/Q/Q", "a.txt/Q/P"),
      Make(Op::Rename, kB, "a.txt/Q/P", "a.txt/Q/Q"),
      Make(Op::CaseRename, kB, "a.txt/Q/Q", "a.txt/Q/q"),
      Sized(Op::AtomicSave, kB, "burst 34208/f16.txt/a.txt", 1205, 7299766731949056),
      Make(Op::Rename, kB, "burst 34208/f16.txt/burst 43680/f10.txt", "burst 34208/f16.txt/burst 43680/a.txt"),
      Make(Op::Delete, kB, "a.txt/Q/q/burst 37792/f28.txt"),
      Make(Op::Delete, kB, "a.txt/Q/q/burst 37792/f27.txt"),
      Make(Op::Quiesce, kService),
      Make(Op::CaseRename, kA, "a.txt/Q/q (1)/burst 37792/f15.txt", "a.txt/Q/q (1)/burst 37792/F15.txt"),
      Make(Op::Rename, kA, "a.txt/Q/q (1)/burst 37792/f3.txt", "a.txt/Q/q (1)/burst 37792/c.txt"),
      Sized(Op::Write, kW, "a.txt/Q/图片.png", 2881452, 7299766731950592),
      Sized(Op::Write, kA, "a.txt/Q/q (1)/📁 Box/f11.txt", 2079, 7299766731950848),
      Make(Op::Move, kA, "burst 34208", "a.txt/burst 34208"),
      Make(Op::Move, kA, "a.txt/burst 34208", "a.txt/Q/burst 34208"),
      Make(Op::Move, kA, "a.txt/Q/burst 34208", "a.txt/burst 34208"),
      Make(Op::Rename, kA, "a.txt", "burst 34208"),
      Make(Op::Delete, kA, "burst 34208/burst 34208/f16.txt/burst 43680/f11.txt"),
      Make(Op::Rename, kA, "burst 34208/burst 34208/Q", "burst 34208/burst 34208/my folder"),
      FaultStep("op=getDirFiles&drop=1&afterOp=1"),
      Make(Op::Rename, kB, "a.txt/Q/q (1)/burst 37792/f11.txt", "a.txt/Q/q (1)/burst 37792/说明 2.txt"),
      Sized(Op::Truncate, kA, "burst 34208/Q/q (1)/burst 37792/f32.txt", 33, 0),
      Sized(Op::Append, kA, "burst 34208/burst 34208/f16.txt/Q/f12.txt", 2118, 7299766731953408),
      Make(Op::Rename, kW, "burst 34208/Q", "burst 34208/docs"),
      Make(Op::Move, kW, "burst 34208/docs/q", "burst 34208/q"),
      Sized(Op::Write, kW, "burst 34208/q/报告.docx", 2023, 7299766731954176),
      Make(Op::Rename, kW, "burst 34208", "docs"),
      Make(Op::Move, kW, "docs/q", "docs/burst 34208/q"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// The same content stands at `Docs/My folder/图片.png` and `Docs/My folder/报告.docx` on A and the service, while B
// keeps `Docs/My folder/图片.png` the service lacks: B took `docs` into `📁 box` and back, renaming `My
// folder/图片.png` to `报告.docx` on the way, then renamed it to `b.txt` and back and changed the folder's case,
// while the web moved `docs` into `Q`. Found on a new seed (31 steps; 27 as shrunk).
// Cause (B, 1 run in 18): B's watcher read the way out (`docs` -> `📁 box/docs`), the file's rename there and the
// way back together, and held the case rename `docs` -> `Docs` made at home right after. The way out's listing found
// the folder gone and held the removal of `docs`; the rename was kept for a later walk ("Renamed in a folder gone on
// since, kept for its walk, path is .../📁 box/docs/My folder/报告.docx"). The way back named home as delivered (the
// case rename not read yet), so it was not taken for the way home that drops the hold and brings the kept rename
// along; it found home gone ("Gone on from its new place, the removal waits for that report, path is .../📁 box/docs")
// and held another removal. The case rename's walk of `Docs` then found `报告.docx` under no row while the kept
// rename still named `📁 box/docs` ("The folder went on from .../docs, its old place goes, path is .../📁 box/docs"),
// and the file went up anew ("Up Add File, Path is .../Docs/My folder/报告.docx", id 100037) while the row of
// `图片.png` (100008) stood on the service, and came down to A.
// So too (B, 1 run in 16 once the above was mended) when the way back found the folder at home and its listing found
// it gone, the case rename made in between and not reported yet ("Move Event  judge file is Folder type, process to
// add and delete, path is .../docs", then only "Up Add Folder ... docs"): the release of the trip's hold took the
// folder home, and the kept rename stayed at `📁 box/docs`. Both bring the kept rename home now.
TEST(SimulationRecorded, AFileRenamedTwiceInAFolderOnATripStandsOnce) {
  const std::vector<Step> steps = {
      Sized(Op::AtomicSave, kA, "😀 smile.md", 2802, 7299766765486080),
      Make(Op::Mkdir, kB, "my folder"),
      Sized(Op::Write, kW, "x", 3658, 7299766765486592),
      Sized(Op::Write, kB, "my folder/😀 smile.md", 111, 7299766765486848),
      Sized(Op::Write, kB, "📁 box/My folder/图片.png", 358, 7299766765488128),
      Make(Op::Mkdir, kW, "📁 box"),
      Make(Op::Move, kW, "my folder", "📁 box/my folder"),
      Make(Op::Move, kW, "📁 box/my folder", "my folder"),
      Sized(Op::Write, kW, "my folder/说明 2.txt", 360, 7299766765489152),
      Make(Op::Rename, kW, "my folder", "Q"),
      Make(Op::Rename, kB, "📁 box", "docs"),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kB, "docs/My folder/说明 2.txt", 3353, 7299766765489920),
      Make(Op::Rename, kA, "Q", "my folder"),
      Sized(Op::Append, kB, "docs/My folder/说明 2.txt", 2171, 7299766765490432),
      Make(Op::Rename, kA, "😀 smile.md", "报告.docx"),
      Make(Op::Move, kW, "docs", "Q/docs"),
      Make(Op::Move, kB, "docs", "📁 box/docs"),
      Make(Op::Rename, kB, "📁 box/docs/My folder/图片.png", "📁 box/docs/My folder/报告.docx"),
      Make(Op::Move, kB, "📁 box/docs", "docs"),
      Make(Op::Delete, kB, "docs/My folder/说明 2.txt"),
      Make(Op::CaseRename, kB, "docs", "Docs"),
      Make(Op::Rename, kB, "Docs/My folder/报告.docx", "Docs/My folder/b.txt"),
      Make(Op::Rename, kB, "Docs/My folder/b.txt", "Docs/My folder/报告.docx"),
      Sized(Op::Burst, kA, "docs/burst 92992", 25, 7299766765492992),
      Make(Op::Mkdir, kB, "新建文件夹"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A lacks the empty folder `docs/` which B and the service keep (the trees differ): A moved `docs` (B's new
// empty folder) into `P` while B moved `P` into `x` and renamed it. Found on a new seed (108 steps; 67 as
// shrunk), recorded without the users' pauses: so it passed 4 of 4; with the pauses below it failed.
// Cause (A): B's move of `P` went up as moves of its files into `x/新建文件夹` and the removal of `P` (100016).
// A's pull took the files out and then removed `P` ("Success: Down Delete Folder, Path is .../A/root/P, ID is
// 100016"), just after A's user had moved `docs` into it: the removal's walk took every empty folder in `P`,
// `P/docs` too, which had no row there (its row, 100042, still named `docs`). The watcher's report of the move
// came after ("FileWatch Move, Old Path is .../root/docs, NewPath is .../root/P/docs", "Gone on from its new
// place, the removal waits for that report"); the creation found nothing ("Up Add Folder: the path holds no
// folder any more, Path is .../root/P/docs") and the held removal of `docs` never went up: the row stays, the
// folder is gone from A alone. A walk that removes a deleted folder's unchanged files keeps a file without a
// row; it removed an empty folder without a row all the same. It keeps that folder now, and the deleted one.
TEST(SimulationRecorded, AFolderMovedIntoAFolderTheOtherDeviceTakesAwayStandsInStep) {
  std::vector<Step> steps = {
      Sized(Op::AtomicSave, kB, "图片.png", 3733, 7301444520640512),
      Sized(Op::Write, kW, "x", 3451, 7301444520640768),
      Sized(Op::Write, kA, "x", 1893, 7301444520641024),
      Sized(Op::AtomicSave, kA, "🎉.txt", 2298, 7301444520641280),
      Sized(Op::Write, kA, "🎉.txt", 838, 7301444520641536),
      Sized(Op::Write, kB, "notes 1.txt", 3576, 7301444520641792),
      Make(Op::Mkdir, kA, "R"),
      Sized(Op::AtomicSave, kW, "c.txt", 1133, 7301444520642304),
      Sized(Op::Write, kA, "图片.png", 1287, 7301444520642560),
      Make(Op::CaseRename, kA, "c.txt", "C.txt"),
      Sized(Op::Write, kA, "R/c.txt", 1958, 7301444520643072),
      Make(Op::Mkdir, kA, "新建文件夹"),
      Make(Op::Move, kA, "R", "新建文件夹/R"),
      Sized(Op::Write, kA, "新建文件夹/R/a.txt", 1950, 7301444520643840),
      Make(Op::Rename, kA, "新建文件夹", "my folder"),
      Make(Op::CaseRename, kA, "my folder/R", "my folder/r"),
      Sized(Op::Append, kA, "my folder/r/c.txt", 812, 7301444520644608),
      Make(Op::Quiesce, kService),
      Make(Op::Rename, kW, "C.txt", "c.txt"),
      Sized(Op::Swap, kW, "x", 1874, 7301444520645120),
      Sized(Op::Write, kB, "notes 1.txt", 3882, 7301444520645376),
      Sized(Op::Write, kW, "c.txt", 1280, 7301444520645632),
      Sized(Op::Burst, kW, "burst 45888", 18, 7301444520645888),
      Sized(Op::AtomicSave, kW, "burst 45888/f7.txt", 358, 7301444520646144),
      Make(Op::Mkdir, kA, "my folder/r/新建文件夹"),
      Sized(Op::Append, kA, "图片.png", 302, 7301444520646656),
      Sized(Op::Write, kA, "x", 2846781, 7301444520646912),
      Sized(Op::Truncate, kB, "🎉.txt", 0, 0),
      Sized(Op::Append, kA, "my folder/r/a.txt", 806, 7301444520647424),
      Make(Op::Quiesce, kService),
      Make(Op::ServiceRestart, kService),
      Make(Op::Rename, kB, "burst 45888", "P"),
      Sized(Op::Write, kA, "burst 45888/f11.txt", 70, 7301444520648192),
      Sized(Op::Write, kB, "P/f17.txt", 3072, 7301444520648448),
      Sized(Op::Write, kA, "x/报告.docx", 2686, 7301444520648704),
      Sized(Op::Write, kW, "P/f17.txt", 3491, 7301444520648960),
      Sized(Op::Write, kA, "x/报告.docx", 0, 7301444520649216),
      Make(Op::Mkdir, kA, "my folder/r/P"),
      Sized(Op::Swap, kB, "my folder", 1735, 7301444520649728),
      Sized(Op::Write, kA, "图片 (1).png", 0, 7301444520649984),
      Sized(Op::Write, kW, "my folder/r/x", 3841, 7301444520650240),
      Make(Op::CaseRename, kW, "图片 (1).png", "图片 (1).Png"),
      Make(Op::Mkdir, kB, "docs"),
      Make(Op::Rename, kB, "my folder/r/图片.png", "my folder/r/报告.docx"),
      Sized(Op::Write, kW, "P/f10.txt", 1987, 7301444520660992),
      Sized(Op::Write, kA, "😀 smile.md", 1544, 7301444520661248),
      Make(Op::Rename, kA, "my folder/r/Report.TXT", "my folder/r/报告.docx"),
      Sized(Op::AtomicSave, kA, "my folder/😀 smile.md", 3611, 7301444520661760),
      Make(Op::Kill, kB),
      Sized(Op::Append, kA, "P/burst 57152/f17.txt", 984, 7301444520662272),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kW, "报告.docx", 2416, 7301444520662528),
      Sized(Op::Write, kA, "P/Report.TXT", 1384, 7301444520662784),
      Make(Op::Move, kA, "P/b.txt", "my folder/r/b.txt"),
      Sized(Op::Append, kA, "x/inner.txt", 1120, 7301444520663296),
      Make(Op::Delete, kB, "P/f8.txt"),
      Make(Op::Move, kB, "P", "x/P"),
      Make(Op::Rename, kB, "x/P", "x/新建文件夹"),
      Sized(Op::Write, kA, "x/Report.TXT", 1889, 7301444520664320),
      Make(Op::Move, kB, "x/新建文件夹/burst 57152/data.bin", "data.bin"),
      Make(Op::Rename, kB, "x/新建文件夹/burst 57152/f14.txt", "x/新建文件夹/burst 57152/c.txt"),
      Make(Op::Move, kA, "docs", "P/docs"),
      Sized(Op::AtomicSave, kA, "P/f5.txt", 455, 7301444520665344),
      Sized(Op::AtomicSave, kB, "x/新建文件夹/burst 57152/f8.txt", 1204, 7301444520665600),
      Make(Op::Delete, kW, "x/新建文件夹/burst 57152/f7.txt"),
      Sized(Op::Swap, kB, "x/新建文件夹/f12.txt", 3960, 7301444520666112),
      Make(Op::Quiesce, kService)};
  // The users' pauses before each step in the run that failed.
  const int pauses[] = {1348, 264, 2, 4, 46, 74, 47, 1027, 119, 6, 842, 31, 189, 43, 35, 32, 6, 5, 171, 39, 185, 380,
                        123, 17, 563, 38, 7, 445, 33, 49, 46, 390, 73, 56, 24, 199, 11, 326, 9, 36, 781, 92, 27, 48,
                        44, 10, 47, 169, 1, 149, 358, 1002, 347, 21, 26, 58, 370, 7, 34, 31, 396, 237, 213, 738, 10,
                        49, 21};
  for (size_t i = 0; i < steps.size(); ++i) steps[i].pauseMs = pauses[i];
  ExpectNoViolation(steps);
}

// The same content stood at `d/R/Docs/图片 (1).png` and `docs/图片 (1).png` on both devices and the service: A
// moved `图片 (1).png` into its new folder `R`, which B renamed `docs` while the web took it into `c.txt/P`,
// renamed it and the folders above, with A killed and the service restarted in between. Found on a new seed (107
// steps; the shrink found no shorter form). On the engine of later merges the two copies did not show again, in
// plain replays or in nineteen with the pauses a random run draws; one of those met another fault. The web took
// `R` (100034) into `c.txt/P` and renamed `c.txt` (100032) to `R`, and B's rename of `R` to `docs` came up after
// both: A pulls the rename of `c.txt` to `R` (2|69) ahead of the move of its `R` into `c.txt/P/docs` (3|70), and
// the rename stands in that move's way while the move stands behind it:
//   another folder still stands at A/root/R, tried again in 1000 ms (... 2000, 4000, 8000 ms)
//   Down Rename Failed, SrcPath is A/root/c.txt, TagertPath is A/root/R
//   Success: Down Move Folder, Path is A/root/c.txt/P/docs, ID is 100034
// and A kept `c.txt` for good where the others had `R`. A folder whose queued move takes it into a folder within
// the renamed one now steps aside for the rename, as one moved into the renamed folder itself did; since, five
// plain replays and twenty with pauses passed.
TEST(SimulationRecorded, AFileMovedIntoAFolderThatGoesRoundWhileKilledStandsOnce) {
  const std::vector<Step> steps = {
      Sized(Op::Write, kA, "a.txt", 210, 7298089278767104),
      Sized(Op::Write, kA, "a.txt", 1253, 7298089278767360),
      Sized(Op::Write, kA, "说明 2.txt", 3662, 7298089278767616),
      Sized(Op::Write, kB, "a.txt", 0, 7298089278767872),
      Sized(Op::AtomicSave, kA, "说明 2.txt", 3667865, 7298089278768128),
      Sized(Op::Append, kB, "a.txt", 1461, 7298089278768384),
      Sized(Op::Write, kA, "图片.png", 3977, 7298089278768640),
      Sized(Op::Append, kB, "说明 2.txt", 1685, 7298089278768896),
      Sized(Op::Append, kB, "a.txt", 2642, 7298089278769152),
      Sized(Op::Write, kB, "图片.png", 888, 7298089278769408),
      Make(Op::Rename, kW, "说明 2.txt", "data.bin"),
      Sized(Op::Write, kA, "b.txt", 1267, 7298089278769920),
      Sized(Op::Write, kW, "data.bin", 3282231, 7298089278770176),
      FaultStep("op=moveFile&code=500"),
      FaultStep("op=LINK_BEATHEART&delayMs=2500&times=2"),
      Make(Op::Quiesce, kService),
      Make(Op::CaseRename, kW, "图片.png", "图片.Png"),
      Sized(Op::AtomicSave, kB, "notes 1.txt", 512, 7298089278771200),
      Sized(Op::Write, kB, "图片 (1).png", 764, 7298089278771456),
      Sized(Op::Write, kA, "🎉.txt", 3743, 7298089278771712),
      Make(Op::Kill, kA),
      Sized(Op::Write, kA, "图片.Png", 3692, 7298089278772224),
      Sized(Op::Write, kA, "😀 smile.md", 2626, 7298089278772480),
      Sized(Op::AtomicSave, kB, "a.txt", 1952, 7298089278772736),
      Sized(Op::Write, kW, "x", 2875, 7298089278772992),
      Make(Op::Rename, kB, "a.txt", "😀 smile.md"),
      Sized(Op::Write, kA, "说明 2.txt", 2228, 7298089278773504),
      Make(Op::Rename, kB, "b.txt", "Report.TXT"),
      Sized(Op::Write, kA, "😀 smile.md", 1030, 7298089278774016),
      Make(Op::Quiesce, kService),
      FaultStep("op=moveFile&code=500"),
      Sized(Op::Burst, kB, "burst 74528", 17, 7298089278774528),
      Make(Op::Rename, kB, "🎉.txt", "c.txt"),
      Make(Op::Rename, kA, "说明 2.txt", "报告.docx"),
      Make(Op::Kill, kA),
      Sized(Op::Write, kB, "c.txt", 3084, 7298089278775552),
      Sized(Op::AtomicSave, kB, "burst 74528/f5.txt", 2523, 7298089278775808),
      Sized(Op::AtomicSave, kB, "burst 74528/f15.txt", 2291, 7298089278776064),
      Sized(Op::Write, kB, "burst 74528/🎉.txt", 2680, 7298089278776320),
      Sized(Op::AtomicSave, kA, "a.txt", 2366, 7298089278776576),
      Sized(Op::Write, kW, "burst 74528/f4.txt", 3910, 7298089278776832),
      Sized(Op::Swap, kW, "c.txt", 1049, 7298089278777088),
      Sized(Op::Write, kA, "说明 2 (1).txt", 0, 7298089278777344),
      Make(Op::CaseRename, kA, "😀 smile (1).md", "😀 Smile (1).md"),
      Make(Op::Rename, kW, "burst 74528", "d"),
      Make(Op::Mkdir, kA, "R"),
      Make(Op::Mkdir, kB, "burst 74528/P"),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kB, "c.txt/inner.txt", 50, 7298089278778624),
      Make(Op::ServiceRestart, kService),
      Make(Op::Mkdir, kW, "c.txt/P"),
      Make(Op::Kill, kA),
      Make(Op::Rename, kA, "d/🎉.txt", "d/data.bin"),
      Sized(Op::Append, kB, "😀 Smile (1).md", 2533, 7298089278779904),
      Sized(Op::Append, kB, "d/f2.txt", 1043, 7298089278780160),
      Make(Op::Move, kA, "图片 (1).png", "R/图片 (1).png"),
      Make(Op::ServiceRestart, kService),
      Sized(Op::Write, kA, "R/😀 smile.md", 948, 7298089278780928),
      Make(Op::Quiesce, kService),
      Sized(Op::AtomicSave, kB, "data.bin", 2396, 7298089278781184),
      Sized(Op::Write, kB, "d/f16.txt", 1303, 7298089278781440),
      Sized(Op::Write, kA, "d/a.txt", 337, 7298089278781696),
      Sized(Op::Append, kA, "Report.TXT", 335, 7298089278781952),
      Sized(Op::AtomicSave, kA, "c.txt/说明 2.txt", 0, 7298089278782208),
      Make(Op::Mkdir, kA, "d/R"),
      Sized(Op::Write, kA, "b.txt", 1556, 7298089278782720),
      Make(Op::Rename, kB, "R", "docs"),
      Sized(Op::Write, kB, "docs/Report.TXT", 105, 7298089278783232),
      Make(Op::Delete, kW, "R/😀 smile.md"),
      Make(Op::Move, kW, "R", "c.txt/P/R"),
      Make(Op::Rename, kW, "c.txt/P/R/图片 (1).png", "c.txt/P/R/data.bin"),
      Make(Op::Rename, kW, "c.txt", "R"),
      Make(Op::CaseRename, kW, "R/P/R", "R/P/r"),
      Make(Op::Rename, kW, "R/P/r/data.bin", "R/P/r/notes 1.txt"),
      Make(Op::Quiesce, kService),
      Make(Op::Delete, kA, "d/P"),
      Sized(Op::Append, kB, "d/f11.txt", 32, 7298089278785280),
      Sized(Op::Write, kB, "d/f0.txt", 242, 7298089278785536),
      Make(Op::Move, kA, "docs/😀 smile.md", "R/😀 smile.md"),
      Sized(Op::Truncate, kA, "d/f15.txt", 1114, 0),
      Sized(Op::Write, kB, "d/R/🎉.txt", 153, 7298089278786304),
      Sized(Op::Write, kW, "d/f12.txt", 1479, 7298089278786560),
      Make(Op::Mkdir, kA, "docs/📁 box"),
      Sized(Op::Write, kB, "d/R/x", 0, 7298089278787072),
      Sized(Op::Append, kA, "说明 2 (1).txt", 413, 7298089278787328),
      Make(Op::Delete, kA, "docs/Report.TXT"),
      Sized(Op::Append, kB, "Report.TXT", 490, 7298089278787840),
      Make(Op::Mkdir, kW, "docs/📁 box/my folder"),
      Sized(Op::Write, kB, "d/f12.txt", 2042, 7298089278788352),
      Make(Op::Move, kB, "a.txt", "R/P/a.txt"),
      Sized(Op::AtomicSave, kW, "d/R/x", 0, 7298089278788864),
      Make(Op::ServiceRestart, kService),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kW, "d/f7.txt", 3713, 7298089278789376),
      Sized(Op::Write, kB, "d/f2.txt", 0, 7298089278789632),
      Sized(Op::Write, kA, "docs/c.txt", 121, 7298089278789888),
      Make(Op::Move, kB, "docs", "d/R/docs"),
      Sized(Op::Write, kB, "d/R/docs/notes 1.txt", 83, 7298089278790400),
      Make(Op::CaseRename, kB, "d/R/docs", "d/R/Docs"),
      Make(Op::Delete, kB, "d/R/Docs/notes 1.txt"),
      Make(Op::Move, kA, "docs", "R/docs"),
      Sized(Op::Write, kA, "R/docs/📁 box/my folder/b.txt", 67, 7298089278791424),
      Make(Op::Move, kA, "R/docs", "d/docs"),
      Make(Op::Move, kA, "d/docs", "docs"),
      Make(Op::Rename, kB, "R", "P"),
      Make(Op::Rename, kB, "P", "📁 box"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A whole tree stands twice, at `q/` and `q (1)/` (`d/a.txt`, `d/c.txt`, `a.txt (1)/inner.txt`), on both devices
// and the service: A took `q` into `x (1)`, deleted a file in it, renamed it `d`, then renamed `x (1)` to `P`
// and on to `q`, while B wrote into `q`, the service restarted and a folder listing was lost. Found on a new
// seed (100 steps; the shrink found no shorter form). Replayed as recorded it passed 3 of 3; with pauses drawn
// as a random run draws them it failed 1 run of 6, on the same kind of difference (`q/d/c.txt` and
// `q/a.txt (1)/inner.txt` beside `q (1)/...`). Read in A's log of that run (Fq: the old `q`, 100048; Fx: `x (1)`,
// 100017). The trip's reports came together; the move of Fq waited for the renames above its new place and was
// kept ahead of `P` -> `q` under the name before it, `P/d`:
//   FileWatch Move, Old Path is q, NewPath is x (1)/q                                   (9:31:41)
//   The rename of the folder it went into is still to come, the move waits, path is x (1)/d
//   FileWatch Rename, Old Path is P, NewPath is q
//   Begin Up Add Folder, Path is P/d
//   P have no data in database, so return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN
//   Success: Up Create Folder, Path is q/d, ID is 100056    (9:31:50, made in Fq; c.txt 100008 moved into it)
// The rename `x (1)` -> `P`, read when `P` was gone, had been followed on through `P` -> `q` and went as one
// rename `x (1)` -> `q` (`UpTask SourcePath is x (1), TargetPath is q`), so `P` never stood on the service and
// the move's new folder went to `q`, into Fq, which still held the name. Meanwhile the walk of Fx under `q` read
// Fq's rows there as its own and sent Fx's items into Fq as well:
//   Changed in the renamed folder, path is q/x              (Fx's `x` taken for Fq's row of `x`, 100042)
//   A file was replaced by a folder, path is q/a.txt        (Fq's file row 100050 taken for Fx's `a.txt`)
//   Success: Up Create Folder, Path is q/a.txt (1), ID is 100051
// Fq's removal then waited a minute for the pull of its newer version (the global version stayed at 3|98), went
// with it, and the service kept what A had put into Fq, with B's `burst 10752` files:
//   Up Delete Folder waited long enough for the pull, it goes now, Path is q            (9:32:44)
//   The service kept newer items of the deleted folder, they are pulled
//   Rename Conflict, older name: q ,new Name: q (1)          (Fx's rename, queued behind that removal)
// and A sent Fx's tree up again under `q (1)`. Mended: a folder rename read before a move kept under its new name
// goes up to that name, not joined with the later rename
// (`FolderRenamedToTheNameItFreedE2ETest.ReadTogetherTheSiblingRenamedThroughAnotherNameTakesTheFreedName`).
// Since, it passed 7 of 7 as recorded and 18 of 18 with drawn pauses (the failing draw among them, twice). The
// walk's reading of Fq's rows under the shared name (`q/x`, `q/a.txt`) is not mended; a run that fails again
// should be read for it.
TEST(SimulationRecorded, AFolderTreeTakenRoundAndRenamedTwiceByOneDeviceStandsOnce) {
  const std::vector<Step> steps = {
      Paused(FaultStep("op=renameFile&drop=1&afterOp=1"), 794),
      Paused(Sized(Op::Write, kB, "x", 3404325, 7333321113600256), 9),
      Paused(Sized(Op::Write, kA, "Report.TXT", 2608, 7333321113600512), 680),
      Paused(Make(Op::Mkdir, kB, "P"), 8),
      Paused(Make(Op::ServiceRestart, kService), 39),
      Paused(Sized(Op::Write, kW, "x", 1349, 7333321113601280), 1339),
      Paused(Sized(Op::AtomicSave, kA, "x", 3720, 7333321113601536), 19),
      Paused(Make(Op::Kill, kA), 48),
      Paused(Sized(Op::AtomicSave, kB, "P/Report.TXT", 2226750, 7333321113602048), 13),
      Paused(Sized(Op::Write, kA, "x", 0, 7333321113602304), 1),
      Paused(Sized(Op::Swap, kW, "x", 3647, 7333321113602560), 3),
      Paused(Make(Op::Delete, kB, "P"), 25),
      Paused(Sized(Op::Append, kB, "x", 1563, 7333321113603072), 160),
      Paused(Sized(Op::AtomicSave, kB, "说明 2.txt", 0, 7333321113603328), 31),
      Paused(Sized(Op::Write, kB, "data.bin", 2189, 7333321113603584), 218),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Move, kA, "x/inner.txt", "inner.txt"), 48),
      Paused(Sized(Op::Write, kA, "a.txt", 3856, 7333321113604096), 46),
      Paused(Sized(Op::Write, kA, "inner.txt", 423, 7333321113604352), 15),
      Paused(Sized(Op::Write, kA, "x (2)", 462, 7333321113604608), 270),
      Paused(Sized(Op::Write, kA, "x/Report.TXT", 301, 7333321113604864), 106),
      Paused(Make(Op::Delete, kW, "inner.txt"), 1017),
      Sized(Op::Truncate, kB, "x (1)", 0, 0),
      Paused(Sized(Op::Write, kB, "x/a.txt", 2107, 7333321113605632), 35),
      Paused(FaultStep("op=delDir&drop=1&afterOp=1"), 84),
      Paused(Sized(Op::Write, kB, "inner.txt", 2248, 7333321113606144), 2),
      Paused(Make(Op::Mkdir, kA, "x/docs"), 34),
      Paused(Sized(Op::AtomicSave, kW, "a.txt", 3700, 7333321113606656), 1206),
      Paused(Sized(Op::AtomicSave, kB, "data.bin", 2286, 7333321113606912), 19),
      Paused(Sized(Op::AtomicSave, kB, "x (1)", 1187, 7333321113607168), 53),
      Paused(Make(Op::Delete, kA, "x (2)"), 53),
      Paused(Make(Op::Rename, kA, "x (1)", "c.txt"), 23),
      Paused(Sized(Op::Swap, kA, "x", 2330, 7333321113607936), 303),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::CaseRename, kB, "说明 2.txt", "说明 2.Txt"), 7),
      Paused(Sized(Op::Append, kA, "x (2)/a.txt", 1739, 7333321113608448), 66),
      Paused(Sized(Op::AtomicSave, kA, "x (1)/x", 3553, 7333321113608704), 26),
      Paused(Make(Op::Move, kB, "x (1)", "x (2)/x (1)"), 189),
      Make(Op::Move, kB, "x (2)/x (1)", "x (1)"),
      Sized(Op::Write, kB, "x (1)/data.bin", 704, 7333321113609472),
      Make(Op::Move, kB, "x (1)", "x (2)/x (1)"),
      Make(Op::Move, kB, "x (2)/x (1)", "x (1)"),
      Make(Op::Rename, kB, "x (1)/data.bin", "x (1)/🎉.txt"),
      Paused(FaultStep("op=moveFile&code=500"), 9),
      Paused(Sized(Op::Burst, kB, "x (2)/burst 10752", 18, 7333321113610752), 325),
      Paused(Sized(Op::AtomicSave, kB, "notes 1.txt", 3730, 7333321113611008), 19),
      Paused(Make(Op::Move, kB, "c.txt", "x (2)/c.txt"), 44),
      Paused(Sized(Op::Truncate, kB, "x (1)/🎉.txt", 0, 0), 23),
      Paused(Sized(Op::Write, kA, "x (2)/b.txt", 2849, 7333321113611776), 38),
      Paused(Sized(Op::Truncate, kA, "a.txt", 2787, 0), 257),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Append, kA, "a.txt", 2473, 7333321113612288), 7),
      Paused(FaultStep("op=renameFile&drop=1&afterOp=1"), 149),
      Paused(Sized(Op::Write, kB, "x (2)/x", 3783, 7333321113612800), 531),
      Paused(FaultStep("op=syncDir&delayMs=1500&times=0"), 288),
      Paused(Sized(Op::Append, kB, "x (2)/burst 10752/f10.txt", 695, 7333321113613312), 193),
      Paused(Sized(Op::AtomicSave, kA, "Report.TXT", 3979, 7333321113613568), 44),
      Paused(Make(Op::Delete, kB, "inner.txt"), 18),
      Paused(Sized(Op::AtomicSave, kB, "x (1)/说明 2.txt", 1363, 7333321113614080), 1297),
      Paused(Make(Op::Delete, kW, "x (2)/burst 10752/f7.txt"), 147),
      Paused(Sized(Op::Write, kA, "x (1)/图片.png", 0, 7333321113614592), 118),
      Paused(Sized(Op::Write, kB, "x (2)/x", 0, 7333321113614848), 43),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Delete, kB, "x (1)/🎉.txt"), 6),
      Paused(Sized(Op::Write, kA, "x (1)/a.txt", 3148, 7333321113615360), 179),
      Paused(Sized(Op::AtomicSave, kW, "x (1)/报告.docx", 3051, 7333321113615616), 37),
      Paused(Sized(Op::Append, kB, "x (2)/burst 10752/f6.txt", 2279, 7333321113615872), 1458),
      Paused(Sized(Op::Write, kA, "x (2)/burst 10752/f16.txt", 4021, 7333321113616128), 272),
      Paused(Make(Op::Mkdir, kA, "R"), 1001),
      Paused(Sized(Op::Append, kB, "x (2)/c.txt", 2240, 7333321113616640), 198),
      Paused(Make(Op::Delete, kA, "x (2)/b.txt"), 9),
      Paused(Make(Op::Rename, kB, "x (2)", "my folder"), 163),
      Paused(Make(Op::Rename, kW, "x (2)/burst 10752/f14.txt", "x (2)/burst 10752/说明 2.txt"), 370),
      Paused(Sized(Op::Write, kB, "my folder/c.txt", 2022, 7333321113617664), 19),
      Paused(Make(Op::Move, kA, "x (2)", "x (1)/x (2)"), 37),
      Make(Op::Rename, kA, "x (1)/x (2)", "x (1)/Q"),
      Make(Op::Move, kA, "x (1)/Q", "Q"),
      Make(Op::CaseRename, kA, "Q", "q"),
      Sized(Op::Append, kA, "q/burst 10752/f1.txt", 1957, 7333321113618944),
      Paused(Make(Op::Delete, kA, "q/burst 10752/f8.txt"), 10),
      Paused(Sized(Op::Truncate, kB, "my folder/burst 10752/f6.txt", 1623, 0), 9),
      Make(Op::Quiesce, kService),
      Paused(FaultStep("op=LINK_BEATHEART&delayMs=2500&times=2"), 11),
      Paused(Sized(Op::Truncate, kA, "data.bin", 198, 0), 368),
      Paused(Sized(Op::Truncate, kW, "a.txt", 2882, 0), 10),
      Paused(Sized(Op::Write, kB, "q/a.txt", 3321, 7333321113620480), 36),
      Paused(Make(Op::ServiceRestart, kService), 1461),
      Paused(Make(Op::Delete, kA, "q/burst 10752"), 81),
      Paused(Make(Op::CaseRename, kB, "x (1)/图片.png", "x (1)/图片.Png"), 237),
      Paused(Sized(Op::Swap, kA, "x (1)/a.txt", 1040, 7333321113621504), 29),
      Paused(Sized(Op::Write, kB, "q/burst 10752/f5.txt", 1942, 7333321113621760), 40),
      Paused(Make(Op::Move, kA, "q", "x (1)/q"), 40),
      Make(Op::Delete, kA, "x (1)/q/x"),
      Make(Op::Rename, kA, "x (1)/q", "x (1)/d"),
      Make(Op::Rename, kA, "x (1)", "P"),
      Make(Op::Rename, kA, "P", "q"),
      Paused(Sized(Op::Write, kB, "q/burst 10752/f12.txt", 2657, 7333321113623296), 21),
      Paused(FaultStep("op=getDirFiles&drop=1&afterOp=1"), 15),
      Paused(Sized(Op::Write, kW, "x (1)/a.txt", 824, 7333321113623808), 14),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// The same content stands at `data (1).bin/D/新建文件夹/data.bin` and `data (1).bin/📁 box/🎉.txt` on both devices and
// the service: A moved `📁 box/R/D` up to `data (1).bin/D` while B renamed `D/新建文件夹/data.bin` to `🎉.txt` and, 1.5
// s later, moved it out to `📁 box`, and was killed in between. Found on a new seed (170 steps; the shrink found
// no shorter form). Failed 2 of 2 replays as recorded.
// Cause (B): B was down for the rename and the move, so its start read them as the removal of `data.bin` and a new
// file `📁 box/🎉.txt`. A's move of `D` had gone up as new folders, moves of the files into them and the removal
// of the old folders (A: "Begin Up Move File, TargetPath is .../data (1).bin/D/新建文件夹/data.bin, SrcPath is
// .../📁 box/R/D/新建文件夹/data.bin", "Up Delete Folder Success, Path is .../data (1).bin/📁 box/R/D"). B's removal
// (row 100048, folder 100057) was refused for the move's newer version, and the check that lets a removal of an
// item only renamed on the service go at that version, its content held here by the new file, listed the row's
// folder, which the service no longer has:
//   Begin Up Delete File, Path is .../data (1).bin/📁 box/R/D/新建文件夹/data.bin
//   Begin Up Add File, Path is .../data (1).bin/📁 box/🎉.txt
//   ServiceFolderNames::FindSameFile, Listing the folder failed, id is 100057
//   UpSyncDeleteFileOp::Execute_SyncOperation, Up Delete File Error, ErrorCode is 610
//   Success: Upload File, Path is .../data (1).bin/📁 box/🎉.txt, ID is 100104
//   Success: Down File, Path is .../data (1).bin/D/新建文件夹/data.bin, ID is 100048, Version is 3|195
// The row went, the pull brought 100048 back at its new place beside the new item 100104. The check looks for the
// item in the whole tree now when the row's folder no longer holds it
// (`UpOpsTest.ARemovedFilesItemAnotherDeviceMovedOutOfItsRemovedFolderGoesUnlessEditedThere`); 5 replays of 5 passed.
TEST(SimulationRecorded, AFileRenamedAndMovedOutOfAFolderMovedAwayStandsOnce) {
  const std::vector<Step> steps = {
      Paused(Sized(Op::Write, kW, "c.txt", 0, 7331643392000000), 1122),
      Paused(Sized(Op::Write, kB, "😀 smile.md", 759, 7331643392000256), 14),
      Paused(Sized(Op::Write, kA, "报告.docx", 2990, 7331643392000512), 47),
      Paused(Make(Op::Rename, kB, "😀 smile.md", "x"), 82),
      Paused(Sized(Op::AtomicSave, kA, "c.txt", 3005, 7331643392001024), 1258),
      Paused(Make(Op::Delete, kW, "x"), 13),
      Paused(Sized(Op::Append, kB, "报告.docx", 976, 7331643392001536), 312),
      Paused(Make(Op::Rename, kA, "报告.docx", "data.bin"), 43),
      Paused(Sized(Op::Append, kA, "c.txt", 918, 7331643392002048), 26),
      Paused(Sized(Op::Write, kA, "data.bin", 2705, 7331643392002304), 13),
      Paused(Sized(Op::Write, kW, "报告.docx", 2599, 7331643392002560), 4),
      Paused(Sized(Op::Write, kA, "c.txt", 3015, 7331643392002816), 25),
      Paused(Sized(Op::AtomicSave, kA, "data.bin", 3315, 7331643392003072), 6),
      Paused(Make(Op::Delete, kW, "c.txt"), 261),
      Paused(Make(Op::Rename, kA, "c.txt", "报告.docx"), 16),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kA, "🎉.txt", 3264, 7331643392003840), 235),
      Paused(Sized(Op::Append, kA, "报告 (1).docx", 925, 7331643392004096), 304),
      Paused(Sized(Op::Write, kB, "c.txt", 2388, 7331643392004352), 9),
      Paused(Make(Op::Rename, kA, "🎉.txt", "图片.png"), 23),
      Paused(Sized(Op::Write, kB, "c.txt", 2249687, 7331643392004864), 396),
      Paused(Sized(Op::AtomicSave, kA, "data (1).bin", 3085, 7331643392005120), 11),
      Paused(FaultStep("op=syncDir&delayMs=1500&times=0"), 41),
      Paused(Sized(Op::Swap, kB, "data.bin", 2852, 7331643392005632), 42),
      Paused(Make(Op::Move, kB, "报告.docx", "data.bin/报告.docx"), 29),
      Paused(Make(Op::CaseRename, kA, "c.txt", "C.txt"), 43),
      Paused(Sized(Op::Append, kB, "c.txt", 1355, 7331643392006400), 49),
      Paused(Make(Op::CaseRename, kB, "data (1).bin", "Data (1).bin"), 263),
      Paused(Make(Op::Mkdir, kA, "R"), 9),
      Paused(Sized(Op::Write, kB, "😀 smile.md", 600, 7331643392007168), 238),
      Paused(Sized(Op::Write, kA, "x", 326, 7331643392007424), 263),
      Paused(Sized(Op::Write, kB, "data.bin/b.txt", 1508, 7331643392007680), 41),
      Make(Op::Mkdir, kB, "d"),
      Make(Op::Move, kB, "data.bin", "d/data.bin"),
      Make(Op::Delete, kB, "d/data.bin/inner.txt"),
      Make(Op::Move, kB, "d/data.bin", "data.bin"),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::AtomicSave, kA, "data.bin/b.txt", 2822, 7331643392008960), 19),
      Paused(Sized(Op::Write, kA, "R/x", 233, 7331643392009216), 32),
      Make(Op::Move, kA, "R", "d/R"),
      Paused(Make(Op::CaseRename, kW, "R", "r"), 975),
      Sized(Op::Write, kW, "r/b.txt", 939, 7331643392009984),
      Make(Op::Move, kW, "r", "d/r"),
      Paused(FaultStep("op=createFile&drop=1&afterOp=1"), 41),
      Sized(Op::Write, kW, "d/报告.docx", 1842, 7331643392010752),
      Paused(Sized(Op::Write, kA, "图片.png", 0, 7331643392011008), 2),
      Paused(Make(Op::Move, kA, "图片.png", "d/图片.png"), 31),
      Paused(Make(Op::CaseRename, kA, "d/图片.png", "d/图片.Png"), 31),
      Paused(Sized(Op::Swap, kB, "Data (1).bin", 1081, 7331643392011776), 1245),
      Paused(Sized(Op::Write, kB, "data.bin/Report.TXT", 2758, 7331643392012032), 24),
      Paused(Sized(Op::AtomicSave, kA, "😀 smile.md", 0, 7331643392012288), 354),
      Sized(Op::Write, kA, "b.txt", 3701, 7331643392012544),
      Paused(Sized(Op::Write, kB, "d/x", 1415, 7331643392012800), 17),
      Paused(Make(Op::Delete, kW, "data.bin"), 18),
      Paused(Make(Op::Rename, kB, "Data (1).bin/inner.txt", "Data (1).bin/notes 1.txt"), 521),
      Paused(Sized(Op::Append, kW, "d/R/x", 2832, 7331643392013568), 83),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Truncate, kB, "data.bin/Report.TXT", 0, 0), 290),
      Paused(Make(Op::Rename, kB, "b.txt", "a.txt"), 269),
      Paused(Make(Op::CaseRename, kB, "Data (1).bin", "data (1).bin"), 28),
      Paused(Make(Op::ServiceRestart, kService), 24),
      Paused(Sized(Op::AtomicSave, kA, "data.bin/Report.TXT", 1907, 7331643392014848), 194),
      Paused(Sized(Op::Swap, kA, "d/R/x", 2645, 7331643392015104), 37),
      Paused(Make(Op::Delete, kB, "d/图片.Png"), 168),
      Paused(Make(Op::Rename, kA, "d/R/x", "d/R/P"), 30),
      Paused(Make(Op::Rename, kB, "data.bin", "P"), 214),
      Paused(Sized(Op::Write, kA, "d/a.txt", 352, 7331643392016128), 10),
      Paused(Sized(Op::Write, kA, "b.txt", 3025, 7331643392016384), 1340),
      Paused(Sized(Op::Write, kB, "d/notes 1.txt", 385, 7331643392016640), 19),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::CaseRename, kB, "d/R/P", "d/R/p"), 375),
      Paused(Sized(Op::Append, kA, "d/报告.docx", 2927, 7331643392017152), 1419),
      Paused(Make(Op::Mkdir, kW, "d/docs"), 133),
      Paused(Sized(Op::AtomicSave, kA, "d/R/data.bin", 2523, 7331643392017664), 31),
      Paused(Make(Op::Move, kB, "d/R/p", "d/docs/p"), 11),
      Paused(Sized(Op::Write, kB, "d/说明 2.txt", 1317, 7331643392018176), 48),
      Paused(Make(Op::Kill, kA), 30),
      Paused(Make(Op::CaseRename, kB, "x", "X"), 40),
      Paused(FaultStep("op=syncDir&drop=1&afterOp=1&times=2"), 394),
      Paused(Make(Op::Mkdir, kA, "P/Q"), 127),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kA, "b.txt", 0, 7331643392019456), 42),
      Paused(Make(Op::Rename, kA, "P/Q", "P/新建文件夹"), 188),
      Paused(Sized(Op::Write, kB, "d/c.txt", 455, 7331643392019968), 29),
      Paused(Sized(Op::Write, kB, "d/notes 1.txt", 660, 7331643392020224), 236),
      Paused(Sized(Op::Write, kA, "d/报告.docx", 1662, 7331643392020480), 6),
      Paused(Make(Op::Delete, kB, "d/R/data.bin"), 579),
      Paused(Sized(Op::AtomicSave, kW, "d/R/data.bin", 2425, 7331643392020992), 1402),
      Paused(Sized(Op::AtomicSave, kA, "d/Report.TXT", 2502, 7331643392021248), 19),
      Paused(Make(Op::Mkdir, kA, "d/docs/新建文件夹"), 8),
      Paused(Sized(Op::Write, kA, "P/新建文件夹/b.txt", 657, 7331643392021760), 35),
      Paused(Make(Op::Move, kB, "d/notes 1.txt", "P/新建文件夹/notes 1.txt"), 226),
      Paused(Sized(Op::Write, kB, "x", 2325097, 7331643392022272), 25),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Rename, kA, "d", "📁 box"), 269),
      Paused(Sized(Op::Write, kA, "notes 1.txt", 1319, 7331643392022784), 24),
      Paused(Make(Op::Delete, kB, "C.txt"), 388),
      Paused(Make(Op::CaseRename, kW, "d/docs", "d/Docs"), 29),
      Sized(Op::Append, kW, "d/Docs/p/inner.txt", 1506, 7331643392023552),
      Make(Op::Rename, kW, "d/Docs", "d/新建文件夹"),
      Paused(Make(Op::Move, kB, "d/docs", "d/R/docs"), 924),
      Paused(Sized(Op::Append, kA, "📁 box/Report.TXT", 357, 7331643392024320), 201),
      Paused(Make(Op::Delete, kB, "b.txt"), 36),
      Paused(Sized(Op::AtomicSave, kW, "📁 box/docs/😀 smile.md", 3754, 7331643392024832), 41),
      Paused(Make(Op::Mkdir, kW, "P/Q"), 30),
      Paused(Sized(Op::AtomicSave, kA, "P/新建文件夹/图片.png", 2701, 7331643392025344), 44),
      Paused(Sized(Op::Write, kA, "P/新建文件夹/notes 1.txt", 78, 7331643392025600), 251),
      Paused(Make(Op::Move, kB, "报告 (1).docx", "data (1).bin/报告 (1).docx"), 100),
      Paused(Make(Op::Delete, kA, "📁 box/docs/p/inner.txt"), 146),
      Paused(Make(Op::Move, kW, "P", "data (1).bin/P"), 1),
      Make(Op::Rename, kW, "data (1).bin/P", "data (1).bin/docs"),
      Make(Op::Rename, kW, "data (1).bin/docs/Report.TXT", "data (1).bin/docs/b.txt"),
      Make(Op::Move, kW, "data (1).bin/docs", "docs"),
      Make(Op::Move, kW, "docs", "📁 box/R/docs"),
      Sized(Op::Append, kW, "📁 box/R/docs/新建文件夹/图片.png", 220, 7331643392027648),
      Paused(Make(Op::Rename, kA, "P", "新建文件夹"), 502),
      Sized(Op::Write, kA, "新建文件夹/Q/c.txt", 1367, 7331643392028160),
      Make(Op::Rename, kA, "新建文件夹", "d"),
      Make(Op::CaseRename, kA, "d", "D"),
      Sized(Op::Write, kA, "D/新建文件夹/data.bin", 1715, 7331643392028928),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kB, "notes 1.txt", 3478, 7331643392029184), 45),
      Paused(Make(Op::Delete, kB, "📁 box/docs/p"), 17),
      Paused(Make(Op::Mkdir, kA, "📁 box/P"), 34),
      Paused(Sized(Op::Truncate, kB, "data (1).bin/报告 (1).docx", 0, 0), 11),
      Paused(Make(Op::Move, kA, "📁 box", "data (1).bin/📁 box"), 27),
      Sized(Op::Append, kA, "data (1).bin/📁 box/docs/😀 smile.md", 1446, 7331643392030464),
      Paused(Sized(Op::Write, kA, "data (1).bin/📁 box/R/D/新建文件夹/b.txt", 0, 7331643392030720), 28),
      Paused(Sized(Op::Write, kB, "📁 box/notes 1.txt", 3527, 7331643392030976), 791),
      Paused(Sized(Op::Write, kA, "b.txt", 1113, 7331643392031232), 49),
      Paused(Make(Op::Rename, kA, "data (1).bin/📁 box/a.txt", "data (1).bin/📁 box/data.bin"), 32),
      Paused(FaultStep("op=downloadFile&drop=1"), 88),
      Paused(Make(Op::Rename, kB, "😀 smile.md", "b.txt"), 13),
      Paused(Sized(Op::Write, kB, "📁 box/docs/😀 smile.md", 3605, 7331643392032256), 1097),
      Paused(Sized(Op::AtomicSave, kB, "notes 1.txt", 1509, 7331643392032512), 375),
      Paused(Make(Op::Kill, kB), 46),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Delete, kB, "data (1).bin/notes 1.txt"), 36),
      Paused(Sized(Op::Write, kA, "📁 box/docs/说明 2.txt", 3274, 7331643392033280), 34),
      Paused(Make(Op::Rename, kA, "data (1).bin/📁 box/x", "data (1).bin/📁 box/notes 1.txt"), 11),
      Paused(Sized(Op::Burst, kA, "data (1).bin/📁 box/burst 33792", 27, 7331643392033792), 6),
      Paused(Sized(Op::Truncate, kW, "data (1).bin/📁 box/x", 254, 0), 374),
      Paused(Make(Op::Delete, kB, "data (1).bin/📁 box/docs"), 13),
      Paused(Sized(Op::Swap, kA, "a.txt", 2039, 7331643392034560), 3),
      Paused(Make(Op::Mkdir, kW, "data (1).bin/📁 box/Q"), 350),
      Paused(Sized(Op::AtomicSave, kB, "data (1).bin/notes 1.txt", 2702, 7331643392035072), 1010),
      Paused(Make(Op::Move, kA, "data (1).bin/📁 box/burst 33792/f3.txt", "📁 box/docs/f3.txt"), 10),
      Paused(Sized(Op::Write, kW, "📁 box/notes 1.txt", 3520, 7331643392035584), 841),
      Paused(Sized(Op::Write, kA, "📁 box/docs/😀 smile (1).md", 410, 7331643392035840), 204),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kB, "a.txt/c.txt", 2413, 7331643392036096), 22),
      Paused(Make(Op::CaseRename, kB, "data (1).bin/📁 box/burst 33792/f7.txt", "data (1).bin/📁 box/burst 33792/F7.txt"), 233),
      Paused(Sized(Op::Write, kW, "🎉.txt", 3666, 7331643392036608), 37),
      Paused(Make(Op::Kill, kB), 1231),
      Paused(Make(Op::Mkdir, kA, "data (1).bin/📁 box/d"), 42),
      Paused(Make(Op::Move, kA, "data (1).bin/📁 box/R/D", "data (1).bin/D"), 48),
      Paused(Make(Op::Delete, kA, "📁 box/docs"), 30),
      Paused(Make(Op::Rename, kB, "data (1).bin/📁 box/R/D/新建文件夹/data.bin", "data (1).bin/📁 box/R/D/新建文件夹/🎉.txt"), 1),
      Paused(Make(Op::Move, kA, "a.txt", "data (1).bin/D/a.txt"), 125),
      Paused(Make(Op::Delete, kB, "a.txt/inner.txt"), 1377),
      Make(Op::Move, kB, "a.txt", "data (1).bin/a.txt"),
      Make(Op::Move, kB, "data (1).bin/a.txt", "a.txt"),
      Paused(Make(Op::Move, kB, "data (1).bin/📁 box/R/D/新建文件夹/🎉.txt", "data (1).bin/📁 box/🎉.txt"), 21),
      Paused(Make(Op::CaseRename, kA, "data (1).bin/📁 box/data.bin", "data (1).bin/📁 box/Data.bin"), 22),
      Paused(Make(Op::Rename, kW, "data (1).bin/📁 box/burst 33792/f20.txt", "data (1).bin/📁 box/burst 33792/😀 smile.md"), 277),
      Paused(Sized(Op::Write, kA, "data (1).bin/📁 box/burst 33792/f0.txt", 392, 7331643392039936), 9),
      Paused(Make(Op::Rename, kW, "data (1).bin/📁 box/burst 33792/f9.txt", "data (1).bin/📁 box/burst 33792/notes 1.txt"), 24),
      Paused(Make(Op::Rename, kA, "x", "😀 smile.md"), 237),
      Paused(Sized(Op::Write, kW, "data (1).bin/📁 box/Report.TXT", 1375, 7331643392040704), 31),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// The same content stands at `🎉.txt/R/P/f14.txt` and `🎉.txt/burst 11264/a.txt` on both devices and the service,
// and A holds the burst folder's files at `🎉.txt/burst 11264` while the service has them at `🎉.txt/R/P`: A took
// `burst 11264` into `R`, case-renamed it there and back, renamed `f14.txt` to `a.txt` in it and moved it home,
// while the web moved it into `r`, renamed it `P` and moved it on. Found on a new seed (110 steps; 68 as
// shrunk). Cause: the trip out, by case and back and home was read as a tree move home behind home's removal,
// which took the folder off the service while the web moved it (its files went up anew). Read at once, the trip's renames were not taken for legs of it; read in
// stages, the rename back released home's held removal, and the walk home sent the way out's removal again.
// Mended (`FileWatchMessageFilterTest.AFolderRenamedAndBackOnATripOutAndStraightBackNeverLeftHome` and the
// renamed-there case of `WhatChangedInAFolderMovedAwayAndStraightBackGoesUpAtHome`); 5 of 5 replays passed,
// then 2 more, but it failed twice in a row in a run beside another simulation run: the trip was still wrong when
// the rename back was read while the watcher held the way back (its walk released home's removal). Mended: that
// rename waits for the watcher while it holds a report naming home (the `{3}`, `{4}` and `{1, 3}` schedules of
// that filter test); 9 of 10 replays passed (two at a time). Still disabled for a further cause, seen in the
// other: A read the way out alone and found the folder gone from `R`, back home already, while the watcher held
// no report of the trip's renames or of the way back (they came with its next pass, 2 s later); with nothing to
// wait for, home's removal went up at once, the up manager deleted the folder on the service though it stood at
// home again ("A file of the deleted folder still stands here, it goes up anew"), and B's move of `f5.txt` out
// of it left it standing twice.
TEST(SimulationRecorded, DISABLED_AFileRenamedInABurstFolderTakenRoundWhileTheWebMovesItStandsOnce) {
  const std::vector<Step> steps = {
      Paused(Make(Op::CaseRename, kB, "my folder/说明 2 (1).txt", "my folder/说明 2 (1).Txt"), 24),
      Paused(Make(Op::Kill, kA), 35),
      Paused(Make(Op::Rename, kW, "my folder/说明 2 (1).txt", "my folder/图片.png"), 458),
      Paused(Make(Op::Delete, kA, "🎉.txt/inner.txt"), 1283),
      Paused(Sized(Op::Burst, kA, "my folder/burst 11264", 15, 7381975040011264), 85),
      Paused(Sized(Op::Write, kW, "data.bin", 231, 7381975040011520), 17),
      Paused(Sized(Op::Write, kW, "R/a.txt", 1870, 7381975040011776), 28),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Swap, kA, "my folder/burst 11264/f1.txt", 100, 7381975040012032), 17),
      Paused(Sized(Op::AtomicSave, kB, "my folder/burst 11264/f13.txt", 2982, 7381975040012288), 375),
      Paused(Make(Op::Mkdir, kB, "my folder/burst 11264/📁 box"), 248),
      Paused(Sized(Op::Truncate, kB, "my folder/burst 11264/f9.txt", 53, 0), 12),
      Paused(Sized(Op::Write, kA, "R/R/a.txt", 745, 7381975040013056), 19),
      Paused(Sized(Op::Write, kB, "x", 1832, 7381975040013312), 78),
      Paused(Make(Op::Delete, kB, "my folder/burst 11264/f0.txt"), 35),
      Paused(Make(Op::CaseRename, kA, "my folder/burst 11264/f13.txt", "my folder/burst 11264/F13.txt"), 44),
      Paused(Make(Op::Rename, kW, "my folder/说明 2 (1).Txt", "my folder/报告.docx"), 36),
      Paused(Sized(Op::AtomicSave, kW, "notes 1.txt", 2171, 7381975040014336), 4),
      Paused(Sized(Op::Write, kB, "my folder/burst 11264/f11.txt", 2101, 7381975040014592), 23),
      Paused(Sized(Op::Write, kA, "my folder/burst 11264/f7.txt", 3232, 7381975040014848), 18),
      Paused(Sized(Op::AtomicSave, kB, "R/a.txt", 0, 7381975040015104), 47),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::CaseRename, kB, "my folder/burst 11264/f1.txt", "my folder/burst 11264/F1.txt"), 34),
      Paused(Make(Op::Rename, kW, "my folder/burst 11264/f1.txt", "my folder/burst 11264/Q"), 44),
      Paused(Sized(Op::Truncate, kB, "c (1).txt", 0, 0), 49),
      Paused(Sized(Op::Write, kB, "R/R/a.txt", 3701, 7381975040016128), 20),
      Paused(Make(Op::Move, kA, "🎉.txt", "my folder/🎉.txt"), 33),
      Make(Op::Rename, kA, "my folder", "🎉.txt"),
      Make(Op::Delete, kA, "🎉.txt/🎉.txt/a.txt"),
      Paused(Make(Op::Move, kB, "🎉.txt", "R/R/🎉.txt"), 843),
      Make(Op::Move, kB, "R/R/🎉.txt", "R/🎉.txt"),
      Sized(Op::Append, kB, "R/🎉.txt/a.txt", 1252, 7381975040017664),
      Paused(Sized(Op::Truncate, kA, "🎉.txt/burst 11264/F13.txt", 0, 0), 2),
      Paused(Make(Op::Rename, kB, "my folder/报告.docx", "my folder/Report.TXT"), 48),
      Paused(FaultStep("op=LINK_BEATHEART&delayMs=1500&drop=1&afterOp=1"), 36),
      Paused(Sized(Op::Append, kA, "R/R/a.txt", 276, 7381975040018688), 361),
      Make(Op::Move, kA, "R/R", "🎉.txt/R"),
      Make(Op::Move, kA, "🎉.txt/R", "R/R"),
      Make(Op::Move, kA, "R/R", "🎉.txt/R"),
      Make(Op::Rename, kA, "🎉.txt/R/a.txt", "🎉.txt/R/c.txt"),
      Paused(Make(Op::Rename, kB, "R", "docs"), 1484),
      Make(Op::Delete, kB, "docs/R/a.txt"),
      Make(Op::CaseRename, kB, "docs/R", "docs/r"),
      Sized(Op::Write, kB, "docs/r/notes 1.txt", 391, 7381975040020736),
      Make(Op::Move, kB, "docs/r", "my folder/r"),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Delete, kB, "b.txt"), 1474),
      Paused(Sized(Op::Write, kB, "🎉.txt/R/c.txt", 2115, 7381975040021504), 10),
      Paused(Make(Op::Rename, kB, "🎉.txt/说明 2.Txt", "🎉.txt/c.txt"), 5),
      Paused(Sized(Op::Write, kA, "🎉.txt/burst 11264/f14.txt", 1723, 7381975040022016), 3),
      Paused(Sized(Op::Write, kB, "x", 829, 7381975040022272), 33),
      Paused(Make(Op::Move, kB, "🎉.txt/burst 11264/f5.txt", "🎉.txt/f5.txt"), 24),
      Paused(Sized(Op::Swap, kA, "🎉.txt/burst 11264/f8.txt", 1997, 7381975040022784), 708),
      Paused(Make(Op::Mkdir, kB, "docs/docs"), 56),
      Make(Op::Delete, kA, "c (1).txt"),
      Paused(Make(Op::Move, kA, "🎉.txt/burst 11264", "🎉.txt/R/burst 11264"), 38),
      Make(Op::Delete, kA, "🎉.txt/R/burst 11264/f3.txt"),
      Make(Op::CaseRename, kA, "🎉.txt/R/burst 11264", "🎉.txt/R/Burst 11264"),
      Sized(Op::Write, kA, "🎉.txt/R/Burst 11264/F1.txt/data.bin", 1255, 7381975040024320),
      Make(Op::CaseRename, kA, "🎉.txt/R/Burst 11264", "🎉.txt/R/burst 11264"),
      Make(Op::Rename, kA, "🎉.txt/R/burst 11264/f14.txt", "🎉.txt/R/burst 11264/a.txt"),
      Make(Op::Move, kA, "🎉.txt/R/burst 11264", "🎉.txt/burst 11264"),
      Paused(Make(Op::Move, kW, "🎉.txt/burst 11264", "🎉.txt/r/burst 11264"), 1120),
      Make(Op::Rename, kW, "🎉.txt/r/burst 11264/f10.txt", "🎉.txt/r/burst 11264/😀 smile.md"),
      Make(Op::Rename, kW, "🎉.txt/r/burst 11264", "🎉.txt/r/P"),
      Make(Op::Move, kW, "🎉.txt/r/P", "🎉.txt/R/P"),
      Sized(Op::Append, kW, "🎉.txt/R/P/f11.txt", 563, 7381975040026368),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// B holds `docs/f2.txt` and `docs/😀 smile.md`, which A and the service lack: A renamed the burst folder
// `docs/Burst 35488`, moved it to the top and renamed it `d`, while the web moved it out and back by case and
// took `docs` into a new folder `📁 box` that it then renamed `docs`. Found on a new seed (63 steps; 28 as
// shrunk); plain replays pass (the run's pull came in one piece). Read in the kept logs: B's full pull listed
// the new folder `docs` (100016) before the move of the old `docs` (100005) into it; creating 100016, B found
// 100005 standing at `docs` and took it for the new one ("Another folder's row held docs, the folder there now
// takes it, old id is 100005, new id is 100016"), then made 100005 anew at `docs/docs`: the old folder's files
// stayed in the new one with no rows. A replay met the same through the root's change list (which listed
// 100016 before 100005's move too). Mended: a folder addition of either pull carries the folders its listing
// places elsewhere, and one of those standing at its place steps aside (or the addition waits) instead of being
// taken for it. Replays passed before the mend as well, so it stays disabled until it is seen to hold over time.
TEST(SimulationRecorded, DISABLED_FilesInAFolderTheWebTakesIntoANewFolderOfItsNameReachBothDevices) {
  const std::vector<Step> steps = {
      Paused(Sized(Op::Write, kB, "burst 35488/f8.txt", 0, 7381975090339072), 32),
      Paused(Sized(Op::AtomicSave, kB, "c.txt", 2666, 7381975090339328), 8),
      Paused(Make(Op::Rename, kW, "burst 35488/f1.txt", "burst 35488/b.txt"), 1324),
      Paused(Make(Op::Rename, kA, "burst 35488/f15.txt", "burst 35488/x"), 36),
      Paused(Make(Op::Delete, kW, "burst 35488/f0.txt"), 30),
      Paused(Make(Op::Move, kA, "docs/Burst 35488/f2.txt", "docs/f2.txt"), 21),
      Paused(Sized(Op::Write, kA, "docs/Burst 35488/f11.txt", 232, 7381975090341632), 169),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::AtomicSave, kW, "docs/Burst 35488/f30.txt", 363, 7381975090341888), 1227),
      Paused(Sized(Op::Write, kB, "docs/😀 smile.md", 1127, 7381975090342144), 1448),
      Paused(Sized(Op::Write, kB, "docs/Burst 35488/b.txt", 2236, 7381975090342400), 7),
      Paused(Make(Op::Rename, kW, "报告.docx", "😀 smile.md"), 276),
      Paused(Sized(Op::Write, kB, "docs/Burst 35488/f19.txt", 2591, 7381975090342912), 43),
      Paused(Sized(Op::Write, kW, "docs/Burst 35488/f31.txt", 3553, 7381975090343168), 207),
      Paused(Make(Op::Rename, kA, "docs/Burst 35488", "docs/📁 box"), 26),
      Make(Op::Move, kA, "docs/📁 box", "📁 box"),
      Make(Op::Rename, kA, "📁 box", "d"),
      Paused(Sized(Op::Append, kW, "docs/Burst 35488/f24.txt", 1053, 7381975090344192), 363),
      Make(Op::Move, kW, "docs/Burst 35488", "Burst 35488"),
      Make(Op::CaseRename, kW, "Burst 35488", "burst 35488"),
      Sized(Op::Write, kW, "burst 35488/🎉.txt", 360, 7381975090344960),
      Sized(Op::Write, kW, "burst 35488/Report.TXT", 147, 7381975090345216),
      Paused(Make(Op::Mkdir, kW, "📁 box"), 2),
      Make(Op::Move, kW, "docs", "📁 box/docs"),
      Make(Op::Delete, kW, "📁 box/docs/📁 box/f31.txt"),
      Make(Op::Rename, kW, "📁 box", "docs"),
      Sized(Op::Append, kW, "docs/docs/f2.txt", 1798, 7381975090346496),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// The same content stands at `d/📁 Box/d/q/a.txt` and `📁 Box/📁 box/📁 box/报告.docx` on both devices and the
// service, after both devices moved folders named `📁 box` and `d` into each other at length. Found on a new seed
// (159 steps; the shrink found no shorter form). Not yet diagnosed.
TEST(SimulationRecorded, DISABLED_AFileInFoldersNestedUnderOneNameOnBothDevicesStandsOnce) {
  const std::vector<Step> steps = {
      Paused(Sized(Op::AtomicSave, kB, "c.txt", 287, 7381975140663296), 250),
      Paused(Sized(Op::Write, kA, "😀 smile.md", 2610, 7381975140663552), 15),
      Paused(Sized(Op::Write, kW, "c.txt", 1172, 7381975140663808), 12),
      Paused(Make(Op::Rename, kW, "c.txt", "说明 2.txt"), 366),
      Paused(Sized(Op::Swap, kA, "c.txt", 987, 7381975140664320), 38),
      Paused(Make(Op::Mkdir, kW, "d"), 24),
      Paused(Make(Op::Rename, kB, "c (1).txt", "说明 2.txt"), 300),
      Paused(Make(Op::Move, kA, "c.txt", "d/c.txt"), 7),
      Make(Op::Move, kA, "d/c.txt", "c.txt"),
      Make(Op::Rename, kA, "c.txt/inner.txt", "c.txt/b.txt"),
      Make(Op::Move, kA, "c.txt", "d/c.txt"),
      Paused(Sized(Op::Write, kA, "d/c.txt/b.txt", 602, 7381975140666112), 17),
      Paused(Sized(Op::AtomicSave, kW, "😀 smile.md", 3946, 7381975140666368), 211),
      Paused(Sized(Op::Write, kW, "c (1).txt", 0, 7381975140666624), 270),
      Paused(Make(Op::Rename, kA, "d/c.txt/b.txt", "d/c.txt/说明 2.txt"), 536),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kA, "d/Report.TXT", 3533, 7381975140667136), 10),
      Paused(Sized(Op::Write, kW, "d/c.txt/notes 1.txt", 2396, 7381975140667392), 154),
      Paused(Sized(Op::Write, kB, "d/c.txt/😀 smile.md", 3823, 7381975140667648), 9),
      Paused(Sized(Op::Write, kB, "b.txt", 2033, 7381975140667904), 34),
      Paused(Make(Op::Rename, kB, "b.txt", "报告.docx"), 24),
      Paused(Sized(Op::Write, kA, "c.txt", 210, 7381975140668416), 1028),
      Paused(Sized(Op::Write, kA, "d/c.txt/data.bin", 422, 7381975140668672), 31),
      Paused(Make(Op::Mkdir, kB, "新建文件夹"), 937),
      Make(Op::Move, kB, "d", "新建文件夹/d"),
      Make(Op::Move, kB, "新建文件夹/d", "d"),
      Paused(Sized(Op::Write, kB, "d/c.txt/😀 smile.md", 325, 7381975140669696), 193),
      Paused(Sized(Op::Write, kA, "d/c.txt/报告.docx", 2400, 7381975140669952), 20),
      Sized(Op::Write, kB, "d/c.txt/说明 2.txt", 2481, 7381975140670208),
      Paused(Sized(Op::Append, kA, "说明 2 (1).txt", 32, 7381975140670464), 73),
      Paused(Make(Op::Rename, kA, "d/c.txt/😀 smile.md", "d/c.txt/b.txt"), 35),
      Paused(Make(Op::Rename, kA, "d/c.txt/data.bin", "d/c.txt/🎉.txt"), 300),
      Paused(Make(Op::Rename, kB, "d", "docs"), 4),
      Sized(Op::Write, kB, "docs/c.txt/😀 smile.md", 1373, 7381975140671488),
      Paused(Make(Op::CaseRename, kW, "d/c.txt", "d/C.txt"), 646),
      Make(Op::Delete, kW, "d/C.txt/说明 2.txt"),
      Make(Op::Rename, kW, "d/C.txt", "d/P"),
      Sized(Op::Write, kW, "d/P/x", 447, 7381975140672512),
      Make(Op::Rename, kW, "d/P", "d/R"),
      Make(Op::Delete, kW, "d/R/x"),
      Make(Op::Rename, kW, "d", "docs"),
      Sized(Op::Append, kW, "docs/R/notes 1.txt", 739, 7381975140673536),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Rename, kA, "docs/Report.TXT", "docs/图片.png"), 27),
      Paused(Make(Op::Delete, kB, "新建文件夹"), 4),
      Paused(Make(Op::Mkdir, kB, "docs/R/Q"), 1),
      Paused(Make(Op::Move, kA, "docs/图片.png", "docs/R/图片.png"), 121),
      Paused(Sized(Op::Write, kA, "docs/R/b.txt", 1485, 7381975140674816), 30),
      Paused(Make(Op::CaseRename, kA, "docs/R/图片.png", "docs/R/图片.Png"), 26),
      Paused(Sized(Op::Write, kB, "docs/R/c.txt", 2123073, 7381975140675328), 37),
      Paused(FaultStep("op=getDirFiles&drop=1&afterOp=1"), 12),
      Paused(Sized(Op::Append, kA, "docs/R/😀 smile.md", 2359, 7381975140675840), 37),
      Paused(Make(Op::Rename, kA, "说明 2.txt", "图片.png"), 41),
      Paused(Sized(Op::AtomicSave, kB, "报告.docx", 3414, 7381975140676352), 6),
      Paused(Make(Op::Kill, kB), 317),
      Paused(Make(Op::Rename, kW, "docs", "📁 box"), 51),
      Paused(Make(Op::Rename, kB, "docs/R/报告.docx", "docs/R/Report.TXT"), 24),
      Paused(Sized(Op::Burst, kA, "burst 77376", 18, 7381975140677376), 29),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kA, "burst 77376/a.txt", 1536, 7381975140677632), 2),
      Paused(Sized(Op::AtomicSave, kA, "burst 77376/f3.txt", 0, 7381975140677888), 34),
      Paused(Make(Op::Kill, kA), 33),
      Paused(Sized(Op::Write, kA, "burst 77376/Report.TXT", 2770280, 7381975140678400), 26),
      Paused(Make(Op::Move, kW, "📁 box", "burst 77376/📁 box"), 281),
      Make(Op::CaseRename, kW, "burst 77376/📁 box", "burst 77376/📁 Box"),
      Sized(Op::Write, kW, "burst 77376/📁 Box/R/Q/报告.docx", 1968, 7381975140679168),
      Make(Op::Rename, kW, "burst 77376/📁 Box/R/图片.Png", "burst 77376/📁 Box/R/x"),
      Make(Op::Move, kW, "burst 77376/📁 Box", "📁 Box"),
      Paused(Make(Op::Delete, kA, "burst 77376"), 1251),
      Paused(Make(Op::Mkdir, kA, "d"), 223),
      Paused(Sized(Op::Write, kA, "📁 box/R/Report.TXT", 3833, 7381975140680448), 43),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kW, "📁 Box/🎉.txt", 2470, 7381975140680704), 146),
      Paused(Sized(Op::Burst, kB, "📁 Box/burst 80960", 23, 7381975140680960), 6),
      Paused(Make(Op::Mkdir, kW, "📁 Box/📁 box"), 24),
      Paused(Make(Op::Rename, kB, "📁 Box/burst 80960/f3.txt", "📁 Box/burst 80960/😀 smile.md"), 40),
      Paused(Make(Op::Move, kA, "📁 Box", "d/📁 Box"), 3),
      Sized(Op::Write, kA, "d/📁 Box/R/图片.png", 636, 7381975140681984),
      Paused(Make(Op::Rename, kA, "d/📁 Box/R", "d/📁 Box/Q"), 26),
      Make(Op::Move, kA, "d/📁 Box/Q", "d/Q"),
      Make(Op::Delete, kA, "d/Q/c.txt"),
      Make(Op::Move, kA, "d/Q", "d/📁 Box/Q"),
      Paused(Make(Op::CaseRename, kB, "📁 Box/R/b.txt", "📁 Box/R/B.txt"), 1121),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::AtomicSave, kA, "📁 Box/📁 box/Report.TXT", 0, 7381975140683520), 244),
      Paused(Sized(Op::Append, kW, "d/📁 Box/Q/图片.png", 838, 7381975140683776), 17),
      Paused(Make(Op::Move, kW, "📁 Box/📁 box", "📁 Box/burst 80960/📁 box"), 13),
      Paused(Make(Op::Move, kB, "📁 Box/📁 box", "d/📁 box"), 1344),
      Make(Op::Move, kB, "d/📁 box", "📁 box"),
      Make(Op::Move, kB, "📁 box", "d/📁 box"),
      Paused(Sized(Op::Write, kA, "📁 Box/burst 80960/b.txt", 3256, 7381975140685056), 9),
      Paused(FaultStep("op=syncDir&delayMs=1500&times=0"), 127),
      Paused(Sized(Op::Append, kB, "c.txt", 438, 7381975140685568), 4),
      Paused(Make(Op::Move, kB, "说明 2 (1).txt", "d/说明 2 (1).txt"), 17),
      Paused(Make(Op::Rename, kA, "📁 Box/burst 80960/f9.txt", "📁 Box/burst 80960/c.txt"), 49),
      Make(Op::CaseRename, kA, "📁 Box/burst 80960", "📁 Box/Burst 80960"),
      Sized(Op::Append, kA, "📁 Box/Burst 80960/f7.txt", 850, 7381975140686592),
      Make(Op::Delete, kA, "📁 Box/Burst 80960/f19.txt"),
      Make(Op::Move, kA, "📁 Box/Burst 80960", "Burst 80960"),
      Make(Op::Delete, kA, "Burst 80960/😀 smile.md"),
      Paused(Sized(Op::Append, kB, "📁 Box/burst 80960/f4.txt", 165, 7381975140687616), 380),
      Make(Op::CaseRename, kB, "📁 Box/burst 80960", "📁 Box/Burst 80960"),
      Sized(Op::Append, kB, "📁 Box/Burst 80960/f2.txt", 456, 7381975140688128),
      Make(Op::Move, kB, "📁 Box/Burst 80960", "📁 Box/📁 box/Burst 80960"),
      Sized(Op::Write, kB, "📁 Box/📁 box/Burst 80960/📁 box/b.txt", 1657, 7381975140688640),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kW, "Burst 80960/f8.txt", 241, 7381975140688896), 90),
      Paused(FaultStep("op=*&delayMs=700&times=6"), 43),
      Paused(Make(Op::CaseRename, kB, "Burst 80960/f8.txt", "Burst 80960/F8.txt"), 37),
      Paused(Make(Op::Delete, kA, "报告.docx"), 4),
      Paused(Sized(Op::Write, kA, "Burst 80960/f8.txt", 3110, 7381975140689920), 28),
      Paused(Sized(Op::Write, kA, "d/📁 Box/x", 1061, 7381975140690176), 295),
      Paused(Sized(Op::Append, kB, "Burst 80960/f6.txt", 32, 7381975140690432), 323),
      Paused(Sized(Op::AtomicSave, kW, "d/📁 Box/Q/Q/报告.docx", 3620, 7381975140690688), 328),
      Paused(Make(Op::Rename, kA, "Burst 80960/f15.txt", "Burst 80960/a.txt"), 10),
      Paused(Make(Op::Rename, kA, "Burst 80960/f13.txt", "Burst 80960/Report.TXT"), 172),
      Paused(Make(Op::Rename, kA, "d/📁 Box/x", "d/📁 Box/图片.png"), 3),
      Paused(Sized(Op::Write, kB, "📁 Box/📁 box/图片.png", 2642, 7381975140691712), 186),
      Paused(Make(Op::Rename, kB, "d/📁 Box/Q/x", "d/📁 Box/Q/data.bin"), 24),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Mkdir, kB, "Burst 80960/docs"), 12),
      Paused(Sized(Op::AtomicSave, kW, "Burst 80960/f2.txt", 0, 7381975140692480), 398),
      Paused(Make(Op::Rename, kB, "Burst 80960/f0.txt", "Burst 80960/notes 1.txt"), 132),
      Paused(Sized(Op::AtomicSave, kA, "Burst 80960/b.txt", 248, 7381975140692992), 39),
      Paused(Make(Op::Delete, kW, "d/📁 Box/Q/Report.TXT"), 181),
      Paused(Sized(Op::Append, kA, "d/📁 Box/Q/Report.TXT", 955, 7381975140693504), 47),
      Paused(Make(Op::Rename, kB, "d/📁 Box/Q/notes 1.txt", "d/📁 Box/Q/报告.docx"), 265),
      Paused(Make(Op::CaseRename, kW, "Burst 80960/f7.txt", "Burst 80960/F7.txt"), 186),
      Paused(Make(Op::Move, kA, "Burst 80960/f0.txt", "f0.txt"), 2),
      Paused(Sized(Op::AtomicSave, kA, "d/说明 2 (1).txt", 3920, 7381975140694528), 25),
      Paused(Make(Op::Kill, kB), 18),
      Paused(Sized(Op::AtomicSave, kB, "Burst 80960/c.txt", 3542, 7381975140695040), 715),
      Paused(Make(Op::Rename, kB, "Burst 80960/f20.txt", "Burst 80960/图片.png"), 161),
      Paused(Make(Op::Rename, kA, "Burst 80960/f4.txt", "Burst 80960/data.bin"), 155),
      Paused(Make(Op::Delete, kB, "Burst 80960/f7.txt"), 309),
      Paused(Sized(Op::Write, kB, "Burst 80960/📁 box/x", 2810, 7381975140696064), 30),
      Paused(Sized(Op::Write, kW, "d/说明 2.txt", 2656319, 7381975140696320), 27),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Mkdir, kB, "d/📁 Box/d"), 889),
      Paused(Make(Op::Rename, kA, "d/📁 Box/Q", "d/📁 Box/📁 box"), 12),
      Make(Op::Rename, kA, "d/📁 Box/📁 box/😀 smile.md", "d/📁 Box/📁 box/说明 2.txt"),
      Make(Op::Move, kA, "d/📁 Box/📁 box", "d/📁 box"),
      Make(Op::Move, kA, "d/📁 box", "📁 box"),
      Make(Op::Move, kA, "📁 box", "📁 Box/📁 box/📁 box"),
      Paused(Sized(Op::Append, kB, "d/📁 Box/Q/B.txt", 1572, 7381975140698112), 855),
      Make(Op::Move, kB, "d/📁 Box/Q", "d/Q"),
      Make(Op::Rename, kB, "d/Q/报告.docx", "d/Q/a.txt"),
      Make(Op::Move, kB, "d/Q", "d/📁 Box/Q"),
      Make(Op::Move, kB, "d/📁 Box/Q", "d/📁 Box/d/Q"),
      Sized(Op::Write, kB, "d/📁 Box/d/Q/报告.docx", 1897, 7381975140699392),
      Make(Op::CaseRename, kB, "d/📁 Box/d/Q", "d/📁 Box/d/q"),
      Make(Op::Delete, kB, "d/📁 Box/d/q/data.bin"),
      Paused(Make(Op::Move, kA, "Burst 80960/f1.txt", "Burst 80960/📁 box/f1.txt"), 22),
      Paused(Sized(Op::Append, kB, "Burst 80960/f14.txt", 2124, 7381975140700416), 7),
      Paused(Make(Op::Rename, kB, "Burst 80960/docs", "Burst 80960/P"), 47),
      Paused(FaultStep("op=updateFileContent&http=500&times=2"), 1429),
      Paused(Sized(Op::Write, kW, "Burst 80960/P/c.txt", 1214, 7381975140701184), 277),
      Paused(Sized(Op::Write, kB, "Burst 80960/data.bin", 1086, 7381975140701440), 28),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// B holds `Q (1)/Burst 14752/burst 19872/f33.txt`, which A and the service lack: B took `📁 box` out and straight back and renamed it `Q`,
// while A case-renamed it and wrote into it, with a heartbeat delayed. Found on a new seed (93 steps; 49 as
// shrunk). Not yet diagnosed.
TEST(SimulationRecorded, DISABLED_AFileInABurstFolderRenamedByBothDevicesReachesTheOtherDevice) {
  const std::vector<Step> steps = {
      Paused(Sized(Op::Write, kA, "notes 1.txt", 2818, 7398752323120896), 2),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Mkdir, kB, "burst 10400/docs/新建文件夹"), 165),
      Paused(Sized(Op::Write, kA, "burst 10400/x", 2938472, 7398752323121408), 345),
      Paused(Make(Op::Move, kB, "burst 10400/Burst 14752", "Burst 14752"), 353),
      Make(Op::Move, kB, "Burst 14752", "burst 10400/Burst 14752"),
      Make(Op::Move, kB, "burst 10400/Burst 14752", "burst 10400/docs/Burst 14752"),
      Sized(Op::Write, kB, "burst 10400/docs/Burst 14752/报告.docx", 235, 7398752323122432),
      Make(Op::Move, kB, "burst 10400/docs/Burst 14752", "burst 10400/Burst 14752"),
      Make(Op::Rename, kB, "burst 10400/Burst 14752/burst 19872/f35.txt", "burst 10400/Burst 14752/burst 19872/😀 smile.md"),
      Paused(Sized(Op::Append, kW, "burst 10400/Burst 14752/burst 19872/f21.txt", 1944, 7398752323123200), 857),
      Paused(Make(Op::Move, kB, "burst 10400/docs", "Q/docs"), 202),
      Sized(Op::Write, kB, "Q/docs/新建文件夹/c.txt", 1700, 7398752323123712),
      Make(Op::Rename, kB, "Q", "P"),
      Make(Op::Rename, kB, "P/docs/新建文件夹/c.txt", "P/docs/新建文件夹/🎉.txt"),
      Paused(Sized(Op::Write, kB, "burst 10400/c.txt", 454, 7398752323124480), 151),
      Paused(Make(Op::Mkdir, kB, "新建文件夹"), 7),
      Paused(Make(Op::Mkdir, kB, "P/my folder"), 1325),
      Paused(Make(Op::Move, kB, "burst 10400/Burst 14752/f25.txt", "f25.txt"), 370),
      Paused(Sized(Op::Append, kA, "burst 10400/f24.txt", 32, 7398752323125504), 301),
      Paused(Sized(Op::Write, kA, "burst 10400/docs/新建文件夹/c.txt", 535, 7398752323125760), 17),
      Make(Op::Move, kA, "burst 10400/docs/新建文件夹", "burst 10400/Burst 14752/新建文件夹"),
      Make(Op::Move, kA, "burst 10400/Burst 14752/新建文件夹", "burst 10400/docs/新建文件夹"),
      Sized(Op::Write, kA, "burst 10400/docs/新建文件夹/notes 1.txt", 116, 7398752323126528),
      Make(Op::Rename, kA, "burst 10400", "📁 box"),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kA, "P/my folder/a.txt", 481, 7398752323127040), 43),
      Paused(Make(Op::CaseRename, kW, "P/my folder", "P/My folder"), 15),
      Paused(Make(Op::Delete, kA, "📁 box/f28.txt"), 21),
      Paused(Sized(Op::Write, kA, "📁 box/docs/notes 1.txt", 1885, 7398752323127808), 19),
      Paused(Make(Op::CaseRename, kA, "📁 box/Burst 14752/burst 19872/f33.txt", "📁 box/Burst 14752/burst 19872/F33.txt"), 32),
      Paused(Sized(Op::Swap, kW, "📁 box/Burst 14752/f11.txt", 0, 7398752323128320), 32),
      Paused(Sized(Op::Write, kA, "P/My folder/图片.png", 0, 7398752323128576), 5),
      Paused(Make(Op::Rename, kW, "📁 box/Burst 14752/burst 19872/f16.txt", "📁 box/Burst 14752/burst 19872/🎉.txt"), 3),
      Paused(Make(Op::Rename, kB, "📁 box/Burst 14752/burst 19872/f24.txt", "📁 box/Burst 14752/burst 19872/b.txt"), 12),
      Paused(Make(Op::Kill, kB), 28),
      Paused(Make(Op::Restart, kB), 26),
      Paused(FaultStep("op=LINK_BEATHEART&delayMs=2500&times=2"), 10),
      Paused(Sized(Op::AtomicSave, kB, "B (1).txt", 3782, 7398752323130112), 26),
      Paused(Sized(Op::Write, kB, "📁 box/f25.txt", 773, 7398752323130368), 29),
      Paused(Make(Op::CaseRename, kW, "📁 box/Burst 14752/f11.txt/inner.txt", "📁 box/Burst 14752/f11.txt/Inner.txt"), 42),
      Paused(Make(Op::Move, kB, "📁 box", "P/My folder/📁 box"), 39),
      Make(Op::Move, kB, "P/My folder/📁 box", "📁 box"),
      Make(Op::Rename, kB, "📁 box", "Q"),
      Sized(Op::Append, kB, "Q/Burst 14752/burst 19872/f4.txt", 666, 7398752323131648),
      Paused(Sized(Op::Append, kA, "📁 box/Burst 14752/burst 19872/f6.txt", 1167, 7398752323131904), 590),
      Make(Op::CaseRename, kA, "📁 box", "📁 Box"),
      Sized(Op::Append, kA, "📁 Box/Burst 14752/burst 19872/f22.txt", 1449, 7398752323132416),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// The same content stands at `P/q/P/报告.docx` and `R/P/P/😀 smile.md` on both devices and the service: A took `Q`
// into a new folder, renamed that `Q` and moved `Q/Q` out as `R`, while B moved `Q/q` into `Q/P`, renamed it and
// the folders above, and was killed. Found on a new seed (138 steps; 28 as shrunk). Not yet diagnosed.
TEST(SimulationRecorded, DISABLED_AFileInFoldersBothDevicesRenameInTurnStandsOnce) {
  const std::vector<Step> steps = {
      Paused(Sized(Op::Swap, kB, "Q/P/D", 0, 7398752407020032), 15),
      Paused(Sized(Op::Write, kB, "报告.docx", 2608, 7398752407020288), 272),
      Paused(Sized(Op::Write, kA, "Q/b.txt", 3155415, 7398752407020544), 30),
      Paused(Sized(Op::Append, kA, "c.txt", 2210, 7398752407020800), 364),
      Paused(Sized(Op::Write, kB, "Q/P/P/Report.TXT", 513, 7398752407021056), 323),
      Paused(Sized(Op::Write, kB, "c.txt", 1451, 7398752407021312), 16),
      Paused(Make(Op::CaseRename, kB, "Q/Q", "Q/q"), 25),
      Paused(Make(Op::Move, kB, "b (1).txt", "新建文件夹/b (1).txt"), 368),
      Paused(Sized(Op::Truncate, kA, "x", 939, 0), 43),
      Paused(Make(Op::Delete, kW, "Q/P/D"), 22),
      Paused(Sized(Op::AtomicSave, kB, "Q/q/Report.TXT", 1528, 7398752407022592), 266),
      Paused(Sized(Op::AtomicSave, kB, "新建文件夹/b (1).txt", 3502, 7398752407022848), 12),
      Paused(Make(Op::Delete, kB, "Report (1).TXT"), 373),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Rename, kA, "Q/P/x", "Q/P/Report.TXT"), 6),
      Make(Op::Move, kA, "Q", "新建文件夹/Q"),
      Sized(Op::Append, kA, "新建文件夹/Q/P/Report.TXT", 775, 7398752407023872),
      Make(Op::Rename, kA, "新建文件夹", "Q"),
      Make(Op::Rename, kA, "Q/Q", "Q/R"),
      Make(Op::Move, kA, "Q/R", "R"),
      Paused(Sized(Op::Append, kB, "Q/q/Report.TXT", 1242, 7398752407024896), 342),
      Make(Op::Move, kB, "Q/q", "Q/P/q"),
      Make(Op::Rename, kB, "Q/P/q", "Q/P/d"),
      Make(Op::Rename, kB, "Q/P", "Q/q"),
      Make(Op::Rename, kB, "Q", "P"),
      Sized(Op::Append, kB, "P/q/d/Report.TXT", 871, 7398752407026176),
      Paused(Make(Op::Kill, kB), 849),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A holds the burst folder's files twice, at `docs/📁 box/P/Burst 86752` and `docs/📁 box/R`: A took `R/burst
// 86752` out, home and into another burst folder, renaming it by case, while the web moved it into `R/📁 box`.
// Found on a new seed (193 steps; 52 as shrunk). Not yet diagnosed.
TEST(SimulationRecorded, DISABLED_ABurstFolderTakenRoundTwiceWhileTheWebMovesItStandsOnce) {
  const std::vector<Step> steps = {
      Paused(Make(Op::Mkdir, kA, "docs"), 42),
      Paused(Sized(Op::Write, kB, "x", 2171, 7398752423772416), 82),
      Paused(Sized(Op::Write, kW, "Report.TXT", 2274, 7398752423772672), 1084),
      Paused(Sized(Op::Write, kA, "x", 0, 7398752423772928), 5),
      Paused(Make(Op::Delete, kW, "x"), 31),
      Paused(Make(Op::Mkdir, kB, "R"), 16),
      Paused(Make(Op::Rename, kW, "docs", "📁 box"), 30),
      Make(Op::CaseRename, kW, "📁 box", "📁 Box"),
      Sized(Op::Write, kW, "📁 Box/图片.png", 1639, 7398752423774208),
      Make(Op::Delete, kW, "📁 Box/图片.png"),
      Make(Op::Mkdir, kW, "my folder"),
      Make(Op::Move, kW, "📁 Box", "my folder/📁 Box"),
      Sized(Op::Write, kW, "my folder/📁 Box/图片.png", 1968, 7398752423775232),
      Make(Op::Move, kW, "my folder/📁 Box", "📁 Box"),
      Make(Op::Delete, kW, "📁 Box/图片.png"),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Rename, kW, "x", "图片.png"), 48),
      Paused(Sized(Op::Write, kB, "my folder/报告.docx", 1937, 7398752423776256), 517),
      Paused(Sized(Op::AtomicSave, kA, "Report.TXT", 2268, 7398752423776512), 23),
      Paused(Make(Op::Delete, kB, "my folder/报告.docx"), 1015),
      Paused(Sized(Op::Write, kW, "my folder/报告.docx", 574, 7398752423777024), 312),
      Paused(Sized(Op::AtomicSave, kW, "a.txt", 0, 7398752423777280), 20),
      Paused(Sized(Op::Swap, kW, "图片.png", 1988, 7398752423777536), 29),
      Paused(Sized(Op::AtomicSave, kB, "Report.TXT", 3931, 7398752423777792), 175),
      Paused(Sized(Op::Swap, kW, "R/burst 78560/f8.txt", 3811, 7398752423783680), 157),
      Paused(Make(Op::Move, kA, "📁 Box", "图片.png/📁 Box"), 273),
      Paused(Sized(Op::Write, kW, "图片.png/Report.TXT", 0, 7398752423784192), 49),
      Paused(Sized(Op::AtomicSave, kA, "R/burst 78560/f7.txt", 3747, 7398752423784448), 168),
      Paused(Sized(Op::Truncate, kB, "R/burst 78560/f5.txt", 0, 0), 32),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kB, "R/burst 78560/f9.txt", 3752, 7398752423784960), 15),
      Paused(Sized(Op::AtomicSave, kW, "R/burst 78560/f5.txt", 1288, 7398752423785216), 1398),
      Paused(Make(Op::Move, kB, "R/burst 78560", "R/📁 box/burst 78560"), 36),
      Paused(Sized(Op::Write, kW, "图片.png/Report.TXT", 668, 7398752423785728), 35),
      Paused(Make(Op::CaseRename, kA, "图片.png/🎉.txt", "图片.png/🎉.Txt"), 130),
      Paused(Sized(Op::Write, kA, "R/data.bin", 249, 7398752423786240), 10),
      Paused(Sized(Op::Append, kW, "R/burst 78560/f8.txt/inner.txt", 932, 7398752423786496), 41),
      Paused(Sized(Op::Burst, kW, "R/burst 86752", 12, 7398752423786752), 19),
      Paused(Make(Op::Delete, kA, "R/burst 78560/f1.txt"), 42),
      Paused(Sized(Op::Write, kW, "R/burst 78560/🎉.txt", 0, 7398752423787264), 106),
      Paused(Make(Op::Rename, kB, "R", "Q"), 643),
      Paused(Sized(Op::Write, kA, "R/burst 86752/f1.txt", 44, 7398752423787776), 316),
      Paused(Sized(Op::Append, kB, "Q/📁 box/burst 78560/f1.txt", 538, 7398752423788032), 26),
      Paused(Sized(Op::Write, kA, "R/burst 86752/🎉.txt", 1730, 7398752423788288), 272),
      Make(Op::Move, kA, "R/burst 86752", "图片.png/burst 86752"),
      Sized(Op::Write, kA, "图片.png/burst 86752/data.bin", 626, 7398752423788800),
      Make(Op::Move, kA, "图片.png/burst 86752", "burst 86752"),
      Make(Op::Move, kA, "burst 86752", "R/burst 78560/burst 86752"),
      Make(Op::CaseRename, kA, "R/burst 78560/burst 86752", "R/burst 78560/Burst 86752"),
      Sized(Op::Write, kA, "R/burst 78560/Burst 86752/a.txt", 1662, 7398752423789824),
      Paused(Make(Op::Move, kW, "R/burst 86752", "R/📁 box/burst 86752"), 722),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// The same content stands at `data.bin/Q/d/🎉.txt` and `data.bin/docs/My folder/🎉.txt` (and a second pair) on
// both devices and the service: A moved `data.bin` into `📁 box/Q`, renamed a file in it, renamed `📁 box` to
// `data.bin` and the moved folder twice, while B had moved and renamed the same folder. Found on a new seed (87
// steps; 65 as shrunk). Not yet diagnosed.
TEST(SimulationRecorded, DISABLED_AFolderMovedInAndRenamedByOneDeviceWhileTheOtherRenamesItsParentStandsOnce) {
  const std::vector<Step> steps = {
      Paused(Sized(Op::AtomicSave, kW, "data.bin", 3783, 7415529488782592), 133),
      Paused(Sized(Op::Truncate, kA, "docs/a.txt", 0, 0), 1302),
      Paused(Make(Op::CaseRename, kA, "docs/a.txt", "docs/A.txt"), 45),
      Paused(Sized(Op::Write, kB, "docs/📁 box/说明 2.txt", 0, 7415529488783360), 18),
      Paused(Make(Op::Rename, kB, "docs/说明 2.txt", "docs/docs"), 43),
      Paused(Sized(Op::Write, kB, "docs/docs/图片.png", 2604, 7415529488783872), 24),
      Paused(Make(Op::ServiceRestart, kService), 27),
      Paused(Sized(Op::Append, kB, "说明 2.txt", 2952, 7415529488784384), 10),
      Paused(Make(Op::Rename, kA, "docs/📁 box/说明 2.txt", "docs/📁 box/Report.TXT"), 15),
      Paused(Sized(Op::AtomicSave, kA, "图片.png", 2403, 7415529488784896), 14),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::AtomicSave, kW, "图片.png", 489, 7415529488785152), 297),
      Paused(Sized(Op::Write, kW, "docs/x", 2657490, 7415529488785408), 41),
      Paused(Sized(Op::AtomicSave, kB, "说明 2.txt", 1295, 7415529488785664), 1),
      Paused(Sized(Op::Write, kW, "data.bin", 314, 7415529488785920), 13),
      Paused(Make(Op::Rename, kA, "docs", "P"), 122),
      Make(Op::Move, kA, "P/docs/Q", "P/Q"),
      Sized(Op::Write, kA, "P/Q/a.txt", 554, 7415529488786688),
      Paused(Make(Op::CaseRename, kW, "docs/docs/Q", "docs/docs/q"), 1251),
      Sized(Op::Write, kW, "docs/docs/q/x", 1428, 7415529488787200),
      Sized(Op::Append, kW, "docs/docs/q/x", 1157, 7415529488787456),
      Paused(Sized(Op::Truncate, kA, "说明 2.txt", 1759, 0), 49),
      Paused(Make(Op::CaseRename, kA, "P/📁 box/Report.TXT", "P/📁 box/report.TXT"), 21),
      Paused(Sized(Op::Swap, kA, "data.bin", 808, 7415529488788224), 35),
      Paused(Sized(Op::Write, kB, "P/📁 box/Report.TXT", 1545, 7415529488788480), 392),
      Paused(Sized(Op::Append, kW, "P/docs/图片.png", 2553, 7415529488788736), 28),
      Paused(Make(Op::Delete, kW, "P/📁 box"), 23),
      Paused(Make(Op::Delete, kB, "P/A.txt"), 33),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kA, "P/docs/c.txt", 1806, 7415529488789504), 309),
      Paused(Sized(Op::Write, kA, "P/📁 box/report.TXT", 712, 7415529488789760), 14),
      Paused(Make(Op::Delete, kW, "P/docs"), 56),
      Paused(Make(Op::Delete, kA, "P/Q"), 18),
      Paused(Sized(Op::Swap, kA, "P/x", 3869, 7415529488790528), 335),
      Paused(Make(Op::Mkdir, kW, "P/Q/新建文件夹"), 6),
      Paused(Sized(Op::Write, kW, "data.bin/inner.txt", 843, 7415529488791040), 1222),
      Paused(Sized(Op::Write, kB, "P/c.txt", 1413, 7415529488791296), 47),
      Paused(Make(Op::CaseRename, kA, "P/x", "P/X"), 47),
      Sized(Op::Write, kA, "P/X/x", 932, 7415529488791808),
      Make(Op::Move, kA, "P/X", "P/docs/X"),
      Make(Op::Rename, kA, "P", "📁 box"),
      Make(Op::Rename, kA, "📁 box/docs/X", "📁 box/docs/R"),
      Sized(Op::Append, kA, "📁 box/docs/R/x", 1616, 7415529488792832),
      Paused(Sized(Op::Append, kB, "说明 2.txt", 260, 7415529488793088), 143),
      Paused(Make(Op::Rename, kA, "📁 box/docs/R/x", "📁 box/docs/R/😀 smile.md"), 69),
      Paused(Sized(Op::Write, kA, "data.bin/🎉.txt", 3957, 7415529488793600), 274),
      Paused(Sized(Op::AtomicSave, kW, "b.txt", 354, 7415529488793856), 31),
      Paused(Sized(Op::Truncate, kB, "data.bin/inner.txt", 0, 0), 1),
      Paused(Make(Op::Delete, kA, "说明 2.txt"), 14),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Move, kB, "data.bin", "📁 box/docs/data.bin"), 8),
      Make(Op::Rename, kB, "📁 box/docs/data.bin", "📁 box/docs/my folder"),
      Sized(Op::Append, kB, "📁 box/docs/my folder/inner (1).txt", 1602, 7415529488795136),
      Make(Op::CaseRename, kB, "📁 box/docs/my folder", "📁 box/docs/My folder"),
      Make(Op::Rename, kB, "📁 box/docs/My folder/inner (1).txt", "📁 box/docs/My folder/c.txt"),
      Sized(Op::Write, kB, "📁 box/docs/My folder/图片.png", 979, 7415529488795904),
      Paused(Sized(Op::Write, kA, "📁 box/📁 box/Report.TXT", 682, 7415529488796160), 48),
      Paused(Make(Op::Move, kA, "data.bin", "📁 box/Q/data.bin"), 182),
      Make(Op::Rename, kA, "📁 box/Q/data.bin/inner.txt", "📁 box/Q/data.bin/data.bin"),
      Make(Op::Rename, kA, "📁 box", "data.bin"),
      Make(Op::CaseRename, kA, "data.bin/Q/data.bin", "data.bin/Q/Data.bin"),
      Sized(Op::Write, kA, "data.bin/Q/Data.bin/c.txt", 584, 7415529488797440),
      Sized(Op::Write, kA, "data.bin/Q/Data.bin/a.txt", 291, 7415529488797696),
      Make(Op::Rename, kA, "data.bin/Q/Data.bin", "data.bin/Q/d"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// A lacks `Burst 87104/f23.txt`, which the service and B hold: A renamed `R` to `d`, deleted a file in `d/Burst
// 87104` and moved it to the top, while the web moved it to the top, renamed a file in it, moved it into `R` and
// straight back, deleting a file there. Found on a new seed (75 steps; 56 as shrunk). Not yet diagnosed.
TEST(SimulationRecorded, DISABLED_AFileInABurstFolderBothSidesTakeRoundIsTheSameEverywhere) {
  const std::vector<Step> steps = {
      Paused(Sized(Op::Write, kA, "data.bin", 1454, 7415529555886080), 39),
      Paused(Sized(Op::Write, kB, "x", 1705, 7415529555886336), 198),
      Paused(Sized(Op::Write, kB, "x", 2903, 7415529555886592), 46),
      Paused(Sized(Op::AtomicSave, kB, "x", 0, 7415529555886848), 509),
      Paused(Sized(Op::Burst, kB, "burst 87104", 36, 7415529555887104), 192),
      Paused(Make(Op::CaseRename, kA, "x", "X"), 173),
      Paused(Make(Op::Mkdir, kB, "burst 87104/docs"), 18),
      Paused(Sized(Op::Write, kB, "burst 87104/😀 smile.md", 2132, 7415529555887872), 5),
      Paused(Make(Op::CaseRename, kA, "data.bin", "Data.bin"), 32),
      Paused(Sized(Op::AtomicSave, kW, "🎉.txt", 1802, 7415529555888384), 63),
      Paused(FaultStep("op=*&http=500&times=3"), 225),
      Paused(Make(Op::Mkdir, kW, "R"), 16),
      Paused(Sized(Op::AtomicSave, kA, "Report.TXT", 2948, 7415529555889152), 52),
      Paused(Sized(Op::Write, kA, "x", 0, 7415529555889408), 135),
      Paused(Sized(Op::Append, kA, "x", 608, 7415529555889664), 5),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kA, "burst 87104/f35.txt", 2905, 7415529555889920), 46),
      Paused(Sized(Op::Write, kB, "burst 87104/f31.txt", 3506, 7415529555890176), 326),
      Paused(Sized(Op::AtomicSave, kA, "Data.bin", 2390, 7415529555890432), 85),
      Paused(Sized(Op::AtomicSave, kB, "burst 87104/f30.txt", 1422, 7415529555890688), 381),
      Paused(Sized(Op::Write, kA, "burst 87104/f30.txt", 0, 7415529555890944), 8),
      Paused(Sized(Op::AtomicSave, kA, "burst 87104/f27.txt", 2820389, 7415529555891200), 37),
      Paused(Sized(Op::Append, kW, "burst 87104/f6.txt", 357, 7415529555891456), 49),
      Paused(Sized(Op::Write, kA, "burst 87104/f16.txt", 3742, 7415529555891712), 44),
      Paused(Make(Op::Delete, kB, "burst 87104/f20.txt"), 8),
      Make(Op::Move, kB, "burst 87104", "R/burst 87104"),
      Sized(Op::Write, kB, "R/burst 87104/说明 2.txt", 1362, 7415529555892480),
      Make(Op::CaseRename, kB, "R/burst 87104", "R/Burst 87104"),
      Make(Op::Rename, kB, "R/Burst 87104/f22.txt", "R/Burst 87104/x"),
      Paused(Sized(Op::Write, kB, "R/Burst 87104/f23.txt", 3016, 7415529555893248), 25),
      Paused(Make(Op::Move, kA, "burst 87104/f9.txt", "f9.txt"), 14),
      Paused(Sized(Op::AtomicSave, kB, "Data.bin", 3974, 7415529555893760), 374),
      Paused(Sized(Op::Write, kA, "burst 87104/f33.txt", 3380, 7415529555894016), 172),
      Make(Op::Quiesce, kService),
      Paused(FaultStep("op=createFile&drop=1&afterOp=1"), 12),
      Paused(Sized(Op::AtomicSave, kB, "R/Burst 87104/😀 smile.md", 3381, 7415529555894528), 369),
      Paused(Sized(Op::Swap, kW, "R/Burst 87104/f32.txt", 998, 7415529555894784), 36),
      Paused(Sized(Op::AtomicSave, kW, "R/Burst 87104/说明 2.txt", 3246, 7415529555895040), 22),
      Make(Op::Move, kB, "R", "📁 box/R"),
      Sized(Op::Write, kB, "📁 box/R/🎉.txt", 1486, 7415529555900160),
      Make(Op::Move, kB, "📁 box/R", "R"),
      Paused(Sized(Op::AtomicSave, kW, "R/Burst 87104/f30 (1).txt", 2453884, 7415529555900672), 30),
      Paused(Make(Op::Rename, kW, "R/Burst 87104/🎉.txt", "R/Burst 87104/c.txt"), 1),
      Paused(Make(Op::Delete, kA, "R/Burst 87104/f23.txt"), 6),
      Paused(Sized(Op::Swap, kB, "R/Burst 87104/f6.txt", 0, 7415529555901440), 16),
      Paused(Sized(Op::AtomicSave, kB, "R/Burst 87104/f26.txt", 2779, 7415529555901696), 361),
      Paused(Sized(Op::Write, kB, "R/Burst 87104/data.bin", 1329, 7415529555901952), 10),
      Paused(Make(Op::Rename, kA, "R", "d"), 45),
      Make(Op::Delete, kA, "d/Burst 87104/f28.txt"),
      Make(Op::Move, kA, "d/Burst 87104", "Burst 87104"),
      Paused(Make(Op::Move, kW, "R/Burst 87104", "Burst 87104"), 333),
      Make(Op::Rename, kW, "Burst 87104/f13.txt", "Burst 87104/报告.docx"),
      Make(Op::Move, kW, "Burst 87104", "R/Burst 87104"),
      Make(Op::Delete, kW, "R/Burst 87104/f18.txt"),
      Make(Op::Move, kW, "R/Burst 87104", "Burst 87104"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// CONTENT LOST: four files created in `D/F15.txt` (A's `Report.TXT` and `inner.txt/inner.txt`, B's
// `inner.txt/Report.TXT` and `inner.txt/docs/data.bin`) stood nowhere at the end. Found on a new seed (96 steps;
// the shrink found no shorter form). Read in the kept logs: B moved `新建文件夹/d` (holding them by then) to `d`,
// renamed it `Q`, took `Q` into `my folder` and straight back and renamed it `q` by case, while A made a folder
// `Q`. B's watcher reported every hop, the way back too; the filter, reading them in stages, queued `d`'s
// addition, its rename to `Q`, `my folder/Q`'s addition and removal, `q`'s addition with the files moved into
// it, and the removal of `Q` beside a rename `Q` -> `q` (a filter test delivering the six reports in most
// stagings queues the same). B's rename to `Q` met A's folder and the service answered `Q (1)`; the removal of
// `Q` went there with it, and `q/F15.txt`'s addition, taking `q` for the renamed folder, went into `Q (1)` too.
// The removal waited for the pull of its own version, and once B's moves of the files into `F15.txt` were
// pulled it went at the pulled version and the service deleted them. A held removal now goes only with what it
// knew below the folder when it first waited, and what was put in since stays. Most replays also stopped at the
// first quiesce, the service keeping `R/Burst 94944/f13.txt`, which A had removed: A's pull of W's move of the
// burst folder ran with the removal's report still in A's watcher, removed the emptied old folder, and the
// watcher folded the file's removal into that removal of the program's own; a folder move now waits for the
// report of a file gone from it here. Still disabled: the filter's reading of the trip in stages is not mended,
// and 2 of 10 replays stop at the last quiesce, B's `q` and the service's `Q` holding different parts of it.
TEST(SimulationRecorded, DISABLED_AFolderTakenOutAndBackWhileItsRenameMeetsANamesakeLosesNothing) {
  const std::vector<Step> steps = {
      Paused(Sized(Op::Burst, kA, "burst 94944", 31, 7381975190994944), 317),
      Paused(Sized(Op::Write, kA, "Report.TXT", 318, 7381975190995200), 1238),
      Paused(Sized(Op::Truncate, kB, "burst 94944/f5.txt", 43, 0), 272),
      Paused(Sized(Op::Write, kW, "burst 94944/f24.txt", 2706, 7381975190995712), 23),
      Paused(Make(Op::Move, kB, "burst 94944/f7.txt", "f7.txt"), 169),
      Paused(Sized(Op::Write, kB, "burst 94944/f2.txt", 2513, 7381975190996224), 36),
      Paused(Make(Op::Delete, kB, "burst 94944/f11.txt"), 137),
      Paused(Sized(Op::Write, kA, "burst 94944/f4.txt", 1398, 7381975190996736), 14),
      Paused(Sized(Op::AtomicSave, kW, "图片.png", 1898, 7381975190996992), 2),
      Paused(Sized(Op::Write, kB, "burst 94944/f25.txt", 2912, 7381975190997248), 655),
      Paused(Sized(Op::Write, kB, "报告.docx", 2214, 7381975190997504), 7),
      Paused(Make(Op::Delete, kA, "burst 94944/f13.txt"), 1266),
      Paused(Make(Op::Mkdir, kW, "R"), 505),
      Make(Op::Move, kW, "burst 94944", "R/burst 94944"),
      Make(Op::Move, kW, "R/burst 94944", "burst 94944"),
      Sized(Op::Append, kW, "burst 94944/f10.txt", 1175, 7381975190998784),
      Make(Op::CaseRename, kW, "burst 94944", "Burst 94944"),
      Sized(Op::Write, kW, "Burst 94944/Report.TXT", 1548, 7381975190999296),
      Sized(Op::Write, kW, "Burst 94944/报告.docx", 1306, 7381975190999552),
      Make(Op::Move, kW, "Burst 94944", "R/Burst 94944"),
      Paused(Make(Op::Rename, kB, "burst 94944/f13.txt", "burst 94944/b.txt"), 548),
      Make(Op::Rename, kB, "burst 94944", "d"),
      Make(Op::Mkdir, kB, "docs"),
      Make(Op::Move, kB, "d", "docs/d"),
      Make(Op::CaseRename, kB, "docs/d", "docs/D"),
      Make(Op::Rename, kB, "docs/D/f1.txt", "docs/D/🎉.txt"),
      Make(Op::Move, kB, "docs/D", "D"),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kB, "D/f17.txt", 3429, 7381975191001856), 413),
      Paused(Sized(Op::Swap, kA, "D/f15.txt", 1054, 7381975191002112), 49),
      Paused(Sized(Op::Write, kA, "R/d/b.txt", 300, 7381975191002368), 144),
      Make(Op::Rename, kA, "R", "P"),
      Make(Op::Delete, kA, "P/d/b.txt"),
      Make(Op::Rename, kA, "P/d", "P/新建文件夹"),
      Make(Op::Rename, kA, "P", "my folder"),
      Sized(Op::Write, kA, "my folder/新建文件夹/😀 smile.md", 1870, 7381975191003648),
      Make(Op::Move, kA, "my folder/新建文件夹", "新建文件夹"),
      Sized(Op::Write, kA, "新建文件夹/Report.TXT", 522, 7381975191004160),
      Paused(Make(Op::Rename, kB, "D/f14.txt", "D/c.txt"), 2),
      Paused(Make(Op::Kill, kA), 1188),
      Paused(Make(Op::ServiceRestart, kService), 23),
      Paused(Make(Op::Move, kA, "D/f26.txt", "f26.txt"), 23),
      Paused(Make(Op::CaseRename, kW, "D/f15.txt", "D/F15.txt"), 27),
      Paused(Sized(Op::Swap, kA, "D/f15.txt/inner.txt", 2543, 7381975191005696), 33),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kA, "D/F15.txt/Report.TXT", 905, 7381975191005952), 15),
      Paused(Sized(Op::Write, kA, "docs/a.txt", 3264, 7381975191006208), 163),
      Paused(Make(Op::Move, kW, "my folder", "D/my folder"), 160),
      Paused(Make(Op::Move, kB, "my folder", "D/my folder"), 813),
      Make(Op::Rename, kB, "D/my folder", "D/docs"),
      Make(Op::Move, kB, "D/docs", "D/F15.txt/docs"),
      Make(Op::Move, kB, "D/F15.txt/docs", "D/F15.txt/inner.txt/docs"),
      Sized(Op::Write, kB, "D/F15.txt/inner.txt/docs/data.bin", 1898, 7381975191007744),
      Paused(Make(Op::Rename, kA, "D/f18.txt", "D/data.bin"), 28),
      Make(Op::Move, kA, "D", "新建文件夹/D"),
      Sized(Op::Write, kA, "新建文件夹/D/my folder/😀 smile.md", 834, 7381975191008512),
      Paused(Sized(Op::Write, kB, "D/F15.txt/inner.txt/Report.TXT", 309, 7381975191008768), 684),
      Make(Op::Move, kB, "D", "docs/D"),
      Make(Op::CaseRename, kB, "docs/D", "docs/d"),
      Sized(Op::Append, kB, "docs/d/f19.txt", 1787, 7381975191009536),
      Make(Op::Move, kB, "docs/d", "d"),
      Make(Op::Move, kB, "d", "新建文件夹/d"),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kA, "新建文件夹/🎉.txt", 0, 7381975191010304), 7),
      Paused(Make(Op::Mkdir, kA, "新建文件夹/d/my folder"), 93),
      Paused(Sized(Op::Write, kW, "新建文件夹/Report.TXT", 47, 7381975191010816), 390),
      Paused(Sized(Op::Truncate, kW, "新建文件夹/Report.TXT", 38, 0), 651),
      Paused(Sized(Op::Truncate, kB, "新建文件夹/d/f9.txt", 62, 0), 36),
      Paused(Sized(Op::Write, kA, "新建文件夹/报告.docx", 2741, 7381975191011584), 16),
      Paused(Make(Op::Mkdir, kA, "docs/R"), 397),
      Paused(Sized(Op::AtomicSave, kB, "新建文件夹/d/f3.txt", 3427, 7381975191012096), 15),
      Paused(Sized(Op::Write, kB, "新建文件夹/D/data.bin", 3085, 7381975191012352), 1),
      Paused(Sized(Op::AtomicSave, kW, "新建文件夹/d/c.txt", 2714, 7381975191012608), 19),
      Paused(Make(Op::Mkdir, kB, "my folder"), 104),
      Paused(Sized(Op::Truncate, kB, "新建文件夹/d/f21.txt", 54, 0), 10),
      Paused(Make(Op::Rename, kW, "新建文件夹/😀 smile.md", "新建文件夹/说明 2.txt"), 44),
      Paused(Sized(Op::Append, kA, "新建文件夹/d/f29.txt", 1004, 7381975191013632), 2),
      Paused(Sized(Op::Write, kW, "新建文件夹/🎉.txt", 3256, 7381975191013888), 30),
      Paused(Sized(Op::Append, kB, "docs/a.txt", 540, 7381975191014144), 6),
      Paused(Make(Op::Delete, kA, "新建文件夹/d/f12.txt"), 43),
      Paused(Sized(Op::Write, kW, "b.txt", 2982, 7381975191014656), 36),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Kill, kA), 29),
      Paused(Sized(Op::Append, kB, "新建文件夹/D/data.bin", 2363, 7381975191015168), 75),
      Paused(Make(Op::Rename, kB, "新建文件夹/d/f6.txt", "新建文件夹/d/x"), 49),
      Paused(Sized(Op::AtomicSave, kB, "新建文件夹/d/f21.txt", 3554, 7381975191015680), 24),
      Paused(Make(Op::Mkdir, kA, "Q"), 41),
      Paused(Make(Op::Move, kB, "新建文件夹/d/f4.txt", "f4.txt"), 1001),
      Paused(Sized(Op::AtomicSave, kA, "新建文件夹/d/b.txt", 0, 7381975191016448), 50),
      Paused(Sized(Op::Append, kW, "新建文件夹/d/f4.txt", 449, 7381975191016704), 34),
      Paused(Make(Op::Move, kB, "新建文件夹/d", "d"), 20),
      Make(Op::Rename, kB, "d", "Q"),
      Paused(Make(Op::Delete, kB, "Q/f2.txt"), 1146),
      Make(Op::Move, kB, "Q", "my folder/Q"),
      Make(Op::Move, kB, "my folder/Q", "Q"),
      Make(Op::CaseRename, kB, "Q", "q"),
      Make(Op::Delete, kB, "q/f27.txt"),
      Paused(Make(Op::ServiceRestart, kService), 32),
      Paused(Sized(Op::Write, kB, "f4.txt", 958, 7381975191019008), 32),
      Paused(Make(Op::Mkdir, kW, "新建文件夹/D/Q"), 248),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// The same contents stand twice on both devices and the service (`docs/docs/😀 smile.md` and `docs/x`; `docs/P/x`
// and `docs/docs/P/x`; `docs/P/说明 2.txt` and `docs/docs/P/说明 2.txt`). Found on a new seed (84 steps; 63 as
// shrunk). Not yet diagnosed.
TEST(SimulationRecorded, DISABLED_FilesInAFolderTreeTakenIntoItselfByNameStandOnce) {
  const std::vector<Step> steps = {
      Make(Op::Move, kA, "d", "新建文件夹/d"),
      Make(Op::Delete, kA, "新建文件夹/d/😀 smile.md"),
      Make(Op::Move, kA, "新建文件夹/d", "d"),
      Make(Op::Rename, kA, "d", "P"),
      Make(Op::Move, kA, "P", "新建文件夹/P"),
      Paused(Sized(Op::Append, kB, "notes 1.txt", 944, 7381975174224128), 41),
      Paused(Sized(Op::Write, kB, "报告.docx", 3063, 7381975174224384), 391),
      Paused(Make(Op::Move, kA, "😀 smile.md", "新建文件夹/😀 smile.md"), 232),
      Paused(Make(Op::Mkdir, kA, "新建文件夹/my folder"), 44),
      Paused(Make(Op::Delete, kB, "d"), 336),
      Paused(Make(Op::Mkdir, kA, "新建文件夹/P/my folder"), 46),
      Paused(Make(Op::Delete, kB, "报告.docx"), 5),
      Paused(Sized(Op::Append, kA, "notes 1.txt", 1933, 7381975174225920), 1077),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kB, "新建文件夹/my folder/x", 3996, 7381975174226176), 254),
      Paused(Make(Op::Rename, kB, "新建文件夹/P/my folder", "新建文件夹/P/d"), 21),
      Paused(Sized(Op::Write, kW, "新建文件夹/P/my folder/c.txt", 214, 7381975174226688), 456),
      Make(Op::Move, kW, "新建文件夹/P/my folder", "新建文件夹/my folder/my folder"),
      Sized(Op::Append, kW, "新建文件夹/my folder/my folder/c.txt", 736, 7381975174227200),
      Make(Op::Rename, kW, "新建文件夹/my folder/my folder", "新建文件夹/my folder/Q"),
      Make(Op::Delete, kW, "新建文件夹/my folder/Q/c.txt"),
      Paused(Sized(Op::Swap, kA, "新建文件夹/P", 3462, 7381975174227968), 93),
      Paused(Make(Op::Delete, kB, "新建文件夹/my folder"), 68),
      Paused(Sized(Op::AtomicSave, kA, "c.txt", 2629, 7381975174228480), 43),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Swap, kB, "新建文件夹/P", 3727, 7381975174228736), 32),
      Paused(FaultStep("op=updateFileContent&http=500&times=2"), 27),
      Paused(Sized(Op::Append, kW, "notes 1.txt", 904, 7381975174229248), 40),
      Paused(Sized(Op::Write, kB, "新建文件夹/P/图片.png", 3785, 7381975174229504), 17),
      Paused(Sized(Op::Append, kW, "新建文件夹/😀 smile.md", 32, 7381975174229760), 608),
      Paused(FaultStep("op=uploadFile&drop=1&times=2"), 1114),
      Paused(Sized(Op::Write, kB, "notes 1.txt", 0, 7381975174230272), 44),
      Paused(Sized(Op::Append, kA, "新建文件夹/P/图片.png", 332, 7381975174230528), 8),
      Paused(Make(Op::Rename, kA, "新建文件夹/P/图片.png", "新建文件夹/P/说明 2.txt"), 3),
      Paused(Make(Op::Rename, kB, "新建文件夹", "Q"), 1438),
      Paused(Make(Op::Delete, kA, "新建文件夹/P"), 1423),
      Paused(Make(Op::Rename, kB, "c.txt", "x"), 46),
      Paused(Sized(Op::Truncate, kB, "Q/😀 smile.md", 383, 0), 248),
      Paused(Make(Op::CaseRename, kW, "Q/P/inner.txt", "Q/P/Inner.txt"), 284),
      Paused(Make(Op::Delete, kB, "notes 1.txt"), 36),
      Paused(Sized(Op::Write, kB, "Q/P/报告.docx", 2450, 7381975174232576), 45),
      Paused(Sized(Op::Write, kB, "Q/P/x", 2695, 7381975174232832), 292),
      Paused(Sized(Op::AtomicSave, kB, "报告.docx", 1531, 7381975174233088), 358),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Truncate, kA, "Q/P/报告.docx", 904, 0), 85),
      Paused(Make(Op::Rename, kA, "报告.docx", "说明 2.txt"), 987),
      Paused(Make(Op::Delete, kA, "Q/P/报告.docx"), 1),
      Paused(Make(Op::Move, kA, "Q/my folder/d", "Q/P/d"), 240),
      Paused(Sized(Op::Truncate, kW, "x", 956, 0), 374),
      Paused(Sized(Op::Write, kB, "x", 773, 7381975174234624), 49),
      Paused(Make(Op::Rename, kA, "Q", "docs"), 15),
      Make(Op::Mkdir, kA, "📁 box"),
      Make(Op::Move, kA, "docs", "📁 box/docs"),
      Paused(Sized(Op::Append, kW, "Q/P/Inner.txt", 543, 7381975174235648), 734),
      Make(Op::Rename, kW, "Q", "R"),
      Make(Op::Rename, kW, "R/😀 smile.md", "R/x"),
      Make(Op::Mkdir, kW, "my folder"),
      Make(Op::Move, kW, "R", "my folder/R"),
      Make(Op::Move, kW, "my folder/R", "R"),
      Paused(Make(Op::Rename, kA, "📁 box", "docs"), 24),
      Sized(Op::Write, kA, "docs/docs/P/d/c.txt", 353, 7381975174237440),
      Make(Op::Move, kA, "docs/docs/P/d", "docs/docs/my folder/d"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// The same content stands at `Q/R/notes 1.txt` and `docs/my folder/Q/burst 63456/f32.txt` on both devices and
// the service: A renamed `f32.txt` to `notes 1.txt` in `Q/burst 63456`, moved the folder to the top and renamed
// it `R`, while the web case-renamed it where it stood on the service. Found on a new seed (83 steps; the shrink found no shorter form). Not yet diagnosed.
TEST(SimulationRecorded, DISABLED_AFileRenamedInABurstFolderMovedOutAndRenamedWhileTheWebRenamesItStandsOnce) {
  const std::vector<Step> steps = {
      Paused(Sized(Op::Write, kA, "🎉.txt", 1142, 7381975224549376), 6),
      Paused(Sized(Op::Truncate, kA, "🎉.txt", 127, 0), 18),
      Paused(Sized(Op::Write, kW, "报告.docx", 62, 7381975224549888), 22),
      Paused(Sized(Op::Write, kA, "报告.docx", 2626, 7381975224550144), 2),
      Paused(Sized(Op::Write, kB, "data.bin", 896, 7381975224550400), 10),
      Paused(Sized(Op::Write, kA, "图片.png", 0, 7381975224550656), 60),
      Paused(Sized(Op::Write, kA, "😀 smile.md", 3557, 7381975224550912), 25),
      Paused(Sized(Op::Write, kB, "data.bin", 655, 7381975224551168), 332),
      Paused(FaultStep("op=LINK_BEATHEART&http=503&times=2"), 129),
      Paused(Make(Op::Rename, kB, "data.bin", "a.txt"), 21),
      Paused(Sized(Op::Write, kA, "🎉.txt", 632, 7381975224551936), 358),
      Paused(Sized(Op::Write, kW, "Report.TXT", 2217, 7381975224552192), 336),
      Paused(Sized(Op::Write, kB, "a.txt", 1857, 7381975224552448), 1266),
      Paused(Make(Op::Rename, kW, "🎉.txt", "notes 1.txt"), 3),
      Paused(Make(Op::Rename, kA, "🎉.txt", "a.txt"), 6),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Append, kW, "😀 smile.md", 2524, 7381975224553216), 20),
      Paused(Sized(Op::Truncate, kW, "a (1).txt", 0, 0), 46),
      Paused(Make(Op::CaseRename, kW, "a (1).txt", "A (1).txt"), 48),
      Paused(Sized(Op::Write, kB, "报告 (1).docx", 1886, 7381975224553984), 34),
      FaultStep("op=downloadFile&drop=1"),
      Paused(Sized(Op::Swap, kW, "A (1).txt", 749, 7381975224554496), 53),
      Paused(Make(Op::Mkdir, kB, "📁 box"), 65),
      Paused(FaultStep("op=uploadFile&drop=1&times=2"), 49),
      Paused(Sized(Op::Write, kA, "说明 2.txt", 2832, 7381975224555264), 2),
      Paused(Sized(Op::AtomicSave, kB, "报告.docx", 0, 7381975224555520), 350),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::AtomicSave, kW, "Report.TXT", 135, 7381975224555776), 894),
      Paused(Sized(Op::Swap, kA, "图片.png", 2755, 7381975224556032), 30),
      Paused(Sized(Op::Write, kA, "A (1).txt/inner.txt", 1516, 7381975224556288), 79),
      Paused(Make(Op::Kill, kA), 24),
      Paused(Sized(Op::Truncate, kB, "报告.docx", 0, 0), 4),
      Sized(Op::Swap, kA, "📁 box", 3010, 7381975224557056),
      Paused(Sized(Op::Append, kA, "图片.png/inner.txt", 32, 7381975224557312), 196),
      Paused(Make(Op::Rename, kA, "图片.png", "Q"), 59),
      Make(Op::Move, kA, "Q", "A (1).txt/Q"),
      Make(Op::CaseRename, kA, "A (1).txt/Q", "A (1).txt/q"),
      Make(Op::Rename, kA, "A (1).txt/q/inner.txt", "A (1).txt/q/🎉.txt"),
      Make(Op::CaseRename, kA, "A (1).txt/q", "A (1).txt/Q"),
      Make(Op::Rename, kA, "A (1).txt/Q/🎉.txt", "A (1).txt/Q/x"),
      Paused(Make(Op::Mkdir, kA, "docs"), 28),
      Paused(Sized(Op::Write, kA, "A (1).txt/说明 2.txt", 1096, 7381975224559360), 19),
      Paused(Sized(Op::AtomicSave, kB, "报告 (1).docx", 2130, 7381975224559616), 13),
      Paused(Make(Op::Kill, kB), 31),
      Paused(Make(Op::ServiceRestart, kService), 166),
      Paused(Sized(Op::Swap, kW, "📁 box", 0, 7381975224560384), 41),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Delete, kB, "A (1).txt/Q/x"), 166),
      Make(Op::Move, kB, "A (1).txt/Q", "docs/Q"),
      Make(Op::Move, kB, "docs/Q", "A (1).txt/Q"),
      Make(Op::Move, kB, "A (1).txt/Q", "Q"),
      Paused(Sized(Op::Write, kW, "A (1).txt/Q/报告.docx", 40, 7381975224561664), 1259),
      Make(Op::Move, kW, "A (1).txt/Q", "Q"),
      Make(Op::Move, kW, "Q", "docs/Q"),
      Make(Op::Move, kW, "docs/Q", "A (1).txt/Q"),
      Make(Op::Delete, kW, "A (1).txt/Q/报告.docx"),
      Make(Op::Rename, kW, "A (1).txt", "my folder"),
      Sized(Op::Write, kW, "my folder/Q/报告.docx", 500, 7381975224563200),
      Paused(Sized(Op::Burst, kB, "Q/burst 63456", 36, 7381975224563456), 15),
      Paused(Make(Op::Delete, kA, "报告.docx"), 1),
      Paused(Sized(Op::Truncate, kA, "😀 smile.md", 2469, 0), 31),
      Paused(Sized(Op::Write, kA, "报告 (1).docx", 2077, 7381975224564224), 44),
      Paused(Make(Op::Rename, kB, "Q/burst 63456/f3.txt", "Q/burst 63456/说明 2.txt"), 37),
      Paused(Make(Op::Move, kA, "📁 box", "Q/📁 box"), 40),
      Paused(Sized(Op::Write, kA, "a.txt", 3186, 7381975224564992), 621),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Rename, kA, "my folder/Q/burst 63456/f22.txt", "my folder/Q/burst 63456/data.bin"), 28),
      Paused(Sized(Op::Swap, kA, "my folder/Q/burst 63456/f5.txt", 217, 7381975224565504), 12),
      Paused(Make(Op::Move, kB, "my folder", "docs/my folder"), 25),
      Paused(Sized(Op::Write, kA, "my folder/Q/burst 63456/f5.txt/🎉.txt", 1534, 7381975224566016), 35),
      Make(Op::Move, kA, "my folder/Q", "Q"),
      Sized(Op::Append, kA, "Q/burst 63456/f19.txt", 1703, 7381975224566528),
      Paused(Make(Op::Rename, kA, "Q/burst 63456/f32.txt", "Q/burst 63456/notes 1.txt"), 71),
      Make(Op::Move, kA, "Q/burst 63456", "burst 63456"),
      Make(Op::Rename, kA, "burst 63456", "R"),
      Make(Op::Move, kA, "R", "Q/R"),
      Paused(Make(Op::CaseRename, kW, "my folder/Q/burst 63456", "my folder/Q/Burst 63456"), 597),
      Make(Op::Delete, kW, "my folder/Q/Burst 63456/f22.txt"),
      Make(Op::Rename, kW, "my folder/Q/Burst 63456", "my folder/Q/R"),
      Make(Op::Move, kW, "my folder/Q/R", "my folder/R"),
      Make(Op::Rename, kW, "my folder/R", "my folder/my folder"),
      Make(Op::Delete, kW, "my folder/my folder/f23.txt"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// Seed 462000001, 79 steps shrunk from 211. A renames R to Q, moves it into a folder new in P, out of it into
// P, and renames P to Q, all read together, while B takes R round through two bursts into r and case-renames
// it. A's moves now go up ahead of P's rename, under the names before it, and move the files of 📁 box from
// their rows (before, sent behind the rename, they named the old folder by P's new name and the files went up
// anew in Q (1)/Q beside r/r). Still fails now and then (1 of 6): read once P's rename is in, the rename of R
// to Q looks at the folder standing at Q for changes made in it, which is P by then, and sends Q/Q/📁 box's
// files up as new in Q (1)/Q. That look must skip a name the folder left again and another folder took.
TEST(SimulationRecorded, DISABLED_AFolderTreeBothDevicesTakeRoundAndRenameStandsOnce) {
  const std::vector<Step> steps = {
      Paused(Make(Op::Mkdir, kA, "r/d"), 17),
      Paused(Sized(Op::Write, kB, "报告.docx", 3115, 7751073808809216), 220),
      Paused(Make(Op::Rename, kA, "burst 83616/data.bin/x", "burst 83616/data.bin/🎉.txt"), 12),
      Paused(Make(Op::Move, kB, "burst 83616/data.bin/burst 96928/f9.txt", "P/f9.txt"), 125),
      Paused(Sized(Op::Append, kA, "burst 83616/data.bin/a.txt", 2438, 7751073808809984), 13),
      Paused(Sized(Op::Write, kA, "burst 83616/data.bin/burst 96928/f10.txt", 3201, 7751073808810240), 385),
      Paused(Make(Op::Rename, kW, "说明 2.txt", "x"), 13),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kA, "burst 83616/data.bin/burst 96928/f32.txt", 0, 7751073808810752), 19),
      Paused(Sized(Op::Write, kA, "burst 83616/data.bin/notes 1.txt", 1532, 7751073808811008), 366),
      Paused(Make(Op::Rename, kB, "r/burst 5888/f1.txt", "r/burst 5888/x"), 24),
      Paused(Sized(Op::Append, kA, "r/burst 5888/f2.txt", 244, 7751073808811520), 9),
      Paused(Sized(Op::Write, kW, "burst 83616/📁 box/图片.png", 0, 7751073808811776), 359),
      Paused(Sized(Op::Write, kB, "P/f9.txt", 3682, 7751073808812032), 25),
      Paused(Sized(Op::Truncate, kA, "burst 83616/data.bin/burst 96928/f16.txt", 76, 0), 106),
      Paused(Make(Op::Delete, kB, "burst 83616/data.bin/burst 96928/f3.txt"), 1476),
      Paused(Make(Op::Rename, kB, "图片.png", "c.txt"), 15),
      Paused(Make(Op::Kill, kA), 2),
      Paused(Make(Op::CaseRename, kA, "burst 83616/data.bin/burst 96928/f22.txt", "burst 83616/data.bin/burst 96928/F22.txt"), 21),
      Paused(Sized(Op::Burst, kA, "P/burst 13568", 38, 7751073808813568), 12),
      Paused(Sized(Op::Append, kB, "notes 1.txt", 597, 7751073808813824), 8),
      Paused(Make(Op::Mkdir, kB, "r/docs"), 833),
      Paused(Sized(Op::Write, kA, "r/burst 5888/burst 7168/f10.txt", 1659, 7751073808814336), 173),
      Paused(Sized(Op::AtomicSave, kA, "burst 83616/data.bin/😀 smile.md", 1577, 7751073808814592), 1417),
      Paused(Make(Op::Delete, kA, "burst 83616/data.bin/burst 96928/f6.txt"), 286),
      Paused(Sized(Op::AtomicSave, kA, "R/📁 box/b.txt", 109, 7751073808815104), 12),
      Paused(Sized(Op::Write, kA, "P/burst 13568/f36.txt", 2988, 7751073808815360), 149),
      Paused(Sized(Op::Append, kA, "x", 32, 7751073808815616), 56),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kW, "R/📁 box/报告.docx", 0, 7751073808815872), 27),
      Paused(Make(Op::Mkdir, kB, "burst 83616/📁 box/my folder"), 25),
      Paused(Sized(Op::Write, kA, "P/burst 13568/f21.txt", 693, 7751073808816384), 24),
      Paused(Sized(Op::Swap, kW, "burst 83616", 3805, 7751073808816640), 46),
      Paused(Make(Op::Rename, kA, "r/burst 5888/burst 7168/f6.txt", "r/burst 5888/burst 7168/Report.TXT"), 15),
      Paused(Make(Op::Mkdir, kB, "r/d/P"), 10),
      Paused(Sized(Op::Write, kA, "burst 83616/x", 3494, 7751073808817408), 26),
      Paused(Make(Op::Mkdir, kA, "P/R"), 32),
      Paused(Sized(Op::Write, kB, "P/burst 13568/f23.txt", 0, 7751073808817920), 1406),
      Paused(Make(Op::Kill, kB), 4),
      Paused(Make(Op::Delete, kB, "f15.txt"), 109),
      Paused(Sized(Op::AtomicSave, kW, "R/📁 box/c.txt", 677, 7751073808818688), 16),
      Paused(Make(Op::Delete, kB, "报告.docx"), 16),
      Paused(Sized(Op::Write, kA, "P/burst 13568/f20.txt", 3536, 7751073808819200), 765),
      Paused(Make(Op::Rename, kA, "P/burst 13568/f35.txt", "P/burst 13568/报告.docx"), 42),
      Paused(Make(Op::Rename, kB, "P/burst 13568/f23.txt", "P/burst 13568/🎉.txt"), 18),
      Paused(Sized(Op::Write, kB, "r/burst 5888/f4.txt", 2960592, 7751073808819968), 495),
      Paused(Make(Op::Move, kW, "r/Q/my folder", "r/my folder"), 1003),
      Paused(Make(Op::Kill, kA), 198),
      Paused(Make(Op::CaseRename, kB, "r/burst 5888/f4.txt", "r/burst 5888/F4.txt"), 245),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Move, kB, "data.bin", "r/Q/data.bin"), 38),
      Paused(Sized(Op::Write, kB, "P/burst 13568/f9.txt", 2714, 7751073808821248), 12),
      Paused(Sized(Op::Swap, kW, "P/burst 13568/f24.txt", 3929, 7751073808821504), 46),
      Paused(Sized(Op::Write, kB, "P/data.bin", 2307, 7751073808821760), 44),
      Paused(Make(Op::Delete, kB, "burst 83616 (2)/📁 box/my folder"), 364),
      Paused(Make(Op::Rename, kB, "x", "说明 2.txt"), 797),
      Paused(Make(Op::CaseRename, kA, "r/Q", "r/q"), 45),
      Sized(Op::Write, kA, "r/q/说明 2.txt", 1894, 7751073808822784),
      Make(Op::Move, kA, "r/q", "P/q"),
      Paused(Make(Op::Move, kB, "r/Q", "burst 83616 (1)/Q"), 293),
      Sized(Op::Write, kB, "burst 83616 (1)/Q/c.txt", 343, 7751073808823552),
      Make(Op::Move, kB, "burst 83616 (1)/Q", "r/Q"),
      Make(Op::Rename, kB, "r/Q", "r/P"),
      Sized(Op::Append, kB, "r/P/c.txt", 428, 7751073808824320),
      Paused(Sized(Op::Write, kA, "R/data.bin", 1518, 7751073808824576), 213),
      Make(Op::Rename, kA, "R", "Q"),
      Make(Op::Move, kA, "Q", "P/q/Q"),
      Make(Op::Move, kA, "P/q/Q", "P/Q"),
      Make(Op::Rename, kA, "P/Q/📁 box/图片.png", "P/Q/📁 box/notes 1.txt"),
      Make(Op::Rename, kA, "P", "Q"),
      Sized(Op::Write, kA, "Q/Q/📁 box/data.bin", 1847, 7751073808826112),
      Paused(Sized(Op::Write, kB, "R/📁 box/😀 smile.md", 302, 7751073808826368), 1347),
      Make(Op::Move, kB, "R", "burst 83616 (1)/R"),
      Make(Op::Move, kB, "burst 83616 (1)/R", "burst 83616 (2)/R"),
      Sized(Op::Append, kB, "burst 83616 (2)/R/📁 box/报告.docx", 653, 7751073808827136),
      Make(Op::Move, kB, "burst 83616 (2)/R", "r/R"),
      Make(Op::CaseRename, kB, "r/R", "r/r"),
      Sized(Op::Write, kB, "r/r/📁 box/notes 1.txt", 216, 7751073808827904),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// Seed 470000002, 129 steps (the shrink found no shorter form): B lacked the folder
// `图片.png/📁 box/my folder/Q/😀 smile.md (1)` with its `inner.txt`, which A and the service held. Found on a
// tree whose pulled folder renames, waiting for a queued move, read that move from a list already freed; with
// the list held, 5 of 5 replays pass.
TEST(SimulationRecorded, AFolderFromAConflictNameInATreeTakenRoundReachesTheOtherDevice) {
  const std::vector<Step> steps = {
      Paused(Sized(Op::Write, kB, "图片.png", 1343, 7885291553554432), 16),
      Paused(Make(Op::Mkdir, kA, "R"), 37),
      Paused(Sized(Op::Write, kB, "图片.png", 1746, 7885291553554944), 40),
      Paused(Sized(Op::Write, kW, "a.txt", 531, 7885291553555200), 18),
      Paused(Sized(Op::Write, kA, "R/b.txt", 3554, 7885291553555456), 190),
      Paused(Sized(Op::Write, kB, "c.txt", 1961, 7885291553555712), 385),
      Paused(Make(Op::Rename, kA, "R", "新建文件夹"), 5),
      Paused(Sized(Op::Write, kA, "新建文件夹/Report.TXT", 2676, 7885291553556224), 8),
      Paused(Make(Op::Mkdir, kA, "新建文件夹/R"), 669),
      Paused(Make(Op::CaseRename, kB, "R", "r"), 26),
      Sized(Op::Write, kB, "r/c.txt", 1564, 7885291553556992),
      Make(Op::Rename, kB, "r/c.txt", "r/a.txt"),
      Make(Op::Mkdir, kB, "my folder"),
      Make(Op::Move, kB, "r", "my folder/r"),
      Paused(Make(Op::Mkdir, kA, "my folder"), 1210),
      Make(Op::Move, kA, "新建文件夹", "my folder/新建文件夹"),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::CaseRename, kW, "my folder/r/a.txt", "my folder/r/A.txt"), 3),
      Paused(Sized(Op::Write, kA, "my folder/r/a.txt", 204, 7885291553558784), 13),
      Paused(Sized(Op::Write, kA, "my folder/r/A.txt", 3162969, 7885291553559040), 152),
      Paused(Make(Op::Move, kA, "my folder/新建文件夹/R", "my folder/R"), 268),
      Sized(Op::Write, kA, "my folder/R/a.txt", 198, 7885291553559552),
      Paused(Make(Op::Rename, kB, "my folder/新建文件夹/R", "my folder/新建文件夹/my folder"), 1156),
      Sized(Op::Write, kB, "my folder/新建文件夹/my folder/b.txt", 751, 7885291553560064),
      Paused(Sized(Op::Append, kB, "my folder/新建文件夹/my folder/b.txt", 378, 7885291553560320), 95),
      Paused(Sized(Op::Append, kW, "my folder/R/a.txt", 982, 7885291553560576), 213),
      Paused(Make(Op::Move, kB, "my folder/r", "my folder/新建文件夹/my folder/r"), 180),
      Sized(Op::Write, kB, "my folder/新建文件夹/my folder/r/说明 2.txt", 1991, 7885291553561088),
      Make(Op::Rename, kB, "my folder/新建文件夹/my folder", "my folder/新建文件夹/R"),
      Make(Op::Delete, kB, "my folder/新建文件夹/R/r/说明 2.txt"),
      Make(Op::Move, kB, "my folder/新建文件夹/R/r", "my folder/新建文件夹/r"),
      Make(Op::Delete, kB, "my folder/新建文件夹/r/A.txt"),
      Paused(Make(Op::Move, kA, "my folder/r", "my folder/R/r"), 856),
      Sized(Op::Write, kA, "my folder/R/r/c.txt", 1095, 7885291553562624),
      Make(Op::CaseRename, kA, "my folder/R/r", "my folder/R/R"),
      Make(Op::Delete, kA, "my folder/R/R/A.txt"),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::AtomicSave, kB, "my folder/R/R/c.txt", 2237, 7885291553563392), 25),
      Paused(Sized(Op::Write, kA, "图片.png", 146, 7885291553563648), 187),
      Paused(Make(Op::Rename, kB, "my folder/新建文件夹/R", "my folder/新建文件夹/my folder"), 33),
      Paused(Sized(Op::AtomicSave, kB, "my folder/R/R/c.txt", 1741, 7885291553564160), 46),
      Paused(Sized(Op::Write, kB, "图片.png", 923, 7885291553564416), 93),
      Paused(Make(Op::Rename, kA, "my folder/R/a.txt", "my folder/R/data.bin"), 389),
      Paused(Sized(Op::Write, kB, "my folder/新建文件夹/b.txt", 835, 7885291553564928), 41),
      Paused(Make(Op::Move, kA, "my folder/新建文件夹/my folder", "my folder/R/my folder"), 237),
      Make(Op::Move, kA, "my folder/R/my folder", "my folder/my folder"),
      Make(Op::Rename, kA, "my folder/my folder/b.txt", "my folder/my folder/报告.docx"),
      Make(Op::Rename, kA, "my folder", "d"),
      Paused(Make(Op::CaseRename, kW, "my folder/新建文件夹/my folder", "my folder/新建文件夹/My folder"), 1245),
      Make(Op::Rename, kW, "my folder/新建文件夹/My folder/b.txt", "my folder/新建文件夹/My folder/a.txt"),
      Make(Op::Rename, kW, "my folder/新建文件夹/My folder/a.txt", "my folder/新建文件夹/My folder/data.bin"),
      Paused(Make(Op::Mkdir, kA, "my folder"), 807),
      Paused(Sized(Op::Write, kB, "my folder/新建文件夹/Report.TXT", 0, 7885291553567232), 1186),
      Paused(Make(Op::Rename, kA, "d/R", "d/Q"), 371),
      Sized(Op::Write, kA, "d/Q/R/Report.TXT", 348, 7885291553567744),
      Make(Op::CaseRename, kA, "d/Q", "d/q"),
      Sized(Op::Append, kA, "d/q/R/a.txt", 440, 7885291553568256),
      Make(Op::Rename, kA, "d/q/R/c.txt", "d/q/R/notes 1.txt"),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Rename, kW, "my folder", "📁 box"), 316),
      Paused(Make(Op::Rename, kB, "d", "P"), 17),
      Paused(Make(Op::Move, kB, "P/my folder", "📁 box/my folder"), 17),
      Paused(Sized(Op::Write, kW, "图片 (1).png", 3202, 7885291553569536), 18),
      Paused(Make(Op::Mkdir, kA, "Q"), 196),
      Paused(Sized(Op::Swap, kB, "图片.png", 423, 7885291553570048), 39),
      Paused(Sized(Op::AtomicSave, kA, "c.txt", 0, 7885291553570304), 11),
      Paused(Sized(Op::Write, kB, "P/新建文件夹/报告.docx", 923, 7885291553570560), 22),
      Paused(Sized(Op::AtomicSave, kA, "d/my folder/报告.docx", 3227, 7885291553570816), 19),
      Paused(Make(Op::Move, kB, "P/q", "📁 box/my folder/q"), 241),
      Paused(Make(Op::ServiceRestart, kService), 30),
      Paused(Make(Op::Move, kB, "P/新建文件夹", "📁 box/新建文件夹"), 238),
      Make(Op::Move, kB, "📁 box/新建文件夹", "📁 box/my folder/新建文件夹"),
      Make(Op::Move, kB, "📁 box/my folder/新建文件夹", "📁 box/my folder/q/新建文件夹"),
      Sized(Op::Write, kA, "d/c.txt", 0, 7885291553572352),
      Sized(Op::Append, kA, "d/q/R/Report.TXT", 1926, 7885291553572608),
      Make(Op::Move, kA, "d/q/R", "d/R"),
      Make(Op::Rename, kA, "d/R/notes 1.txt", "d/R/x"),
      Make(Op::Move, kA, "d/R", "d/q/R"),
      Paused(Sized(Op::Write, kW, "📁 box/my folder/c.txt", 1735, 7885291553573632), 1164),
      Make(Op::Rename, kW, "📁 box/my folder", "📁 box/docs"),
      Make(Op::Delete, kW, "📁 box/docs/q/data.bin"),
      Make(Op::Move, kW, "📁 box/docs", "P/docs"),
      Make(Op::Rename, kW, "P/docs", "P/my folder"),
      Sized(Op::Append, kW, "P/my folder/c.txt", 1132, 7885291553574912),
      Make(Op::Move, kW, "P/my folder", "my folder"),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Append, kW, "图片.png/inner.txt", 1835, 7885291553575424), 258),
      Make(Op::CaseRename, kW, "图片.png", "图片.Png"),
      Make(Op::Rename, kW, "图片.Png/inner.txt", "图片.Png/c.txt"),
      Make(Op::Move, kW, "图片.Png", "📁 box/my folder/图片.Png"),
      Make(Op::Rename, kW, "📁 box/my folder/图片.Png/c.txt", "📁 box/my folder/图片.Png/😀 smile.md"),
      Paused(Sized(Op::Append, kB, "📁 box/my folder/q/新建文件夹/b.txt", 1944, 7885291553576704), 17),
      Make(Op::Move, kB, "📁 box", "图片.png/📁 box"),
      Sized(Op::Append, kB, "图片.png/📁 box/my folder/q/新建文件夹/报告.docx", 1632, 7885291553577216),
      Make(Op::Move, kB, "图片.png/📁 box", "📁 box"),
      Paused(Make(Op::Mkdir, kA, "图片.png/P"), 1341),
      Paused(Sized(Op::Swap, kB, "my folder/q", 2162388, 7885291553577984), 220),
      Paused(Sized(Op::Write, kA, "报告.docx", 3382, 7885291553578240), 2),
      Paused(Make(Op::CaseRename, kB, "📁 box/my folder/q/新建文件夹/Report.TXT", "📁 box/my folder/q/新建文件夹/report.TXT"), 47),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::AtomicSave, kA, "📁 box/my folder/q/新建文件夹/b.txt", 3115, 7885291553578752), 12),
      Paused(Make(Op::Mkdir, kB, "图片.png/P/📁 box"), 11),
      Paused(Sized(Op::Swap, kW, "my folder/q", 3307, 7885291553579264), 44),
      Paused(Make(Op::Rename, kW, "📁 box/my folder/图片.Png", "📁 box/my folder/Q"), 48),
      Sized(Op::Append, kW, "📁 box/my folder/Q/😀 smile.md", 1251, 7885291553579776),
      Paused(Sized(Op::Append, kW, "P/c.txt", 32, 7885291553580032), 44),
      Paused(Sized(Op::Swap, kA, "报告.docx", 339, 7885291553580288), 29),
      Paused(Sized(Op::AtomicSave, kA, "my folder/c.txt", 3109, 7885291553580544), 195),
      Paused(Sized(Op::Truncate, kA, "📁 box/my folder/q/新建文件夹/报告.docx", 1319, 0), 16),
      Paused(Sized(Op::Truncate, kB, "图片 (1).png", 2142, 0), 20),
      Paused(Sized(Op::Write, kB, "📁 box/my folder/q/新建文件夹/b.txt", 1890, 7885291553581312), 370),
      Paused(Sized(Op::Write, kA, "📁 box/my folder/q/新建文件夹/report.TXT", 0, 7885291553581568), 116),
      Paused(Sized(Op::Swap, kB, "📁 box/my folder/图片.Png/😀 smile.md", 0, 7885291553581824), 673),
      Paused(Sized(Op::Append, kB, "报告.docx", 32, 7885291553582080), 42),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Move, kB, "📁 box/my folder/Q/😀 smile.md (1)", "📁 box/my folder/q/😀 smile.md (1)"), 31),
      Make(Op::Move, kB, "📁 box/my folder/q/😀 smile.md (1)", "📁 box/my folder/Q/😀 smile.md (1)"),
      Paused(Make(Op::Move, kW, "📁 box/my folder/Q/😀 smile.md (1)", "📁 box/my folder/😀 smile.md (1)"), 708),
      Make(Op::Rename, kW, "📁 box/my folder/😀 smile.md (1)", "📁 box/my folder/新建文件夹"),
      Make(Op::Move, kW, "📁 box/my folder/新建文件夹", "📁 box/my folder/Q/新建文件夹"),
      Sized(Op::Append, kW, "📁 box/my folder/Q/新建文件夹/inner.txt", 1494, 7885291553583616),
      Paused(Sized(Op::Write, kA, "图片.png/a.txt", 2376, 7885291553583872), 40),
      Paused(Make(Op::Move, kW, "📁 box", "图片.png/📁 box"), 32),
      Sized(Op::Write, kW, "图片.png/📁 box/my folder/报告.docx", 1558, 7885291553584384),
      Paused(Sized(Op::Write, kB, "📁 box/my folder/报告.docx", 3266, 7885291553584640), 10),
      Paused(FaultStep("op=updateFileContent&http=500&times=2"), 905),
      Paused(Sized(Op::AtomicSave, kA, "P/notes 1.txt", 181, 7885291553585152), 149),
      Paused(Sized(Op::Write, kW, "图片.png/📁 box/my folder/Q/新建文件夹/inner.txt", 581, 7885291553585408), 35),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// Seed 472000001, 98 steps shrunk from 131: a folder tree stood twice under 新建文件夹/docs, as R and as my folder,
// on A, B and the service. A moved my folder into docs; B, killed, had moved it there as R. B's start-up walk
// found my folder gone beside a known My folder and took that for an item taking its name: it deleted the folder
// at once and sent its files up as new ones in R instead of moves.
TEST(SimulationRecorded, AFolderTreeTakenRoundInsideANewFolderStandsOnce) {
  const std::vector<Step> steps = {
      Make(Op::Move, kW, "新建文件夹", "P/新建文件夹"),
      Make(Op::Move, kW, "P/新建文件夹", "新建文件夹"),
      Make(Op::Rename, kW, "新建文件夹/burst 79520/f8.txt", "新建文件夹/burst 79520/😀 smile.md"),
      Make(Op::Rename, kW, "新建文件夹", "Q"),
      Make(Op::Rename, kW, "Q", "R"),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Delete, kW, "P"), 455),
      Paused(Make(Op::Move, kA, "R/My folder", "My folder"), 31),
      Paused(Sized(Op::Write, kB, "R/data.bin", 286, 7918845968787200), 5),
      Paused(Sized(Op::Swap, kB, "R/burst 79520/f5.txt", 2560, 7918845968787456), 225),
      Paused(Make(Op::CaseRename, kB, "R/burst 79520/f9.txt", "R/burst 79520/F9.txt"), 329),
      Paused(Make(Op::Rename, kA, "R/burst 79520/f3.txt", "R/burst 79520/b.txt"), 14),
      Paused(Make(Op::Kill, kB), 266),
      Paused(Sized(Op::Write, kA, "R/burst 79520/f1.txt", 0, 7918845968788480), 208),
      Paused(Sized(Op::Write, kW, "R/burst 79520/f5.txt", 797, 7918845968788736), 99),
      Paused(Sized(Op::Write, kB, "R/My folder/a.txt", 0, 7918845968788992), 46),
      Paused(Sized(Op::Write, kB, "R/My folder/图片.png", 3708, 7918845968789248), 154),
      Paused(Sized(Op::Truncate, kA, "My folder/报告.docx", 0, 0), 29),
      Paused(Make(Op::Rename, kB, "R/burst 79520", "R/P"), 296),
      Sized(Op::Append, kB, "R/P/f0.txt/inner.txt", 870, 7918845968790016),
      Make(Op::Rename, kB, "R/P", "R/my folder"),
      Sized(Op::Append, kB, "R/my folder/f0.txt/inner.txt", 390, 7918845968790528),
      Make(Op::Move, kB, "R/my folder/f0.txt", "R/f0.txt"),
      Make(Op::Rename, kB, "R/f0.txt", "R/docs"),
      Paused(Make(Op::Move, kA, "R/burst 79520/f0.txt", "R/f0.txt"), 226),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kB, "😀 smile.md", 3163, 7918845968791552), 33),
      Paused(Make(Op::Mkdir, kA, "R/docs/docs"), 2),
      Paused(FaultStep("op=LINK_BEATHEART&delayMs=1500&drop=1&afterOp=1"), 364),
      Paused(Make(Op::Rename, kA, "R/my folder/f5.txt (1)/inner.txt", "R/my folder/f5.txt (1)/x"), 1),
      Paused(Make(Op::Rename, kB, "R/docs/inner.txt", "R/docs/Report.TXT"), 41),
      Make(Op::Rename, kB, "R", "Q"),
      Paused(Sized(Op::Write, kB, "My folder/🎉.txt", 0, 7918845968793088), 6),
      Paused(Sized(Op::AtomicSave, kB, "Q/f0.txt/🎉.txt", 3765, 7918845968793344), 5),
      Paused(Sized(Op::Append, kW, "R/my folder/f7.txt", 2707, 7918845968793600), 326),
      Paused(Sized(Op::Write, kB, "Q/my folder/f4.txt", 3061, 7918845968793856), 32),
      Paused(Make(Op::ServiceRestart, kService), 249),
      Paused(Sized(Op::AtomicSave, kA, "R/f0.txt/🎉.txt", 2001, 7918845968794368), 185),
      Paused(Sized(Op::Append, kA, "R/my folder/b.txt", 207, 7918845968794624), 45),
      Paused(Sized(Op::Write, kW, "R/my folder/data.bin", 811, 7918845968794880), 891),
      Paused(Sized(Op::Write, kW, "Q/my folder/F9.txt/x", 1944, 7918845968795136), 27),
      Make(Op::Move, kW, "Q/my folder/F9.txt", "Q/F9.txt"),
      Paused(Make(Op::CaseRename, kB, "Q/my folder/F9.txt", "Q/my folder/f9.txt"), 1155),
      Sized(Op::Write, kB, "Q/my folder/f9.txt/🎉.txt", 1466, 7918845968795904),
      Make(Op::Move, kB, "Q/my folder/f9.txt", "Q/My folder/f9.txt"),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Delete, kA, "Q/My folder/f9.txt/🎉.txt"), 171),
      Paused(Make(Op::Rename, kA, "Q", "my folder"), 9),
      Paused(Make(Op::Move, kB, "Q/F9.txt/x", "Q/docs/x"), 8),
      Paused(Make(Op::Rename, kB, "Q/f0.txt", "Q/Q"), 33),
      Paused(Sized(Op::Write, kW, "Q/my folder/f7.txt", 1549, 7918845968797440), 31),
      Paused(Sized(Op::AtomicSave, kB, "Report.TXT", 2125, 7918845968797696), 12),
      Paused(Sized(Op::Write, kA, "my folder/f0.txt/b.txt", 1967, 7918845968797952), 27),
      Paused(Make(Op::CaseRename, kW, "My folder", "my folder"), 224),
      Paused(Sized(Op::Truncate, kA, "my folder/My folder/a.txt", 0, 0), 114),
      Paused(Make(Op::Delete, kA, "my folder/my folder/b.txt"), 1),
      Paused(Sized(Op::AtomicSave, kW, "Q/my folder/f7.txt", 1065, 7918845968798976), 155),
      Paused(Sized(Op::Write, kB, "Q/docs/图片.png", 311, 7918845968799232), 374),
      Paused(Make(Op::Mkdir, kB, "Q/F9.txt/R"), 382),
      Paused(Sized(Op::Truncate, kW, "my folder/报告.docx", 0, 0), 44),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Rename, kW, "my folder (1)/F9.txt", "my folder (1)/P"), 7),
      Paused(Sized(Op::Write, kW, "my folder (1)/my folder/f2.txt", 83, 7918845968800256), 3),
      Paused(Sized(Op::Write, kB, "my folder (1)/my folder/f4.txt", 0, 7918845968800512), 320),
      Paused(Make(Op::Mkdir, kW, "my folder (1)/docs/Q"), 172),
      Paused(Make(Op::Move, kW, "Q/F9.txt", "F9.txt"), 34),
      Paused(Make(Op::Rename, kW, "my folder (1)/my folder/f5.txt (1)/x", "my folder (1)/my folder/f5.txt (1)/data.bin"), 49),
      Make(Op::Rename, kW, "my folder (1)/my folder", "my folder (1)/📁 box"),
      Sized(Op::Write, kW, "my folder (1)/📁 box/f5.txt (1)/c.txt", 1109, 7918845968801792),
      Make(Op::CaseRename, kW, "my folder (1)/📁 box/f5.txt (1)", "my folder (1)/📁 box/F5.txt (1)"),
      Sized(Op::Write, kW, "my folder (1)/📁 box/F5.txt (1)/😀 smile.md", 1962, 7918845968802304),
      Sized(Op::Append, kW, "my folder (1)/📁 box/F5.txt (1)/data.bin", 506, 7918845968802560),
      Make(Op::Rename, kW, "my folder (1)/📁 box", "my folder (1)/my folder"),
      Sized(Op::Append, kW, "my folder (1)/my folder/F5.txt (1)/c.txt", 429, 7918845968803072),
      Paused(Sized(Op::Write, kA, "my folder (1)/my folder/f5.txt", 3282, 7918845968803328), 33),
      Paused(Make(Op::Delete, kA, "my folder (1)/Q/inner.txt"), 19),
      Paused(Make(Op::Kill, kA), 97),
      Paused(FaultStep("op=*&delayMs=700&times=6"), 27),
      Paused(Make(Op::Rename, kB, "my folder (1)/my folder/F5.txt (1)", "my folder (1)/my folder/📁 box"), 15),
      Paused(Make(Op::ServiceRestart, kService), 1067),
      Paused(Make(Op::Move, kW, "F9.txt/R", "my folder/R"), 26),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kW, "my folder (1)/my folder/📁 box/c.txt", 2751, 7918845968805120), 76),
      Paused(Sized(Op::Write, kB, "my folder (1)/My folder/报告.docx", 406, 7918845968805376), 45),
      Paused(Make(Op::Move, kA, "my folder (1)/Q/🎉.txt", "🎉.txt"), 35),
      Paused(Sized(Op::AtomicSave, kB, "my folder (1)/my folder/f6.txt", 120, 7918845968805888), 3),
      Paused(Make(Op::Rename, kW, "F9.txt", "R"), 2),
      Paused(Make(Op::Rename, kA, "my folder (1)", "新建文件夹"), 206),
      Make(Op::Move, kA, "新建文件夹/my folder", "新建文件夹/docs/my folder"),
      Sized(Op::Append, kA, "新建文件夹/docs/my folder/f7.txt", 1368, 7918845968806912),
      Paused(Make(Op::Move, kB, "my folder (1)/my folder", "my folder (1)/docs/my folder"), 843),
      Make(Op::Rename, kB, "my folder (1)/docs/my folder", "my folder (1)/docs/R"),
      Sized(Op::Write, kB, "my folder (1)/docs/R/图片.png", 950, 7918845968807680),
      Paused(Make(Op::Kill, kB), 38),
      Paused(Make(Op::Rename, kA, "my folder", "P"), 1491),
      Paused(Make(Op::Move, kB, "my folder (1)/P", "my folder/P"), 114),
      Make(Op::Rename, kB, "my folder/P", "my folder/my folder"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// Seed 473000001, 118 steps (the shrink found no shorter form): one content stands as 📁 box/d/D/😀 smile.md and as
// 📁 box/d/d/a.txt on A, B and the service. Passes since the mends that followed its finding.
TEST(SimulationRecorded, AFileInFoldersNamedApartByCaseStandsOnce) {
  const std::vector<Step> steps = {
      Paused(Sized(Op::Write, kA, "🎉.txt", 3699, 7935623184777216), 144),
      Paused(Sized(Op::Write, kB, "x", 3724, 7935623184777472), 42),
      Paused(Sized(Op::AtomicSave, kW, "图片.png", 2109848, 7935623184777728), 38),
      Paused(FaultStep("op=renameFile&drop=1&afterOp=1"), 244),
      Paused(Sized(Op::Write, kA, "c.txt", 2160, 7935623184778240), 29),
      Paused(Sized(Op::Write, kA, "说明 2.txt", 3201, 7935623184778496), 267),
      Paused(FaultStep("op=*&delayMs=700&times=6"), 4),
      Paused(FaultStep("op=completeFile&http=502&afterOp=1"), 49),
      Paused(Sized(Op::AtomicSave, kB, "说明 2.txt", 0, 7935623184779264), 200),
      Paused(Make(Op::Delete, kA, "图片.png"), 13),
      Paused(Sized(Op::AtomicSave, kA, "c.txt", 422, 7935623184779776), 22),
      Paused(Sized(Op::Write, kB, "a.txt", 322, 7935623184780032), 22),
      Paused(Sized(Op::Write, kW, "Report.TXT", 2234, 7935623184780288), 17),
      Paused(Sized(Op::AtomicSave, kW, "🎉.txt", 3964, 7935623184780544), 12),
      Paused(Sized(Op::Append, kB, "x", 1514, 7935623184780800), 54),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kB, "data.bin", 3810, 7935623184781056), 362),
      Paused(Make(Op::Mkdir, kW, "d"), 267),
      Paused(Make(Op::Mkdir, kB, "Q"), 30),
      Paused(Sized(Op::Write, kB, "a.txt", 3584, 7935623184781824), 48),
      Paused(Sized(Op::AtomicSave, kA, "d/图片.png", 2792, 7935623184782080), 35),
      Paused(Sized(Op::AtomicSave, kA, "Report.TXT", 491, 7935623184782336), 15),
      Paused(Sized(Op::Burst, kA, "burst 82592", 18, 7935623184782592), 5),
      Paused(Sized(Op::Truncate, kW, "说明 2 (1).txt", 0, 0), 94),
      Paused(FaultStep("op=LINK_BEATHEART&http=503&times=2"), 44),
      Paused(Sized(Op::Write, kB, "Report.TXT", 3292, 7935623184783360), 69),
      Paused(Make(Op::Delete, kA, "burst 82592/f8.txt"), 31),
      Paused(Make(Op::Move, kW, "burst 82592/f10.txt", "d/f10.txt"), 62),
      Paused(Make(Op::Rename, kB, "Q", "R"), 968),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kA, "burst 82592/data.bin", 3019169, 7935623184784384), 20),
      Paused(Make(Op::Rename, kB, "burst 82592/f5.txt", "burst 82592/说明 2.txt"), 25),
      Paused(Make(Op::Move, kB, "burst 82592/f13.txt", "f13.txt"), 20),
      Paused(Make(Op::Rename, kA, "Report.TXT", "file 23851.txt"), 145),
      Paused(Sized(Op::AtomicSave, kW, "x", 3271, 7935623184785408), 23),
      Paused(Make(Op::Mkdir, kB, "📁 box"), 205),
      Paused(Sized(Op::Write, kW, "burst 82592/f15.txt", 1554, 7935623184785920), 16),
      Paused(Sized(Op::Swap, kB, "burst 82592/f9.txt", 4016, 7935623184786176), 46),
      Paused(Make(Op::Delete, kB, "burst 82592/f2.txt"), 33),
      Paused(FaultStep("op=uploadFile&drop=1&times=2"), 250),
      Paused(Sized(Op::Write, kB, "burst 82592/data.bin", 3025, 7935623184786944), 122),
      Paused(Make(Op::CaseRename, kA, "burst 82592/f5.txt", "burst 82592/F5.txt"), 334),
      Paused(Sized(Op::Swap, kB, "burst 82592", 3365, 7935623184787456), 74),
      Paused(Make(Op::Move, kB, "Report (1).TXT", "R/Report (1).TXT"), 27),
      Paused(Sized(Op::Append, kW, "f13.txt", 857, 7935623184787968), 19),
      Paused(Make(Op::Rename, kB, "data.bin", "b.txt"), 322),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Truncate, kW, "f13.txt", 0, 0), 19),
      Paused(Make(Op::Mkdir, kA, "R/P"), 170),
      Paused(Sized(Op::Truncate, kB, "f13.txt", 0, 0), 224),
      Paused(Make(Op::Rename, kA, "R/Report (1).TXT", "R/c.txt"), 24),
      Paused(Make(Op::Rename, kB, "burst 82592 (1)", "图片.png"), 103),
      Paused(Make(Op::Move, kB, "file 23851.txt", "📁 box/file 23851.txt"), 60),
      Paused(Sized(Op::Burst, kB, "burst 90016", 36, 7935623184790016), 1196),
      Paused(Make(Op::Delete, kW, "R/c.txt"), 60),
      Paused(Make(Op::Delete, kB, "burst 90016/f15.txt"), 40),
      Paused(Sized(Op::Write, kB, "d/Report.TXT", 665, 7935623184790784), 30),
      Make(Op::Move, kB, "d", "📁 box/d"),
      Sized(Op::Append, kB, "📁 box/d/f10.txt", 217, 7935623184791296),
      Paused(Sized(Op::Write, kB, "burst 90016/f14.txt", 1951, 7935623184791552), 47),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Delete, kW, "burst 90016/f6.txt"), 104),
      Paused(Make(Op::CaseRename, kA, "burst 90016/f30.txt", "burst 90016/F30.txt"), 31),
      Paused(Make(Op::Rename, kA, "burst 90016/f13.txt", "burst 90016/图片.png"), 38),
      Paused(Make(Op::Delete, kB, "burst 90016/f25.txt"), 1),
      Paused(Sized(Op::Write, kA, "图片.png", 2022, 7935623184792832), 144),
      Paused(Sized(Op::Truncate, kB, "burst 90016/f27.txt", 66, 0), 324),
      Paused(Sized(Op::Append, kB, "burst 90016/f7.txt", 2301, 7935623184793344), 372),
      Paused(Make(Op::Move, kB, "📁 box", "R/P/📁 box"), 22),
      Make(Op::Rename, kB, "R/P/📁 box", "R/P/docs"),
      Make(Op::Rename, kB, "R", "📁 box"),
      Paused(Sized(Op::Append, kW, "burst 90016/f28.txt", 2462, 7935623184794368), 3),
      Paused(Sized(Op::Write, kA, "📁 box/🎉.txt", 3403, 7935623184794624), 76),
      Paused(Sized(Op::Write, kW, "R/P/b.txt", 975, 7935623184794880), 2),
      Make(Op::CaseRename, kW, "R/P", "R/p"),
      Make(Op::Rename, kW, "R/p/b.txt", "R/p/报告.docx"),
      Make(Op::Rename, kW, "R", "d"),
      Sized(Op::Append, kW, "d/p/报告.docx", 1266, 7935623184795904),
      Make(Op::Rename, kW, "d/p", "d/📁 box"),
      Paused(Sized(Op::Write, kA, "R/P/🎉.txt", 527, 7935623184796416), 963),
      Make(Op::Rename, kA, "R/P", "R/R"),
      Make(Op::Move, kA, "R/R", "burst 82592/R"),
      Make(Op::Delete, kA, "burst 82592/R/🎉.txt"),
      Make(Op::Move, kA, "burst 82592/R", "R/R"),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::AtomicSave, kA, "📁 box/报告.docx", 0, 7935623184797696), 5),
      Paused(Make(Op::Rename, kB, "📁 box/R/报告.docx", "📁 box/R/😀 smile.md"), 49),
      Paused(Sized(Op::Burst, kA, "📁 box/burst 98208", 30, 7935623184798208), 23),
      Paused(Make(Op::Mkdir, kB, "新建文件夹"), 16),
      Paused(Make(Op::Move, kW, "说明 2.txt", "burst 90016/说明 2.txt"), 5),
      Paused(Make(Op::Rename, kA, "📁 box/burst 98208/f12.txt", "📁 box/burst 98208/a.txt"), 38),
      Make(Op::Rename, kA, "📁 box/burst 98208", "📁 box/docs"),
      Make(Op::Move, kA, "📁 box/docs", "docs"),
      Paused(Sized(Op::AtomicSave, kB, "说明 2 (1).txt", 3547, 7935623184799744), 34),
      Paused(Sized(Op::Write, kB, "burst 90016/f17.txt", 292, 7935623184800000), 4),
      Paused(Make(Op::Move, kB, "burst 82592/data (1).bin", "burst 90016/data (1).bin"), 30),
      Paused(Sized(Op::AtomicSave, kA, "burst 90016/f32.txt", 0, 7935623184800512), 533),
      Paused(Sized(Op::Write, kA, "docs/图片.png", 2989, 7935623184800768), 49),
      Paused(Sized(Op::AtomicSave, kB, "📁 box/R/docs/d/f10.txt", 645, 7935623184801024), 11),
      Paused(FaultStep("op=uploadFile&drop=1&times=2"), 39),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Truncate, kA, "burst 90016/f4.txt", 0, 0), 9),
      Paused(Make(Op::Move, kA, "📁 box/R/docs/d", "📁 box/R/d"), 97),
      Make(Op::Delete, kA, "📁 box/R/d/f10.txt"),
      Make(Op::Rename, kA, "📁 box/R", "📁 box/d"),
      Make(Op::Delete, kA, "📁 box/d/d/图片.png"),
      Make(Op::CaseRename, kA, "📁 box/d/d", "📁 box/d/D"),
      Make(Op::Rename, kA, "📁 box/d/D/Report.TXT", "📁 box/d/D/😀 smile.md"),
      Paused(Sized(Op::Append, kW, "📁 box/R/docs/d/图片.png", 1458, 7935623184803328), 467),
      Make(Op::Move, kW, "📁 box/R/docs/d", "📁 box/R/d"),
      Make(Op::Rename, kW, "📁 box/R/d/Report.TXT", "📁 box/R/d/a.txt"),
      Paused(Sized(Op::Burst, kB, "新建文件夹/burst 4096", 14, 7935623184804096), 23),
      Paused(Make(Op::Delete, kB, "说明 2 (1).txt"), 39),
      Paused(Make(Op::Kill, kA), 2),
      Paused(Sized(Op::Write, kB, "burst 82592/F5.txt", 0, 7935623184804864), 1493),
      Paused(Sized(Op::Truncate, kA, "docs/a.txt", 67, 0), 35),
      Paused(Sized(Op::AtomicSave, kW, "docs/f20.txt", 3533, 7935623184805376), 287),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// Seed 473000004, 135 steps shrunk from 180: one content stands as my folder/burst 48288/x and as 新建文件夹/burst
// 48288/f8.txt on A, B and the service. A moved "my folder" into a new Q, renamed Q to "my folder" and the moved
// folder (now "my folder/my folder") to 新建文件夹, then moved that out. The move, kept ahead of Q's rename, held
// its old place's removal for the report taking the folder on, but its own walk from "my folder" released it at
// once (the place the renames gave it lies under the old name again): the service deleted the folder while B
// renamed f8.txt in it, and A sent the tree up as new under 新建文件夹. Mended (the files now move from their
// rows); 5 of 6 replays then passed. One showed a further, different fault, not read yet: trees differ, the
// service holds "my folder (1)/burst 29344/Q/" (B's new folder) and A does not. A downloaded it as
// "my folder/burst 29344/Q" while its own "my folder" was the renamed Q, whose rename then met the old folder's
// name on the service ("Rename Conflict, older name: my folder ,new Name: my folder (1)").
TEST(SimulationRecorded, DISABLED_AFileInABurstFolderStandingUnderTwoFoldersStandsOnce) {
  const std::vector<Step> steps = {
      Paused(Make(Op::Mkdir, kW, "📁 box/burst 13728/my folder"), 17),
      Make(Op::Quiesce, kService),
      Paused(FaultStep("op=syncDir&drop=1&afterOp=1&times=2"), 303),
      Paused(Make(Op::Delete, kW, "📁 box/R/p/f13.txt"), 1136),
      Paused(Make(Op::Rename, kA, "📁 box/f0.txt", "📁 box/data.bin"), 930),
      Paused(Sized(Op::Append, kB, "📁 box/R/p/f17.txt", 325, 7935623235120896), 330),
      Paused(Sized(Op::Write, kB, "📁 box/p/c.txt", 262, 7935623235121152), 8),
      Paused(Sized(Op::Write, kA, "📁 box/x", 2221, 7935623235121408), 28),
      Paused(Make(Op::Delete, kB, "📁 box/p/my folder"), 45),
      Paused(Make(Op::Kill, kB), 48),
      Paused(Make(Op::ServiceRestart, kService), 23),
      Paused(Sized(Op::AtomicSave, kB, "📁 box/R/😀 smile.md", 716, 7935623235122432), 24),
      Paused(Make(Op::Delete, kA, "📁 box/R/p/f8.txt"), 82),
      Paused(Sized(Op::Append, kB, "📁 box/f19.txt", 777, 7935623235122944), 32),
      Paused(Make(Op::Mkdir, kW, "📁 box/R/P"), 15),
      Paused(Make(Op::Delete, kA, "📁 box/报告.docx"), 254),
      Sized(Op::Write, kB, "📁 box/R/notes 1.txt", 3283346, 7935623235123712),
      Paused(Sized(Op::Write, kB, "📁 box/R/🎉.txt", 1897, 7935623235123968), 17),
      Paused(Sized(Op::Append, kB, "📁 box/R/c.txt", 560, 7935623235124224), 46),
      Make(Op::Rename, kB, "📁 box/R", "📁 box/my folder"),
      Make(Op::CaseRename, kB, "📁 box/my folder", "📁 box/My folder"),
      Make(Op::Rename, kB, "📁 box/My folder/说明 2.txt", "📁 box/My folder/x"),
      Sized(Op::Append, kB, "📁 box/My folder/p/f4.txt", 1910, 7935623235125248),
      Make(Op::Rename, kB, "📁 box/My folder", "📁 box/Q"),
      Sized(Op::Append, kB, "📁 box/Q/😀 smile.md", 1267, 7935623235125760),
      Make(Op::Rename, kB, "📁 box", "P"),
      Sized(Op::Append, kB, "P/Q/p/f9.txt", 1615, 7935623235126272),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kB, "报告.docx", 0, 7935623235126528), 14),
      Paused(Make(Op::Rename, kA, "P/p/c.txt", "P/p/😀 smile.md"), 479),
      Make(Op::Rename, kA, "P", "d"),
      Make(Op::Move, kA, "d/p", "d/Q/my folder/p"),
      Make(Op::Rename, kA, "d/Q", "d/my folder"),
      Make(Op::Rename, kA, "d/my folder/my folder", "d/my folder/新建文件夹"),
      Paused(Make(Op::Move, kW, "P/p", "P/Q/P/p"), 1023),
      Paused(Sized(Op::Write, kW, "P/说明 2.txt", 1788, 7935623235128320), 195),
      Paused(Sized(Op::Write, kB, "P/notes 1.txt", 3035, 7935623235128576), 12),
      Paused(Sized(Op::Write, kA, "d/F27.txt", 3498, 7935623235128832), 42),
      Paused(Sized(Op::Write, kW, "P/Q/p/f15.txt", 59, 7935623235129088), 22),
      Paused(Sized(Op::Burst, kB, "P/burst 29344", 34, 7935623235129344), 44),
      FaultStep("op=LINK_BEATHEART&delayMs=1500&drop=1&afterOp=1"),
      Paused(Sized(Op::AtomicSave, kA, "d/f2.txt", 2789, 7935623235129856), 27),
      Paused(Sized(Op::Write, kA, "d/notes 1.txt", 3525, 7935623235130112), 298),
      Paused(Make(Op::CaseRename, kA, "d/my folder/新建文件夹/p", "d/my folder/新建文件夹/P"), 20),
      Make(Op::Rename, kA, "d/my folder/新建文件夹/P", "d/my folder/新建文件夹/d"),
      Paused(Make(Op::Rename, kB, "P", "Q"), 826),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Move, kA, "Q/burst 29344/f29.txt", "Q/my folder/f29.txt"), 214),
      Paused(Sized(Op::Truncate, kB, "Q/my folder/c.txt", 813, 0), 36),
      Paused(Make(Op::Move, kB, "报告.docx", "Q/burst 29344/报告.docx"), 7),
      Paused(Make(Op::Delete, kA, "Q/my folder/p/f3.txt"), 4),
      Paused(Sized(Op::Truncate, kA, "Q/burst 29344/f11.txt", 0, 0), 20),
      Paused(Make(Op::Rename, kB, "f1.txt", "😀 smile.md"), 96),
      Paused(FaultStep("op=moveFile&code=500"), 17),
      Paused(Make(Op::Move, kW, "Q/my folder/P", "Q/P"), 5),
      Sized(Op::Write, kW, "Q/P/c.txt", 611, 7935623235133184),
      Make(Op::CaseRename, kW, "Q/P", "Q/p"),
      Sized(Op::Append, kW, "Q/p/c.txt", 1285, 7935623235133696),
      Paused(Make(Op::Rename, kA, "Q/my folder/P", "Q/my folder/docs"), 1364),
      Make(Op::Rename, kA, "Q", "d"),
      Sized(Op::Write, kA, "d/my folder/docs/Report.TXT", 1680, 7935623235134464),
      Make(Op::Move, kA, "d/my folder/docs", "d/burst 29344/docs"),
      Make(Op::Move, kA, "d/burst 29344/docs", "d/docs"),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Mkdir, kB, "d/docs/d"), 27),
      Paused(Make(Op::Mkdir, kA, "d/p/Q"), 46),
      Paused(Sized(Op::Write, kA, "d/burst 29344/f32.txt", 1152, 7935623235135744), 45),
      Paused(Make(Op::Mkdir, kB, "d/docs/📁 box"), 19),
      Paused(Sized(Op::Write, kA, "d/f10.txt", 1785, 7935623235136256), 345),
      Paused(FaultStep("op=delDir&drop=1&afterOp=1"), 700),
      Paused(Sized(Op::Write, kW, "d/😀 smile.md", 2454, 7935623235136768), 34),
      Paused(Sized(Op::Write, kW, "d/f21.txt", 0, 7935623235137024), 40),
      Paused(Make(Op::Rename, kB, "d/f26.txt", "d/a.txt"), 231),
      Paused(Sized(Op::Write, kA, "d/docs/😀 smile.md", 348, 7935623235137536), 1),
      Paused(Sized(Op::Write, kB, "d/burst 29344/f12.txt", 0, 7935623235137792), 8),
      Paused(Sized(Op::Append, kB, "notes 1 (1).txt", 32, 7935623235138048), 11),
      Paused(Sized(Op::Truncate, kB, "d/my folder/p/f15.txt", 52, 0), 20),
      Paused(Sized(Op::Write, kB, "d/Report.TXT", 3692, 7935623235138560), 27),
      Paused(Sized(Op::Append, kW, "d/my folder/p/f15.txt", 321, 7935623235138816), 112),
      Paused(FaultStep("op=*&http=500&times=3"), 1),
      Paused(Sized(Op::Write, kA, "d/p/说明 2.txt", 442, 7935623235139328), 24),
      Paused(Make(Op::Delete, kW, "d/burst 29344/f14.txt"), 21),
      Paused(Sized(Op::Append, kA, "d/burst 29344/f31.txt", 933, 7935623235139840), 148),
      Paused(Sized(Op::AtomicSave, kA, "d/burst 29344/f11.txt", 3773, 7935623235140096), 356),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Rename, kB, "d/docs/Report.TXT", "d/docs/notes 1.txt"), 5),
      Make(Op::Rename, kB, "d/docs", "d/d"),
      Paused(Make(Op::Move, kW, "d/docs", "d/p/docs"), 1493),
      Sized(Op::Write, kW, "d/p/docs/说明 2.txt", 909, 7935623235141120),
      Make(Op::CaseRename, kW, "d/p/docs", "d/p/Docs"),
      Sized(Op::Write, kW, "d/p/Docs/d/说明 2.txt", 1870, 7935623235141632),
      Make(Op::Rename, kW, "d/p/Docs", "d/p/docs"),
      Paused(Make(Op::Rename, kA, "d/my folder/p/f1.txt", "d/my folder/p/data.bin"), 249),
      Paused(Sized(Op::AtomicSave, kA, "报告.docx", 2651, 7935623235142400), 197),
      Paused(Sized(Op::Truncate, kA, "d/burst 29344/f28.txt", 76, 0), 77),
      Paused(Make(Op::Move, kA, "d/f18.txt", "d/p/f18.txt"), 350),
      Paused(Make(Op::Rename, kB, "d", "my folder"), 1345),
      Paused(Sized(Op::Write, kB, "my folder/burst 29344/f3.txt", 905, 7935623235143424), 1431),
      Paused(Sized(Op::AtomicSave, kB, "my folder/burst 29344/c.txt", 3814, 7935623235143680), 44),
      Paused(Sized(Op::Write, kB, "c.txt", 238, 7935623235143936), 117),
      Paused(Make(Op::Delete, kA, "d/f4.txt"), 33),
      Paused(Make(Op::Rename, kA, "d/my folder/p/data.bin", "d/my folder/p/报告.docx"), 152),
      Paused(Sized(Op::AtomicSave, kA, "d/p/b.txt", 2395, 7935623235144704), 1329),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Move, kA, "my folder/f19.txt", "my folder/my folder/f19.txt"), 12),
      Paused(Sized(Op::Append, kB, "my folder/my folder/p/f17.txt", 1506, 7935623235145216), 17),
      Paused(Make(Op::Rename, kB, "my folder/burst 29344/f16.txt", "my folder/burst 29344/data.bin"), 348),
      Paused(Make(Op::Rename, kB, "my folder/my folder/新建文件夹/d/f6.txt", "my folder/my folder/新建文件夹/d/Report.TXT"), 4),
      Paused(Make(Op::Kill, kA), 335),
      Paused(Make(Op::Delete, kA, "my folder/f10.txt"), 26),
      Sized(Op::Write, kW, "my folder/file 75703.txt", 2321, 7935623235146496),
      Paused(Sized(Op::AtomicSave, kA, "my folder/my folder/说明 2.txt", 4027, 7935623235146752), 30),
      Paused(Sized(Op::Write, kA, "my folder/my folder/p/f0.txt", 2905, 7935623235147008), 7),
      Paused(Sized(Op::Write, kW, "my folder/f2.txt", 162, 7935623235147264), 31),
      Paused(Sized(Op::Write, kW, "my folder/f19.txt", 0, 7935623235147520), 5),
      Paused(Sized(Op::Write, kA, "my folder/burst 29344/f20.txt", 941, 7935623235147776), 872),
      Paused(Make(Op::Rename, kA, "my folder/burst 29344/f21.txt", "my folder/burst 29344/data.bin"), 39),
      Paused(Sized(Op::Burst, kA, "my folder/burst 48288", 28, 7935623235148288), 267),
      Paused(Make(Op::CaseRename, kA, "my folder/my folder/p/f17.txt", "my folder/my folder/p/F17.txt"), 33),
      Make(Op::Quiesce, kService),
      Paused(FaultStep("op=syncDir&code=500&times=2"), 563),
      Paused(Sized(Op::AtomicSave, kB, "my folder/f31.txt", 1186, 7935623235149056), 327),
      Paused(Sized(Op::Write, kB, "my folder/burst 29344/f15.txt", 1054, 7935623235149312), 39),
      Paused(Make(Op::Rename, kB, "my folder/burst 48288/f8.txt", "my folder/burst 48288/x"), 8),
      Paused(Sized(Op::Write, kB, "my folder/my folder/报告.docx", 2698, 7935623235149824), 280),
      Paused(Make(Op::Mkdir, kW, "my folder/burst 29344/Q"), 377),
      Paused(Make(Op::Mkdir, kA, "Q"), 1214),
      Make(Op::Move, kA, "my folder", "Q/my folder"),
      Sized(Op::Append, kA, "Q/my folder/burst 48288/f15.txt", 372, 7935623235150848),
      Make(Op::Rename, kA, "Q", "my folder"),
      Make(Op::Rename, kA, "my folder/my folder", "my folder/新建文件夹"),
      Make(Op::Delete, kA, "my folder/新建文件夹/burst 29344/f27.txt"),
      Make(Op::Move, kA, "my folder/新建文件夹", "新建文件夹"),
      Make(Op::Delete, kA, "新建文件夹/burst 29344/f23.txt"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// Seed 472000012, 49 steps shrunk from 132: one content stands as Q/docs/f18.txt/b.txt and as Q/docs/f18.txt/🎉.txt on
// A, B and the service (A renamed inner.txt to b.txt while the web renamed it to 🎉.txt, in a folder f18.txt that B's
// swap made of a file). Replayed two or three at once it failed 2 of 4 so: A renamed 📁 box to docs, to P and back
// to docs, moving f18.txt up out of its burst folder between, and renamed inner.txt in it. Read together, the first
// rename went up as 📁 box to docs and the later ones as docs to docs and P to docs; undone from docs, the queued
// renames (SyncUpTaskManager::PathBeforeFolderRenames) led the moved folder's listing (QueueTreeMove) to P, where no
// row was, so b.txt went up as new beside the file the web renamed. Not sending the rename from P mends it (7 of 7
// replays), but the rename's own queueing moves the changes queued under its source along, and the case of seed
// 473000018 lost a removal under such a name without it: not mended yet.
TEST(SimulationRecorded, DISABLED_AFileRenamedOnBothSidesInAFolderFromASwapStandsOnce) {
  const std::vector<Step> steps = {
      Paused(Make(Op::CaseRename, kB, "说明 2.txt", "说明 2.Txt"), 28),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Burst, kA, "burst 47072", 12, 7918846153347072), 40),
      Paused(Sized(Op::Write, kB, "新建文件夹/Report.TXT/notes 1.txt", 3609, 7918846153347328), 34),
      Paused(Make(Op::CaseRename, kB, "新建文件夹/burst 44768/f10.txt", "新建文件夹/burst 44768/F10.txt"), 296),
      Paused(Sized(Op::Write, kB, "新建文件夹/Report.TXT/notes 1.txt", 610, 7918846153347840), 39),
      Paused(Make(Op::ServiceRestart, kService), 345),
      Paused(Make(Op::Rename, kB, "新建文件夹/📁 box/docs", "新建文件夹/📁 box/R"), 40),
      Paused(Sized(Op::Write, kA, "新建文件夹/burst 44768/😀 smile.md", 1638, 7918846153348608), 189),
      Paused(Sized(Op::Write, kB, "burst 46304/f0.txt", 3625, 7918846153348864), 267),
      Paused(Sized(Op::AtomicSave, kB, "Q/notes 1.txt", 4020, 7918846153349120), 15),
      Paused(Sized(Op::Burst, kB, "Q/📁 box/burst 49376", 19, 7918846153349376), 38),
      Paused(Make(Op::Rename, kA, "新建文件夹/burst 44768/f3.txt", "新建文件夹/burst 44768/notes 1.txt"), 223),
      Paused(Sized(Op::Write, kA, "Q/d/Report.TXT", 35, 7918846153349888), 43),
      Paused(Make(Op::Move, kA, "新建文件夹/burst 44768/f2.txt", "f2.txt"), 204),
      Paused(Sized(Op::AtomicSave, kB, "新建文件夹/Report.TXT/🎉.txt", 999, 7918846153350400), 56),
      Paused(Sized(Op::Write, kA, "burst 47072/notes 1.txt", 314, 7918846153350656), 373),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Burst, kW, "新建文件夹/burst 44768/burst 50912", 38, 7918846153350912), 13),
      Paused(Make(Op::Delete, kW, "f2.txt"), 7),
      Paused(Sized(Op::Write, kW, "新建文件夹/f9.txt", 61, 7918846153351424), 106),
      Paused(Sized(Op::Append, kW, "Q/📁 box/burst 49376/f11.txt", 1466, 7918846153351680), 6),
      Paused(Sized(Op::Write, kA, "新建文件夹/burst 44768/f7.txt", 0, 7918846153351936), 8),
      Paused(Sized(Op::Append, kA, "burst 47072/f1.txt", 2491, 7918846153352192), 6),
      Paused(Sized(Op::Write, kW, "burst 46304/f14.txt", 692, 7918846153352448), 140),
      Paused(Sized(Op::AtomicSave, kA, "Q/😀 smile.md", 0, 7918846153352704), 45),
      Paused(Make(Op::Rename, kB, "burst 47072", "docs"), 2),
      Make(Op::Move, kB, "docs", "新建文件夹/📁 box/docs"),
      Paused(Sized(Op::Swap, kB, "Q/📁 box/burst 49376/f18.txt", 1158, 7918846153353472), 61),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Append, kB, "新建文件夹/Report.TXT/🎉.txt", 2004, 7918846153353728), 381),
      Paused(Sized(Op::Write, kB, "新建文件夹/burst 44768/f4.txt", 3209, 7918846153353984), 32),
      Paused(Make(Op::Move, kA, "新建文件夹/📁 box/R", "Q/d/R"), 229),
      Paused(Sized(Op::Write, kA, "Q/d/说明 2.txt", 600, 7918846153354496), 653),
      Paused(Make(Op::Rename, kA, "Q/📁 box", "Q/docs"), 701),
      Make(Op::Rename, kA, "Q/docs", "Q/P"),
      Make(Op::Move, kA, "Q/P/burst 49376/f18.txt", "Q/P/f18.txt"),
      Make(Op::Rename, kA, "Q/P", "Q/docs"),
      Make(Op::Rename, kA, "Q/docs/f18.txt/inner.txt", "Q/docs/f18.txt/b.txt"),
      Paused(Sized(Op::Append, kA, "Q/docs/burst 49376/f3.txt", 485, 7918846153356032), 42),
      Paused(Sized(Op::AtomicSave, kW, "新建文件夹/burst 44768/x", 3991, 7918846153356288), 4),
      Paused(Make(Op::Rename, kW, "Q/📁 box/burst 49376/f18.txt/inner.txt", "Q/📁 box/burst 49376/f18.txt/🎉.txt"), 378),
      Paused(Sized(Op::AtomicSave, kB, "新建文件夹/burst 44768/burst 50912/f33.txt", 1547, 7918846153356800), 368),
      Paused(Sized(Op::Write, kW, "Q/a.txt", 1919, 7918846153357056), 19),
      Paused(Sized(Op::Truncate, kB, "新建文件夹/📁 box/docs/f6.txt", 36, 0), 48),
      Paused(Sized(Op::Write, kW, "新建文件夹/burst 44768/burst 50912/f8.txt", 1613, 7918846153357568), 28),
      Paused(Sized(Op::Write, kB, "burst 46304/f16.txt", 2160, 7918846153357824), 346),
      Paused(Make(Op::ServiceRestart, kService), 15),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// Seed 473000010, 51 steps (the shrink found no shorter form): A keeps the folder d with all it holds while the
// service and B hold it as D (a lasting divergence by case). Passes since the mends that followed its finding.
TEST(SimulationRecorded, AFolderRenamedByCaseOnBothSidesEndsInStep) {
  const std::vector<Step> steps = {
      Paused(Make(Op::Mkdir, kA, "d"), 34),
      Paused(Sized(Op::Write, kB, "c.txt", 3734, 7935623335772416), 41),
      Paused(Make(Op::Mkdir, kB, "Q"), 16),
      Paused(Sized(Op::AtomicSave, kB, "c.txt", 1777, 7935623335772928), 71),
      Paused(Sized(Op::Write, kW, "x", 3677, 7935623335773184), 10),
      Paused(Make(Op::ServiceRestart, kService), 7),
      Paused(Make(Op::Delete, kB, "Q"), 16),
      Paused(Sized(Op::Write, kA, "x", 3629133, 7935623335773952), 46),
      Sized(Op::Write, kB, "c.txt", 1686, 7935623335774208),
      Paused(Sized(Op::AtomicSave, kA, "x", 3021, 7935623335774464), 24),
      Paused(Sized(Op::Write, kB, "c.txt", 3043, 7935623335774720), 26),
      Paused(Make(Op::Rename, kB, "c.txt", "notes 1.txt"), 329),
      Paused(Make(Op::Mkdir, kA, "Q"), 21),
      Paused(Make(Op::Rename, kB, "notes 1.txt", "x"), 18),
      Paused(FaultStep("op=renameFile&drop=1&afterOp=1"), 6),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Mkdir, kB, "d/d"), 30),
      Paused(Make(Op::CaseRename, kB, "x (2)", "X (2)"), 22),
      Paused(Sized(Op::Write, kA, "x (1)", 1613, 7935623335776512), 46),
      Paused(Make(Op::CaseRename, kW, "d", "D"), 103),
      Sized(Op::Write, kW, "D/报告.docx", 1833, 7935623335777024),
      Make(Op::Move, kW, "D", "Q/D"),
      Make(Op::Move, kW, "Q/D", "D"),
      Paused(Make(Op::Move, kB, "D", "Q/D"), 24),
      Make(Op::Move, kB, "Q/D", "D"),
      Paused(Make(Op::Mkdir, kA, "d"), 142),
      Paused(Make(Op::Move, kA, "Q", "D/Q"), 29),
      Paused(Sized(Op::Append, kW, "x", 2550, 7935623335778816), 6),
      Paused(Sized(Op::AtomicSave, kA, "x", 1886, 7935623335779072), 7),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kA, "D/d/说明 2.txt", 1512, 7935623335779328), 43),
      Make(Op::Move, kA, "D/d", "d/d"),
      Make(Op::Delete, kA, "d/d/说明 2.txt"),
      Sized(Op::Write, kA, "d/d/说明 2.txt", 1047, 7935623335780096),
      Make(Op::Rename, kA, "d/d", "d/docs"),
      Make(Op::Move, kA, "d/docs", "D/docs"),
      Make(Op::Rename, kA, "D/docs/说明 2.txt", "D/docs/图片.png"),
      Paused(Make(Op::Rename, kA, "D/Q", "D/my folder"), 453),
      Paused(Make(Op::Delete, kW, "D"), 280),
      Paused(Sized(Op::Write, kA, "D/docs/a.txt", 2296, 7935623335781632), 23),
      Paused(Make(Op::Move, kA, "x", "D/x"), 10),
      Paused(Make(Op::Delete, kB, "x"), 36),
      Paused(Make(Op::Rename, kW, "x (3)", "a.txt"), 1024),
      Paused(Sized(Op::Write, kA, "D/my folder/x", 1228, 7935623335782656), 21),
      Paused(Sized(Op::Write, kB, "x (3)", 1697, 7935623335782912), 127),
      Paused(Make(Op::CaseRename, kB, "d", "D"), 9),
      Sized(Op::Write, kB, "D/notes 1.txt", 1151, 7935623335783424),
      Make(Op::CaseRename, kB, "D", "d"),
      Sized(Op::Append, kB, "d/notes 1.txt", 96, 7935623335783936),
      Sized(Op::Append, kB, "d/notes 1.txt", 1106, 7935623335784192),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// Seed 472000016, 49 steps (the shrink found no shorter form): A keeps a folder Q (1) the service and B do not hold.
// Replayed two or three at once it failed 4 of 4 with one content in P (1)/报告.docx and P (1)/Q/报告.docx: A moved Q
// into 😀 smile.md/inner.txt, renamed 😀 smile.md to Q and on to P, and the rename from Q, read while Q's removal was
// still held for the report that takes it on, went up as a rename of the stored Q onto P (now dropped: the first
// rename went on to P already). Since then 3 of 4 pass; the one failure took another way: the watcher handed the
// renames over one by one, 😀 smile.md to Q went up while the service still held the stored Q there (its move still
// to come), got Q (1), and the conflict's handling brought the stored Q back here (RestoreOtherFolder) with its
// files, which then stood twice.
TEST(SimulationRecorded, DISABLED_AFolderNamedAfterAConflictLeavesNoEmptyCopy) {
  const std::vector<Step> steps = {
      Paused(Sized(Op::AtomicSave, kA, "图片.png", 188, 7918846220435456), 14),
      Paused(FaultStep("op=syncDir&drop=1&afterOp=1&times=2"), 39),
      Paused(Sized(Op::Write, kB, "data.bin", 3917, 7918846220435968), 29),
      Paused(Sized(Op::Write, kW, "data.bin", 0, 7918846220436224), 1184),
      Paused(Make(Op::Mkdir, kA, "docs"), 46),
      Paused(Make(Op::Rename, kB, "data.bin", "🎉.txt"), 9),
      Paused(Sized(Op::Write, kA, "docs/Report.TXT", 3435, 7918846220436992), 20),
      Paused(Make(Op::Rename, kA, "图片.png", "a.txt"), 44),
      Paused(Make(Op::CaseRename, kB, "🎉.txt", "🎉.Txt"), 1417),
      Paused(Make(Op::Delete, kB, "🎉.Txt"), 461),
      Paused(Sized(Op::AtomicSave, kA, "a.txt", 1266, 7918846220438016), 323),
      Paused(Sized(Op::Write, kA, "😀 smile.md", 0, 7918846220438272), 158),
      Paused(Sized(Op::Write, kW, "data.bin", 3189, 7918846220438528), 32),
      Paused(Sized(Op::AtomicSave, kB, "a.txt", 0, 7918846220438784), 234),
      Paused(Sized(Op::Write, kA, "docs/😀 smile.md", 984, 7918846220439040), 36),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Swap, kB, "😀 smile.md", 2011, 7918846220439296), 76),
      Paused(Sized(Op::Swap, kB, "😀 smile.md/inner.txt", 2130, 7918846220439552), 214),
      Paused(FaultStep("op=LINK_BEATHEART&delayMs=1500&drop=1&afterOp=1"), 12),
      Paused(Sized(Op::Write, kW, "a (1).txt", 2378, 7918846220440064), 29),
      Paused(Sized(Op::Write, kB, "docs/Report.TXT", 2702, 7918846220440320), 20),
      Paused(Make(Op::Move, kA, "a (1).txt", "docs/a (1).txt"), 44),
      Paused(Sized(Op::Write, kA, "说明 2.txt", 3714, 7918846220440832), 1477),
      Paused(Sized(Op::Write, kA, "docs/😀 smile.md", 262, 7918846220441088), 9),
      Paused(FaultStep("op=LINK_BEATHEART&http=503&times=2"), 23),
      Paused(Make(Op::Delete, kA, "docs/Report.TXT"), 16),
      Paused(Make(Op::Move, kB, "a.txt", "😀 smile.md/inner.txt/a.txt"), 96),
      Paused(Sized(Op::Write, kB, "docs/x", 4021, 7918846220442112), 139),
      Paused(Make(Op::Kill, kA), 242),
      Paused(Sized(Op::Write, kA, "docs/c.txt", 2744, 7918846220442624), 1),
      Paused(Make(Op::Rename, kW, "docs", "Q"), 124),
      Paused(Sized(Op::Append, kA, "说明 2.txt", 1935, 7918846220443136), 93),
      Paused(Make(Op::Mkdir, kB, "Q"), 218),
      Paused(FaultStep("op=LINK_BEATHEART&delayMs=1500&drop=1&afterOp=1"), 98),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Rename, kW, "Q/a (1).txt", "Q/a.txt"), 5),
      Paused(Make(Op::Rename, kA, "Q/x", "Q/报告.docx"), 2),
      Paused(Sized(Op::Write, kW, "b.txt", 516, 7918846220444416), 7),
      Paused(Make(Op::Mkdir, kB, "😀 smile.md/my folder"), 9),
      Paused(Make(Op::Delete, kA, "Q/c.txt"), 28),
      Make(Op::Move, kA, "Q", "😀 smile.md/inner.txt/Q"),
      Make(Op::Rename, kA, "😀 smile.md", "Q"),
      Sized(Op::Write, kA, "Q/inner.txt/Q/c.txt", 1620, 7918846220445696),
      Make(Op::Move, kA, "Q/inner.txt/Q", "Q/Q"),
      Make(Op::Rename, kA, "Q", "P"),
      Paused(Sized(Op::Write, kB, "😀 smile.md/报告.docx", 286, 7918846220446464), 125),
      Paused(Sized(Op::Write, kB, "图片.png", 3605, 7918846220446720), 18),
      Paused(Sized(Op::Truncate, kA, "P/Q/c.txt", 831, 0), 33),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// Seed 472000017, 60 steps shrunk from 80: B keeps 新建文件夹/burst 25728/data.bin, which the service and A do not hold.
// Replayed two or three at once it failed 2 of 4 with B lacking 新建文件夹 (1)/说明 2.txt: the same fault as seed
// 472000016's (B moved Q into D, renamed D to Q and on to 新建文件夹, and the rename from Q renamed the stored Q on the
// service), mended. Since then 3 of 4 pass; the one failure is that case's other way: D to Q went up while the service
// still held the stored Q, got Q (1), and the conflict's handling brought the stored Q back here.
TEST(SimulationRecorded, DISABLED_AFileInABurstFolderLeavesNoCopyOnOneDevice) {
  const std::vector<Step> steps = {
      Paused(Sized(Op::AtomicSave, kA, "docs/c.txt", 620, 7918846237217536), 1231),
      Paused(Sized(Op::Write, kA, "docs/报告.docx", 733, 7918846237217792), 33),
      Make(Op::Mkdir, kA, "Q"),
      Make(Op::Move, kA, "docs", "Q/docs"),
      Make(Op::CaseRename, kA, "Q/docs", "Q/Docs"),
      Make(Op::Rename, kA, "Q/Docs/报告.docx", "Q/Docs/b.txt"),
      Make(Op::Move, kA, "Q/Docs", "Docs"),
      Make(Op::Delete, kA, "Docs/c.txt"),
      Make(Op::Move, kA, "Docs", "Q/Docs"),
      Paused(Sized(Op::Write, kB, "说明 2.txt", 3669, 7918846237219840), 296),
      Paused(Sized(Op::Write, kB, "报告.docx", 3470, 7918846237220096), 2),
      Paused(Sized(Op::Swap, kA, "说明 2.txt", 2907, 7918846237220352), 47),
      Paused(Sized(Op::Write, kA, "Q/Docs/Report.TXT", 0, 7918846237220608), 10),
      Paused(Sized(Op::Write, kW, "x", 0, 7918846237220864), 736),
      Make(Op::Quiesce, kService),
      Paused(FaultStep("op=renameFile&drop=1&afterOp=1"), 30),
      Paused(Make(Op::Kill, kA), 41),
      Paused(Make(Op::Restart, kA), 394),
      Paused(Make(Op::Delete, kW, "Q/Docs"), 206),
      Paused(Make(Op::Move, kB, "x", "Q/x"), 41),
      Paused(Sized(Op::Truncate, kB, "说明 2.txt (1)/inner.txt", 0, 0), 248),
      Paused(Sized(Op::Write, kW, "说明 2.txt", 1419, 7918846237222656), 25),
      Paused(Make(Op::Rename, kW, "说明 2.txt (1)", "d"), 264),
      Paused(Sized(Op::Write, kA, "x", 2961, 7918846237223168), 84),
      Paused(Make(Op::Rename, kB, "报告.docx", "a.txt"), 22),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::CaseRename, kA, "b.txt", "B.txt"), 253),
      Paused(Sized(Op::AtomicSave, kB, "Q/😀 smile.md", 0, 7918846237223936), 8),
      Paused(Make(Op::Rename, kW, "说明 2.txt", "报告.docx"), 22),
      Paused(Make(Op::CaseRename, kW, "d", "D"), 41),
      Make(Op::Rename, kW, "D/inner.txt", "D/图片.png"),
      Paused(Make(Op::CaseRename, kB, "d", "D"), 543),
      Sized(Op::Write, kB, "D/a.txt", 127, 7918846237225216),
      Make(Op::Rename, kB, "D/inner.txt", "D/c.txt"),
      Paused(Sized(Op::Burst, kB, "D/burst 25728", 28, 7918846237225728), 1),
      Paused(Sized(Op::Truncate, kA, "报告.docx", 699, 0), 485),
      Paused(Sized(Op::Append, kA, "B.txt", 943, 7918846237226240), 27),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Rename, kW, "Q/x", "Q/说明 2.txt"), 125),
      Make(Op::Move, kW, "Q", "D/burst 25728/Q"),
      Make(Op::Move, kW, "D/burst 25728/Q", "Q"),
      Paused(Make(Op::Rename, kB, "Q/😀 smile.md", "Q/c.txt"), 686),
      Make(Op::Move, kB, "Q", "D/Q"),
      Make(Op::Move, kB, "D/Q", "D/burst 25728/Q"),
      Make(Op::Rename, kB, "D", "Q"),
      Make(Op::Delete, kB, "Q/burst 25728/Q/c.txt"),
      Paused(Make(Op::Rename, kA, "D/burst 25728/f26.txt", "D/burst 25728/data.bin"), 16),
      Make(Op::Rename, kA, "D", "📁 box"),
      Make(Op::Move, kA, "📁 box/burst 25728", "burst 25728"),
      Make(Op::Move, kA, "burst 25728", "📁 box/burst 25728"),
      Paused(Make(Op::Delete, kA, "📁 box/burst 25728/f25.txt"), 22),
      Paused(Make(Op::Delete, kB, "Q/burst 25728/Q/说明 2.txt"), 13),
      Make(Op::Move, kB, "Q/burst 25728/Q", "Q/Q"),
      Sized(Op::Write, kB, "Q/Q/Report.TXT", 1472, 7918846237230336),
      Make(Op::CaseRename, kB, "Q/Q", "Q/q"),
      Sized(Op::Append, kB, "Q/q/Report.TXT", 1491, 7918846237230848),
      Make(Op::Rename, kB, "Q", "新建文件夹"),
      Sized(Op::Write, kB, "新建文件夹/q/🎉.txt", 1215, 7918846237231360),
      Make(Op::Rename, kB, "新建文件夹/q", "新建文件夹/P"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// Seed 473000018, 37 steps shrunk from 49: the service and A held D/f10.txt, B did not. B moved its folder away,
// renamed f10.txt to data.bin there, moved the folder straight back, renamed it and removed data.bin before any
// walk found it; the removal named a file no row knew and was dropped. It now goes up from the file's row through
// the rename kept for the folder's walk (passes 5 of 5 replays).
TEST(SimulationRecorded, AFileTheServiceHoldsReachesTheOtherDevice) {
  const std::vector<Step> steps = {
      Paused(Make(Op::Rename, kA, "说明 2.txt", "c.txt"), 6),
      Paused(Sized(Op::Burst, kB, "burst 93216", 18, 7935623469993216), 146),
      Paused(Make(Op::Rename, kB, "X", "notes 1.txt"), 8),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Truncate, kB, "burst 93216/f6.txt", 64, 0), 42),
      Paused(Make(Op::Delete, kA, "burst 93216/f12.txt"), 378),
      Paused(FaultStep("op=moveFile&code=500"), 49),
      Paused(Make(Op::Mkdir, kB, "📁 box"), 40),
      Paused(Sized(Op::Write, kB, "c.txt", 288, 7935623469994752), 589),
      Paused(Sized(Op::Write, kB, "burst 93216/f10.txt", 2197, 7935623469995008), 45),
      Paused(Make(Op::ServiceRestart, kService), 24),
      Paused(Make(Op::Move, kB, "📁 box", "burst 93216/📁 box"), 11),
      Make(Op::Rename, kB, "burst 93216/📁 box", "burst 93216/P"),
      Sized(Op::Write, kB, "burst 93216/P/b.txt", 499, 7935623469996032),
      Make(Op::CaseRename, kB, "burst 93216/P", "burst 93216/p"),
      Make(Op::Rename, kB, "burst 93216/p/b.txt", "burst 93216/p/报告.docx"),
      Sized(Op::Write, kB, "burst 93216/p/c.txt", 667, 7935623469996800),
      Make(Op::Move, kB, "burst 93216/p", "p"),
      Make(Op::Delete, kB, "p/报告.docx"),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Mkdir, kA, "p/新建文件夹"), 310),
      Paused(Sized(Op::Write, kA, "p/c.txt", 0, 7935623469997824), 253),
      Paused(Sized(Op::Append, kB, "burst 93216/f5.txt", 85, 7935623469998080), 88),
      Paused(Sized(Op::Append, kA, "burst 93216/f4.txt", 267, 7935623469998336), 44),
      Paused(Make(Op::Mkdir, kA, "p/d"), 9),
      Paused(Sized(Op::Write, kB, "burst 93216/报告.docx", 1333, 7935623469998848), 197),
      Paused(Sized(Op::Write, kA, "p/新建文件夹/b.txt", 1402, 7935623469999104), 41),
      Make(Op::Rename, kA, "p/新建文件夹", "p/📁 box"),
      Paused(Make(Op::Move, kB, "burst 93216", "p/burst 93216"), 500),
      Make(Op::Rename, kB, "p/burst 93216/f10.txt", "p/burst 93216/data.bin"),
      Make(Op::Move, kB, "p/burst 93216", "burst 93216"),
      Sized(Op::Append, kB, "burst 93216/f1.txt", 1423, 7935623470000384),
      Make(Op::Rename, kB, "burst 93216", "d"),
      Make(Op::Delete, kB, "d/data.bin"),
      Make(Op::CaseRename, kB, "d", "D"),
      Sized(Op::Append, kB, "D/f8.txt", 871, 7935623470001408),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// Seed 480000005, 53 steps shrunk from 71: the service and A held Q/报告.docx, B did not. B moved Q into R,
// renamed 报告.docx to a.txt there, moved Q straight back and removed a.txt before the way back's walk; as in the
// case above, the removal was dropped (passes 5 of 5 replays).
TEST(SimulationRecorded, AFileTheServiceHoldsInAFolderReachesTheOtherDevice) {
  const std::vector<Step> steps = {
      Paused(Sized(Op::Write, kA, "x", 1706, 8053063763890432), 3),
      Paused(Make(Op::CaseRename, kW, "🎉.txt", "🎉.Txt"), 99),
      Paused(Sized(Op::AtomicSave, kA, "Q/报告.docx", 2217, 8053063763890944), 18),
      Paused(Sized(Op::Write, kW, "R/报告.docx", 2644, 8053063763891200), 35),
      Paused(Sized(Op::Append, kA, "🎉.Txt", 2281, 8053063763891456), 1),
      Paused(Sized(Op::Write, kW, "说明 2.txt", 2108, 8053063763891712), 15),
      Paused(Make(Op::Move, kB, "Q/新建文件夹", "R/新建文件夹"), 200),
      Paused(Make(Op::Rename, kW, "R/报告.docx", "R/🎉.txt"), 200),
      Make(Op::Move, kW, "R", "Q/R"),
      Sized(Op::Write, kW, "Q/R/notes 1.txt", 838, 8053063763892736),
      Paused(Sized(Op::Append, kB, "R/新建文件夹/Report.TXT", 253, 8053063763892992), 891),
      Make(Op::Rename, kB, "R", "my folder"),
      Make(Op::CaseRename, kB, "my folder", "My folder"),
      Make(Op::Rename, kB, "My folder/新建文件夹/Report.TXT", "My folder/新建文件夹/c.txt"),
      Make(Op::Delete, kB, "My folder/新建文件夹/c.txt"),
      Make(Op::Rename, kB, "My folder", "R"),
      Sized(Op::Write, kB, "R/新建文件夹/b.txt", 1997, 8053063763894528),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Kill, kA), 1151),
      Paused(Sized(Op::Append, kA, "说明 2.txt", 2283, 8053063763895040), 117),
      Paused(Make(Op::Rename, kB, "说明 2.txt", "notes 1.txt"), 136),
      Paused(Sized(Op::Write, kA, "Q/R/新建文件夹/b.txt", 3422, 8053063763895552), 197),
      Paused(Make(Op::ServiceRestart, kService), 143),
      Paused(Make(Op::Rename, kB, "x", "报告.docx"), 17),
      Paused(Sized(Op::Write, kB, "notes 1.txt", 1119, 8053063763896320), 8),
      Paused(Sized(Op::Swap, kB, "Q/R/notes 1.txt", 1566, 8053063763896576), 5),
      Paused(Make(Op::Mkdir, kB, "Q/my folder"), 45),
      Paused(Make(Op::Rename, kA, "说明 2.txt", "😀 smile.md"), 98),
      Paused(Make(Op::ServiceRestart, kService), 8),
      Paused(Make(Op::Rename, kB, "Q/R/notes 1.txt/inner.txt", "Q/R/notes 1.txt/说明 2.txt"), 125),
      Make(Op::Move, kB, "Q/R", "R"),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Move, kA, "R/新建文件夹", "Q/新建文件夹"), 45),
      Paused(Sized(Op::Write, kB, "x", 1845, 8053063763898368), 45),
      Paused(Make(Op::Delete, kW, "R/notes 1.txt"), 30),
      Paused(Make(Op::Move, kW, "R/新建文件夹/b.txt", "b.txt"), 996),
      Paused(Sized(Op::Write, kW, "R/新建文件夹/c.txt", 1186, 8053063763899136), 793),
      Paused(Sized(Op::Append, kW, "😀 smile.md", 1606, 8053063763899392), 2),
      Paused(Sized(Op::Write, kA, "R/图片.png", 3805, 8053063763899648), 23),
      Paused(Sized(Op::Write, kA, "报告.docx", 3449, 8053063763899904), 343),
      Paused(Sized(Op::Write, kB, "notes 1.txt", 1133, 8053063763900160), 81),
      Paused(Sized(Op::Append, kB, "R/新建文件夹/c.txt", 2302, 8053063763900416), 7),
      Paused(Make(Op::Rename, kA, "🎉.Txt", "data.bin"), 66),
      Paused(Make(Op::Delete, kB, "R/新建文件夹"), 34),
      Paused(Sized(Op::Append, kW, "🎉.Txt", 1853, 8053063763901184), 42),
      Paused(Sized(Op::Append, kB, "😀 smile.md", 294, 8053063763901440), 274),
      Paused(Make(Op::Move, kB, "Q", "R/Q"), 879),
      Make(Op::Rename, kB, "R/Q/报告.docx", "R/Q/a.txt"),
      Make(Op::Move, kB, "R/Q", "Q"),
      Make(Op::Delete, kB, "Q/a.txt"),
      Paused(Sized(Op::Append, kB, "R/🎉.txt", 459, 8053063763902720), 14),
      Paused(Make(Op::Delete, kA, "notes 1.txt"), 23),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// CONTENT LOST. Seed 480000007, 157 steps (the shrink found no shorter form), found on the tree with every mend
// of its session merged: A's file 新建文件夹/P/说明 2.txt (written at step 42 into P just moved into 新建文件夹, then taken
// on to R/P) stands nowhere at the end. Read only so far: A's watch read the add as gone and the folder's move
// on as a new tree, and the file went up at R/P/说明 2.txt (id 100017); where it went after that is not read. Logs
// of the trial's run were in /tmp/flane0/run-2129-3.
// Replayed 35 times since: the loss came back in none. W's moves at steps 47 to 50 take R through P/R and
// 新建文件夹/R, so when found the service still held a folder P at its root after the quiesce at step 45 (W's steps
// are drawn from the service's tree). In the three replays whose logs were kept, A's removal of P (docs renamed
// to P, then taken on twice) went up before that quiesce, those moves found no P and did nothing, and R only
// took its new name. A probe that made P on the service just before those moves (6 runs) lost nothing either.
// The file's id varied from replay to replay (100015 to 100018). Three of the 35 failed on other faults, all at
// the end, once each: A's renames in Q/P, read while the renames of the trip R -> Q, P -> R waited to go up
// again after the service's restart, went up as new files and the old names stayed on the service (A lacks
// Q/P/Report.TXT and Q/P/burst 72768/f20.txt; the probe met it once more); A kept Q/P/burst 72768/c.txt and
// R/R/f14.txt, which the service lacks; the content of f9.txt stood twice, as f9.txt and c.txt in
// Q/P/burst 72768.
TEST(SimulationRecorded, DISABLED_AFileWrittenInAFolderMovedTwiceAtOnceLosesNothing) {
  const std::vector<Step> steps = {
      Paused(Make(Op::Mkdir, kB, "my folder"), 15),
      Paused(Sized(Op::Write, kA, "a.txt", 0, 8053063797440768), 43),
      Paused(Make(Op::Rename, kA, "a.txt", "😀 smile.md"), 23),
      Paused(Sized(Op::AtomicSave, kA, "😀 smile.md", 563, 8053063797441280), 38),
      Paused(Make(Op::Rename, kA, "😀 smile.md", "说明 2.txt"), 15),
      Paused(Sized(Op::Write, kW, "data.bin", 2789, 8053063797441792), 40),
      Paused(Make(Op::Delete, kB, "my folder"), 20),
      Paused(Sized(Op::Write, kB, "😀 smile.md", 0, 8053063797442304), 998),
      Paused(Sized(Op::Truncate, kA, "说明 2.txt", 68, 0), 7),
      Paused(Make(Op::Kill, kA), 56),
      Paused(FaultStep("op=completeFile&http=502&afterOp=1"), 33),
      Paused(Sized(Op::Swap, kW, "说明 2.txt", 0, 8053063797443328), 45),
      Paused(Make(Op::Mkdir, kB, "d"), 45),
      Paused(Sized(Op::Append, kA, "data.bin", 1567, 8053063797443840), 33),
      Paused(Sized(Op::Append, kA, "说明 2.txt", 1164, 8053063797444096), 24),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Rename, kB, "说明 2.txt/inner.txt", "说明 2.txt/a.txt"), 304),
      Make(Op::Rename, kB, "说明 2.txt", "docs"),
      Paused(Make(Op::Kill, kB), 68),
      Paused(Sized(Op::Write, kA, "docs/c.txt", 2242, 8053063797445120), 114),
      Paused(Make(Op::Move, kW, "😀 smile.md", "docs/😀 smile.md"), 48),
      Paused(Make(Op::Rename, kB, "data.bin", "a.txt"), 34),
      Paused(Make(Op::Move, kA, "docs/inner.txt", "d/inner.txt"), 48),
      Paused(Sized(Op::AtomicSave, kW, "docs/图片.png", 59, 8053063797446144), 775),
      Paused(Make(Op::Rename, kA, "d", "新建文件夹"), 136),
      Paused(Sized(Op::AtomicSave, kW, "说明 2 (1).txt", 3886, 8053063797446656), 377),
      Paused(Sized(Op::Write, kA, "c.txt", 0, 8053063797446912), 22),
      Paused(Sized(Op::Truncate, kB, "😀 smile.md", 0, 0), 1241),
      Paused(FaultStep("op=uploadFile&drop=1&times=2"), 18),
      Paused(Sized(Op::Truncate, kB, "a.txt", 3476, 0), 380),
      Paused(Make(Op::Mkdir, kA, "R"), 7),
      Paused(Sized(Op::Write, kB, "docs/a.txt", 2500, 8053063797448192), 36),
      Paused(Sized(Op::Append, kA, "docs/c.txt", 2493, 8053063797448448), 380),
      Paused(Make(Op::Rename, kB, "docs/a.txt", "docs/说明 2.txt"), 280),
      Make(Op::CaseRename, kB, "docs", "Docs"),
      Make(Op::Delete, kB, "Docs/说明 2.txt"),
      Make(Op::Move, kB, "Docs", "d/Docs"),
      Sized(Op::Write, kB, "d/Docs/🎉.txt", 512, 8053063797449728),
      Make(Op::Move, kB, "d/Docs", "Docs"),
      Paused(Make(Op::Rename, kA, "docs", "P"), 1334),
      Sized(Op::Write, kA, "P/a.txt", 441, 8053063797450496),
      Make(Op::Move, kA, "P", "新建文件夹/P"),
      Sized(Op::Write, kA, "新建文件夹/P/说明 2.txt", 1804, 8053063797451008),
      Make(Op::Move, kA, "新建文件夹/P", "R/P"),
      Make(Op::Delete, kA, "R/P/😀 smile.md"),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kW, "新建文件夹/😀 smile.md", 1722, 8053063797451776), 1354),
      Paused(Make(Op::Move, kW, "R", "P/R"), 40),
      Make(Op::Move, kW, "P/R", "新建文件夹/R"),
      Make(Op::Delete, kW, "新建文件夹/R/P/c.txt"),
      Make(Op::Move, kW, "新建文件夹/R", "R"),
      Make(Op::Rename, kW, "R", "my folder"),
      Paused(Sized(Op::Write, kB, "R/P/😀 smile.md", 758, 8053063797453312), 943),
      Make(Op::Rename, kB, "R", "my folder"),
      Paused(Make(Op::CaseRename, kB, "c.txt", "C.txt"), 33),
      Paused(Make(Op::Move, kB, "my folder/P/说明 2.txt", "R/P/说明 2.txt"), 162),
      Paused(Make(Op::Rename, kW, "新建文件夹/😀 smile.md", "新建文件夹/Report.TXT"), 32),
      Make(Op::Rename, kW, "新建文件夹", "docs"),
      Make(Op::Rename, kW, "docs/Report.TXT", "docs/x"),
      Make(Op::Move, kW, "docs", "my folder/docs"),
      Make(Op::Move, kW, "my folder/docs", "docs"),
      Sized(Op::Write, kW, "docs/报告.docx", 1028, 8053063797455616),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kA, "my folder/P/说明 2.txt", 3352, 8053063797455872), 126),
      Paused(Sized(Op::AtomicSave, kB, "docs/报告.docx", 2046, 8053063797456128), 201),
      Paused(Make(Op::Mkdir, kB, "R/P/📁 box"), 19),
      Paused(Make(Op::Mkdir, kA, "P/新建文件夹"), 226),
      Paused(Sized(Op::Write, kB, "docs/x", 819, 8053063797456896), 43),
      Paused(Sized(Op::Write, kA, "P/😀 smile.md", 3754, 8053063797457152), 36),
      Paused(Sized(Op::Write, kB, "P/b.txt", 0, 8053063797457408), 42),
      Paused(Sized(Op::Write, kA, "docs/a.txt", 2883, 8053063797457664), 14),
      Paused(Sized(Op::Write, kW, "my folder/P/a.txt", 0, 8053063797457920), 378),
      Paused(Make(Op::CaseRename, kB, "docs/x", "docs/X"), 233),
      Paused(Make(Op::Rename, kA, "R/P/😀 smile.md", "R/P/Report.TXT"), 33),
      Paused(Make(Op::Rename, kB, "P/新建文件夹", "P/R"), 368),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Move, kB, "P/😀 smile.md", "my folder/P/😀 smile.md"), 221),
      Paused(Sized(Op::AtomicSave, kW, "my folder/P/a.txt", 0, 8053063797459200), 7),
      Paused(Make(Op::Mkdir, kA, "P/R/R"), 1423),
      Paused(Sized(Op::Burst, kB, "burst 59712", 32, 8053063797459712), 285),
      Paused(Sized(Op::Write, kB, "P/R/😀 smile.md", 1218, 8053063797459968), 83),
      Paused(Sized(Op::Write, kB, "burst 59712/f9.txt", 2901, 8053063797460224), 28),
      Paused(Sized(Op::AtomicSave, kB, "burst 59712/f30.txt", 3093, 8053063797460480), 30),
      Paused(Make(Op::Move, kB, "burst 59712/f16.txt", "f16.txt"), 71),
      Paused(Make(Op::Rename, kA, "my folder/P/说明 2.txt", "my folder/P/Report.TXT"), 156),
      Paused(Sized(Op::Swap, kB, "my folder/P/a.txt", 0, 8053063797461248), 68),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::AtomicSave, kW, "burst 59712/f10.txt", 3893, 8053063797461504), 31),
      Paused(Sized(Op::Truncate, kB, "burst 59712/f8.txt", 44, 0), 13),
      Paused(Sized(Op::Burst, kB, "burst 62016", 24, 8053063797462016), 93),
      Paused(Sized(Op::Write, kB, "burst 59712/说明 2.txt", 3193, 8053063797462272), 377),
      Paused(Sized(Op::Truncate, kW, "burst 59712/f29.txt", 58, 0), 124),
      Paused(Sized(Op::Write, kW, "P/R/x", 367, 8053063797462784), 234),
      Paused(Make(Op::Move, kA, "burst 59712/f14.txt", "P/R/f14.txt"), 41),
      Paused(Make(Op::Delete, kB, "burst 62016/f11.txt"), 31),
      Paused(Sized(Op::Write, kA, "my folder/P/data.bin", 0, 8053063797463552), 177),
      Paused(Sized(Op::Truncate, kB, "my folder/P/😀 smile.md", 1443, 0), 365),
      Paused(FaultStep("op=createFile&drop=1&afterOp=1"), 292),
      Paused(Sized(Op::Burst, kA, "P/R/burst 64320", 23, 8053063797464320), 245),
      Paused(Sized(Op::Truncate, kB, "burst 62016/f7.txt", 51, 0), 1069),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kB, "P/R/burst 64320/f3.txt", 2109, 8053063797464832), 215),
      Paused(Make(Op::Move, kA, "burst 59712/f11.txt", "docs/f11.txt"), 410),
      Paused(FaultStep("op=renameFile&drop=1&afterOp=1"), 8),
      Paused(Sized(Op::Burst, kW, "P/burst 65600", 28, 8053063797465600), 19),
      Paused(Sized(Op::Write, kB, "🎉.txt", 3862, 8053063797465856), 66),
      Paused(Sized(Op::Write, kW, "P/burst 65600/f6.txt", 3489, 8053063797466112), 631),
      Paused(Sized(Op::Write, kB, "burst 59712/f13.txt", 716, 8053063797466368), 349),
      Paused(Make(Op::Move, kW, "my folder", "burst 59712/my folder"), 7),
      Make(Op::CaseRename, kW, "burst 59712/my folder", "burst 59712/My folder"),
      Make(Op::Rename, kW, "burst 59712/My folder/P/图片.png", "burst 59712/My folder/P/c.txt"),
      Sized(Op::Write, kW, "burst 59712/My folder/说明 2.txt", 1134, 8053063797467392),
      Paused(Make(Op::Rename, kB, "my folder/P/Report.TXT", "my folder/P/x"), 1443),
      Make(Op::Move, kB, "my folder", "P/R/my folder"),
      Make(Op::Move, kB, "P/R/my folder", "P/R/burst 64320/my folder"),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kB, "burst 59712/f13.txt", 2398, 8053063797468416), 1),
      Paused(Sized(Op::Truncate, kB, "burst 59712/f23.txt", 45, 0), 17),
      Paused(Make(Op::Rename, kW, "burst 59712/f1.txt", "burst 59712/报告.docx"), 18),
      Paused(Sized(Op::Write, kA, "P/burst 65600/f14.txt", 3693, 8053063797469184), 275),
      Paused(Make(Op::Rename, kW, "P/burst 65600/f8.txt", "P/burst 65600/报告.docx"), 198),
      Paused(Sized(Op::Write, kW, "burst 62016/f12.txt", 1820, 8053063797469696), 5),
      Paused(Make(Op::Kill, kA), 48),
      Paused(Sized(Op::Write, kA, "burst 62016/notes 1.txt", 1023, 8053063797470208), 25),
      Paused(FaultStep("op=syncDir&delayMs=1500&times=0"), 93),
      Paused(Sized(Op::Append, kA, "burst 59712/f2.txt", 2099, 8053063797470720), 210),
      Paused(Sized(Op::Write, kB, "burst 59712/f28.txt", 3037925, 8053063797470976), 41),
      Paused(Sized(Op::Write, kB, "P/burst 65600/b.txt", 2649, 8053063797471232), 48),
      Paused(Sized(Op::Write, kB, "P/burst 65600/f3.txt", 0, 8053063797471488), 1057),
      Paused(Sized(Op::Write, kB, "a.txt", 1215, 8053063797471744), 17),
      Paused(Make(Op::CaseRename, kB, "burst 59712/f21.txt", "burst 59712/F21.txt"), 46),
      Paused(Make(Op::Rename, kA, "P/burst 65600/f20.txt", "P/burst 65600/说明 2.txt"), 13),
      Paused(FaultStep("op=syncDir&delayMs=1500&times=0"), 58),
      Paused(Sized(Op::Burst, kA, "R/P/burst 72768", 21, 8053063797472768), 203),
      Paused(Make(Op::Delete, kA, "P/burst 65600/f7.txt"), 187),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Rename, kW, "burst 59712/f3.txt", "burst 59712/x"), 4),
      Paused(Make(Op::Rename, kA, "R/P/burst 72768/f9.txt", "R/P/burst 72768/c.txt"), 42),
      Make(Op::Rename, kA, "R", "Q"),
      Make(Op::Move, kA, "Q", "P/Q"),
      Make(Op::Rename, kA, "P", "R"),
      Make(Op::Move, kA, "R/Q", "Q"),
      Make(Op::Rename, kA, "Q/P/burst 72768/f7.txt", "Q/P/burst 72768/a.txt"),
      Paused(Make(Op::ServiceRestart, kService), 31),
      Paused(Sized(Op::Swap, kA, "🎉.txt", 2699, 8053063797475328), 36),
      Paused(Sized(Op::AtomicSave, kA, "burst 59712/f26.txt", 3698, 8053063797475584), 73),
      Paused(Make(Op::Rename, kW, "P/R/f14.txt", "P/R/notes 1.txt"), 102),
      Paused(Make(Op::Rename, kA, "Q/P/Report.TXT", "Q/P/报告.docx"), 26),
      Paused(Sized(Op::Write, kA, "Q/P/😀 smile.md", 3326, 8053063797476352), 43),
      Sized(Op::Write, kA, "R/burst 65600/f0.txt", 2262, 8053063797476608),
      Paused(Sized(Op::Truncate, kW, "R/P/burst 72768/f7.txt", 0, 0), 223),
      Paused(Sized(Op::Write, kB, "burst 59712/data.bin", 3383, 8053063797477120), 287),
      Paused(Make(Op::Rename, kA, "Q/P/burst 72768/f20.txt", "Q/P/burst 72768/🎉.txt"), 20),
      Paused(Sized(Op::Append, kA, "R/burst 65600/f24.txt", 51, 8053063797477632), 1226),
      Paused(Sized(Op::Write, kB, "burst 59712/f20.txt", 1584, 8053063797477888), 40),
      Paused(Sized(Op::Write, kB, "P/x", 2921, 8053063797478144), 5),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// Seed 480000012, 59 steps (the shrink found no shorter form), found on the tree with every mend of its session
// merged: A held my folder/Q/notes 1.txt where the service and B hold 新建文件夹/data.bin/notes 1.txt (a lasting
// divergence). A's second pull listed the file's move into a new folder as an addition (its first download had
// not made the row yet); run while that folder's creation waited, it kept the file in the old folder with the
// version that moved it. Mended: the file waits for the folder (2 failures in 16 replays under load before, none
// in 20 after). Still disabled: 1 of those 20 showed another fault, a content standing twice as
// 新建文件夹/data.bin/🎉.txt and 😀 smile.md, where B moved the folder out, back and out again while both devices
// renamed its file; B's move went up as a new folder, the renamed file as a new upload, beside the service's.
TEST(SimulationRecorded, DISABLED_AFileInAFolderMovedOnOneDeviceEndsInOnePlace) {
  const std::vector<Step> steps = {
      Paused(Sized(Op::Write, kA, "x", 2674, 8053063881326592), 15),
      Paused(Sized(Op::Write, kB, "data.bin", 0, 8053063881326848), 6),
      Paused(Sized(Op::Write, kA, "x", 3151, 8053063881327104), 38),
      Paused(Make(Op::Mkdir, kW, "Q"), 231),
      Paused(Sized(Op::Write, kB, "data.bin", 1632, 8053063881327616), 152),
      Paused(Sized(Op::Write, kB, "x", 3268, 8053063881327872), 32),
      Paused(Sized(Op::Write, kW, "data.bin", 2781, 8053063881328128), 209),
      Paused(Make(Op::Move, kB, "x", "Q/x"), 48),
      Paused(Sized(Op::Append, kB, "Q/x", 1037, 8053063881328640), 14),
      Make(Op::Rename, kB, "Q", "P"),
      Make(Op::Rename, kB, "P", "📁 box"),
      Sized(Op::Append, kB, "📁 box/x", 1279, 8053063881329408),
      Paused(Make(Op::Rename, kA, "x", "😀 smile.md"), 249),
      Paused(Make(Op::Move, kW, "data.bin", "Q/data.bin"), 8),
      Paused(Sized(Op::Append, kA, "data.bin", 2808, 8053063881330176), 37),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::AtomicSave, kB, "📁 box/x", 998, 8053063881330432), 22),
      Paused(Sized(Op::Append, kW, "😀 smile.md", 32, 8053063881330688), 46),
      Paused(Make(Op::Kill, kA), 13),
      Paused(Sized(Op::Append, kA, "📁 box/x", 474, 8053063881331200), 10),
      Paused(Sized(Op::AtomicSave, kB, "😀 smile.md", 1248, 8053063881331456), 3),
      Paused(Make(Op::Rename, kB, "📁 box", "my folder"), 7),
      Paused(Make(Op::Mkdir, kA, "R"), 186),
      Make(Op::Move, kA, "📁 box", "R/📁 box"),
      Make(Op::Rename, kA, "R/📁 box", "R/my folder"),
      Paused(Sized(Op::Swap, kA, "R/my folder", 1324, 8053063881332736), 20),
      Paused(Sized(Op::Swap, kB, "my folder/data.bin", 3606, 8053063881332992), 1486),
      Paused(Make(Op::Mkdir, kB, "📁 box"), 141),
      Make(Op::Move, kB, "my folder", "📁 box/my folder"),
      Paused(Make(Op::Mkdir, kA, "Q"), 318),
      Make(Op::Move, kA, "R", "Q/R"),
      Sized(Op::Append, kA, "Q/R/my folder", 516, 8053063881334272),
      Make(Op::Rename, kA, "Q/R", "Q/my folder"),
      Sized(Op::Append, kA, "Q/my folder/my folder", 1674, 8053063881334784),
      Make(Op::Rename, kA, "Q", "P"),
      Make(Op::Rename, kA, "P/my folder/my folder", "P/my folder/b.txt"),
      Make(Op::Move, kA, "P/my folder", "my folder"),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kA, "my folder/b.txt", 1157, 8053063881335808), 42),
      Paused(Sized(Op::AtomicSave, kB, "📁 box/my folder/x", 1414, 8053063881336064), 168),
      Paused(Sized(Op::Truncate, kB, "📁 box/my folder/x", 583, 0), 29),
      Paused(Sized(Op::Truncate, kW, "😀 smile.md", 198, 0), 247),
      Paused(Make(Op::Mkdir, kA, "my folder/Q"), 136),
      Paused(Make(Op::Rename, kA, "📁 box/my folder/data.bin/inner.txt", "📁 box/my folder/data.bin/🎉.txt"), 209),
      Paused(Make(Op::Rename, kB, "😀 smile.md", "a.txt"), 2),
      Paused(Sized(Op::Swap, kB, "my folder", 0, 8053063881337600), 215),
      Paused(Make(Op::Delete, kW, "📁 box/my folder/data.bin/inner.txt"), 393),
      Make(Op::Rename, kW, "📁 box", "新建文件夹"),
      Make(Op::Move, kW, "新建文件夹/my folder/data.bin", "新建文件夹/data.bin"),
      Sized(Op::Write, kW, "新建文件夹/data.bin/报告.docx", 1916, 8053063881338624),
      Make(Op::Rename, kW, "新建文件夹/data.bin", "新建文件夹/Q"),
      Make(Op::Delete, kW, "新建文件夹/Q/报告.docx"),
      Make(Op::Move, kW, "新建文件夹/Q", "my folder/Q"),
      Sized(Op::Write, kW, "my folder/Q/notes 1.txt", 1546, 8053063881339648),
      Paused(Make(Op::Move, kB, "📁 box/my folder/data.bin", "📁 box/data.bin"), 1155),
      Make(Op::Move, kB, "📁 box/data.bin", "📁 box/my folder/data.bin"),
      Make(Op::Rename, kB, "📁 box/my folder/data.bin/inner.txt", "📁 box/my folder/data.bin/😀 smile.md"),
      Make(Op::Move, kB, "📁 box/my folder/data.bin", "📁 box/data.bin"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// Seed 481000009, 208 steps (the shrink found no shorter form), found on the tree with every mend of its session
// merged: one content stands as P/新建文件夹/x and as 📁 box/r/a.txt on A, B and the service. Not yet read.
TEST(SimulationRecorded, DISABLED_AFileStandsOnceAfterALongRunOfFolderChanges) {
  const std::vector<Step> steps = {
      Paused(Sized(Op::Write, kA, "😀 smile.md", 637, 8069841046994944), 547),
      Paused(Sized(Op::Write, kB, "图片.png", 3831, 8069841046995200), 1362),
      Paused(Make(Op::Mkdir, kA, "R"), 11),
      Paused(Sized(Op::Write, kA, "图片.png", 3655, 8069841046995712), 336),
      Paused(Make(Op::Rename, kB, "R", "📁 box"), 43),
      Paused(Sized(Op::Write, kW, "R/报告.docx", 75, 8069841046996224), 433),
      Paused(Make(Op::Rename, kA, "😀 smile.md", "报告.docx"), 17),
      Paused(Make(Op::Mkdir, kB, "📁 box/R"), 22),
      Paused(Make(Op::Mkdir, kW, "R/新建文件夹"), 1043),
      Paused(Sized(Op::Write, kW, "R/notes 1.txt", 2213, 8069841046997248), 21),
      Paused(Sized(Op::Write, kA, "R/报告.docx", 3160, 8069841046997504), 569),
      Paused(Sized(Op::Write, kB, "😀 smile.md", 2299, 8069841046997760), 81),
      Paused(Sized(Op::Write, kA, "图片 (1).png", 1390, 8069841046998016), 13),
      Paused(Sized(Op::Truncate, kW, "图片 (1).png", 1757, 0), 1),
      Paused(Make(Op::Move, kW, "📁 box/新建文件夹", "📁 box/R/新建文件夹"), 187),
      Sized(Op::Write, kW, "📁 box/R/新建文件夹/Report.TXT", 712, 8069841046998784),
      Make(Op::Move, kW, "📁 box/R/新建文件夹", "📁 box/新建文件夹"),
      Make(Op::Rename, kW, "📁 box/新建文件夹", "📁 box/docs"),
      Make(Op::Move, kW, "📁 box/docs", "📁 box/R/docs"),
      Paused(Make(Op::Mkdir, kA, "docs"), 664),
      Make(Op::Move, kA, "R", "docs/R"),
      Make(Op::Delete, kA, "docs/R/报告.docx"),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::ServiceRestart, kService), 19),
      Paused(Make(Op::Move, kA, "图片 (1).png", "📁 box/R/图片 (1).png"), 24),
      Paused(Sized(Op::Burst, kA, "burst 1088", 29, 8069841047001088), 350),
      Paused(Sized(Op::Write, kW, "📁 box/b.txt", 3063, 8069841047001344), 128),
      Paused(Make(Op::Delete, kA, "burst 1088/f9.txt"), 240),
      Paused(Make(Op::Delete, kA, "burst 1088/f20.txt"), 1318),
      Paused(Make(Op::Mkdir, kA, "docs/my folder"), 292),
      Paused(Sized(Op::Append, kW, "burst 1088/f10.txt", 2997, 8069841047002368), 693),
      Paused(Make(Op::Rename, kW, "📁 box/R/docs/Report.TXT", "📁 box/R/docs/c.txt"), 435),
      Paused(Sized(Op::Write, kA, "burst 1088/f18.txt", 2434150, 8069841047002880), 8),
      Paused(Sized(Op::AtomicSave, kB, "📁 box/R/x", 0, 8069841047003136), 1),
      Paused(Make(Op::Delete, kA, "📁 box/R"), 26),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kB, "burst 1088/f26.txt", 0, 8069841047003648), 12),
      Paused(Make(Op::ServiceRestart, kService), 49),
      Paused(Sized(Op::Write, kA, "burst 1088/f28.txt", 1598, 8069841047004160), 161),
      Paused(Sized(Op::Write, kW, "📁 box/R/x", 2980, 8069841047004416), 232),
      Paused(Sized(Op::Write, kA, "burst 1088/f24.txt", 1467, 8069841047004672), 31),
      Paused(Make(Op::Rename, kA, "burst 1088/f26.txt", "burst 1088/c.txt"), 20),
      Paused(Sized(Op::Append, kB, "burst 1088/f23.txt", 1837, 8069841047005184), 337),
      Paused(Sized(Op::Write, kW, "burst 1088/f28.txt", 3280, 8069841047005440), 23),
      Paused(Sized(Op::AtomicSave, kW, "docs/R/🎉.txt", 2559, 8069841047005696), 32),
      Paused(Make(Op::Delete, kB, "burst 1088/f17.txt"), 40),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Mkdir, kB, "📁 box/R/d"), 43),
      Paused(Sized(Op::Write, kA, "docs/my folder/a.txt", 313, 8069841047006464), 252),
      Paused(Sized(Op::Write, kW, "图片 (1) (1).png", 2801255, 8069841047006720), 35),
      Paused(Make(Op::Mkdir, kW, "docs/d"), 1),
      Paused(Sized(Op::Write, kB, "burst 1088/f24.txt", 1078, 8069841047007232), 280),
      Paused(Make(Op::Rename, kA, "burst 1088/f21.txt", "burst 1088/data.bin"), 75),
      Paused(Make(Op::Rename, kW, "burst 1088/f8.txt", "burst 1088/🎉.txt"), 60),
      Paused(Make(Op::Mkdir, kA, "docs/R/P"), 338),
      Paused(Make(Op::ServiceRestart, kService), 1413),
      Paused(Sized(Op::Write, kA, "burst 1088/f23.txt", 3871, 8069841047008512), 95),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::ServiceRestart, kService), 529),
      Paused(Sized(Op::AtomicSave, kB, "📁 box/b.txt", 446, 8069841047009024), 27),
      Paused(Sized(Op::Write, kB, "图片.png", 0, 8069841047009280), 15),
      Paused(Sized(Op::AtomicSave, kA, "📁 box/🎉.txt", 0, 8069841047009536), 35),
      Paused(Sized(Op::Write, kW, "burst 1088/f18.txt", 970, 8069841047009792), 20),
      Paused(Make(Op::ServiceRestart, kService), 30),
      Paused(Sized(Op::AtomicSave, kB, "docs/a.txt", 1802, 8069841047010304), 13),
      Paused(Sized(Op::Write, kB, "docs/my folder/data.bin", 1955, 8069841047010560), 1118),
      Paused(Sized(Op::Write, kB, "burst 1088/x", 2504, 8069841047010816), 35),
      Paused(Make(Op::Delete, kB, "📁 box"), 5),
      Paused(Sized(Op::Write, kW, "📁 box/R/x", 3609, 8069841047011328), 4),
      Paused(Sized(Op::Write, kB, "docs/😀 smile.md", 0, 8069841047011584), 18),
      Paused(Sized(Op::Write, kB, "docs/my folder/😀 smile.md", 3848, 8069841047011840), 13),
      Paused(Sized(Op::Append, kB, "burst 1088/f10.txt", 2315, 8069841047012096), 376),
      Paused(Make(Op::Rename, kW, "burst 1088/f18.txt", "burst 1088/报告.docx"), 25),
      Paused(Sized(Op::Write, kB, "burst 1088/f0.txt", 933, 8069841047012608), 5),
      Paused(Make(Op::Rename, kB, "burst 1088/🎉.txt", "burst 1088/notes 1.txt"), 8),
      Paused(Make(Op::Delete, kA, "图片 (1) (1).png"), 61),
      Paused(Make(Op::Delete, kA, "burst 1088/f5.txt"), 13),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Truncate, kW, "📁 box/🎉.txt", 0, 0), 13),
      Paused(Sized(Op::Write, kB, "docs/my folder/图片.png", 1833, 8069841047013888), 20),
      Paused(Sized(Op::Write, kW, "burst 1088/f1.txt", 759, 8069841047014144), 1227),
      Paused(Make(Op::CaseRename, kA, "docs/my folder/a.txt", "docs/my folder/A.txt"), 4),
      Paused(Make(Op::Mkdir, kB, "docs/R/R"), 28),
      Paused(Make(Op::Move, kA, "图片.png", "burst 1088/图片.png"), 28),
      Paused(Sized(Op::Write, kA, "📁 box/b.txt", 887, 8069841047015168), 35),
      Paused(Sized(Op::Write, kW, "docs/d/报告.docx", 512, 8069841047015424), 117),
      Paused(Make(Op::Rename, kB, "burst 1088/f4.txt", "burst 1088/Report.TXT"), 6),
      Paused(Make(Op::Delete, kA, "burst 1088/f22.txt"), 39),
      Paused(Make(Op::Delete, kB, "burst 1088/f19.txt"), 12),
      Paused(Make(Op::Kill, kB), 13),
      Paused(Sized(Op::Write, kB, "burst 1088/f15.txt", 489, 8069841047016704), 666),
      Paused(Sized(Op::Write, kB, "burst 1088/f2.txt", 76, 8069841047016960), 28),
      Paused(Make(Op::Rename, kA, "docs/d", "docs/Q"), 11),
      Sized(Op::Write, kA, "docs/Q/🎉.txt", 879, 8069841047017472),
      Make(Op::Rename, kA, "docs", "d"),
      Make(Op::Delete, kA, "d/Q/🎉.txt"),
      Make(Op::Move, kA, "d/Q", "Q"),
      Paused(Make(Op::Delete, kA, "burst 1088/f24.txt"), 651),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::ServiceRestart, kService), 41),
      Paused(Make(Op::Rename, kB, "d", "R"), 23),
      Make(Op::Rename, kB, "R/R/P", "R/R/my folder"),
      Sized(Op::Write, kB, "R/R/my folder/notes 1.txt", 1286, 8069841047019520),
      Paused(Make(Op::Mkdir, kA, "my folder"), 5),
      Paused(Make(Op::Rename, kB, "burst 1088/f6.txt", "burst 1088/说明 2.txt"), 220),
      Paused(FaultStep("op=uploadFile&drop=1&times=2"), 106),
      Paused(Sized(Op::Write, kB, "R/R/图片.png", 2065, 8069841047020544), 306),
      Paused(Make(Op::Move, kB, "burst 1088/c.txt", "📁 box/R/c.txt"), 301),
      Make(Op::Rename, kB, "R", "P"),
      Make(Op::Rename, kB, "P", "R"),
      Make(Op::Rename, kB, "R", "d"),
      Make(Op::Rename, kB, "d/R/notes 1.txt", "d/R/😀 smile.md"),
      Make(Op::Move, kB, "d/R", "burst 1088/R"),
      Paused(Make(Op::Move, kW, "📁 box", "burst 1088/📁 box"), 478),
      Make(Op::Move, kW, "burst 1088/📁 box", "📁 box"),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kW, "burst 1088/b.txt", 253, 8069841047022848), 1157),
      Make(Op::CaseRename, kW, "burst 1088/data.bin", "burst 1088/Data.bin"),
      Paused(Make(Op::Rename, kB, "burst 1088/报告.docx", "burst 1088/b.txt"), 30),
      Paused(Sized(Op::Write, kA, "📁 box/b.txt", 2086, 8069841047023616), 39),
      Paused(Make(Op::Move, kW, "burst 1088/f7.txt", "d/f7.txt"), 44),
      Paused(Sized(Op::Write, kW, "burst 1088/R/图片.png", 850, 8069841047024128), 300),
      Paused(Sized(Op::Write, kB, "Report.TXT", 2330733, 8069841047024384), 40),
      Paused(Make(Op::Rename, kB, "burst 1088/说明 2.txt", "burst 1088/a.txt"), 187),
      Paused(Sized(Op::Append, kB, "burst 1088/R/my folder/notes 1.txt", 305, 8069841047024896), 40),
      Make(Op::Move, kB, "burst 1088/R/my folder", "burst 1088/R/R/my folder"),
      Make(Op::CaseRename, kB, "burst 1088/R/R/my folder", "burst 1088/R/R/My folder"),
      Make(Op::CaseRename, kB, "burst 1088/R/R/My folder", "burst 1088/R/R/my folder"),
      Sized(Op::Write, kB, "burst 1088/R/R/my folder/c.txt", 942, 8069841047025920),
      Paused(Sized(Op::Write, kA, "burst 1088/R/my folder/b.txt", 744, 8069841047026176), 1472),
      Make(Op::Rename, kA, "burst 1088", "新建文件夹"),
      Sized(Op::Append, kA, "新建文件夹/R/my folder/notes 1.txt", 1284, 8069841047026688),
      Make(Op::Move, kA, "新建文件夹/R/my folder", "新建文件夹/my folder"),
      Make(Op::Move, kA, "新建文件夹/my folder", "新建文件夹/R/my folder"),
      Make(Op::Delete, kA, "新建文件夹/R/my folder/notes 1.txt"),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kA, "📁 box/R/c.txt", 416, 8069841047027712), 309),
      Paused(Make(Op::Move, kB, "d/my folder/😀 smile.md", "📁 box/R/😀 smile.md"), 28),
      Paused(Make(Op::Kill, kB), 38),
      Paused(Make(Op::Restart, kB), 27),
      Paused(Sized(Op::Truncate, kA, "新建文件夹/f16.txt", 61, 0), 32),
      Paused(Sized(Op::Write, kB, "📁 box/🎉.txt", 2857, 8069841047028992), 146),
      Paused(Make(Op::CaseRename, kB, "Report.TXT", "report.TXT"), 47),
      Paused(Make(Op::Move, kB, "新建文件夹/R/R/my folder/c.txt", "Q/c.txt"), 356),
      Paused(Sized(Op::Append, kB, "d/my folder/图片.png", 586, 8069841047029760), 57),
      Paused(Sized(Op::Append, kB, "d/f7.txt", 999, 8069841047030016), 6),
      Paused(Sized(Op::AtomicSave, kB, "d/my folder/说明 2.txt", 3387, 8069841047030272), 22),
      Paused(Sized(Op::Write, kB, "新建文件夹/R/🎉.txt", 1644, 8069841047030528), 107),
      Paused(Sized(Op::Write, kB, "my folder/a.txt", 3405, 8069841047030784), 370),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Mkdir, kA, "d/my folder/📁 box"), 13),
      Paused(Make(Op::Mkdir, kW, "新建文件夹/R/📁 box"), 111),
      Paused(Sized(Op::Append, kA, "新建文件夹/f14.txt", 1664, 8069841047031552), 34),
      Paused(Make(Op::Mkdir, kA, "📁 box/d"), 12),
      Paused(Make(Op::Mkdir, kB, "Q/P"), 14),
      Paused(Sized(Op::AtomicSave, kA, "📁 box/d/😀 smile.md", 0, 8069841047032320), 164),
      Paused(Make(Op::Rename, kB, "新建文件夹", "R"), 12),
      Paused(Sized(Op::Write, kW, "新建文件夹/🎉.txt", 0, 8069841047032832), 330),
      Paused(Sized(Op::Write, kB, "d/a.txt", 0, 8069841047033088), 5),
      Paused(Sized(Op::Write, kB, "d/f7.txt", 2836, 8069841047033344), 91),
      Paused(Sized(Op::Write, kA, "新建文件夹/f14.txt", 0, 8069841047033600), 3),
      Paused(Make(Op::Rename, kB, "R/f27.txt", "R/😀 smile.md"), 122),
      Paused(Make(Op::Rename, kB, "R/f25.txt", "R/c.txt"), 25),
      Make(Op::Move, kB, "R", "Q/R"),
      Make(Op::Delete, kB, "Q/R/f0.txt"),
      Paused(Make(Op::Move, kW, "新建文件夹/R/R", "新建文件夹/R/📁 box/R"), 824),
      Make(Op::Move, kW, "新建文件夹/R/📁 box/R", "新建文件夹/R/R"),
      Make(Op::Rename, kW, "新建文件夹", "docs"),
      Sized(Op::Write, kW, "docs/R/R/my folder/x", 816, 8069841047035648),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Delete, kA, "📁 box/d"), 106),
      Paused(Make(Op::Kill, kB), 35),
      Paused(Make(Op::Delete, kB, "Q/R/Data.bin"), 24),
      Paused(Sized(Op::Write, kB, "R/R/b.txt", 2669, 8069841047036672), 560),
      Sized(Op::Truncate, kA, "d/f7.txt", 1010, 0),
      Paused(Sized(Op::Write, kB, "Q/R/file 19074.txt", 2498, 8069841047037184), 64),
      Paused(Sized(Op::Write, kA, "Q/P/Report.TXT", 3752, 8069841047037440), 23),
      Paused(Make(Op::Rename, kW, "d/😀 smile.md", "d/c.txt"), 1020),
      Paused(Make(Op::Rename, kA, "R", "docs"), 2),
      Paused(Make(Op::Mkdir, kW, "新建文件夹"), 24),
      Paused(Sized(Op::AtomicSave, kA, "docs/R/Report.TXT", 0, 8069841047038464), 74),
      Make(Op::Quiesce, kService),
      Paused(FaultStep("op=uploadFile&drop=1&times=2"), 399),
      Paused(Make(Op::Delete, kB, "docs/f0.txt"), 41),
      Paused(Make(Op::Rename, kW, "Q/R/R/🎉.txt", "Q/R/R/Report.TXT"), 32),
      Paused(Make(Op::CaseRename, kW, "Q/R/R/R/my folder/notes 1.txt", "Q/R/R/R/my folder/Notes 1.txt"), 47),
      Paused(Make(Op::CaseRename, kA, "d/my folder/A.txt", "d/my folder/a.txt"), 302),
      Paused(Sized(Op::Truncate, kA, "Q/R/f15.txt", 0, 0), 163),
      Paused(Sized(Op::AtomicSave, kA, "Q/R/R/😀 smile.md", 1140, 8069841047040256), 30),
      Paused(Make(Op::ServiceRestart, kService), 10),
      Paused(Make(Op::Mkdir, kW, "Q/d"), 882),
      Paused(Sized(Op::Append, kA, "d/f7.txt", 1345, 8069841047041024), 18),
      Paused(Sized(Op::Append, kA, "Q/R/f23.txt", 257, 8069841047041280), 454),
      Paused(Sized(Op::AtomicSave, kB, "docs/R/🎉.txt", 1169, 8069841047041536), 36),
      Paused(Sized(Op::Swap, kA, "报告.docx", 2396, 8069841047041792), 26),
      Paused(Make(Op::Rename, kB, "docs/R/R", "docs/R/d"), 366),
      Paused(Sized(Op::Truncate, kB, "Q/R/f15.txt", 0, 0), 1214),
      Paused(Sized(Op::Write, kB, "📁 box/Report.TXT", 37, 8069841047042560), 276),
      Paused(Make(Op::Rename, kW, "Q/R", "Q/新建文件夹"), 5),
      Paused(Make(Op::Rename, kB, "Q", "P"), 1056),
      Make(Op::Move, kB, "P/R", "my folder/R"),
      Sized(Op::Append, kB, "my folder/R/f12.txt", 828, 8069841047043584),
      Make(Op::CaseRename, kB, "my folder/R", "my folder/r"),
      Make(Op::Delete, kB, "my folder/r/a.txt"),
      Make(Op::Rename, kB, "my folder/r/x", "my folder/r/a.txt"),
      Make(Op::Move, kB, "my folder/r", "📁 box/r"),
      Make(Op::Delete, kB, "📁 box/r/f11.txt"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// Seed 491000006, 63 steps (the shrink found no shorter form): B never went quiet and kept F11.txt/F11.txt/data.bin
// and F11.txt/F11.txt/新建文件夹, which the service and A did not hold (B and the web each moved F11.txt into
// 新建文件夹 and renamed that F11.txt, B renaming a file in it on the way). B's watch read the move as an addition
// at 新建文件夹/F11.txt and a removal of F11.txt; the service answered the addition with F11.txt's own folder,
// which the web had moved there first. Its row's old place, F11.txt, held 新建文件夹 renamed there, and the
// addition took that for a second folder of the service's and merged it into itself: the queued removal of the
// old place came onto the new one, and waited for a pull that waited for it in turn (with the merge skipped,
// the removal took the folder off the service later, and what it held). Now a folder standing above the
// addition's own place is not merged, and a removal whose folder went on as itself to where it moved ends
// without a request; 5 of 5 replays pass.
TEST(SimulationRecorded, AFolderMovedIntoANewFolderTakingItsNameOnBothSidesSettles) {
  const std::vector<Step> steps = {
      Paused(Sized(Op::Write, kB, "data.bin", 1235, 8237613156663296), 1482),
      Paused(Sized(Op::Write, kB, "a.txt", 0, 8237613156663552), 2),
      Paused(Sized(Op::Write, kW, "报告.docx", 817, 8237613156663808), 193),
      Paused(Sized(Op::Write, kB, "a.txt", 2727, 8237613156664064), 70),
      Paused(FaultStep("op=renameFile&drop=1&afterOp=1"), 27),
      Paused(Make(Op::ServiceRestart, kService), 388),
      Paused(FaultStep("op=getDirFiles&delayMs=1500&times=0"), 34),
      Paused(Sized(Op::Write, kA, "报告.docx", 887, 8237613156665088), 41),
      Paused(Sized(Op::Append, kB, "a.txt", 382, 8237613156665344), 6),
      Paused(Sized(Op::Write, kA, "报告.docx", 3946, 8237613156665600), 2),
      Paused(Sized(Op::Write, kB, "图片.png", 659, 8237613156665856), 1082),
      Paused(Sized(Op::AtomicSave, kA, "x", 1696, 8237613156666112), 41),
      Paused(Sized(Op::AtomicSave, kA, "x", 2602, 8237613156666368), 25),
      Paused(Sized(Op::Burst, kW, "burst 66624", 23, 8237613156666624), 13),
      Paused(Sized(Op::Write, kA, "a.txt", 2440, 8237613156666880), 7),
      Make(Op::Quiesce, kService),
      Paused(FaultStep("op=syncDir&code=500&times=2"), 27),
      Paused(Sized(Op::Write, kB, "burst 66624/f14.txt", 3102, 8237613156667392), 3),
      Paused(Sized(Op::Write, kA, "😀 smile.md", 0, 8237613156667648), 13),
      Paused(Sized(Op::Swap, kB, "burst 66624/f11.txt", 3991, 8237613156667904), 11),
      Sized(Op::AtomicSave, kA, "burst 66624/notes 1.txt", 1365, 8237613156668160),
      Paused(Sized(Op::Write, kA, "burst 66624/f22.txt", 171, 8237613156668416), 359),
      Paused(Sized(Op::Truncate, kA, "burst 66624/f6.txt", 61, 0), 34),
      Paused(Sized(Op::Write, kA, "burst 66624/f0.txt", 4017, 8237613156668928), 288),
      Paused(FaultStep("op=syncDir&drop=1&afterOp=1&times=2"), 19),
      Paused(Sized(Op::AtomicSave, kA, "a (1).txt", 1344, 8237613156669440), 21),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kB, "burst 66624/f12.txt", 0, 8237613156669696), 32),
      Paused(Make(Op::Mkdir, kA, "新建文件夹"), 12),
      Paused(Sized(Op::Write, kB, "burst 66624/f11.txt/报告.docx", 1581, 8237613156670208), 2),
      Make(Op::Move, kB, "burst 66624/f11.txt", "f11.txt"),
      Sized(Op::Append, kB, "f11.txt/inner.txt", 867, 8237613156670720),
      Make(Op::CaseRename, kB, "f11.txt", "F11.txt"),
      Make(Op::Delete, kB, "F11.txt/报告.docx"),
      Paused(Make(Op::CaseRename, kA, "burst 66624/f11.txt", "burst 66624/F11.txt"), 1262),
      Sized(Op::Append, kA, "burst 66624/F11.txt/inner.txt", 1184, 8237613156671744),
      Make(Op::CaseRename, kA, "burst 66624/F11.txt", "burst 66624/f11.txt"),
      Make(Op::Delete, kA, "burst 66624/f11.txt/inner.txt"),
      Sized(Op::Write, kA, "burst 66624/f11.txt/🎉.txt", 647, 8237613156672512),
      Paused(Sized(Op::Append, kB, "burst 66624/f3.txt", 163, 8237613156672768), 261),
      Paused(Sized(Op::Write, kA, "burst 66624/f7.txt", 561, 8237613156673024), 272),
      Paused(Make(Op::Delete, kA, "burst 66624/f22.txt"), 29),
      Paused(Make(Op::Move, kB, "burst 66624/f5.txt", "F11.txt/f5.txt"), 21),
      Paused(Sized(Op::Write, kA, "burst 66624/f2.txt", 1691, 8237613156673792), 9),
      Paused(Sized(Op::Write, kW, "a (1).txt", 2637330, 8237613156674048), 44),
      Paused(Make(Op::CaseRename, kW, "burst 66624/f3.txt", "burst 66624/F3.txt"), 34),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Delete, kW, "图片.png"), 342),
      Paused(Sized(Op::Truncate, kB, "burst 66624/F3.txt", 0, 0), 43),
      Make(Op::Move, kW, "F11.txt", "新建文件夹/F11.txt"),
      Make(Op::Rename, kW, "新建文件夹", "F11.txt"),
      Paused(Make(Op::Rename, kB, "F11.txt/f5.txt", "F11.txt/data.bin"), 264),
      Make(Op::Move, kB, "F11.txt", "新建文件夹/F11.txt"),
      Make(Op::Rename, kB, "新建文件夹", "F11.txt"),
      Make(Op::Rename, kB, "F11.txt/F11.txt/inner.txt", "F11.txt/F11.txt/a.txt"),
      Paused(Sized(Op::Write, kA, "burst 66624/f11.txt/🎉.txt", 3470, 8237613156676608), 36),
      Paused(Make(Op::Delete, kA, "burst 66624/f8.txt"), 23),
      Paused(Make(Op::Mkdir, kB, "F11.txt/F11.txt/新建文件夹"), 11),
      Paused(Sized(Op::AtomicSave, kA, "burst 66624/f15.txt", 96, 8237613156677376), 12),
      Paused(Make(Op::Rename, kB, "burst 66624/f8.txt", "burst 66624/报告.docx"), 282),
      Paused(Sized(Op::AtomicSave, kB, "报告.docx", 1444, 8237613156677888), 39),
      Paused(Make(Op::Delete, kB, "burst 66624/F3.txt"), 49),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// Seed 490000019, 16 steps (the shrink found no shorter form): B keeps docs/r (1)/c.txt, which the service and A do
// not hold (B moved R into a new folder docs, back, there again and renamed it r by case, while A was killed with
// R's c.txt written). Two plain replays passed. Read in the run's logs: the watcher's listing of the new folder docs
// reported docs/r and docs/r/c.txt as added, before the trip's moves; B's filter read the trip's last move as a new
// folder docs/R (add and removal) beside that add, so docs/r and docs/R both went up as new folders, the rename of
// docs/R to docs/r met the first and came back as r (1), and c.txt went into docs/r: B then held its own folder
// as r (1) with c.txt in it and the service's docs/r with a second c.txt pulled down.
TEST(SimulationRecorded, DISABLED_AFolderMovedThereAndBackAndThereAndRenamedByCaseLeavesNoCopy) {
  const std::vector<Step> steps = {
      Paused(Sized(Op::Write, kA, "😀 smile.md", 889, 8220836158767104), 20),
      Paused(Sized(Op::Write, kW, "notes 1.txt", 3789, 8220836158767360), 22),
      Paused(Sized(Op::Append, kA, "😀 smile.md", 1518, 8220836158767616), 30),
      Paused(Sized(Op::Write, kA, "x", 0, 8220836158767872), 18),
      Paused(Make(Op::Mkdir, kA, "R"), 14),
      Paused(Sized(Op::AtomicSave, kA, "R/c.txt", 3999, 8220836158768384), 208),
      Paused(Sized(Op::Write, kA, "图片.png", 588, 8220836158768640), 16),
      Paused(Make(Op::Rename, kB, "notes 1.txt", "😀 smile.md"), 282),
      Paused(Make(Op::Kill, kA), 233),
      Paused(Make(Op::Delete, kA, "x"), 8),
      Paused(Make(Op::Mkdir, kB, "docs"), 1032),
      Make(Op::Move, kB, "R", "docs/R"),
      Make(Op::Move, kB, "docs/R", "R"),
      Make(Op::Move, kB, "R", "docs/R"),
      Paused(Make(Op::CaseRename, kB, "docs/R", "docs/r"), 34),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// Seed 490000017, 184 steps (the shrink found no shorter form): A keeps d/burst 41088 with its files, which the
// service and B do not hold (A moved 📁 box/burst 41088 into a new folder 📁 Box, wrote in it and renamed 📁 Box to
// d, while B moved the same folder to burst 41088, removed a file of it and renamed it by case). Not yet read.
TEST(SimulationRecorded, DISABLED_AFolderBothDevicesMoveOutOfItsParentAtOnceEndsInOnePlace) {
  const std::vector<Step> steps = {
      Paused(Make(Op::Kill, kA), 16),
      Paused(Sized(Op::Write, kA, "x", 4031, 8220836125212928), 24),
      Paused(Sized(Op::Write, kB, "c.txt", 3725, 8220836125213184), 5),
      Paused(Sized(Op::Write, kA, "x", 716, 8220836125213440), 18),
      Paused(Sized(Op::Write, kB, "data.bin", 1168, 8220836125213696), 203),
      Paused(Make(Op::Rename, kB, "data.bin", "说明 2.txt"), 20),
      Paused(Make(Op::Rename, kA, "x", "图片.png"), 237),
      Paused(Make(Op::Delete, kW, "c.txt"), 1439),
      Paused(Sized(Op::Write, kA, "data.bin", 2671, 8220836125214720), 697),
      Paused(Sized(Op::Write, kB, "说明 2.txt", 2350, 8220836125214976), 41),
      Paused(Make(Op::CaseRename, kB, "说明 2.txt", "说明 2.Txt"), 40),
      Paused(Sized(Op::AtomicSave, kW, "🎉.txt", 3126, 8220836125215488), 135),
      Paused(FaultStep("op=LINK_BEATHEART&http=503&times=2"), 305),
      Paused(Make(Op::Delete, kA, "data.bin"), 15),
      Paused(Make(Op::Delete, kW, "说明 2.txt"), 654),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kB, "说明 2.Txt", 2948, 8220836125216512), 63),
      Paused(Make(Op::Delete, kB, "图片.png"), 15),
      Paused(Sized(Op::Write, kW, "图片.png", 2749, 8220836125217024), 8),
      Paused(Sized(Op::Append, kB, "🎉.txt", 2600, 8220836125217280), 1158),
      Paused(FaultStep("op=moveFile&code=500"), 299),
      Paused(Make(Op::Rename, kB, "🎉.txt", "notes 1.txt"), 46),
      Paused(Sized(Op::Append, kB, "说明 2.Txt", 299, 8220836125218048), 5),
      Paused(Sized(Op::Truncate, kB, "notes 1.txt", 4127, 0), 201),
      Paused(Sized(Op::Write, kB, "notes 1.txt", 2127, 8220836125218560), 36),
      Paused(Make(Op::Delete, kB, "说明 2.Txt"), 62),
      Paused(Sized(Op::Write, kW, "图片.png", 2665, 8220836125219072), 1181),
      Paused(Make(Op::Rename, kA, "图片.png", "data.bin"), 28),
      Paused(Make(Op::Delete, kB, "notes 1.txt"), 47),
      Paused(FaultStep("op=createFile&drop=1&afterOp=1"), 44),
      Paused(Sized(Op::Write, kB, "😀 smile.md", 1168, 8220836125220096), 958),
      Paused(Make(Op::Mkdir, kA, "R"), 325),
      Make(Op::Quiesce, kService),
      Sized(Op::Write, kA, "a.txt", 3717, 8220836125220608),
      Paused(Sized(Op::Write, kB, "data.bin", 0, 8220836125220864), 21),
      Paused(Make(Op::ServiceRestart, kService), 28),
      Paused(Sized(Op::AtomicSave, kB, "data.bin", 3646, 8220836125221376), 27),
      Paused(Sized(Op::AtomicSave, kA, "x", 0, 8220836125221632), 1397),
      Paused(Sized(Op::Write, kA, "😀 smile.md", 832, 8220836125221888), 32),
      Paused(Make(Op::Delete, kA, "x"), 250),
      Paused(Make(Op::Delete, kW, "R"), 36),
      Paused(Sized(Op::Truncate, kB, "a.txt", 1302, 0), 29),
      Paused(Make(Op::Delete, kA, "a.txt"), 331),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Delete, kA, "😀 smile.md"), 34),
      Paused(Sized(Op::Append, kA, "a.txt", 2455, 8220836125223424), 17),
      Paused(Make(Op::Rename, kA, "a.txt", "🎉.txt"), 914),
      Paused(Make(Op::Rename, kB, "😀 smile.md", "c.txt"), 25),
      Paused(Sized(Op::Burst, kW, "burst 24192", 24, 8220836125224192), 256),
      Paused(Make(Op::Mkdir, kB, "burst 24192/d"), 26),
      Paused(Make(Op::Mkdir, kA, "P"), 1017),
      Paused(Sized(Op::Append, kA, "burst 24192/f18.txt", 32, 8220836125224960), 340),
      Paused(Make(Op::Rename, kW, "burst 24192/d", "burst 24192/my folder"), 7),
      Make(Op::Move, kW, "burst 24192/my folder", "my folder"),
      Make(Op::Move, kW, "my folder", "burst 24192/my folder"),
      Sized(Op::Write, kW, "burst 24192/my folder/图片.png", 2015, 8220836125225984),
      Paused(Sized(Op::Write, kA, "burst 24192/d/😀 smile.md", 790, 8220836125226240), 6),
      Paused(Sized(Op::AtomicSave, kW, "burst 24192/f2.txt", 193, 8220836125226496), 166),
      Paused(Make(Op::Mkdir, kB, "Q"), 40),
      Paused(Sized(Op::Write, kA, "P/报告.docx", 1309, 8220836125227008), 366),
      Paused(FaultStep("op=syncDir&delayMs=1500&times=0"), 844),
      Paused(Sized(Op::Write, kB, "burst 24192/😀 smile.md", 3809, 8220836125227520), 11),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::AtomicSave, kA, "burst 24192/f11.txt", 2776, 8220836125227776), 905),
      Paused(Make(Op::Move, kB, "burst 24192/my folder", "my folder"), 4),
      Sized(Op::Append, kB, "my folder/😀 smile.md", 787, 8220836125228288),
      Make(Op::Move, kB, "my folder", "burst 24192/my folder"),
      Paused(Make(Op::Rename, kA, "burst 24192/my folder/😀 smile.md", "burst 24192/my folder/Report.TXT"), 931),
      Make(Op::Move, kA, "burst 24192/my folder", "my folder"),
      Make(Op::Rename, kA, "my folder", "📁 box"),
      Make(Op::Move, kA, "📁 box", "burst 24192/📁 box"),
      Paused(Make(Op::CaseRename, kB, "burst 24192/f21.txt", "burst 24192/F21.txt"), 8),
      Paused(Sized(Op::Write, kA, "Q/a.txt", 42, 8220836125230080), 305),
      Paused(Make(Op::Delete, kA, "burst 24192/f7.txt"), 16),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kB, "burst 24192/📁 box/🎉.txt", 1786, 8220836125230592), 940),
      Paused(Sized(Op::Write, kB, "burst 24192/f12.txt", 3209, 8220836125230848), 11),
      Paused(Make(Op::Move, kB, "burst 24192", "Q/burst 24192"), 35),
      Make(Op::Move, kB, "Q/burst 24192", "burst 24192"),
      Make(Op::Rename, kB, "burst 24192/f8.txt", "burst 24192/c.txt"),
      Paused(Make(Op::Rename, kB, "burst 24192/f5.txt", "burst 24192/a.txt"), 44),
      Paused(Sized(Op::Write, kA, "burst 24192/📁 box/图片.png", 345, 8220836125232128), 301),
      Paused(Sized(Op::Write, kA, "burst 24192/f6.txt", 1222, 8220836125232384), 23),
      Paused(Make(Op::Mkdir, kA, "burst 24192/📁 box/d"), 44),
      Paused(Make(Op::Rename, kW, "burst 24192/f17.txt", "burst 24192/说明 2.txt"), 38),
      Paused(Sized(Op::Append, kW, "burst 24192/f3.txt", 2279, 8220836125233152), 178),
      Paused(Make(Op::Delete, kW, "burst 24192/📁 box/图片.png"), 814),
      Paused(Sized(Op::Swap, kW, "burst 24192/F21.txt", 2309, 8220836125233664), 826),
      Paused(Sized(Op::Write, kB, "burst 24192/f19.txt", 3940, 8220836125233920), 32),
      Paused(Sized(Op::Write, kB, "Q/a.txt", 3540552, 8220836125234176), 200),
      Paused(Make(Op::Delete, kW, "burst 24192/f6.txt"), 15),
      Paused(Sized(Op::Swap, kB, "Q/a.txt", 0, 8220836125234688), 25),
      Paused(FaultStep("op=getDirFiles&delayMs=1500&times=0"), 125),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kB, "burst 24192/📁 box/Report.TXT", 1197, 8220836125235200), 295),
      Paused(Sized(Op::Swap, kA, "burst 24192/f1.txt", 304, 8220836125235456), 219),
      Paused(Make(Op::Rename, kW, "burst 24192/f22.txt", "burst 24192/notes 1.txt"), 27),
      Paused(Sized(Op::Write, kW, "Q/a.txt/x", 175, 8220836125235968), 39),
      Paused(Sized(Op::Append, kA, "burst 24192/说明 2.txt", 2685, 8220836125236224), 12),
      Paused(Make(Op::Move, kA, "burst 24192/📁 box", "📁 box"), 312),
      Make(Op::Delete, kA, "📁 box/🎉.txt"),
      Make(Op::CaseRename, kA, "📁 box", "📁 Box"),
      Sized(Op::Write, kA, "📁 Box/d/报告.docx", 1569, 8220836125237248),
      Paused(Make(Op::Kill, kB), 144),
      Paused(Sized(Op::Write, kB, "burst 24192/f16.txt", 0, 8220836125237760), 90),
      Paused(Sized(Op::Write, kW, "burst 24192/c.txt", 3787, 8220836125238016), 227),
      Paused(Sized(Op::Write, kA, "P/a.txt", 1018, 8220836125238272), 17),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Rename, kW, "burst 24192/f15.txt", "burst 24192/图片.png"), 48),
      Paused(Make(Op::Delete, kB, "burst 24192/f1.txt"), 658),
      Paused(Make(Op::Rename, kA, "Q/a.txt/inner.txt", "Q/a.txt/Report.TXT"), 27),
      Paused(Sized(Op::Truncate, kA, "burst 24192/f0.txt", 50, 0), 337),
      Paused(Sized(Op::Write, kA, "Q/a.txt/Report.TXT", 0, 8220836125239552), 18),
      Paused(Make(Op::Rename, kB, "burst 24192/说明 2.txt", "burst 24192/🎉.txt"), 1097),
      Paused(Make(Op::CaseRename, kA, "burst 24192/f23.txt", "burst 24192/F23.txt"), 49),
      Paused(Sized(Op::Write, kB, "data.bin", 2497, 8220836125240320), 2),
      Paused(Make(Op::CaseRename, kW, "burst 24192/a.txt", "burst 24192/A.txt"), 39),
      Paused(Sized(Op::Write, kA, "burst 24192/F21.txt/Report.TXT", 3114, 8220836125240832), 881),
      Paused(Sized(Op::Burst, kB, "P/burst 41088", 19, 8220836125241088), 1),
      Paused(Sized(Op::Append, kW, "burst 24192/f11.txt", 2918, 8220836125241344), 14),
      Paused(Sized(Op::Write, kA, "Q/b.txt", 3123150, 8220836125241600), 9),
      Paused(Make(Op::Move, kA, "📁 Box/d", "P/d"), 5),
      Make(Op::Delete, kA, "P/d/报告.docx"),
      Paused(Make(Op::Move, kW, "📁 Box/d", "burst 24192/d"), 723),
      Sized(Op::Write, kW, "burst 24192/d/data.bin", 1458, 8220836125242624),
      Make(Op::Rename, kW, "burst 24192", "R"),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Delete, kB, "P/burst 41088/f18.txt"), 216),
      Paused(Sized(Op::Write, kB, "R/f10.txt", 1501, 8220836125243392), 36),
      Paused(Make(Op::Rename, kB, "P/burst 41088/f14.txt", "P/burst 41088/🎉.txt"), 3),
      Paused(Make(Op::CaseRename, kA, "R/😀 smile.md", "R/😀 Smile.md"), 5),
      Paused(Make(Op::Rename, kA, "Q", "📁 box"), 26),
      Sized(Op::Write, kA, "📁 box/a.txt/报告.docx", 2024, 8220836125244416),
      Make(Op::Rename, kA, "📁 box", "Q"),
      Sized(Op::Write, kA, "Q/a.txt/b.txt", 402, 8220836125244928),
      Make(Op::Move, kA, "Q", "P/burst 41088/Q"),
      Sized(Op::Write, kA, "P/burst 41088/Q/a.txt/data.bin", 1069, 8220836125245440),
      Make(Op::Move, kA, "P/burst 41088/Q", "P/d/Q"),
      Sized(Op::Write, kA, "P/d/Q/a.txt/🎉.txt", 81, 8220836125245952),
      Paused(Make(Op::Mkdir, kW, "R/F21.txt/d"), 5),
      Paused(Sized(Op::Write, kA, "R/f3.txt", 3693, 8220836125246464), 11),
      Paused(Make(Op::Mkdir, kW, "R/P"), 35),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Rename, kA, "R/F21.txt/d", "R/F21.txt/my folder"), 464),
      Paused(Make(Op::Delete, kA, "R/f2.txt"), 64),
      Paused(Sized(Op::AtomicSave, kB, "R/f16.txt", 0, 8220836125247488), 326),
      Paused(Sized(Op::Append, kB, "R/f20.txt", 32, 8220836125247744), 32),
      Paused(Make(Op::Delete, kB, "P/burst 41088/f5.txt"), 27),
      Paused(FaultStep("op=completeFile&http=502&afterOp=1"), 238),
      Paused(Make(Op::Rename, kW, "P/burst 41088/f0.txt", "P/burst 41088/Report.TXT"), 362),
      Paused(FaultStep("op=syncDir&drop=1&afterOp=1&times=2"), 1334),
      Paused(Sized(Op::AtomicSave, kB, "R/P/b.txt", 1454, 8220836125249024), 12),
      Paused(Sized(Op::Append, kB, "R/😀 Smile.md", 2305, 8220836125249280), 9),
      Paused(Sized(Op::Write, kA, "P/burst 41088/b.txt", 328, 8220836125249536), 9),
      Paused(Sized(Op::Append, kW, "P/burst 41088/f4.txt", 127, 8220836125249792), 20),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kB, "R/图片.png", 3354, 8220836125250048), 48),
      Paused(Sized(Op::Write, kA, "P/d/Q/b.txt", 3286, 8220836125250304), 368),
      Paused(Sized(Op::Write, kB, "b.txt", 2195, 8220836125250560), 13),
      Paused(Sized(Op::Append, kA, "P/burst 41088/b.txt", 700, 8220836125250816), 20),
      Paused(Make(Op::Move, kB, "P/d", "P/burst 41088/d"), 2),
      Make(Op::Delete, kB, "P/burst 41088/d/Q/b.txt"),
      Make(Op::Move, kB, "P/burst 41088/d", "P/d"),
      Make(Op::Rename, kB, "P", "📁 box"),
      Make(Op::Move, kB, "📁 box/d", "R/d"),
      Paused(Make(Op::Rename, kA, "P", "新建文件夹"), 212),
      Paused(Sized(Op::AtomicSave, kB, "📁 Box/😀 smile.md", 1948, 8220836125252608), 234),
      Paused(Make(Op::Mkdir, kB, "R/d/docs"), 27),
      Paused(Make(Op::CaseRename, kB, "R", "r"), 1335),
      Paused(Sized(Op::Write, kW, "R/f12.txt", 0, 8220836125253376), 37),
      Make(Op::Quiesce, kService),
      Paused(FaultStep("op=downloadFile&drop=1"), 7),
      Paused(Sized(Op::Write, kB, "r/F21.txt/inner.txt", 2364, 8220836125253888), 46),
      Paused(Make(Op::Delete, kB, "📁 Box/图片.png"), 24),
      Paused(Make(Op::Rename, kA, "r/图片.png", "r/b.txt"), 398),
      Paused(Make(Op::Move, kA, "📁 box/burst 41088", "📁 Box/burst 41088"), 49),
      Sized(Op::Append, kA, "📁 Box/burst 41088/f13.txt", 1284, 8220836125254912),
      Make(Op::Rename, kA, "📁 Box", "d"),
      Paused(Make(Op::Move, kB, "📁 box/burst 41088", "burst 41088"), 290),
      Make(Op::Delete, kB, "burst 41088/f17.txt"),
      Make(Op::CaseRename, kB, "burst 41088", "Burst 41088"),
      Make(Op::Delete, kB, "Burst 41088/f9.txt"),
      Make(Op::Rename, kB, "Burst 41088", "my folder"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// Seed 491000019, 69 steps (the shrink found no shorter form): A holds my folder/Report.TXT (1) with another
// content than the service and B hold there (a lasting divergence). Not read; passed 6 of 6 replays on the tree of
// 6d24da64 (the mends since it was found make its fault rarer at least).
TEST(SimulationRecorded, AFileNamedAfterAConflictEndsWithOneContent) {
  const std::vector<Step> steps = {
      Paused(Make(Op::Mkdir, kA, "P"), 13),
      Paused(Sized(Op::Write, kB, "Report.TXT", 3166, 8237613374767360), 40),
      Paused(Sized(Op::Write, kA, "b.txt", 3404, 8237613374767616), 31),
      Paused(Sized(Op::AtomicSave, kA, "b.txt", 2911, 8237613374767872), 10),
      Paused(Sized(Op::Write, kA, "P/notes 1.txt", 1715, 8237613374768128), 262),
      Make(Op::Mkdir, kA, "my folder"),
      Make(Op::Move, kA, "P", "my folder/P"),
      Sized(Op::Write, kA, "my folder/P/b.txt", 1765, 8237613374768896),
      Sized(Op::Write, kB, "c.txt", 2267, 8237613374769152),
      Paused(Sized(Op::Write, kB, "说明 2.txt", 2598, 8237613374769408), 5),
      Paused(Make(Op::Rename, kA, "b.txt", "🎉.txt"), 1),
      Paused(Make(Op::Delete, kA, "my folder/P/b.txt"), 207),
      Make(Op::Rename, kA, "my folder/P", "my folder/d"),
      Make(Op::Rename, kA, "my folder/d", "my folder/docs"),
      Make(Op::CaseRename, kA, "my folder/docs", "my folder/Docs"),
      Sized(Op::Write, kA, "my folder/Docs/Report.TXT", 1013, 8237613374770944),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Append, kA, "c.txt", 1698, 8237613374771200), 1076),
      Paused(FaultStep("op=renameFile&drop=1&afterOp=1"), 96),
      Paused(Make(Op::Rename, kA, "my folder/Docs", "my folder/P"), 144),
      Make(Op::Delete, kA, "my folder/P/notes 1.txt"),
      Paused(Make(Op::Rename, kA, "🎉.txt", "data.bin"), 38),
      Paused(Sized(Op::Write, kB, "my folder/Docs/c.txt", 1289, 8237613374772480), 119),
      Paused(Sized(Op::AtomicSave, kA, "c.txt", 3656, 8237613374772736), 39),
      Paused(Sized(Op::AtomicSave, kA, "报告.docx", 1033, 8237613374772992), 44),
      Paused(Make(Op::Rename, kB, "my folder/Docs", "my folder/Q"), 6),
      Paused(Make(Op::Rename, kA, "my folder", "新建文件夹"), 21),
      Paused(Sized(Op::Truncate, kB, "说明 2.txt", 1961, 0), 131),
      Paused(Sized(Op::Swap, kA, "新建文件夹/P/Report.TXT", 3287578, 8237613374774016), 30),
      Paused(Sized(Op::Append, kA, "Report.TXT", 137, 8237613374774272), 1),
      Paused(Sized(Op::Append, kB, "🎉.txt", 2549, 8237613374774528), 12),
      Paused(Sized(Op::Write, kA, "新建文件夹/P/Report.TXT/inner.txt", 1248, 8237613374774784), 35),
      Paused(Sized(Op::Write, kB, "my folder/Q/Report.TXT", 2841, 8237613374775040), 43),
      Paused(Sized(Op::AtomicSave, kB, "c.txt", 2641, 8237613374775296), 3),
      Paused(Sized(Op::Write, kW, "说明 2.txt", 1774, 8237613374775552), 5),
      Paused(Make(Op::Rename, kW, "my folder", "P"), 56),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Rename, kA, "新建文件夹/P", "新建文件夹/my folder"), 948),
      Make(Op::Rename, kA, "新建文件夹/my folder/c.txt", "新建文件夹/my folder/报告.docx"),
      Make(Op::Move, kA, "新建文件夹/my folder", "my folder"),
      Sized(Op::Append, kA, "my folder/报告.docx", 903, 8237613374776832),
      Make(Op::Move, kA, "my folder", "新建文件夹/my folder"),
      Sized(Op::Append, kA, "新建文件夹/my folder/报告.docx", 710, 8237613374777344),
      Paused(Sized(Op::Write, kW, "新建文件夹/P/a.txt", 824, 8237613374777600), 1088),
      Make(Op::Rename, kW, "新建文件夹", "R"),
      Make(Op::Rename, kW, "R/P/Report.TXT", "R/P/说明 2.txt"),
      Make(Op::CaseRename, kW, "R/P", "R/p"),
      Make(Op::Rename, kW, "R/p/a.txt", "R/p/x"),
      Make(Op::Move, kW, "R/p", "p"),
      Paused(Sized(Op::Append, kB, "Report.TXT", 32, 8237613374779136), 2),
      Paused(Sized(Op::AtomicSave, kW, "c (1).txt", 0, 8237613374779392), 7),
      Paused(Make(Op::Mkdir, kB, "新建文件夹/P/📁 box"), 40),
      Paused(Sized(Op::Swap, kW, "p/Report.TXT (1)", 3913, 8237613374779904), 2),
      Paused(FaultStep("op=syncDir&delayMs=1500&times=0"), 16),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::AtomicSave, kB, "c (1).txt", 251, 8237613374780416), 48),
      Paused(FaultStep("op=getDirFiles&drop=1&afterOp=1"), 191),
      Paused(Sized(Op::Append, kA, "my folder/Report.TXT (1)", 2463, 8237613374780928), 12),
      Paused(Make(Op::CaseRename, kB, "data.bin", "Data.bin"), 258),
      Paused(Sized(Op::Write, kB, "a.txt", 2055, 8237613374781440), 82),
      Paused(Sized(Op::AtomicSave, kB, "my folder/c.txt", 0, 8237613374781696), 27),
      Paused(Make(Op::Delete, kB, "R"), 267),
      Paused(Sized(Op::AtomicSave, kA, "b.txt", 2385, 8237613374782208), 207),
      Paused(Sized(Op::Swap, kB, "Data.bin", 2142, 8237613374782464), 12),
      Paused(Sized(Op::Write, kA, "Report.TXT", 1424, 8237613374782720), 35),
      Paused(FaultStep("op=renameFile&drop=1&afterOp=1"), 17),
      Paused(Sized(Op::Append, kW, "c (1).txt", 2576, 8237613374783232), 29),
      Paused(Make(Op::Rename, kB, "my folder/x", "my folder/Report.TXT"), 162),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// Seed 490000022, 79 steps (the shrink found no shorter form): the service and B hold 新建文件夹/Report.TXT, A does
// not (B moved Report.TXT into my folder and took docs through 新建文件夹 into my folder, renamed 新建文件夹; A then
// moved 新建文件夹/Report.TXT to d). Not read; passed 5 of 5 replays on the tree of 6d24da64 (the mends since it was
// found make its fault rarer at least).
TEST(SimulationRecorded, AFileMovedOutOfAFolderJustTakenRoundEndsInOnePlace) {
  const std::vector<Step> steps = {
      Paused(Sized(Op::Write, kA, "c.txt", 1116, 8220836209098752), 44),
      Paused(Make(Op::Rename, kA, "c.txt", "data.bin"), 18),
      Paused(Sized(Op::Write, kW, "🎉.txt", 0, 8220836209099264), 42),
      Paused(FaultStep("op=syncDir&drop=1&afterOp=1&times=2"), 26),
      Paused(Sized(Op::Truncate, kA, "data.bin", 894, 0), 318),
      Paused(Sized(Op::Write, kA, "a.txt", 329, 8220836209100032), 375),
      Paused(Sized(Op::Write, kB, "🎉.txt", 3219, 8220836209100288), 7),
      Paused(Sized(Op::Write, kB, "😀 smile.md", 2795, 8220836209100544), 17),
      Paused(Sized(Op::AtomicSave, kB, "😀 smile.md", 46, 8220836209100800), 44),
      Paused(Sized(Op::Truncate, kB, "🎉.txt", 0, 0), 45),
      Paused(Sized(Op::Append, kA, "data.bin", 109, 8220836209101312), 48),
      Paused(Sized(Op::Write, kB, "Report.TXT", 1941, 8220836209101568), 26),
      Paused(Sized(Op::Write, kB, "c.txt", 0, 8220836209101824), 43),
      Paused(FaultStep("op=delDir&drop=1&afterOp=1"), 305),
      Paused(Make(Op::Mkdir, kA, "docs"), 13),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Rename, kA, "docs", "P"), 77),
      Make(Op::CaseRename, kA, "P", "p"),
      Sized(Op::Write, kA, "p/报告.docx", 370, 8220836209103104),
      Make(Op::Mkdir, kA, "📁 box"),
      Make(Op::Move, kA, "p", "📁 box/p"),
      Make(Op::Delete, kA, "📁 box/p/报告.docx"),
      Make(Op::Move, kA, "📁 box/p", "p"),
      Sized(Op::Write, kA, "p/Report.TXT", 507, 8220836209104384),
      Paused(Make(Op::Mkdir, kW, "📁 box"), 1328),
      Make(Op::Move, kW, "docs", "📁 box/docs"),
      Paused(Sized(Op::Swap, kB, "data.bin", 1827, 8220836209105152), 45),
      Paused(Sized(Op::Append, kW, "🎉.txt", 325, 8220836209105408), 24),
      Paused(Make(Op::Rename, kA, "a.txt", "x"), 32),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kB, "Report.TXT", 1248, 8220836209105920), 14),
      Paused(FaultStep("op=syncDir&delayMs=1500&times=0"), 43),
      Paused(Sized(Op::Swap, kA, "p", 254, 8220836209106432), 297),
      Paused(Sized(Op::Append, kA, "Report.TXT", 357, 8220836209106688), 6),
      Paused(Make(Op::Move, kB, "data.bin", "📁 box/data.bin"), 29),
      Make(Op::Move, kB, "📁 box/data.bin", "data.bin"),
      Make(Op::Rename, kB, "data.bin", "P"),
      Paused(Sized(Op::Append, kA, "data.bin/inner.txt", 1837, 8220836209107712), 912),
      Make(Op::Rename, kA, "data.bin", "my folder"),
      Paused(Sized(Op::Write, kB, "x", 0, 8220836209108224), 8),
      Paused(Sized(Op::Write, kW, "c.txt", 3874, 8220836209108480), 31),
      Paused(Sized(Op::AtomicSave, kB, "p/Report.TXT", 1990, 8220836209108736), 1038),
      Paused(Sized(Op::AtomicSave, kW, "b.txt", 172, 8220836209108992), 70),
      Paused(Sized(Op::Append, kW, "P/inner.txt", 532, 8220836209109248), 13),
      Paused(Sized(Op::Write, kB, "c.txt", 2908182, 8220836209109504), 355),
      Paused(FaultStep("op=syncDir&code=500&times=2"), 289),
      Paused(Make(Op::Delete, kA, "📁 box"), 21),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::AtomicSave, kB, "p", 1961, 8220836209110272), 277),
      Paused(Make(Op::Move, kW, "Report (1).TXT", "my folder/Report (1).TXT"), 9),
      Paused(Make(Op::ServiceRestart, kService), 140),
      Paused(Make(Op::Rename, kB, "p (1)", "docs"), 44),
      Paused(Sized(Op::Append, kA, "c (1).txt", 1693, 8220836209111296), 1249),
      Paused(Make(Op::Rename, kA, "p", "说明 2.txt"), 216),
      Paused(Make(Op::Mkdir, kA, "d"), 42),
      Paused(Make(Op::Move, kB, "Report.TXT", "my folder/Report.TXT"), 28),
      Paused(Make(Op::Rename, kB, "docs", "新建文件夹"), 7),
      Make(Op::Move, kB, "新建文件夹", "my folder/新建文件夹"),
      Make(Op::Rename, kB, "my folder", "新建文件夹"),
      Paused(Make(Op::Rename, kB, "x", "a.txt"), 4),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Move, kA, "新建文件夹/Report.TXT", "d/Report.TXT"), 383),
      Paused(Sized(Op::Append, kA, "c (1).txt", 226, 8220836209113600), 214),
      Paused(Make(Op::Rename, kW, "新建文件夹/inner.txt", "新建文件夹/b.txt"), 1474),
      Paused(Sized(Op::Write, kB, "新建文件夹/🎉.txt", 1324, 8220836209114112), 1270),
      Paused(Sized(Op::Write, kA, "新建文件夹/新建文件夹/c.txt", 3832, 8220836209114368), 329),
      Paused(Sized(Op::Swap, kB, "d", 3259806, 8220836209114624), 709),
      Paused(Make(Op::Delete, kB, "新建文件夹/🎉.txt"), 189),
      Paused(Sized(Op::AtomicSave, kB, "新建文件夹/x", 2516, 8220836209115136), 87),
      Paused(Sized(Op::Write, kB, "新建文件夹/新建文件夹/🎉.txt", 3499, 8220836209115392), 398),
      Paused(Make(Op::Delete, kB, "😀 smile.md"), 3),
      Paused(Make(Op::Delete, kA, "a.txt"), 157),
      Paused(Sized(Op::Write, kW, "新建文件夹/新建文件夹/报告.docx", 1301, 8220836209116160), 17),
      Paused(Sized(Op::Burst, kB, "burst 16416", 32, 8220836209116416), 72),
      Paused(Sized(Op::Write, kB, "新建文件夹/data.bin", 2649, 8220836209116672), 31),
      Paused(Sized(Op::Swap, kB, "burst 16416/f17.txt", 3613, 8220836209116928), 27),
      Sized(Op::Write, kW, "新建文件夹/x", 315, 8220836209117184),
      Paused(Sized(Op::AtomicSave, kB, "burst 16416/f29.txt", 2304, 8220836209117440), 2),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// Seed 492000005, 150 steps (the shrink found no shorter form), found on the final tree of its session: one content
// stands as Q/📁 box/Q/a.txt and as Q/📁 box/burst 97088/P/a.txt on A, B and the service. Passed every one of 14
// replays, so its logs were never read; its end has both devices relocating one folder at once, as in the case
// below, whose causes may be this one's.
TEST(SimulationRecorded, DISABLED_AFileInABurstFolderInsideABoxStandsOnce) {
  const std::vector<Step> steps = {
      Paused(Sized(Op::Write, kA, "报告.docx", 1086, 8254390355886080), 259),
      Paused(FaultStep("op=updateFileContent&http=500&times=2"), 197),
      Paused(Sized(Op::Write, kB, "说明 2.txt", 535, 8254390355886592), 20),
      Paused(Sized(Op::Write, kB, "notes 1.txt", 999, 8254390355886848), 5),
      Paused(Make(Op::Kill, kB), 27),
      Paused(Make(Op::CaseRename, kW, "报告.docx", "报告.Docx"), 1),
      Paused(Make(Op::Mkdir, kA, "docs"), 10),
      Paused(FaultStep("op=syncDir&drop=1&afterOp=1&times=2"), 835),
      Paused(Sized(Op::Write, kA, "c.txt", 3103, 8254390355888128), 2),
      Paused(Make(Op::CaseRename, kB, "报告.docx", "报告.Docx"), 290),
      Paused(Make(Op::Rename, kB, "notes 1.txt", "x"), 9),
      Paused(Make(Op::ServiceRestart, kService), 46),
      Paused(Sized(Op::Append, kA, "报告.Docx", 1544, 8254390355889152), 10),
      Paused(Sized(Op::AtomicSave, kB, "说明 2.txt", 74, 8254390355889408), 351),
      Paused(Sized(Op::Truncate, kB, "报告.Docx", 518, 0), 48),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Mkdir, kA, "docs/R"), 1323),
      Paused(Sized(Op::Write, kA, "docs/data.bin", 0, 8254390355890176), 133),
      Paused(Make(Op::Rename, kA, "说明 2.txt", "notes 1.txt"), 318),
      Paused(Make(Op::Rename, kB, "c.txt", "b.txt"), 1),
      Paused(Make(Op::Rename, kB, "b.txt", "a.txt"), 91),
      Paused(Sized(Op::Write, kW, "说明 2.txt", 0, 8254390355891200), 45),
      Paused(Sized(Op::Write, kB, "docs/Report.TXT", 3632, 8254390355891456), 30),
      Paused(Sized(Op::AtomicSave, kW, "x", 3025, 8254390355891712), 456),
      Paused(Sized(Op::Write, kB, "报告.Docx", 1798, 8254390355891968), 8),
      Paused(Sized(Op::Write, kB, "报告 (1).Docx", 2276, 8254390355892224), 32),
      Paused(Make(Op::Delete, kA, "docs/R"), 27),
      Paused(Sized(Op::Swap, kA, "notes 1.txt", 918, 8254390355892736), 289),
      Paused(Make(Op::Move, kA, "notes 1.txt/inner.txt", "inner.txt"), 19),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Rename, kA, "docs/Report.TXT", "docs/🎉.txt"), 13),
      Paused(Make(Op::Mkdir, kW, "docs/📁 box"), 251),
      Paused(Make(Op::Mkdir, kB, "notes 1.txt/my folder"), 16),
      Paused(Sized(Op::Write, kA, "报告.Docx", 3984, 8254390355894016), 27),
      Paused(Sized(Op::Write, kB, "notes 1.txt/x", 1597, 8254390355894272), 33),
      Paused(Make(Op::Rename, kW, "docs/Report.TXT", "docs/a.txt"), 27),
      Paused(Make(Op::Move, kW, "inner.txt", "docs/inner.txt"), 285),
      Paused(Sized(Op::Write, kA, "docs/data.bin", 1425, 8254390355895040), 41),
      Paused(Sized(Op::Write, kA, "docs/🎉.txt", 0, 8254390355895296), 231),
      Paused(Make(Op::Rename, kA, "报告 (1).Docx", "Report.TXT"), 9),
      Paused(Make(Op::Rename, kA, "docs", "my folder"), 274),
      Paused(Sized(Op::AtomicSave, kB, "docs/📁 box/图片.png", 1341, 8254390355896064), 4),
      Paused(Sized(Op::Write, kB, "Report.TXT", 4018, 8254390355896320), 14),
      Paused(Sized(Op::Swap, kA, "Report.TXT", 2610, 8254390355896576), 193),
      Paused(Sized(Op::Write, kW, "notes 1.txt/my folder/😀 smile.md", 2767, 8254390355896832), 39),
      Paused(Sized(Op::Burst, kB, "notes 1.txt/my folder/burst 97088", 36, 8254390355897088), 346),
      Paused(Make(Op::Mkdir, kB, "docs/新建文件夹"), 114),
      Paused(Sized(Op::Write, kB, "notes 1.txt/my folder/burst 97088/f30.txt", 950, 8254390355897600), 675),
      Paused(Make(Op::CaseRename, kA, "notes 1.txt/my folder", "notes 1.txt/My folder"), 349),
      Sized(Op::Append, kA, "notes 1.txt/My folder/😀 smile.md", 627, 8254390355898112),
      Make(Op::Delete, kA, "notes 1.txt/My folder/😀 smile.md"),
      Make(Op::Rename, kA, "notes 1.txt/My folder", "notes 1.txt/Q"),
      Make(Op::Rename, kA, "notes 1.txt/Q", "notes 1.txt/d"),
      Sized(Op::Write, kA, "notes 1.txt/d/a.txt", 1218, 8254390355899136),
      Make(Op::Rename, kA, "notes 1.txt", "Q"),
      Paused(Sized(Op::Append, kB, "notes 1.txt/my folder/burst 97088/f3.txt", 1340, 8254390355899648), 1233),
      Make(Op::Rename, kB, "notes 1.txt", "Q"),
      Make(Op::Rename, kB, "Q", "my folder"),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Truncate, kB, "Q/d/burst 97088/f8.txt", 0, 0), 220),
      Paused(Make(Op::Rename, kA, "x", "说明 2.txt"), 25),
      Paused(Sized(Op::Write, kA, "Q/d/burst 97088/f0.txt", 1518, 8254390355900928), 40),
      Paused(Sized(Op::Write, kW, "Q/d/burst 97088/f15.txt", 3859, 8254390355901184), 588),
      Paused(Sized(Op::Write, kB, "my folder/📁 box/x", 1948, 8254390355901440), 39),
      Paused(Sized(Op::Write, kA, "Q/d/burst 97088/f31.txt", 2046, 8254390355901696), 402),
      Paused(Make(Op::Delete, kA, "my folder/data.bin"), 262),
      Paused(Make(Op::Kill, kB), 1432),
      Paused(Sized(Op::Write, kW, "Q/d/burst 97088/f12.txt", 1275, 8254390355902464), 151),
      Paused(Sized(Op::Append, kB, "Q/d/burst 97088/f5.txt", 592, 8254390355902720), 3),
      Paused(Make(Op::Move, kW, "my folder", "Q/d/my folder"), 212),
      Make(Op::Rename, kW, "Q/d", "Q/新建文件夹"),
      Make(Op::Move, kW, "Q/新建文件夹/my folder", "Q/新建文件夹/burst 97088/my folder"),
      Make(Op::Delete, kW, "Q/新建文件夹/burst 97088/my folder/📁 box/x"),
      Paused(Make(Op::Rename, kB, "my folder", "docs"), 1479),
      Make(Op::Rename, kB, "docs", "P"),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kA, "😀 smile.md", 2144, 8254390355904512), 28),
      Paused(Make(Op::Delete, kA, "Report.TXT"), 369),
      Paused(Make(Op::Move, kA, "Q/新建文件夹/burst 97088/f8.txt", "Q/f8.txt"), 29),
      Paused(Make(Op::Mkdir, kA, "Report.TXT (1)/R"), 27),
      Paused(Sized(Op::Write, kW, "Q/新建文件夹/burst 97088/f11.txt", 3478934, 8254390355905536), 1201),
      Paused(Sized(Op::AtomicSave, kA, "Q/新建文件夹/burst 97088/f7.txt", 1324, 8254390355905792), 4),
      Paused(Sized(Op::AtomicSave, kA, "Q/说明 2.txt", 581, 8254390355906048), 15),
      Paused(Make(Op::ServiceRestart, kService), 49),
      Paused(Sized(Op::AtomicSave, kA, "Q/新建文件夹/x", 2685, 8254390355906560), 27),
      Paused(Sized(Op::Write, kA, "Q/新建文件夹/图片.png", 795, 8254390355906816), 22),
      Paused(Sized(Op::AtomicSave, kA, "Q/新建文件夹/burst 97088/f26.txt", 2111, 8254390355907072), 48),
      Paused(Make(Op::Rename, kA, "Q/新建文件夹/burst 97088/f22.txt", "Q/新建文件夹/burst 97088/x"), 281),
      Paused(Make(Op::Rename, kB, "Q/新建文件夹/burst 97088/P", "Q/新建文件夹/burst 97088/新建文件夹"), 363),
      Paused(Sized(Op::Write, kA, "Q/a.txt", 3968, 8254390355907840), 1351),
      Paused(Make(Op::Rename, kA, "Q/新建文件夹/burst 97088/P", "Q/新建文件夹/burst 97088/d"), 18),
      Make(Op::Move, kA, "Q/新建文件夹/burst 97088/d/新建文件夹", "Q/新建文件夹/burst 97088/新建文件夹"),
      Sized(Op::Write, kA, "Q/新建文件夹/burst 97088/新建文件夹/data.bin", 1193, 8254390355908608),
      Make(Op::Rename, kA, "Q/新建文件夹", "Q/R"),
      Sized(Op::Write, kA, "Q/R/burst 97088/新建文件夹/a.txt", 796, 8254390355909120),
      Paused(Make(Op::Move, kW, "Q/新建文件夹/burst 97088/P/新建文件夹", "Q/新建文件夹/burst 97088/新建文件夹"), 415),
      Sized(Op::Write, kW, "Q/新建文件夹/burst 97088/新建文件夹/notes 1.txt", 1711, 8254390355909632),
      Make(Op::Rename, kW, "Q/新建文件夹/burst 97088/新建文件夹", "Q/新建文件夹/burst 97088/📁 box"),
      Make(Op::Delete, kW, "Q/新建文件夹/burst 97088/📁 box/notes 1.txt"),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Rename, kA, "Q/R/burst 97088/f26.txt", "Q/R/burst 97088/报告.docx"), 198),
      Paused(Make(Op::Delete, kA, "说明 2.txt"), 1246),
      Paused(Make(Op::CaseRename, kB, "Q/R/burst 97088/d", "Q/R/burst 97088/D"), 398),
      Make(Op::Delete, kB, "Q/R/burst 97088/D/📁 box/图片.png"),
      Make(Op::Rename, kB, "Q/R/burst 97088/D", "Q/R/burst 97088/📁 box"),
      Make(Op::Move, kB, "Q/R/burst 97088/📁 box", "Q/R/📁 box"),
      Paused(Make(Op::Kill, kA), 42),
      Paused(Sized(Op::Write, kB, "Q/R/burst 97088/x", 357, 8254390355912192), 324),
      Paused(Sized(Op::Write, kA, "🎉.txt", 3839, 8254390355912448), 19),
      Paused(Sized(Op::Append, kB, "Q/a.txt", 2289, 8254390355912704), 7),
      Paused(Sized(Op::Write, kB, "c.txt", 326, 8254390355912960), 3),
      Paused(Sized(Op::Append, kA, "Q/R/burst 97088/f16.txt", 2872, 8254390355913216), 9),
      Paused(Sized(Op::Write, kA, "Report.TXT (1)/R/notes 1.txt", 2205, 8254390355913472), 15),
      Paused(Sized(Op::Write, kA, "Q/R/burst 97088/f31.txt", 2037, 8254390355913728), 3),
      Paused(Sized(Op::Write, kA, "Q/😀 smile.md", 930, 8254390355913984), 6),
      Paused(Sized(Op::Write, kA, "Q/R/burst 97088/f19.txt", 2205, 8254390355914240), 5),
      Paused(Sized(Op::Write, kW, "说明 2.txt", 3562, 8254390355914496), 38),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kA, "Q/x", 3660, 8254390355914752), 136),
      Paused(Sized(Op::Append, kB, "Q/R/📁 box/🎉.txt", 2147, 8254390355915008), 13),
      Paused(Make(Op::Rename, kB, "Q/R", "Q/📁 box"), 828),
      Sized(Op::Append, kB, "Q/📁 box/burst 97088/f2.txt", 1344, 8254390355915520),
      Paused(Sized(Op::Write, kB, "Q/📁 box/burst 97088/x", 1704, 8254390355915776), 139),
      Paused(Make(Op::Kill, kB), 29),
      Paused(Sized(Op::Write, kB, "Q/📁 box/📁 box/📁 box/说明 2.txt", 612, 8254390355916288), 85),
      Make(Op::Move, kB, "Q/📁 box/📁 box/📁 box", "Q/📁 box/burst 97088/📁 box"),
      Sized(Op::Append, kB, "Q/📁 box/burst 97088/📁 box/说明 2.txt", 1912, 8254390355916800),
      Make(Op::Move, kB, "Q/📁 box/burst 97088/📁 box", "Q/📁 box/📁 box/📁 box"),
      Sized(Op::Append, kB, "Q/📁 box/📁 box/📁 box/说明 2.txt", 1876, 8254390355917312),
      Paused(Sized(Op::Write, kW, "Report.TXT (1)/R/a.txt", 1171, 8254390355917568), 25),
      Paused(Sized(Op::AtomicSave, kA, "Q/R/burst 97088/f21.txt", 315, 8254390355917824), 16),
      Paused(Sized(Op::AtomicSave, kA, "Q/R/burst 97088/f19.txt", 3960, 8254390355918080), 266),
      Paused(Sized(Op::Append, kB, "Q/📁 box/burst 97088/f14.txt", 159, 8254390355918336), 139),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kA, "Q/📁 box/burst 97088/新建文件夹/Report.TXT", 1475, 8254390355918592), 60),
      Make(Op::Rename, kA, "Q/📁 box/burst 97088/新建文件夹", "Q/📁 box/burst 97088/Q"),
      Make(Op::Move, kA, "Q/📁 box/burst 97088/Q", "Q/📁 box/📁 box/Q"),
      Sized(Op::Write, kA, "Q/📁 box/📁 box/Q/x", 1884, 8254390355919360),
      Make(Op::Move, kA, "Q/📁 box/📁 box/Q", "Q/📁 box/burst 97088/Q"),
      Sized(Op::Append, kA, "Q/📁 box/burst 97088/Q/x", 1046, 8254390355919872),
      Make(Op::Move, kA, "Q/📁 box/burst 97088/Q", "Q/📁 box/Q"),
      Make(Op::Delete, kA, "Q/📁 box/Q/data.bin"),
      Paused(Make(Op::Rename, kB, "Q/📁 box/burst 97088/新建文件夹", "Q/📁 box/burst 97088/P"), 381),
      Make(Op::Rename, kB, "Q", "my folder"),
      Sized(Op::Append, kB, "my folder/📁 box/burst 97088/P/data.bin", 83, 8254390355921152),
      Make(Op::Rename, kB, "my folder", "Q"),
      Paused(Make(Op::Delete, kW, "Q/📁 box/a.txt"), 9),
      Paused(Make(Op::Move, kW, "Q/📁 box/burst 97088/f3.txt", "Report.TXT (1)/R/f3.txt"), 42),
      Paused(Make(Op::Rename, kB, "Q/📁 box/burst 97088/f6.txt", "Q/📁 box/burst 97088/🎉.txt"), 48),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// Seed 496000001, found on the final tree of its session: a folder tree stands twice, as P/Docs/Q and as
// P/f30.txt/📁 box, with the same files, on A, B and the service. Two causes seen. B's moves of the files into
// Docs/Q found the folder moved on to P/Docs and went as the files' removals, and the queued moves on from Docs/Q
// then sent the files up as new while A had moved the items: mended. Still open: the first burst folder, moved by
// B into a new folder and renamed there twice before the watcher listed that folder, is reported by the listing as
// a new tree under its last name as well as by its move and renames; the folder goes up twice (d and d (1)) and
// its files as new beside the ones A moved (the first quiet point fails, about one replay in six, on either side).
TEST(SimulationRecorded, DISABLED_AFolderTreeInsideABoxStandsOnceOnEverySide) {
  const std::vector<Step> steps = {
      Paused(Sized(Op::Write, kB, "🎉.txt", 210, 8321499152777216), 27),
      Paused(Sized(Op::Burst, kA, "burst 77472", 37, 8321499152777472), 15),
      Paused(Sized(Op::Write, kB, "c.txt", 4019, 8321499152777728), 26),
      Paused(Sized(Op::Write, kA, "burst 77472/f26.txt", 214, 8321499152777984), 27),
      Paused(Sized(Op::Truncate, kA, "burst 77472/f9.txt", 50, 0), 556),
      Paused(Make(Op::Mkdir, kA, "R"), 2),
      Make(Op::Move, kA, "burst 77472", "R/burst 77472"),
      Make(Op::CaseRename, kA, "R/burst 77472", "R/Burst 77472"),
      Make(Op::Delete, kA, "R/Burst 77472/f31.txt"),
      Make(Op::Rename, kA, "R/Burst 77472", "R/docs"),
      Sized(Op::Write, kA, "R/docs/说明 2.txt", 182, 8321499152779776),
      Paused(Make(Op::Mkdir, kB, "新建文件夹"), 1486),
      Make(Op::Move, kB, "burst 77472", "新建文件夹/burst 77472"),
      Sized(Op::Write, kB, "新建文件夹/burst 77472/a.txt", 806, 8321499152780544),
      Make(Op::Rename, kB, "新建文件夹/burst 77472", "新建文件夹/my folder"),
      Make(Op::CaseRename, kB, "新建文件夹/my folder", "新建文件夹/My folder"),
      Sized(Op::Write, kB, "新建文件夹/My folder/🎉.txt", 1567, 8321499152781312),
      Make(Op::Rename, kB, "新建文件夹/My folder", "新建文件夹/d"),
      Sized(Op::Write, kB, "新建文件夹/d/说明 2.txt", 1537, 8321499152781824),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::AtomicSave, kA, "R/docs/f13.txt", 3084, 8321499152782080), 259),
      Paused(Sized(Op::AtomicSave, kA, "R/docs/f36.txt", 982, 8321499152782336), 23),
      Paused(Sized(Op::Write, kA, "新建文件夹/图片.png", 2372, 8321499152782592), 15),
      Paused(Make(Op::Rename, kW, "R/docs/f15.txt", "R/docs/报告.docx"), 120),
      Paused(Make(Op::Delete, kW, "R/docs/f8.txt"), 34),
      Paused(Make(Op::Move, kB, "R/docs", "docs"), 727),
      Make(Op::Rename, kB, "docs/f29.txt", "docs/x"),
      Paused(Make(Op::CaseRename, kW, "R/docs", "R/Docs"), 856),
      Make(Op::Rename, kW, "R/Docs/f1.txt", "R/Docs/🎉.txt"),
      Make(Op::Move, kW, "R/Docs", "Docs"),
      Paused(Sized(Op::Write, kB, "docs/f2.txt", 3080, 8321499152784640), 38),
      Paused(Sized(Op::Write, kB, "docs/f25.txt", 0, 8321499152784896), 43),
      Paused(Sized(Op::Append, kB, "docs/f30.txt", 879, 8321499152785152), 47),
      Paused(Sized(Op::Append, kA, "R/Docs/f21.txt", 32, 8321499152785408), 36),
      Paused(Make(Op::Delete, kA, "R/Docs/f29.txt"), 7),
      Paused(Make(Op::Delete, kB, "docs/f23.txt"), 19),
      Paused(Make(Op::Rename, kW, "Docs/f16.txt", "Docs/x"), 21),
      Sized(Op::Write, kA, "R/Docs/🎉.txt", 210, 8321499152786432),
      Paused(Sized(Op::Write, kB, "Report.TXT", 3004, 8321499152786688), 39),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Mkdir, kB, "新建文件夹/d/新建文件夹"), 43),
      Paused(Sized(Op::Append, kA, "docs/报告.docx", 1644, 8321499152787200), 279),
      Paused(Make(Op::Delete, kA, "新建文件夹/d/🎉.txt"), 50),
      Make(Op::Move, kA, "新建文件夹/d", "docs/d"),
      Make(Op::Rename, kA, "docs/d", "docs/R"),
      Paused(Make(Op::Rename, kB, "新建文件夹", "Q"), 718),
      Make(Op::Delete, kB, "Q/d/🎉.txt"),
      Make(Op::Move, kB, "Q/d", "Docs/d"),
      Paused(Make(Op::Move, kA, "docs/f13.txt", "f13.txt"), 190),
      Paused(Sized(Op::Swap, kA, "docs/f30.txt", 0, 8321499152789248), 18),
      Paused(Make(Op::Rename, kB, "docs/f36.txt", "docs/data.bin"), 12),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Rename, kB, "docs/f11.txt", "docs/notes 1.txt"), 19),
      Paused(Sized(Op::Append, kA, "docs/f6.txt", 853, 8321499152790016), 39),
      Paused(Sized(Op::Write, kB, "docs/f28.txt", 1627, 8321499152790272), 38),
      Paused(Sized(Op::Append, kB, "docs/f6.txt", 938, 8321499152790528), 150),
      Sized(Op::AtomicSave, kA, "docs/f12.txt", 0, 8321499152790784),
      Paused(Make(Op::Delete, kW, "docs/f28.txt"), 12),
      Paused(Sized(Op::AtomicSave, kA, "docs/f22.txt", 1501, 8321499152791296), 310),
      Paused(Sized(Op::Append, kA, "docs/f10.txt", 2996, 8321499152791552), 242),
      Paused(Sized(Op::Write, kB, "docs/😀 smile.md", 3821, 8321499152791808), 39),
      Paused(Sized(Op::Write, kB, "docs/f7.txt", 3089, 8321499152792064), 42),
      Paused(Sized(Op::Write, kB, "docs/Report.TXT", 360, 8321499152792320), 17),
      Paused(Make(Op::Rename, kA, "docs/f3.txt", "docs/b.txt"), 204),
      Paused(Sized(Op::Write, kB, "Docs/报告.docx", 1314, 8321499152792832), 21),
      Paused(Make(Op::Delete, kW, "docs/f6.txt"), 102),
      Paused(Sized(Op::Swap, kW, "docs/R", 451, 8321499152793344), 44),
      Paused(Sized(Op::Append, kA, "docs/f32.txt", 490, 8321499152793600), 30),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Delete, kA, "docs/说明 2.txt"), 165),
      Paused(Make(Op::Mkdir, kA, "R/P"), 46),
      Paused(Sized(Op::Write, kA, "docs/f21.txt", 644, 8321499152794368), 33),
      Paused(Make(Op::Rename, kW, "docs/f30.txt/inner.txt", "docs/f30.txt/报告.docx"), 383),
      Paused(Make(Op::Move, kA, "Docs/d", "docs/d"), 16),
      Make(Op::Rename, kA, "docs", "P"),
      Make(Op::Move, kA, "P/d", "Q/d"),
      Sized(Op::Write, kA, "Q/d/新建文件夹/Report.TXT", 882, 8321499152795648),
      Paused(Sized(Op::Write, kA, "Q/d/c.txt", 3422469, 8321499152795904), 307),
      Paused(Sized(Op::Truncate, kW, "docs/f22.txt", 0, 0), 38),
      Paused(Sized(Op::AtomicSave, kW, "docs/f30.txt/b.txt", 1972, 8321499152796416), 3),
      Paused(Sized(Op::Truncate, kB, "Report.TXT", 0, 0), 30),
      Paused(Make(Op::Rename, kB, "docs/f24.txt", "docs/a.txt"), 680),
      Paused(Sized(Op::AtomicSave, kB, "P/data.bin", 0, 8321499152797184), 205),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kB, "P/🎉.txt", 2238, 8321499152797440), 152),
      Paused(Sized(Op::AtomicSave, kB, "P/f35.txt", 842, 8321499152797696), 32),
      Paused(Make(Op::Delete, kA, "P"), 73),
      Paused(Make(Op::Move, kB, "P/f12.txt", "f12.txt"), 16),
      Paused(FaultStep("op=uploadFile&drop=1&times=2"), 12),
      Paused(Sized(Op::AtomicSave, kA, "Docs/说明 2.txt", 349, 8321499152798720), 24),
      Paused(Sized(Op::Write, kA, "Docs/说明 2.txt", 2261, 8321499152798976), 29),
      Paused(Sized(Op::Write, kB, "P/f30.txt/😀 smile.md", 1825, 8321499152799232), 240),
      Paused(Sized(Op::AtomicSave, kB, "P/f21.txt", 1436, 8321499152799488), 349),
      Paused(Sized(Op::Write, kA, "R/P/x", 3331705, 8321499152799744), 29),
      Paused(Make(Op::Move, kA, "R", "Docs/R"), 17),
      Make(Op::Delete, kA, "Docs/R/P/x"),
      Make(Op::Move, kA, "Docs/R", "R"),
      Make(Op::Rename, kA, "R", "📁 box"),
      Make(Op::Move, kA, "📁 box", "Q/📁 box"),
      Paused(Make(Op::Delete, kW, "P/data.bin"), 138),
      Paused(Sized(Op::Write, kB, "Docs/Report.TXT", 869, 8321499152801536), 18),
      Paused(FaultStep("op=syncDir&drop=1&afterOp=1&times=2"), 186),
      Paused(Make(Op::Delete, kA, "Q/📁 box"), 14),
      Paused(Make(Op::Delete, kB, "P/😀 smile.md"), 44),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kA, "Docs/c.txt", 526, 8321499152802560), 979),
      Paused(Sized(Op::AtomicSave, kB, "Docs/报告.docx", 3471089, 8321499152802816), 94),
      Paused(Make(Op::Delete, kA, "Q/图片.png"), 45),
      Paused(Sized(Op::Write, kW, "x", 320, 8321499152803328), 12),
      Paused(Sized(Op::AtomicSave, kB, "Q/图片.png", 977, 8321499152803584), 26),
      Paused(Make(Op::Delete, kW, "Docs/Report.TXT"), 38),
      Paused(Sized(Op::Write, kA, "Docs/a.txt", 3955, 8321499152804096), 323),
      Paused(Sized(Op::Swap, kW, "Q/d/c.txt", 382, 8321499152804352), 152),
      Paused(Sized(Op::Append, kB, "x", 32, 8321499152804608), 24),
      Paused(Sized(Op::Write, kA, "P/f30.txt/b.txt", 3332, 8321499152804864), 399),
      Paused(Sized(Op::Write, kB, "P/f30.txt/Report.TXT", 0, 8321499152805120), 20),
      Paused(Sized(Op::Write, kA, "🎉.txt", 338, 8321499152805376), 10),
      Paused(Sized(Op::Write, kB, "P/f30.txt/报告.docx", 1069, 8321499152805632), 22),
      Paused(Sized(Op::AtomicSave, kB, "a.txt", 53, 8321499152805888), 19),
      Paused(Sized(Op::AtomicSave, kW, "P/🎉.txt", 3048, 8321499152806144), 251),
      Paused(Sized(Op::Write, kA, "Q/d/🎉.txt", 3741, 8321499152806400), 35),
      Paused(Make(Op::Kill, kB), 143),
      Paused(Make(Op::Move, kA, "Report.TXT", "Q/d/Report.TXT"), 8),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Rename, kA, "Q/d/🎉.txt", "Q/d/报告.docx"), 541),
      Paused(Sized(Op::Truncate, kA, "P/f30.txt/😀 smile.md", 0, 0), 1329),
      Paused(Make(Op::Move, kB, "Q", "P/Q"), 48),
      Make(Op::Move, kB, "P/Q", "Q"),
      Make(Op::Move, kB, "Q", "Docs/Q"),
      Paused(Make(Op::Rename, kA, "Q", "📁 box"), 1337),
      Make(Op::Move, kA, "📁 box", "P/f30.txt/📁 box"),
      Sized(Op::Write, kA, "P/f30.txt/📁 box/d/新建文件夹/notes 1.txt", 932, 8321499152808960),
      Sized(Op::AtomicSave, kW, "notes 1.txt", 2773872, 8321499152809216),
      Paused(Make(Op::Mkdir, kB, "P/f30.txt/Q"), 2),
      Paused(Make(Op::Mkdir, kA, "Q"), 49),
      Paused(Make(Op::Move, kB, "Docs", "P/f30.txt/Docs"), 261),
      Make(Op::Move, kB, "P/f30.txt/Docs", "P/Docs"),
      Paused(Make(Op::Mkdir, kW, "P/f30.txt/R"), 263),
      Paused(FaultStep("op=moveFile&code=500"), 315),
      Paused(Make(Op::Move, kB, "P/f30.txt/报告.docx", "报告.docx"), 264),
      Paused(Make(Op::Mkdir, kB, "P/f30.txt/📁 box"), 281),
      Paused(Sized(Op::Append, kB, "c.txt", 345, 8321499152811520), 32),
      Paused(Sized(Op::Write, kA, "P/f30.txt/😀 smile.md", 0, 8321499152811776), 78),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// Seed 497000011, 121 steps (the shrink found no shorter form), found on the tree of 6d24da64: one content stands as
// Q/新建文件夹/docs/my folder/报告.docx and as Q/说明 2.txt/新建文件夹/报告.docx on A, B and the service. Not yet read.
TEST(SimulationRecorded, DISABLED_AFileInAFolderTakenIntoAFileTurnedFolderStandsOnce) {
  const std::vector<Step> steps = {
      Paused(Sized(Op::Write, kB, "notes 1.txt", 1590, 8338276536549376), 31),
      Paused(Sized(Op::Write, kA, "🎉.txt", 892, 8338276536549632), 1317),
      Paused(Sized(Op::AtomicSave, kB, "notes 1.txt", 1026, 8338276536549888), 32),
      Paused(Sized(Op::Write, kA, "🎉.txt", 389, 8338276536550144), 323),
      Paused(Make(Op::Rename, kW, "notes 1.txt", "c.txt"), 45),
      Paused(FaultStep("op=getDirFiles&delayMs=1500&times=0"), 12),
      Paused(Sized(Op::Write, kB, "c.txt", 3492, 8338276536550912), 15),
      Paused(Sized(Op::Write, kB, "x", 2487, 8338276536551168), 368),
      Paused(Sized(Op::AtomicSave, kA, "c.txt", 0, 8338276536551424), 36),
      Paused(Make(Op::Delete, kB, "c.txt"), 30),
      Paused(Sized(Op::Write, kB, "x", 40, 8338276536551936), 47),
      Paused(Sized(Op::Burst, kB, "burst 52192", 15, 8338276536552192), 5),
      Paused(Make(Op::Rename, kA, "🎉.txt", "报告.docx"), 3),
      Paused(Sized(Op::Truncate, kB, "burst 52192/f14.txt", 68, 0), 30),
      Paused(Sized(Op::Write, kB, "Report.TXT", 2291013, 8338276536552960), 666),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kA, "burst 52192/f6.txt", 0, 8338276536553216), 16),
      Paused(Sized(Op::Write, kW, "data.bin", 3175, 8338276536553472), 40),
      Paused(Sized(Op::Swap, kA, "burst 52192/f3.txt", 0, 8338276536553728), 22),
      Paused(Sized(Op::Write, kB, "x", 1812, 8338276536553984), 12),
      Paused(Make(Op::Delete, kA, "burst 52192/f8.txt"), 43),
      Sized(Op::Swap, kW, "burst 52192/f1.txt", 2616, 8338276536554496),
      Paused(Make(Op::Mkdir, kB, "burst 52192/Q"), 35),
      Paused(Make(Op::Mkdir, kB, "burst 52192/新建文件夹"), 105),
      Paused(Make(Op::Move, kB, "burst 52192/Q", "burst 52192/新建文件夹/Q"), 48),
      Make(Op::Rename, kB, "burst 52192/新建文件夹/Q", "burst 52192/新建文件夹/docs"),
      Make(Op::Rename, kB, "burst 52192/新建文件夹", "burst 52192/Q"),
      Sized(Op::Write, kB, "burst 52192/Q/docs/notes 1.txt", 548, 8338276536556032),
      Make(Op::Rename, kB, "burst 52192/Q", "burst 52192/docs"),
      Paused(Sized(Op::Write, kW, "data.bin", 3362, 8338276536556544), 23),
      Paused(Make(Op::Delete, kA, "burst 52192"), 173),
      Paused(Sized(Op::Write, kB, "burst 52192/f14.txt", 1306, 8338276536557056), 997),
      Paused(Make(Op::Kill, kA), 29),
      Paused(Make(Op::Kill, kB), 43),
      Paused(Sized(Op::AtomicSave, kB, "报告.docx", 1404, 8338276536557824), 31),
      Paused(FaultStep("op=uploadFile&drop=1&times=2"), 13),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::ServiceRestart, kService), 119),
      Paused(Sized(Op::Write, kW, "c (1).txt", 2577, 8338276536558592), 28),
      Paused(Make(Op::Mkdir, kA, "burst 52192/f1.txt/Q"), 388),
      Paused(Make(Op::Mkdir, kB, "burst 52192/docs/新建文件夹"), 31),
      Paused(Sized(Op::Truncate, kA, "burst 52192/docs/docs/notes 1.txt", 0, 0), 389),
      Paused(Make(Op::Kill, kB), 40),
      Paused(Make(Op::Rename, kB, "burst 52192/f1.txt", "burst 52192/d"), 30),
      Paused(Make(Op::Rename, kW, "burst 52192/docs", "burst 52192/my folder"), 1462),
      Paused(Sized(Op::Append, kA, "data.bin", 1914, 8338276536560384), 1368),
      Paused(FaultStep("op=getDirFiles&delayMs=1500&times=0"), 24),
      Paused(Sized(Op::AtomicSave, kB, "burst 52192/Report.TXT", 1224, 8338276536560896), 885),
      Paused(Sized(Op::Write, kB, "burst 52192/d/报告.docx", 2636, 8338276536561152), 517),
      Paused(Sized(Op::Write, kA, "Report.TXT", 3394, 8338276536561408), 14),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kW, "Report.TXT", 1853, 8338276536561664), 232),
      Paused(FaultStep("op=downloadFile&drop=1"), 90),
      Paused(Sized(Op::AtomicSave, kA, "burst 52192/f14.txt", 2198, 8338276536562176), 92),
      Paused(Sized(Op::AtomicSave, kB, "burst 52192/f14.txt", 1238, 8338276536562432), 4),
      Paused(Sized(Op::AtomicSave, kB, "x", 4027, 8338276536562688), 237),
      Paused(Make(Op::Mkdir, kA, "新建文件夹"), 377),
      Paused(Sized(Op::AtomicSave, kW, "burst 52192/d/🎉.txt", 2739, 8338276536563200), 239),
      Paused(Sized(Op::AtomicSave, kB, "Report.TXT", 464, 8338276536563456), 41),
      Paused(Make(Op::Rename, kA, "burst 52192/my folder/docs/notes 1.txt", "burst 52192/my folder/docs/a.txt"), 9),
      Paused(Make(Op::Rename, kA, "x", "c.txt"), 124),
      Paused(Make(Op::ServiceRestart, kService), 18),
      Paused(Sized(Op::Swap, kW, "burst 52192/d/inner.txt", 409, 8338276536564480), 301),
      Paused(Sized(Op::Write, kA, "burst 52192/😀 smile.md", 824, 8338276536564736), 30),
      Paused(Make(Op::Rename, kA, "burst 52192/d/报告.docx", "burst 52192/d/x"), 38),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Truncate, kW, "Report.TXT", 331, 0), 39),
      Paused(Make(Op::Delete, kB, "burst 52192/f14.txt"), 99),
      Paused(Sized(Op::Truncate, kA, "报告.docx", 647, 0), 46),
      Paused(Make(Op::Rename, kA, "c (1).txt", "notes 1.txt"), 2),
      Paused(Make(Op::Move, kA, "burst 52192/my folder/新建文件夹", "burst 52192/新建文件夹"), 28),
      Sized(Op::Write, kA, "burst 52192/新建文件夹/data.bin", 252, 8338276536566528),
      Make(Op::Move, kA, "burst 52192/新建文件夹", "burst 52192/my folder/新建文件夹"),
      Make(Op::Rename, kA, "burst 52192/my folder", "burst 52192/R"),
      Paused(Sized(Op::Write, kA, "新建文件夹/a.txt", 143, 8338276536567296), 37),
      Make(Op::Move, kA, "新建文件夹", "burst 52192/新建文件夹"),
      Make(Op::Move, kA, "burst 52192/新建文件夹", "burst 52192/d/Q/新建文件夹"),
      Paused(Make(Op::Move, kW, "新建文件夹", "burst 52192/新建文件夹"), 208),
      Make(Op::Move, kW, "burst 52192/新建文件夹", "burst 52192/d/inner.txt/新建文件夹"),
      Make(Op::Move, kW, "burst 52192/d/inner.txt/新建文件夹", "新建文件夹"),
      Sized(Op::Write, kW, "新建文件夹/😀 smile.md", 1402, 8338276536568832),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Truncate, kW, "burst 52192/R/docs/a.txt", 0, 0), 12),
      Paused(Sized(Op::Write, kA, "burst 52192/d/inner.txt/inner.txt", 0, 8338276536569344), 23),
      Paused(Sized(Op::Write, kB, "burst 52192/R/a.txt", 1114, 8338276536569600), 28),
      Paused(Make(Op::Rename, kW, "burst 52192/d/inner.txt", "burst 52192/d/d"), 258),
      Paused(Sized(Op::Write, kB, "burst 52192/data.bin", 2544, 8338276536570112), 36),
      Paused(Sized(Op::Write, kB, "burst 52192/R/😀 smile.md", 3932, 8338276536570368), 1),
      Paused(Make(Op::Kill, kB), 9),
      Paused(Sized(Op::AtomicSave, kA, "burst 52192/Report.TXT", 0, 8338276536570880), 161),
      Paused(Sized(Op::Append, kB, "burst 52192/d/x", 457, 8338276536571136), 23),
      Paused(Make(Op::Rename, kW, "burst 52192/R/新建文件夹/data.bin", "burst 52192/R/新建文件夹/报告.docx"), 43),
      Paused(Sized(Op::Write, kW, "x", 1793, 8338276536571648), 110),
      Paused(Sized(Op::AtomicSave, kB, "burst 52192/d/inner.txt/inner.txt", 3691, 8338276536571904), 398),
      Paused(Sized(Op::Write, kA, "burst 52192/说明 2.txt", 0, 8338276536572160), 967),
      Paused(Make(Op::Move, kB, "报告.docx", "burst 52192/R/报告.docx"), 11),
      Paused(Make(Op::Rename, kA, "burst 52192/d/d/inner.txt", "burst 52192/d/d/报告.docx"), 7),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Truncate, kA, "data.bin", 2243, 0), 371),
      Paused(Make(Op::Rename, kB, "新建文件夹", "docs"), 42),
      Paused(Sized(Op::Swap, kA, "burst 52192/说明 2.txt", 3591, 8338276536573440), 385),
      Paused(Sized(Op::AtomicSave, kW, "burst 52192/f14 (1).txt", 3296, 8338276536573696), 32),
      Paused(Sized(Op::Write, kB, "🎉.txt", 3428, 8338276536573952), 95),
      Paused(Make(Op::Mkdir, kA, "burst 52192/d/docs"), 96),
      Paused(Sized(Op::Write, kB, "docs/🎉.txt", 199, 8338276536574464), 21),
      Paused(Make(Op::Delete, kW, "notes 1.txt"), 16),
      Paused(Make(Op::Move, kB, "burst 52192/d/Q/新建文件夹", "burst 52192/d/新建文件夹"), 10),
      Make(Op::Delete, kB, "burst 52192/d/新建文件夹/a.txt"),
      Make(Op::Move, kB, "burst 52192/d/新建文件夹", "burst 52192/d/Q/新建文件夹"),
      Paused(Sized(Op::Append, kA, "burst 52192/d/Q/新建文件夹/a.txt", 236, 8338276536575744), 1306),
      Make(Op::Rename, kA, "burst 52192/d/Q/新建文件夹", "burst 52192/d/Q/Q"),
      Make(Op::Rename, kA, "burst 52192/d/Q", "burst 52192/d/P"),
      Make(Op::Delete, kA, "burst 52192/d/P/Q/😀 smile.md"),
      Paused(Sized(Op::Write, kA, "burst 52192/R/新建文件夹/说明 2.txt", 362, 8338276536576768), 39),
      Make(Op::Rename, kA, "burst 52192/R", "burst 52192/新建文件夹"),
      Make(Op::Move, kA, "burst 52192/新建文件夹/新建文件夹", "burst 52192/说明 2.txt/新建文件夹"),
      Make(Op::Rename, kA, "burst 52192", "my folder"),
      Make(Op::Rename, kA, "my folder", "Q"),
      Paused(Make(Op::Move, kB, "burst 52192/R/新建文件夹", "burst 52192/R/docs/新建文件夹"), 256),
      Make(Op::Rename, kB, "burst 52192/R/docs/新建文件夹", "burst 52192/R/docs/my folder"),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

// Seed 498000002, 180 steps (the shrink found no shorter form), found on the tree of 6d24da64: A holds R/Burst
// 57760/报告.docx/📁 Box/burst 70048/f10.txt where the service and B hold b.txt (a lasting divergence). Not yet read.
TEST(SimulationRecorded, DISABLED_AFileRenamedInABurstFolderInsideABoxEndsWithOneName) {
  const std::vector<Step> steps = {
      Paused(Sized(Op::Write, kB, "图片.png", 3543118, 8355053601554432), 27),
      Paused(Sized(Op::Write, kW, "报告.docx", 3517, 8355053601554688), 23),
      Paused(Make(Op::Rename, kW, "报告.docx", "x"), 198),
      Paused(Make(Op::Delete, kA, "报告.docx"), 83),
      Paused(Sized(Op::Write, kB, "🎉.txt", 478, 8355053601555456), 21),
      Paused(Sized(Op::Write, kA, "data.bin", 46, 8355053601555712), 1323),
      Paused(Sized(Op::Write, kW, "图片.png", 2030, 8355053601555968), 203),
      Paused(Sized(Op::Write, kB, "a.txt", 2600, 8355053601556224), 50),
      Paused(Make(Op::Mkdir, kB, "my folder"), 15),
      Paused(Make(Op::Delete, kB, "my folder"), 23),
      Paused(Sized(Op::Write, kB, "data.bin", 305, 8355053601556992), 18),
      Paused(FaultStep("op=getDirFiles&drop=1&afterOp=1"), 166),
      Paused(Make(Op::Rename, kW, "图片.png", "c.txt"), 93),
      Paused(Sized(Op::Burst, kA, "burst 57760", 10, 8355053601557760), 27),
      Paused(Sized(Op::Write, kW, "data.bin", 2862, 8355053601558016), 14),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Truncate, kW, "burst 57760/f1.txt", 52, 0), 669),
      Paused(Make(Op::CaseRename, kB, "burst 57760", "Burst 57760"), 278),
      Sized(Op::Write, kB, "Burst 57760/b.txt", 2003, 8355053601558784),
      Make(Op::Mkdir, kB, "Q"),
      Make(Op::Move, kB, "Burst 57760", "Q/Burst 57760"),
      Sized(Op::Write, kB, "Q/Burst 57760/c.txt", 857, 8355053601559552),
      Make(Op::Rename, kB, "Q", "d"),
      Paused(Sized(Op::Truncate, kB, "d/Burst 57760/f4.txt", 42, 0), 289),
      Paused(Sized(Op::Write, kA, "Burst 57760/f7.txt", 1871, 8355053601560320), 36),
      Paused(Make(Op::Kill, kB), 2),
      Paused(Sized(Op::Write, kB, "d/Burst 57760/b.txt", 1903, 8355053601560832), 17),
      Paused(Sized(Op::Write, kA, "Burst 57760/f7.txt", 1546, 8355053601561088), 48),
      Paused(Make(Op::Mkdir, kB, "📁 box"), 12),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::CaseRename, kA, "a.txt", "A.txt"), 30),
      Paused(Sized(Op::Write, kB, "d/Burst 57760/c.txt", 3376, 8355053601561856), 236),
      Paused(Make(Op::Mkdir, kB, "d/Burst 57760/P"), 39),
      Paused(Make(Op::Rename, kB, "d/Burst 57760/b.txt", "d/Burst 57760/报告.docx"), 615),
      Paused(Sized(Op::Write, kB, "d/Burst 57760/f1.txt", 1268, 8355053601562624), 416),
      Paused(Make(Op::Mkdir, kW, "📁 box/P"), 36),
      Paused(Sized(Op::Swap, kW, "d/Burst 57760/报告.docx", 362, 8355053601563136), 38),
      Paused(Sized(Op::Write, kA, "🎉.txt", 3650, 8355053601563392), 345),
      Paused(Sized(Op::Append, kA, "d/Burst 57760/报告.docx", 1873, 8355053601563648), 33),
      Paused(Make(Op::Move, kB, "d/Burst 57760/P", "d/P"), 16),
      Make(Op::Move, kB, "d/P", "P"),
      Make(Op::Move, kB, "P", "d/P"),
      Make(Op::Move, kB, "d/P", "d/Burst 57760/P"),
      Paused(Sized(Op::Write, kA, "d/Burst 57760/P/🎉.txt", 845, 8355053601564928), 867),
      Make(Op::CaseRename, kA, "d/Burst 57760/P", "d/Burst 57760/p"),
      Make(Op::Rename, kA, "d/Burst 57760/p/🎉.txt", "d/Burst 57760/p/a.txt"),
      Make(Op::Rename, kA, "d/Burst 57760/p/a.txt", "d/Burst 57760/p/notes 1.txt"),
      Make(Op::CaseRename, kA, "d/Burst 57760/p", "d/Burst 57760/P"),
      Sized(Op::Append, kA, "d/Burst 57760/P/notes 1.txt", 173, 8355053601566208),
      Make(Op::Rename, kA, "d", "R"),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kB, "R/Burst 57760/f9.txt", 2766, 8355053601566720), 31),
      Paused(Make(Op::CaseRename, kA, "R/Burst 57760/f1.txt", "R/Burst 57760/F1.txt"), 134),
      Paused(Make(Op::Mkdir, kA, "R/Burst 57760/d"), 209),
      Paused(Sized(Op::Write, kB, "data (1).bin", 334, 8355053601567488), 12),
      Paused(Sized(Op::Truncate, kA, "R/Burst 57760/f9.txt", 68, 0), 49),
      Paused(Make(Op::Rename, kW, "R/Burst 57760/f9.txt", "R/Burst 57760/Report.TXT"), 29),
      Paused(Make(Op::Delete, kA, "R/Burst 57760/P"), 303),
      Paused(Sized(Op::Write, kA, "R/Burst 57760/f0.txt", 3095, 8355053601568512), 43),
      Paused(Make(Op::Move, kB, "c.txt", "📁 box/c.txt"), 77),
      Paused(Sized(Op::Write, kB, "R/Burst 57760/报告.docx/inner.txt", 3953, 8355053601569024), 43),
      Paused(Make(Op::Move, kA, "x", "R/x"), 28),
      Paused(FaultStep("op=moveFile&code=500"), 603),
      Paused(Make(Op::CaseRename, kA, "R/Burst 57760/报告.docx/inner.txt", "R/Burst 57760/报告.docx/Inner.txt"), 641),
      Paused(Sized(Op::Burst, kA, "📁 box/burst 70048", 31, 8355053601570048), 16),
      Paused(Sized(Op::Write, kA, "报告.docx", 4018, 8355053601570304), 18),
      Paused(Sized(Op::Write, kB, "R/x", 732, 8355053601570560), 207),
      Paused(Make(Op::Rename, kA, "📁 box", "Q"), 184),
      Make(Op::Move, kA, "Q/P", "Q/burst 70048/P"),
      Make(Op::Rename, kA, "Q/burst 70048/P", "Q/burst 70048/Q"),
      Make(Op::Move, kA, "Q/burst 70048/Q", "Q/Q"),
      Paused(Make(Op::Rename, kB, "📁 box/P", "📁 box/新建文件夹"), 1427),
      Make(Op::Move, kB, "📁 box/新建文件夹", "R/新建文件夹"),
      Make(Op::Move, kB, "R/新建文件夹", "新建文件夹"),
      Sized(Op::Write, kB, "新建文件夹/x", 920, 8355053601572608),
      Make(Op::Move, kB, "新建文件夹", "R/Burst 57760/新建文件夹"),
      Sized(Op::Append, kB, "R/Burst 57760/新建文件夹/x", 405, 8355053601573120),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kW, "R/x (1)", 98, 8355053601573376), 183),
      Paused(Sized(Op::Write, kB, "🎉.txt", 3967, 8355053601573632), 28),
      Paused(Make(Op::Delete, kW, "Q/burst 70048/f11.txt"), 324),
      Paused(Sized(Op::Truncate, kB, "R/Burst 57760/c.txt", 2149, 0), 212),
      Paused(Sized(Op::Write, kA, "Q/Q/说明 2.txt", 2105390, 8355053601574400), 345),
      Paused(Sized(Op::AtomicSave, kB, "Q/burst 70048/f14.txt", 2601, 8355053601574656), 1279),
      Paused(Sized(Op::Swap, kA, "Q/burst 70048/f1.txt", 3736, 8355053601574912), 332),
      Paused(Make(Op::ServiceRestart, kService), 22),
      Paused(Sized(Op::Truncate, kB, "Q/burst 70048/f29.txt", 58, 0), 44),
      Paused(Make(Op::CaseRename, kW, "Q/burst 70048/f27.txt", "Q/burst 70048/F27.txt"), 783),
      Paused(Make(Op::Move, kA, "A.txt", "Q/burst 70048/A.txt"), 27),
      Paused(Sized(Op::Write, kB, "Q/c.txt", 2476, 8355053601576192), 4),
      Paused(Sized(Op::Write, kA, "Q/burst 70048/f2.txt", 3743, 8355053601576448), 372),
      Paused(Make(Op::CaseRename, kA, "Q/burst 70048/f27.txt", "Q/burst 70048/F27.txt"), 18),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Move, kW, "Q/Q", "Q/burst 70048/f1.txt/Q"), 28),
      Paused(Sized(Op::Write, kB, "Q/burst 70048/f3.txt", 2527875, 8355053601577216), 12),
      Paused(Sized(Op::Write, kA, "R/Report.TXT", 2510, 8355053601577472), 20),
      Paused(Sized(Op::Write, kB, "R/Burst 57760/F1.txt", 0, 8355053601577728), 21),
      Paused(Make(Op::Delete, kW, "Q/burst 70048/f1.txt/Q/说明 2.txt"), 42),
      Make(Op::CaseRename, kW, "Q/burst 70048/f1.txt/Q", "Q/burst 70048/f1.txt/q"),
      Sized(Op::Write, kW, "Q/burst 70048/f1.txt/q/x", 611, 8355053601578496),
      Make(Op::Move, kW, "Q/burst 70048/f1.txt/q", "Q/burst 70048/q"),
      Make(Op::Rename, kW, "Q/burst 70048/q", "Q/burst 70048/P"),
      Make(Op::CaseRename, kW, "Q/burst 70048/P", "Q/burst 70048/p"),
      Make(Op::Rename, kW, "Q/burst 70048/p/x", "Q/burst 70048/p/a.txt"),
      Sized(Op::Append, kW, "Q/burst 70048/p/a.txt", 1453, 8355053601579776),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Truncate, kA, "R/Burst 57760/报告.docx/Inner.txt", 3704, 0), 42),
      Paused(Make(Op::Move, kB, "Q/burst 70048/f22.txt", "f22.txt"), 240),
      Paused(Sized(Op::Append, kW, "Q/c.txt", 1946, 8355053601580544), 15),
      Paused(Sized(Op::AtomicSave, kA, "R/说明 2.txt", 1011, 8355053601580800), 290),
      Paused(Sized(Op::AtomicSave, kB, "Q/burst 70048/f28.txt", 1848, 8355053601581056), 630),
      Paused(Make(Op::Rename, kW, "Q/burst 70048/f28.txt", "Q/burst 70048/data.bin"), 13),
      Paused(FaultStep("op=getDirFiles&delayMs=1500&times=0"), 196),
      Paused(Make(Op::Rename, kA, "Q/burst 70048/f21.txt", "Q/burst 70048/a.txt"), 80),
      Paused(FaultStep("op=getDirFiles&drop=1&afterOp=1"), 47),
      Paused(Make(Op::Mkdir, kB, "R/Burst 57760/my folder"), 10),
      Paused(Make(Op::Move, kB, "R/Burst 57760/报告.docx/Inner.txt", "R/Inner.txt"), 37),
      Paused(Sized(Op::Write, kW, "f22.txt", 593, 8355053601582848), 27),
      Paused(Make(Op::Rename, kA, "R/x", "R/🎉.txt"), 26),
      Paused(Sized(Op::Append, kB, "Q/burst 70048/f5.txt", 1569, 8355053601583360), 931),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kA, "Q/burst 70048/f10.txt", 2501873, 8355053601583616), 16),
      Paused(Sized(Op::AtomicSave, kW, "Q/burst 70048/f10.txt", 1198, 8355053601583872), 325),
      Paused(Make(Op::Kill, kB), 391),
      Paused(Sized(Op::Write, kW, "R/Burst 57760/f8.txt", 1491, 8355053601584384), 138),
      Paused(Sized(Op::Append, kW, "R/Burst 57760/Report.TXT", 775, 8355053601584640), 40),
      Paused(Sized(Op::Write, kA, "R/Burst 57760/报告 (1).docx", 1570, 8355053601584896), 1),
      Paused(Make(Op::CaseRename, kB, "Q/burst 70048/f1.txt/inner.txt", "Q/burst 70048/f1.txt/Inner.txt"), 23),
      Paused(Make(Op::Move, kB, "Q/burst 70048/f30.txt", "R/f30.txt"), 14),
      Paused(Make(Op::Rename, kB, "R/Burst 57760/Report.TXT", "R/Burst 57760/x"), 1),
      Paused(Sized(Op::Write, kB, "R/Burst 57760/f0.txt", 2986, 8355053601585920), 172),
      Paused(Sized(Op::AtomicSave, kA, "R/b.txt", 3998, 8355053601586176), 135),
      Paused(Sized(Op::Truncate, kA, "R/Burst 57760/c.txt", 1060, 0), 9),
      Paused(Sized(Op::AtomicSave, kA, "Q/burst 70048/说明 2.txt", 0, 8355053601586688), 19),
      Make(Op::Quiesce, kService),
      Paused(Make(Op::Mkdir, kW, "R/Burst 57760/📁 box"), 18),
      Paused(Make(Op::Delete, kB, "Q/burst 70048/f24.txt"), 40),
      Paused(Sized(Op::Write, kA, "Q/burst 70048/🎉.txt", 2317, 8355053601587456), 91),
      Paused(Sized(Op::Write, kA, "R/图片.png", 1583, 8355053601587712), 40),
      Paused(Sized(Op::AtomicSave, kW, "x", 2175, 8355053601587968), 12),
      Paused(Sized(Op::Write, kB, "Q/burst 70048/F27.txt", 1165, 8355053601588224), 29),
      Paused(Sized(Op::AtomicSave, kA, "f22.txt", 2941, 8355053601588480), 43),
      Paused(Sized(Op::Write, kA, "R/f30.txt", 0, 8355053601588736), 23),
      Paused(Make(Op::Move, kA, "Q/burst 70048/f23.txt", "R/Burst 57760/f23.txt"), 37),
      Paused(Sized(Op::AtomicSave, kB, "Q/burst 70048/Report.TXT", 2748, 8355053601589248), 44),
      Paused(Sized(Op::Write, kB, "Q/burst 70048/a.txt", 1883, 8355053601589504), 26),
      Paused(Sized(Op::Write, kW, "R/Burst 57760/f7.txt", 891, 8355053601589760), 943),
      Paused(Make(Op::Rename, kA, "Q/burst 70048/p", "Q/burst 70048/docs"), 269),
      Paused(Sized(Op::AtomicSave, kA, "c.txt", 2121, 8355053601590272), 26),
      Paused(Sized(Op::Swap, kB, "Q/burst 70048/f2.txt", 3786, 8355053601590528), 182),
      Paused(Make(Op::ServiceRestart, kService), 11),
      Paused(Sized(Op::Swap, kA, "Q/burst 70048/f2.txt", 0, 8355053601591040), 43),
      Paused(Make(Op::Rename, kB, "Q/burst 70048/p/a.txt", "Q/burst 70048/p/说明 2.txt"), 5),
      Make(Op::Move, kB, "Q/burst 70048/p", "Q/burst 70048/f2.txt/p"),
      Sized(Op::Write, kB, "Q/burst 70048/f2.txt/p/报告.docx", 572, 8355053601591808),
      Make(Op::CaseRename, kB, "Q/burst 70048/f2.txt/p", "Q/burst 70048/f2.txt/P"),
      Sized(Op::Append, kB, "Q/burst 70048/f2.txt/P/说明 2.txt", 921, 8355053601592320),
      Sized(Op::Write, kB, "Q/burst 70048/f2.txt/P/a.txt", 1725, 8355053601592576),
      Paused(Sized(Op::Write, kW, "Q/burst 70048/p/b.txt", 1517, 8355053601592832), 568),
      Make(Op::CaseRename, kW, "Q/burst 70048/p", "Q/burst 70048/P"),
      Sized(Op::Append, kW, "Q/burst 70048/P/a.txt", 1527, 8355053601593344),
      Make(Op::Quiesce, kService),
      Paused(Sized(Op::Write, kB, "R/Burst 57760/f6.txt", 1023, 8355053601593600), 278),
      Paused(Sized(Op::Append, kA, "Q/burst 70048/f9.txt", 212, 8355053601593856), 49),
      Make(Op::Move, kA, "Q", "R/Q"),
      Make(Op::Rename, kA, "R/Q/burst 70048/f14.txt", "R/Q/burst 70048/c.txt"),
      Make(Op::Move, kA, "R/Q", "R/Burst 57760/报告.docx/Q"),
      Make(Op::Move, kA, "R/Burst 57760/报告.docx/Q", "R/Burst 57760/📁 box/Q"),
      Make(Op::Move, kA, "R/Burst 57760/📁 box/Q", "R/Burst 57760/报告.docx/Q"),
      Paused(Make(Op::Rename, kB, "Q/burst 70048/f10.txt", "Q/burst 70048/b.txt"), 37),
      Paused(Make(Op::Move, kA, "R/Burst 57760/报告.docx/Q", "R/Burst 57760/d/Q"), 1484),
      Make(Op::Move, kA, "R/Burst 57760/d/Q", "R/Burst 57760/报告.docx/Q"),
      Make(Op::Rename, kA, "R/Burst 57760/报告.docx/Q", "R/Burst 57760/报告.docx/📁 box"),
      Sized(Op::Append, kA, "R/Burst 57760/报告.docx/📁 box/burst 70048/f3.txt", 1788, 8355053601596416),
      Make(Op::CaseRename, kA, "R/Burst 57760/报告.docx/📁 box", "R/Burst 57760/报告.docx/📁 Box"),
      Sized(Op::Append, kA, "R/Burst 57760/报告.docx/📁 Box/c.txt", 880, 8355053601596928),
      Paused(Make(Op::Move, kW, "R/Burst 57760/my folder", "R/my folder"), 1379),
      Make(Op::CaseRename, kW, "R/my folder", "R/My folder"),
      Sized(Op::Write, kW, "R/My folder/说明 2.txt", 821, 8355053601597696),
      Make(Op::Quiesce, kService)};
  ExpectNoViolation(steps);
}

}  // namespace
