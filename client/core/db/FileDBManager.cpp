/*
 * Maps the FileList table's columns onto SyncFileData fields in one shared list and uses it both
 * to read result rows and to bind a whole row for replacing. Queries bind their values through
 * DBStatement placeholders and run through ExecSQLUser, with ReadFileRow filling one record or
 * ReadFileList appending to a vector for each row. Create, exist and drop go to the base class on
 * the user database with DBTables::FileList().
 */
#include "client/core/db/FileDBManager.h"

#include "client/core/db/DBRecordColumns.h"
#include "client/core/db/DBTables.h"

namespace {

const DBColumns<SyncFileData>& FileColumns() {
  using R = SyncFileData;
  // A function-local static, built on the first call and then shared: every reader and ReplaceFile
  // use this one list, so a field added here is seen by all of them.
  static const DBColumns<R> columns{
      {"FileID", &R::m_FileID},
      {"FilePath", &R::m_FilePath},
      {"FileType", &R::m_FileType},
      {"FileStatus", &R::m_FileStatus},
      {"FileMeno", &R::m_FileMeno},
      {"UpdateTime", &R::m_UpdateTime},
      {"CreateTime", &R::m_CreateTime},
      {"OwnerID", &R::m_OwnerID},
      {"OwnerAccount", &R::m_OwnerAccount},
      {"CreateID", &R::m_CreateID},
      {"CreatorAccount", &R::m_CreatorAccount},
      {"ParentID", &R::m_ParentID},
      {"FileName", &R::m_FileName},
      {"VersionValue", &R::m_VersionValue},
      {"VersionType", &R::m_VersionType},
      {"DocType", &R::m_DocType},
      {"Md5", &R::m_Md5},
      {"FileSize", &R::m_FileSize},
      {"URL", &R::m_URL},
      {"SizeLimit", &R::m_SizeLimit},
      {"RenewLimit", &R::m_RenewLimit},
      {"Duration", &R::m_Duration},
  };
  return columns;
}

}  // namespace

int FileDBManager::CreateDBTable() { return CreateTable(Database::User, DBTables::FileList()); }
bool FileDBManager::IsDBTableExist() { return TableExists(Database::User, DBTables::FileList()); }
int FileDBManager::DropDBTable() { return DropTable(Database::User, DBTables::FileList()); }

int FileDBManager::ReadFileRow(void* context, int count, char** values, char** names) {
  // Per the header, a nonzero result stops the statement, so a call with no target reads nothing.
  if (context == nullptr) return 1;
  ReadRecord(*static_cast<SyncFileData*>(context), FileColumns(), count, values, names);
  return 0;
}

int FileDBManager::ReadFileList(void* context, int count, char** values, char** names) {
  if (context == nullptr) return 1;
  // A fresh record for each row: columns the row lacks keep SyncFileData's defaults instead of the
  // previous row's values.
  SyncFileData row;
  ReadRecord(row, FileColumns(), count, values, names);
  // Appends without clearing, so rows from earlier calls stay in the caller's vector.
  static_cast<std::vector<SyncFileData>*>(context)->push_back(row);
  return 0;
}

int FileDBManager::SelectFileByID(juce::int64 id, SyncFileData& row) {
  // -1 is the "no row" id, so it is refused before any query runs.
  if (id == -1) return 1;
  DBStatement statement("SELECT * FROM FileList WHERE FileID = ? LIMIT 1");
  statement.Bind(id);
  return ExecSQLUser(&row, ReadFileRow, statement);
}

int FileDBManager::SelectFileByPath(const juce::String& path, SyncFileData& row) {
  if (path.isEmpty()) return 1;
  // Only these three columns are selected, so the row's other fields keep whatever the caller had
  // in them.
  DBStatement statement("SELECT FileID,ParentID,Md5 FROM FileList WHERE FilePath = ? LIMIT 1");
  statement.Bind(path);
  return ExecSQLUser(&row, ReadFileRow, statement);
}

int FileDBManager::ReplaceFile(const SyncFileData& row) {
  // Built from the table's description once, on the first call, and reused afterwards.
  static const juce::String sql = DBTables::ReplaceSQL(DBTables::FileList());
  DBStatement statement(sql);
  BindRecord(statement, row, FileColumns());
  // No reader is given because the statement returns no rows.
  return ExecSQLUser(nullptr, nullptr, statement);
}

int FileDBManager::DeleteFileByName(const juce::String& name, juce::int64 parentID) {
  DBStatement statement("DELETE FROM FileList WHERE FileName = ? AND ParentID = ?");
  // Bound in placeholder order: name goes to FileName, then parentID to ParentID.
  statement.Bind(name).Bind(parentID);
  return ExecSQLUser(nullptr, nullptr, statement);
}

int FileDBManager::SelectFilesByParentID(juce::int64 id, std::vector<SyncFileData>& list) {
  if (id == -1) return 1;
  DBStatement statement("SELECT * FROM FileList WHERE ParentID = ?");
  statement.Bind(id);
  return ExecSQLUser(&list, ReadFileList, statement);
}

int FileDBManager::SelectFilesByPath(const juce::String& path, std::vector<SyncFileData>& list) {
  if (path.isEmpty()) return 1;
  DBStatement statement("SELECT * FROM FileList WHERE FilePath = ?");
  statement.Bind(path);
  return ExecSQLUser(&list, ReadFileList, statement);
}
