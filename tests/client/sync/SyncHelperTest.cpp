// The engine's utilities.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <utility>

#include "EngineTestSupport.h"
#include "LockHolderProcess.h"
#include "client/core/account/AccountData.h"
#include "client/core/context/GlobalContext.h"
#include "client/core/protocol/ServerFileInfo.h"
#include "client/sync/LocalPathGuard.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/SyncLogic.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/status/SyncPathList.h"
#include "client/sync/status/SyncStatusTracker.h"
#include "win32/Windows.h"

namespace {

using enginetest::EngineTest;

TEST(SyncHelperTextTest, ShortensLongNamesForTips) {
  struct Row {
    const char* name;
    const char* shortened;
  } rows[] = {
      {"", ""},
      {"abcdefghijklmnopqrstuvwxyz012345.jpeg", "ab...45.jpe"},
      {".profile", ".profile"},                 // a leading dot starts no extension
      {".hiddenfilewithaverylongname", ".h...me"},  // so the whole name is the base
      {"short.txt", "short.txt"},
      {"exactlytwentychars!!.md", "exactlytwentychars!!.md"},
      {"twentyonecharacters!!", "tw...!!"},
      {"archive.tar.gz", "archive.tar.gz"},
  };
  for (const Row& row : rows) EXPECT_EQ(SyncHelper::ShortenFileName(row.name), row.shortened) << row.name;
}

TEST(SyncHelperTextTest, ComparesVersionsByTheirSecondNumber) {
  struct Row {
    const char* a;
    const char* b;
    int result;
  } rows[] = {
      {"1|20", "1|3", 1}, {"1|3", "2|3", 0},  {"5|07", "5|7", -1}, {"1|99", "1|100", -1},
      {"7|7", "7|7", 0},  {"|5", "x", 0},     {"1|5", "", 1},      {"1|9223372036854775807", "1|1", 1},
      // Out of range: the highest, never wrapped round to a negative number.
      {"1|99999999999999999999", "1|5", 1}, {"1|5", "1|18446744073709551621", -1},
  };
  for (const Row& row : rows) EXPECT_EQ(SyncHelper::CompareVersionValue(row.a, row.b), row.result) << row.a << " " << row.b;
  EXPECT_EQ(SyncHelper::GetVersionNumber("12|34|5"), "34|5");
  EXPECT_EQ(SyncHelper::GetVersionNumber("|34"), "");
  EXPECT_EQ(SyncHelper::GetVersionNumber("34"), "");
}

TEST(SyncHelperTextTest, TellsWhetherAPathLiesBelowAFolder) {
  struct Row {
    const char* folder;
    const char* path;
    bool under;
  } rows[] = {
      {"/r/A", "/r/A", false},        {"/r/A", "/r/A/x", true},     {"/r/A/", "/r/A/b/c/x.txt", true},
      {"/r/A", "/r/a/b/x.txt", false}, {"/r/A", "/r/AB/x", false},  {"", "/r/A/x", false},
      {"/r/A", "", false},            {"/r/A/b", "/r/A/x", false},
  };
  for (const Row& row : rows) EXPECT_EQ(SyncHelper::IsUnderFolder(row.folder, row.path), row.under) << row.folder << " " << row.path;
}

TEST(SyncHelperTextTest, NamesAndAccounts) {
  EXPECT_TRUE(SyncHelper::IsIgnoredFileName("THUMBS.DB"));
  EXPECT_TRUE(SyncHelper::IsIgnoredFileName("Desktop.ini"));
  EXPECT_FALSE(SyncHelper::IsIgnoredFileName("desktop.ini.bak"));
  EXPECT_TRUE(SyncHelper::IsVip("someone@VIP.Halvorn.com"));
  EXPECT_FALSE(SyncHelper::IsVip("someone@example.com"));
  EXPECT_FALSE(SyncHelper::IsVip(""));
  EXPECT_FALSE(SyncHelper::IsVip("@vip.halvorn.com"));
  EXPECT_FALSE(SyncHelper::IsVip("no-at-sign"));
}

TEST(SyncHelperTextTest, ListingRecordsBecomeRows) {
  ServerFileInfo file;
  file.id = 42;
  file.path = "/r/a b.txt";
  file.fileName = "what?.txt";
  file.versionValue = "3|9";
  file.doc.md5 = "d41d8cd98f00b204e9800998ecf8427e";
  file.doc.size = 12;
  file.renewLimit = 5;
  file.duration = 6;
  SyncFileData row;
  SyncHelper::ServerFileToSyncFileData(file, row);
  EXPECT_EQ(row.m_FileID, 42);
  EXPECT_EQ(row.m_FilePath, "/r/a b.txt");
  EXPECT_EQ(row.m_FileName, "what .txt");
  EXPECT_EQ(row.m_Md5, "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(row.m_FileSize, 12);
  EXPECT_EQ(row.m_RenewLimit, 0);
  EXPECT_EQ(row.m_Duration, 0);
}

class SyncHelperTest : public EngineTest {};

TEST_F(SyncHelperTest, FileFacts) {
  const juce::String file = Local("a.txt");
  dorvtest::WriteFile(file.toStdString(), "hello");
  EXPECT_EQ(SyncHelper::GetFileMD5(file), "5d41402abc4b2a76b9719d911017c592");
  dorvtest::WriteFile(Local("empty").toStdString(), "");
  EXPECT_EQ(SyncHelper::GetFileMD5(Local("empty")), "d41d8cd98f00b204e9800998ecf8427e");
  // No content to hash is no digest, never the digest of some content.
  EXPECT_EQ(SyncHelper::GetFileMD5(Local("missing")), "");
  EXPECT_EQ(SyncHelper::GetFileMD5(Local("")), "");
  EXPECT_EQ(SyncHelper::GetFileSize(file), 5);
  EXPECT_EQ(SyncHelper::GetFileSize(Local("missing")), 0);
  EXPECT_FALSE(SyncHelper::IsFileSizeChanged(5, file));
  EXPECT_TRUE(SyncHelper::IsFileSizeChanged(6, file));
}

// The digest and size of one read, and the time that tells a later change
// from that content: an edit within the same second counts, whatever its size.
TEST_F(SyncHelperTest, ASnapshotOfAFileTellsEveryLaterEdit) {
  const juce::String file = Local("a.txt");
  const auto at = [&](long nanoseconds) {
    const timespec times[2] = {{1700000000, nanoseconds}, {1700000000, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.toRawUTF8(), times, 0), 0);
  };
  dorvtest::WriteFile(file.toStdString(), "hello");
  at(100);
  SyncHelper::FileSnapshot snapshot;
  ASSERT_TRUE(SyncHelper::TakeFileSnapshot(file, snapshot));
  EXPECT_EQ(snapshot.md5, "5d41402abc4b2a76b9719d911017c592");
  EXPECT_EQ(snapshot.size, 5);
  EXPECT_EQ(snapshot.modifiedNs, 1700000000LL * 1000000000 + 100);
  EXPECT_FALSE(SyncHelper::HasFileChangedSince(file, snapshot.size, snapshot.modifiedNs));

  dorvtest::WriteFile(file.toStdString(), "jello");  // the same size, in the same second
  at(500000000);
  EXPECT_TRUE(SyncHelper::HasFileChangedSince(file, snapshot.size, snapshot.modifiedNs));
  dorvtest::WriteFile(file.toStdString(), "hello, more");  // appended, the time set back
  at(100);
  EXPECT_TRUE(SyncHelper::HasFileChangedSince(file, snapshot.size, snapshot.modifiedNs));

  // No file, a folder or a link: nothing read, and no file of that snapshot.
  std::filesystem::create_directory(Local("folder").toStdString());
  std::filesystem::create_symlink(file.toStdString(), Local("link").toStdString());
  for (const char* name : {"missing", "folder", "link"}) {
    SyncHelper::FileSnapshot none;
    EXPECT_FALSE(SyncHelper::TakeFileSnapshot(Local(name), none)) << name;
    EXPECT_TRUE(SyncHelper::HasFileChangedSince(Local(name), snapshot.size, snapshot.modifiedNs)) << name;
  }
}

// A named pipe in the folder is no file to read: asking for its digest
// never waits for a program to write into it (the watcher's thread would
// stop there for good).
TEST_F(SyncHelperTest, APipeHasNoDigestAndIsNeverWaitedOn) {
  const juce::String pipe = Local("pipe");
  ASSERT_EQ(::mkfifo(pipe.toRawUTF8(), 0600), 0);
  std::promise<std::pair<juce::String, bool>> answer;
  std::thread reader([&] {
    SyncHelper::FileSnapshot snapshot;
    const juce::String md5 = SyncHelper::GetFileMD5(pipe);
    answer.set_value({md5, SyncHelper::TakeFileSnapshot(pipe, snapshot)});
  });
  std::future<std::pair<juce::String, bool>> got = answer.get_future();
  // A reader stuck on the pipe is let go (a writer opens and closes it
  // until the reader is done), so that the failure ends.
  const bool waited = got.wait_for(std::chrono::seconds(30)) != std::future_status::ready;
  while (got.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
    if (const int fd = ::open(pipe.toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
  reader.join();
  EXPECT_FALSE(waited) << "the read waited for a writer";
  EXPECT_EQ(got.get(), std::make_pair(juce::String(), false));
}

TEST_F(SyncHelperTest, PathTypesComeFromDiskThenFromTheDatabase) {
  std::filesystem::create_directories((m_root.path() / "dir").string());
  dorvtest::WriteFile(m_root / "file.txt", "x");
  SyncFileData gone = FileRow(1, Local("gone.txt"), 10);
  ASSERT_TRUE(SaveSyncFileData(gone));
  SyncFolderData goneFolder = FolderRow(11, Local("gonedir"), 10);
  ASSERT_TRUE(SaveSyncFolderData(goneFolder));
  EXPECT_EQ(SyncHelper::GetPathType(Local("dir")), SyncHelper::PATH_FOLDER);
  EXPECT_EQ(SyncHelper::GetPathType(Local("file.txt")), SyncHelper::PATH_FILE);
  EXPECT_EQ(SyncHelper::GetPathType(Local("gone.txt")), SyncHelper::PATH_FILE);
  EXPECT_EQ(SyncHelper::GetPathType(Local("gonedir")), SyncHelper::PATH_FOLDER);
  EXPECT_EQ(SyncHelper::GetPathType(Local("nowhere")), SyncHelper::PATH_UNKNOWN);
}

TEST_F(SyncHelperTest, AFileIsOccupiedOnlyWhileAnotherProcessHoldsIt) {
  const juce::String file = Local("held.docx");
  dorvtest::WriteFile(file.toStdString(), "x");
  EXPECT_FALSE(SyncHelper::IsFileOccupied(file));
  EXPECT_FALSE(SyncHelper::IsFileOccupied(Local("missing")));
  {
    wintest::LockHolderProcess holder(file.toStdString(), "ofd-shared");
    EXPECT_TRUE(SyncHelper::IsFileOccupied(file));
  }
  EXPECT_FALSE(SyncHelper::IsFileOccupied(file));
}

TEST_F(SyncHelperTest, AMoveNeverReplacesAnExistingFile) {
  dorvtest::WriteFile(m_root / "a.txt", "mine");
  dorvtest::WriteFile(m_root / "b.txt", "users");
  EXPECT_FALSE(SyncHelper::MoveWithoutReplace(Local("a.txt"), Local("b.txt")));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(dorvtest::ReadFile(m_root / "b.txt"), "users");
  EXPECT_TRUE(SyncHelper::MoveWithoutReplace(Local("a.txt"), Local("c.txt")));
  EXPECT_EQ(dorvtest::ReadFile(m_root / "c.txt"), "mine");
}

// A queued task's path is read by other threads under the queue's lock while
// its operation hands it to these calls without that lock: a call that put its
// wide conversion into the caller's String (toWideCharPointer swaps in a larger
// buffer for it) would race with those readers.
TEST_F(SyncHelperTest, TheFileCallsLeaveTheCallersPathUntouched) {
  dorvtest::WriteFile(m_root / "a.txt", "x");
  std::filesystem::create_directories((m_root.path() / "folder").string());
  const juce::String from = Local("a.txt"), to = Local("b.txt"), folder = Local("folder");
  const auto* fromText = from.getCharPointer().getAddress();
  const auto* toText = to.getCharPointer().getAddress();
  const auto* folderText = folder.getCharPointer().getAddress();

  EXPECT_FALSE(SyncHelper::IsFileOccupied(from));
  EXPECT_FALSE(SyncHelper::IsDiskSpaceLow(from));
  EXPECT_FALSE(LocalPathGuard::IsLink(from));
  EXPECT_TRUE(SyncHelper::IsFolderEmpty(folder));
  EXPECT_TRUE(SyncHelper::MoveWithoutReplace(from, to));
  EXPECT_EQ(dorvtest::ReadFile(m_root / "b.txt"), "x");

  EXPECT_EQ(from.getCharPointer().getAddress(), fromText);
  EXPECT_EQ(to.getCharPointer().getAddress(), toText);
  EXPECT_EQ(folder.getCharPointer().getAddress(), folderText);
}

// The line of each change the pull queues is a routine one, with its level word.
TEST_F(SyncHelperTest, ADownloadFromTheServerIsLoggedAsARoutineLine) {
  SyncHelper::LogDownloadFromServer(7, "level.txt", "1", "1|2", "0");
  std::ifstream log(dorvtest::AppDataFolder() / "dorv.log");
  int found = 0;
  for (std::string line; std::getline(log, line);) {
    if (line.find("Download From Server,Type is 0,fileName is level.txt,VersionValue is 1|2,Op is 1,Id is 7") ==
        std::string::npos)
      continue;
    ++found;
    EXPECT_EQ(line.rfind("NormalLog: [", 0), 0u) << line;
  }
  EXPECT_EQ(found, 1);
}

TEST_F(SyncHelperTest, FoldersAndFreeSpace) {
  std::filesystem::create_directories((m_root.path() / "empty").string());
  EXPECT_TRUE(SyncHelper::IsFolderEmpty(Local("empty")));
  dorvtest::WriteFile(m_root / "empty" / "x", "x");
  EXPECT_FALSE(SyncHelper::IsFolderEmpty(Local("empty")));
  EXPECT_FALSE(SyncHelper::IsFolderEmpty(""));
  EXPECT_EQ(dorvtest::CountLogLines("sFolderPath is Empty"), 1);

  EXPECT_FALSE(SyncHelper::IsDiskSpaceLow(""));
  ULARGE_INTEGER free{};
  ASSERT_TRUE(GetDiskFreeSpaceExW(Local("").toWideCharPointer(), &free, nullptr, nullptr));
  // A download into a folder that is still to be made is measured on its volume.
  EXPECT_EQ(SyncHelper::IsDiskSpaceLow(Local("new/deeper/file.bin")),
            static_cast<juce::int64>(free.QuadPart) < SyncHelper::kLowDiskSpaceBytes);
}

TEST_F(SyncHelperTest, PerUserFilesAndTheStagingFolder) {
  const juce::String folder = SyncHelper::GetUserFolder("bob@example.com");
  EXPECT_TRUE(folder.endsWith("/users/bob@example.com/"));
  EXPECT_TRUE(folder.startsWith(juce::String(dorvtest::AppDataFolder().string())));
  EXPECT_EQ(SyncHelper::GetUserDBPath("bob@example.com"), folder + "user.db");
  // The test main moves staging out of the shared program folder.
  const std::string moved = std::getenv("DORV_STAGING_DIR");
  // Downloads in flight are the user's alone: a folder an earlier run left
  // open to others is closed.
  std::filesystem::create_directories(moved);
  ::chmod(moved.c_str(), 0755);
  EXPECT_EQ(SyncHelper::GetDownloadTempDirectory(), juce::String(moved) + "/");
  struct stat info {};
  ASSERT_EQ(::stat(moved.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  unsetenv("DORV_STAGING_DIR");
  const juce::String temp = SyncHelper::GetDownloadTempDirectory();
  setenv("DORV_STAGING_DIR", moved.c_str(), 1);
  EXPECT_TRUE(temp.endsWith("/temp/"));
  EXPECT_TRUE(juce::File(temp).isDirectory());
}

TEST_F(SyncHelperTest, AFileTooBigIsReportedToTheWindowsAndListedAmongTheTips) {
  UserConfigInfo config;
  config.UC_FileSizeLimit = 3 * 1048576 + 5;
  GetAccountData()->SetUserConfig(config);
  SyncHelper::ReportFileTooBig(Local("big.iso"));
  auto events = m_sink.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, SNT_FILE_TOO_BIG);
  EXPECT_EQ(events[0].a, Local("big.iso"));
  EXPECT_EQ(events[0].b, "3");
  ASSERT_EQ(m_sink.PathStates().size(), 1u);
  EXPECT_EQ(m_sink.PathStates()[0].second, SYNC_PATH_FAILED);
  auto tips = GetGlobalContext()->GetTipList()->GetEntries();
  ASSERT_EQ(tips.size(), 1u);
  EXPECT_EQ(tips.front().m_nKind, TIP_FILE_TOO_BIG);

  GetSyncLogic()->SetNotifyUI(nullptr);  // without windows only the tip is kept
  SyncHelper::ReportFileTooBig(Local("other.iso"));
  EXPECT_EQ(m_sink.Events().size(), 1u);
  EXPECT_EQ(GetGlobalContext()->GetTipList()->GetCount(), 2);
}

TEST_F(SyncHelperTest, AnIdleEngineForgetsItsTransfersAndShowsTheRootsState) {
  SyncStatusTracker* tracker = GetSyncStatusTracker();
  tracker->m_nEngineState = SyncStatusTracker::ENGINE_RUNNING;
  tracker->AddUpFile(Local("a"), 10);
  m_calls.idle = false;
  SyncHelper::RefreshTrayWhenIdle();
  EXPECT_EQ(tracker->m_nTransferState, SyncStatusTracker::TRANSFER_UP);
  m_calls.idle = true;
  m_calls.rootStatus = 3;
  m_sink.Forget();
  SyncHelper::RefreshTrayWhenIdle();
  EXPECT_EQ(tracker->m_nTransferState, SyncStatusTracker::TRANSFER_IDLE);
  EXPECT_EQ(tracker->GetUpFigures().fileCount, 0);
  EXPECT_EQ(tracker->m_nSyncState, SyncStatusTracker::SYNC_ERROR);
  ASSERT_FALSE(m_sink.TrayIcons().empty());
  EXPECT_EQ(m_sink.TrayIcons().back(), TRAY_ERROR);

  // Idle with paths still marked as syncing: nothing syncs, the tray says so.
  m_calls.rootStatus = 2;
  SyncHelper::RefreshTrayWhenIdle();
  EXPECT_EQ(tracker->m_nSyncState, SyncStatusTracker::SYNC_SYNCED);
  EXPECT_EQ(m_sink.TrayIcons().back(), TRAY_SYNCED);
}

}  // namespace
