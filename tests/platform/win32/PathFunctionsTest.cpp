/*
 * Exercises the path helpers, the shell change-notice log and the private profile-string functions
 * against real files in a temporary folder. The shell notice tests empty the shared log before and
 * after use, because it persists from one test to the next. ProfileStringsTest reads through Get,
 * which returns exactly the count of characters the call reports, so embedded NUL separators and
 * truncation stay visible to the checks.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "TempDir.h"
#include "win32/Windows.h"

namespace {

std::wstring W(const std::filesystem::path& path) { return path.wstring(); }

TEST(PathFunctionsTest, DirectoryEmptyOnlyForAFolderWithoutEntries) {
  dorvtest::TempDir dir;
  std::filesystem::create_directories(dir / "empty");
  // A folder whose only entry has a dot name is still not empty; a file, a missing path and an
  // empty string all answer false.
  dorvtest::WriteFile(dir / "full" / ".hidden", "x");
  dorvtest::WriteFile(dir / "file.txt", "x");
  EXPECT_TRUE(PathIsDirectoryEmptyW(W(dir / "empty").c_str()));
  EXPECT_FALSE(PathIsDirectoryEmptyW(W(dir / "full").c_str()));
  EXPECT_FALSE(PathIsDirectoryEmptyW(W(dir / "file.txt").c_str()));
  EXPECT_FALSE(PathIsDirectoryEmptyW(W(dir / "missing").c_str()));
  EXPECT_FALSE(PathIsDirectoryEmptyW(L""));
}

TEST(PathFunctionsTest, FreeSpaceOfAPathNotMadeYetIsItsNearestFoldersVolume) {
  dorvtest::TempDir dir;
  ULARGE_INTEGER atFolder{}, atMissing{};
  ASSERT_TRUE(GetDiskFreeSpaceExW(W(dir.path()).c_str(), &atFolder, nullptr, nullptr));
  // Neither the file nor its two parent folders exist, so the answer has to come from the nearest
  // folder that does, which is the temporary one.
  ASSERT_TRUE(win32::GetFreeSpaceOfPath(W(dir / "not" / "yet" / "file.bin").c_str(), &atMissing));
  // The same volume; other programs may write meanwhile, so allow some drift.
  EXPECT_NEAR(static_cast<double>(atMissing.QuadPart), static_cast<double>(atFolder.QuadPart), 64.0 * 1048576);
  EXPECT_GT(atMissing.QuadPart, 0u);
}

TEST(ShellChangeNotifyTest, NoticesAreRecordedWithTheirPaths) {
  // The log is shared across the process, so it is emptied before counting.
  win32::ClearShellNotifications();
  SHChangeNotify(SHCNE_UPDATEITEM, SHCNF_PATHW | SHCNF_FLUSHNOWAIT, L"/root/a.txt", nullptr);
  // The ANSI form is given multibyte bytes, and the expected wide path below shows how they are
  // converted; the second path goes into path2.
  SHChangeNotify(SHCNE_RENAMEITEM, SHCNF_PATHA, "/root/\xE4\xB8\xAD.txt", "/root/b.txt");
  std::vector<win32::ShellNotification> changes = win32::ShellNotifications();
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].event, SHCNE_UPDATEITEM);
  EXPECT_EQ(changes[0].path1, L"/root/a.txt");
  // Without a second path, path2 comes back empty.
  EXPECT_EQ(changes[0].path2, L"");
  EXPECT_EQ(changes[1].path1, L"/root/\x4E2D.txt");
  EXPECT_EQ(changes[1].path2, L"/root/b.txt");
  win32::ClearShellNotifications();
  EXPECT_TRUE(win32::ShellNotifications().empty());
}

TEST(ShellChangeNotifyTest, OnlyTheNewestNoticesAreKept) {
  win32::ClearShellNotifications();
  // 5000 notices against a limit of 4096: the oldest 5000 - 4096 = 904 are dropped, so the first
  // one kept is number 904.
  for (int i = 0; i < 5000; ++i) {
    std::wstring path = L"/root/" + std::to_wstring(i);
    SHChangeNotify(SHCNE_UPDATEITEM, SHCNF_PATHW, path.c_str(), nullptr);
  }
  std::vector<win32::ShellNotification> changes = win32::ShellNotifications();
  ASSERT_EQ(changes.size(), 4096u);
  EXPECT_EQ(changes.front().path1, L"/root/904");
  EXPECT_EQ(changes.back().path1, L"/root/4999");
  win32::ClearShellNotifications();
}

class ProfileStringsTest : public ::testing::Test {
 protected:
  dorvtest::TempDir m_dir;
  std::wstring m_file = W(m_dir / "desktop.ini");

  // Returns exactly n characters so that list results keep their NUL separators; the 256-character
  // buffer bounds every read.
  std::wstring Get(const wchar_t* section, const wchar_t* key, const wchar_t* fallback = L"none") {
    wchar_t buffer[256];
    DWORD n = GetPrivateProfileStringW(section, key, fallback, buffer, 256, m_file.c_str());
    return std::wstring(buffer, n);
  }
};

TEST_F(ProfileStringsTest, WritesCreateTheFileAndReadBackWithoutRegardToCase) {
  ASSERT_TRUE(WritePrivateProfileStringW(L".ShellClassInfo", L"IconResource", L"/app/icon.ico,0", m_file.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(L".ShellClassInfo", L"InfoTip", L"同步文件夹", m_file.c_str()));
  // The same section and key written in another case replace the value; the file keeps the section
  // header of the first write but takes the key name of this one.
  ASSERT_TRUE(WritePrivateProfileStringW(L".shellclassinfo", L"iconresource", L"/app/other.ico,1", m_file.c_str()));
  EXPECT_EQ(Get(L".SHELLCLASSINFO", L"IconResource"), L"/app/other.ico,1");
  EXPECT_EQ(Get(L".ShellClassInfo", L"InfoTip"), L"同步文件夹");
  // Trailing spaces of the default are cut off.
  EXPECT_EQ(Get(L".ShellClassInfo", L"Missing", L"fallback  "), L"fallback");
  EXPECT_EQ(Get(L"NoSection", L"InfoTip"), L"none");
  // Every line ends in CRLF.
  EXPECT_EQ(dorvtest::ReadFile(m_dir / "desktop.ini"),
            "[.ShellClassInfo]\r\niconresource=/app/other.ico,1\r\nInfoTip=\xE5\x90\x8C\xE6\xAD\xA5\xE6\x96\x87"
            "\xE4\xBB\xB6\xE5\xA4\xB9\r\n");
}

TEST_F(ProfileStringsTest, KeepsOtherSectionsAndRemovesKeysAndSections) {
  dorvtest::WriteFile(m_dir / "desktop.ini", "; comment\n[A]\nx = \"quoted\" \n\n[B]\ny=2\n");
  // On reading, the spaces around the equals sign and the quotes around the value are stripped.
  EXPECT_EQ(Get(L"A", L"x"), L"quoted");
  ASSERT_TRUE(WritePrivateProfileStringW(L"A", L"z", L"3", m_file.c_str()));
  // A null value removes just the key; a null key below removes the whole section.
  ASSERT_TRUE(WritePrivateProfileStringW(L"B", L"y", nullptr, m_file.c_str()));
  // The new key goes after the section's last key, before its blank line; untouched lines keep
  // their text, but LF becomes CRLF.
  EXPECT_EQ(dorvtest::ReadFile(m_dir / "desktop.ini"), "; comment\r\n[A]\r\nx = \"quoted\" \r\nz=3\r\n\r\n[B]\r\n");
  ASSERT_TRUE(WritePrivateProfileStringW(L"A", nullptr, nullptr, m_file.c_str()));
  // Removing section A took its header, its keys and the blank line after them, while the comment
  // line stays.
  EXPECT_EQ(dorvtest::ReadFile(m_dir / "desktop.ini"), "; comment\r\n[B]\r\n");
}

TEST_F(ProfileStringsTest, AWriteMakesAFileOfTheUsersAloneAndFollowsNoPlantedLink) {
  const std::filesystem::path victim = m_dir / "victim";
  dorvtest::WriteFile(victim, "untouched");
  // A link under the name the writer uses for its temporary file.
  std::filesystem::create_symlink(victim, m_dir / ("~desktop.ini." + std::to_string(getpid()) + ".tmp"));
  // A umask of 022 would let group and others read; the file must still end up readable and
  // writable by its owner only.
  const mode_t old = umask(022);
  const bool written = WritePrivateProfileStringW(L"A", L"k", L"v", m_file.c_str());
  umask(old);
  ASSERT_TRUE(written);
  // The write did not go through the planted link, so the link's target is unchanged.
  EXPECT_EQ(dorvtest::ReadFile(victim), "untouched");
  EXPECT_EQ(std::filesystem::status(m_dir / "desktop.ini").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(ProfileStringsTest, ListsNamesAndCutsToTheBuffer) {
  dorvtest::WriteFile(m_dir / "desktop.ini", "[One]\na=1\nbb=2\n[Two]\n");
  wchar_t buffer[16];
  DWORD n = GetPrivateProfileStringW(nullptr, nullptr, L"", buffer, 16, m_file.c_str());
  // A null section lists the section names, each ended by a NUL; n = 8 counts them but not the
  // final terminator, which sits at buffer[n].
  EXPECT_EQ(std::wstring(buffer, n), std::wstring(L"One\0Two\0", 8));
  EXPECT_EQ(buffer[n], L'\0');
  n = GetPrivateProfileStringW(L"One", nullptr, L"", buffer, 16, m_file.c_str());
  EXPECT_EQ(std::wstring(buffer, n), std::wstring(L"a\0bb\0", 5));
  // A one-character buffer has room only for the terminator, so nothing is copied and 0 is
  // returned.
  n = GetPrivateProfileStringW(L"One", L"bb", L"", buffer, 1, m_file.c_str());
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(buffer[0], L'\0');
  wchar_t small[4];
  n = GetPrivateProfileStringW(nullptr, nullptr, L"", small, 4, m_file.c_str());
  // The full list needs 9 characters; with only 4, the count returned is 4 - 2 = 2, the result for
  // a cut list.
  EXPECT_EQ(n, 2u);
}

TEST_F(ProfileStringsTest, AMissingFolderIsReportedAndNothingIsMade) {
  std::wstring file = W(m_dir / "missing" / "desktop.ini");
  // The folder is not made so that the write can succeed, and the error reports a missing path.
  EXPECT_FALSE(WritePrivateProfileStringW(L"A", L"b", L"c", file.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(std::filesystem::exists(m_dir / "missing"));
}

}  // namespace
