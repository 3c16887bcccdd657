/*
 * Carries out the row statements on FileList and FolderList. Most go straight through
 * DBManagerBase::ExecSQLUser with bound values and a row reader from FileDBManager or
 * FolderDBManager, while id lookups, root reads and writes go through the managers the global
 * context holds. A row counts as found when the reader leaves the record's id other than -1.
 * Folder-wide deletes and prefix rewrites build the folder path plus a separator and compare a
 * substring of exactly that length, one statement per table. SaveSyncFileData and
 * SaveSyncFolderData fill blank accounts before a REPLACE.
 */
#include "client/sync/records/SyncFileDataManager.h"

#include "client/core/account/AccountData.h"
#include "client/core/context/GlobalContext.h"
#include "client/core/db/DBManagerBase.h"
#include "client/core/db/FileDBManager.h"
#include "client/core/db/FolderDBManager.h"
#include "common/PathText.h"

namespace {

// Null when there is no global context; callers then report not found or false.
FileDBManager* FileManager() {
  GlobalContext* context = GetGlobalContext();
  return context ? context->m_pFileDBManager.get() : nullptr;
}

FolderDBManager* FolderManager() {
  GlobalContext* context = GetGlobalContext();
  return context ? context->m_pFolderDBManager.get() : nullptr;
}

bool Run(const DBStatement& statement) { return DBManagerBase::ExecSQLUser(nullptr, nullptr, statement) == 0; }

// "substr(column, 1, length(?)) = ?" with the prefix bound twice: an exact,
// case-sensitive test that the column begins with the prefix.
juce::String PrefixTest(const char* column) {
  // With prefix "/a/" (length 3), "/a/x" yields substr "/a/" and matches, while "/ab/x" yields
  // "/ab" and does not.
  return juce::String("substr(") + column + ", 1, length(?)) = ?";
}

bool DeleteBelow(const char* table, const char* column, const juce::String& prefix) {
  DBStatement statement(juce::String("DELETE FROM ") + table + " WHERE " + PrefixTest(column));
  statement.Bind(prefix).Bind(prefix);
  return Run(statement);
}

bool RewritePrefix(const char* table, const char* column, const juce::String& oldPrefix,
                   const juce::String& newPrefix) {
  // Placeholders bind in order: the new prefix, the old prefix for its length, then the old prefix
  // twice for the test. With old "/a/" and new "/b/", "/a/c/a/f" keeps "c/a/f" from position 4 and
  // becomes "/b/c/a/f"; the later "/a/" stays.
  DBStatement statement(juce::String("UPDATE ") + table + " SET " + column + " = ? || substr(" + column +
                        ", length(?) + 1) WHERE " + PrefixTest(column));
  statement.Bind(newPrefix).Bind(oldPrefix).Bind(oldPrefix).Bind(oldPrefix);
  return Run(statement);
}

juce::String SignedInAccount() { return GetAccountData()->GetAccount(); }

}  // namespace

bool SyncFileDataManager::SelectSyncFileData(const juce::String& path, SyncFileData& row) {
  DBStatement statement("SELECT * FROM FileList WHERE FilePath = ? LIMIT 1");
  statement.Bind(path);
  // LIMIT 1 takes whichever matching row SQLite returns first when several hold the path.
  return DBManagerBase::ExecSQLUser(&row, FileDBManager::ReadFileRow, statement) == 0 && row.m_FileID != -1;
}

bool SyncFileDataManager::IsFileInDB(const juce::String& path) {
  SyncFileData row;
  return SelectSyncFileData(path, row);
}

bool SyncFileDataManager::DeleteFileByID(juce::int64 id) {
  DBStatement statement("DELETE FROM FileList WHERE FileID = ?");
  statement.Bind(id);
  return Run(statement);
}

bool SyncFileDataManager::DeleteFileByPath(const juce::String& path) {
  // The row that holds the path goes, also when its parent id names a folder
  // no longer there (the service deleted it and a folder of its name was
  // made anew): the path would find that row again.
  SyncFileData row;
  // True only when a row was found by path and its delete succeeded.
  const bool held = SelectSyncFileData(path, row) && DeleteFileByID(row.m_FileID);
  SyncFolderData folder;
  FileDBManager* files = FileManager();
  // A second delete by file name inside the parent folder's current row also catches a row whose
  // FilePath differs but whose name and parent match. Either delete succeeding gives true. Without
  // a FileDBManager or a parent row, only the first result counts.
  if (!files || !SelectSyncFolderData(Common::String_GetParentPath(path), folder)) return held;
  return files->DeleteFileByName(Common::String_GetFileName(path), folder.m_FolderID) == 0 || held;
}

std::vector<juce::String> SyncFileDataManager::FilePathsWithContent(const juce::String& md5) {
  std::vector<SyncFileData> rows;
  DBStatement statement("SELECT * FROM FileList WHERE lower(Md5) = lower(?)");
  statement.Bind(md5);
  std::vector<juce::String> paths;
  // An empty digest returns no paths before the statement runs, so rows with an empty Md5 are
  // never listed. lower() on both sides makes the match ignore case.
  if (md5.isEmpty() || DBManagerBase::ExecSQLUser(&rows, FileDBManager::ReadFileList, statement) != 0) return paths;
  for (const SyncFileData& row : rows) paths.push_back(row.m_FilePath);
  return paths;
}

bool SyncFileDataManager::SelectPartlySyncFileData(const juce::String& path, PartlySyncFileData& data) {
  FileDBManager* files = FileManager();
  SyncFileData row;
  // A nonzero result or an id of -1 counts as not found, and data is left untouched.
  if (!files || files->SelectFileByPath(path, row) != 0 || row.m_FileID == -1) return false;
  data.m_FileID = row.m_FileID;
  data.m_ParentID = row.m_ParentID;
  data.m_Md5 = row.m_Md5;
  return true;
}

juce::String SyncFileDataManager::GetFilePathByID(juce::int64 id) {
  FileDBManager* files = FileManager();
  SyncFileData row;
  if (!files || files->SelectFileByID(id, row) != 0 || row.m_FileID == -1) return {};
  return row.m_FilePath;
}

bool SyncFileDataManager::SelectSyncFolderData(const juce::String& path, SyncFolderData& row) {
  DBStatement statement("SELECT * FROM FolderList WHERE FolderPath = ? LIMIT 1");
  statement.Bind(path);
  return DBManagerBase::ExecSQLUser(&row, FolderDBManager::ReadFolderRow, statement) == 0 && row.m_FolderID != -1;
}

bool SyncFileDataManager::IsFolderInDB(const juce::String& path) {
  SyncFolderData row;
  return SelectSyncFolderData(path, row);
}

bool SyncFileDataManager::SelectSyncFolderDataByID(juce::int64 id, SyncFolderData& row) {
  FolderDBManager* folders = FolderManager();
  return folders && folders->SelectFolderByID(id, row) == 0 && row.m_FolderID != -1;
}

bool SyncFileDataManager::DeleteFolderByID(juce::int64 id) {
  DBStatement statement("DELETE FROM FolderList WHERE FolderID = ?");
  statement.Bind(id);
  return Run(statement);
}

bool SyncFileDataManager::DeleteFolderByPath(const juce::String& path) {
  SyncFolderData row;
  // False both when no row holds the path and when the row exists but its delete fails.
  return SelectSyncFolderData(path, row) && DeleteFolderByID(row.m_FolderID);
}

juce::String SyncFileDataManager::GetFolderPathByID(juce::int64 id) {
  SyncFolderData row;
  return SelectSyncFolderDataByID(id, row) ? row.m_FolderPath : juce::String();
}

bool SyncFileDataManager::SelectRootFolderData(SyncFolderData& row, juce::String& versionText) {
  FolderDBManager* folders = FolderManager();
  return folders && folders->SelectRootFolder(row, versionText) == 0;
}

bool SyncFileDataManager::DeleteFolderContents(juce::int64 folderID) {
  const juce::String path = GetFolderPathByID(folderID);
  // An unknown id gives an empty path and false before anything is deleted. Otherwise the prefix
  // would be the separator alone and would match every path that begins with it.
  if (path.isEmpty()) return false;
  const juce::String prefix = path + juce::String::charToString(Common::kPathSeparator);
  return DeleteBelow("FolderList", "FolderPath", prefix) && DeleteBelow("FileList", "FilePath", prefix);
}

bool SyncFileDataManager::DeleteFolderContents(juce::int64 folderID,
                                               const std::function<bool(const SyncFileData&)>& keep) {
  const juce::String path = GetFolderPathByID(folderID);
  std::vector<SyncFileData> files;
  // File rows are read before anything goes, so keep sees every file below, nested ones included,
  // because SelectFilesBelow tests by path only.
  if (path.isEmpty() || !SelectFilesBelow(path, files)) return false;
  // Every folder row below goes regardless of keep, so a kept file's parent folder row may be
  // gone.
  if (!DeleteBelow("FolderList", "FolderPath", path + juce::String::charToString(Common::kPathSeparator))) return false;
  bool ok = true;
  for (const SyncFileData& file : files)
    if (!keep(file)) ok = DeleteFileByID(file.m_FileID) && ok;
  return ok;
}

bool SyncFileDataManager::SelectFilesBelow(const juce::String& folderPath, std::vector<SyncFileData>& rows) {
  // An empty path is refused rather than testing a prefix of the separator alone.
  if (folderPath.isEmpty()) return false;
  const juce::String prefix = folderPath + juce::String::charToString(Common::kPathSeparator);
  DBStatement statement("SELECT * FROM FileList WHERE " + PrefixTest("FilePath"));
  statement.Bind(prefix).Bind(prefix);
  return DBManagerBase::ExecSQLUser(&rows, FileDBManager::ReadFileList, statement) == 0;
}

bool SyncFileDataManager::ReplacePathPrefix(const juce::String& oldPrefix, const juce::String& newPrefix) {
  if (oldPrefix.isEmpty()) return false;  // would rewrite every row
  return RewritePrefix("FolderList", "FolderPath", oldPrefix, newPrefix) &&
         RewritePrefix("FileList", "FilePath", oldPrefix, newPrefix);
}

bool SyncFileDataManager::SelectFolderIDs(const juce::String& path, PartlySyncFileData& data) {
  SyncFolderData row;
  // Only two columns are read; m_FolderID still at -1 afterwards means no row.
  DBStatement statement("SELECT FolderID,ParentID FROM FolderList WHERE FolderPath = ? LIMIT 1");
  statement.Bind(path);
  if (DBManagerBase::ExecSQLUser(&row, FolderDBManager::ReadFolderRow, statement) != 0 || row.m_FolderID == -1)
    return false;
  data.m_FileID = row.m_FolderID;
  data.m_ParentID = row.m_ParentID;
  return true;
}

bool SaveSyncFileData(SyncFileData& row) {
  FileDBManager* files = FileManager();
  if (!files) return false;
  // The signed-in account is fetched once, and only when at least one of the fields is blank.
  if (row.m_OwnerAccount.isEmpty() || row.m_CreatorAccount.isEmpty()) {
    const juce::String account = SignedInAccount();
    if (row.m_OwnerAccount.isEmpty()) row.m_OwnerAccount = account;
    if (row.m_CreatorAccount.isEmpty()) row.m_CreatorAccount = account;
  }
  // The filled accounts stay in the caller's row whether or not the write succeeds, since it is
  // passed by reference.
  return files->ReplaceFile(row) == 0;
}

bool SaveSyncFolderData(SyncFolderData& row) {
  FolderDBManager* folders = FolderManager();
  if (!folders) return false;
  if (row.m_OwnerAccount.isEmpty()) row.m_OwnerAccount = SignedInAccount();
  return folders->ReplaceFolder(row) == 0;
}
