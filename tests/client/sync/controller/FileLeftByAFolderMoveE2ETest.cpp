// Another device moves src into dst; while this computer carries src's files
// over, the user renames dst here, so an unchanged file finds its new folder
// gone. The file gives way at the old place for a download into wherever the
// folder is now. The program ends before that download runs: at the next
// start the file must still be on the service and come down here. Had its
// row named the new place, the start-up walk would take the missing file for
// one the user deleted while the program was off, and delete it on the
// service too.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "SyncControllerE2EFixture.h"
#include "client/sync/SyncEngineLinks.h"
#include "client/sync/ops/down/DownOpSupport.h"

namespace {

using controllertest::LocalTree;
using controllertest::SyncControllerE2ETest;
using controllertest::WaitUntil;
namespace fs = std::filesystem;

class FileLeftByAFolderMoveE2ETest : public SyncControllerE2ETest {
 protected:
  // The program ends as the download is queued (the task is lost with it),
  // or goes on running it.
  void RenamedWhileTheMoveCarriesTheFile(bool endsBeforeDownload) {
    const juce::int64 src = MakeServiceFolder("src");
    const juce::int64 dst = MakeServiceFolder("dst");
    const juce::int64 plain = PutIn(src, "plain.txt", "plain");
    ASSERT_NO_FATAL_FAILURE(RunWorkflow());
    ASSERT_TRUE(WaitUntil([&] {
      return Settled() && CaughtUp() && !HeldByWatcher({"src", "dst", "src/plain.txt"}) &&
             LocalTree(m_rootPath) == std::vector<std::string>{"dst/", "src/", "src/plain.txt=plain"};
    })) << ::testing::PrintToString(LocalTree(m_rootPath));

    // Ending, the user's rename stays with the watch until the program ends,
    // and comes up from the walk of the next start.
    if (endsBeforeDownload) logic->GetFileWatchMessageFilter()->SetHold(true);
    const SyncEngineLinks real = GetSyncEngineLinks();
    const juce::String from = juce::String((m_rootPath / "src" / "plain.txt").string());
    std::atomic<bool> renamed{false}, queued{false};
    SyncEngineLinks links;
    // Right before the file is moved into the new folder, the user renames
    // the folder above it.
    links.ignoreProgramChange = [&, real](const juce::String& path, const juce::String& to, int type) {
      real.ignoreProgramChange(path, to, type);
      if (type == DownOps::IGNORE_MOVE && path == from && !renamed.exchange(true))
        fs::rename(m_rootPath / "dst", m_rootPath / "D2");
    };
    // Ending, no pull answers before the end either.
    links.queueServerFileAdd = [&, real](const SyncFileData& row) {
      if (row.m_FileID == plain && endsBeforeDownload) Fault("op=syncDir&code=500&times=0");
      else real.queueServerFileAdd(row);
      if (row.m_FileID == plain) queued.store(true);
    };
    InstallSyncEngineLinks(links);
    // The hooks above reach into this frame: they go with it.
    struct Restore {
      const SyncEngineLinks& real;
      ~Restore() { InstallSyncEngineLinks(real); }
    } restore{real};
    Admin("move?account=" + controllertest::Account() + "&id=" + std::to_string(src) + "&parentId=" + std::to_string(dst));
    ASSERT_TRUE(WaitUntil([&] { return queued.load(); }));
    ASSERT_TRUE(renamed.load());
    if (endsBeforeDownload) {
      StopEngine();
      InstallSyncEngineLinks(real);  // the next run's own
      Admin("faults/clear");
      ASSERT_NO_FATAL_FAILURE(RunWorkflow());
    }

    const std::vector<std::string> expected = {"D2/", "D2/src/", "D2/src/plain.txt=plain"};
    EXPECT_TRUE(WaitUntil([&] {
      return Settled() && !HeldByWatcher({"D2", "D2/src", "D2/src/plain.txt"}) && ServerTree() == expected &&
             LocalTree(m_rootPath) == expected;
    })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
    EXPECT_EQ(ServiceID("D2/src/plain.txt"), plain);
    SyncFileData row;
    EXPECT_TRUE(SyncFileDataManager::SelectSyncFileData(juce::String((m_rootPath / "D2/src/plain.txt").string()), row));
    EXPECT_EQ(row.m_FileID, plain);
  }
};

TEST_F(FileLeftByAFolderMoveE2ETest, TheProgramEndingBeforeItsDownloadLosesNothing) {
  RenamedWhileTheMoveCarriesTheFile(true);
}

TEST_F(FileLeftByAFolderMoveE2ETest, ItsDownloadBringsItToTheRenamedFolder) { RenamedWhileTheMoveCarriesTheFile(false); }

}  // namespace
