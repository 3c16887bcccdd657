// The program ends after a download put its file in place and before the
// file's row reached the disk. At the next start the pull fails, so the walk
// takes the file for a new one; a later pull lists the item again, and its
// download waits for that upload. Another device renames or moves the item
// before the upload runs, so the service holds no file of the local name in
// the folder any more. The local file is that item all the same: it follows
// the other device's change, and the service keeps one file, not a second
// item of the same content. Deleted there instead, the item takes nothing
// along: the file goes up as a new one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "SyncControllerE2EFixture.h"
#include "client/sync/tasks/SyncDownTaskManager.h"

namespace {

using controllertest::Account;
using controllertest::LocalTree;
using controllertest::SyncControllerE2ETest;
using controllertest::WaitUntil;
namespace fs = std::filesystem;

class UnstoredDownloadRenamedElsewhereE2ETest : public SyncControllerE2ETest {
 protected:
  void HoldPulls() { Fault("op=syncDir&code=500&times=0"); }
  // A download of the item under the name is queued.
  bool DownloadQueued(juce::int64 id, const juce::String& name) {
    for (const SyncFileData& record : logic->GetDownTaskManager()->QueuedFileRecords())
      if (record.m_FileID == id && record.m_FileName == name) return true;
    return false;
  }
  bool UploadQueued() {
    const auto queue = logic->GetUpTaskManager()->DescribeQueue(UP_QUEUE_FILE_AND_DEPEND);
    return std::any_of(queue.begin(), queue.end(), [](const auto& task) { return task.first == UP_OP_FILE_ADD; });
  }
  // f7.txt comes down (beside the folder D), and its row and the stored
  // version are lost as in a crash. The next start's pull fails, and a new
  // folder that the service refuses for now holds every upload back, f7.txt's
  // among them. The pulls come back: f7.txt's download waits for its upload.
  // The pulls are held again, another device changes the item (elsewhere:
  // the admin call's query, given the item's and D's ids), the uploads go,
  // then the pulls. Both sides end with one file of its content, at `at`
  // (relative to the root): the item itself, or a new one (sameItem false).
  void ChangedElsewhereWhileItsUploadWaits(const std::function<std::string(juce::int64, juce::int64)>& elsewhere,
                                           const std::string& at, bool sameItem = true) {
    const juce::int64 d = MakeServiceFolder("D");
    RunWorkflow();
    ASSERT_TRUE(WaitUntil([&] { return fs::is_directory(m_rootPath / "D") && Settled(); }));
    const juce::String before = SyncRootFolder::GetInstance()->GetGlobalVersion();
    const juce::int64 id = Put("f7.txt", "came down");
    ASSERT_TRUE(WaitUntil([&] { return LocalContent("f7.txt") == "came down" && Settled(); }));

    StopEngine();
    SyncFileDataManager::DeleteFileByID(id);
    SyncRootFolder* root = SyncRootFolder::GetInstance();
    root->SetRootFolder(root->GetRootPath(), before, root->GetFolderData());
    HoldPulls();
    Fault("op=createDir&code=802&times=0");
    fs::create_directory(m_rootPath / "held");
    RunWorkflow();
    ASSERT_TRUE(WaitUntil([&] { return UploadQueued(); }));
    Admin("faults/clear?op=syncDir");
    Put("nudge.txt", "wakes the link");
    ASSERT_TRUE(WaitUntil([&] { return DownloadQueued(id, "f7.txt"); }));

    HoldPulls();
    Admin(elsewhere(id, d));
    Admin("faults/clear?op=createDir");
    ASSERT_TRUE(WaitUntil([&] {
      return SyncFileDataManager::IsFileInDB(juce::String((m_rootPath / "f7.txt").string())) && !UploadQueued();
    }));
    Admin("faults/clear");
    const std::vector<std::string> expected = {"D/", at + "=came down", "held/", "nudge.txt=wakes the link"};
    EXPECT_TRUE(WaitUntil([&] {
      return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected;
    })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
    SyncFileData row;
    EXPECT_TRUE(SyncFileDataManager::SelectSyncFileData(juce::String((m_rootPath / at).string()), row));
    if (sameItem) {
      EXPECT_EQ(row.m_FileID, id);
    } else {
      EXPECT_NE(row.m_FileID, id);
    }
  }
};

TEST_F(UnstoredDownloadRenamedElsewhereE2ETest, RenamedElsewhereItStaysOneFile) {
  ChangedElsewhereWhileItsUploadWaits(
      [](juce::int64 id, juce::int64) { return "rename?account=" + Account() + "&id=" + std::to_string(id) + "&name=b.txt"; },
      "b.txt");
}

TEST_F(UnstoredDownloadRenamedElsewhereE2ETest, MovedElsewhereItStaysOneFile) {
  ChangedElsewhereWhileItsUploadWaits(
      [](juce::int64 id, juce::int64 d) {
        return "move?account=" + Account() + "&id=" + std::to_string(id) + "&parentId=" + std::to_string(d);
      },
      "D/f7.txt");
}

TEST_F(UnstoredDownloadRenamedElsewhereE2ETest, DeletedElsewhereTheFileGoesUpAsNew) {
  ChangedElsewhereWhileItsUploadWaits(
      [](juce::int64 id, juce::int64) { return "delete?account=" + Account() + "&id=" + std::to_string(id); }, "f7.txt",
      false);
}

}  // namespace
