#include "client/sync/ops/up/UpSyncDeleteFolderOp.h"

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <set>

#include "client/sync/LocalPathGuard.h"

#include "client/core/LogWriter.h"
#include "client/core/context/GlobalContext.h"
#include "client/core/db/FileDBManager.h"
#include "client/core/db/FolderDBManager.h"
#include "client/core/tasks/FileTasks.h"
#include "client/core/tasks/FolderTasks.h"
#include "client/sync/SyncEngineLinks.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/SyncLogic.h"
#include "client/sync/ops/up/UpDeleteFailure.h"
#include "client/sync/ops/up/UpErrorCodes.h"
#include "client/sync/ops/up/OwnChangesBound.h"
#include "client/sync/ops/up/ServiceFolderNames.h"
#include "client/sync/ops/up/UpRequest.h"
#include "client/sync/records/OwedFullPull.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/records/SyncRootFolder.h"
#include "client/sync/tasks/UpSyncTask.h"
#include "common/PathText.h"

namespace {

// delDir's reply type when items newer than the request's version stayed.
constexpr int kSomeItemsKept = 1;
// About a minute of turns of the waiting queue.
constexpr int kMaxPullWaits = 20;

}  // namespace

int UpSyncDeleteFolderOp::Execute_SyncOperation() {
  UpSyncTask* task = Task();
  if (!task || task->m_bCancelled.load()) {
    WriteMessageLog(ErrorLog, "UpSyncDeleteFolderOp::Execute_SyncOperation UpSyncTask Cancel");
    return SYNC_RESULT_CANCEL;
  }
  // Sent, it would take the folder off the service with what it holds; the
  // row at the old path, should there be one, is another folder's.
  if (TakenOnByItsAddition(*task)) {
    WriteMessageLog(KeyPoint, "Up Delete Folder: the folder went on as itself to " + task->m_sMovedTo +
                                  ", nothing to remove, Path is " + task->m_sPath);
    return SYNC_RESULT_CANCEL;
  }
  SyncFolderData row;
  const bool atPath = SyncFileDataManager::SelectSyncFolderData(task->m_sPath, row);
  // The row at the path is of another folder than the one this removal was
  // queued for (a folder renamed here took the name, and the removal was
  // carried along to where the service put that folder): the removal follows
  // its own folder's rows. Sent for the row at the path, it would take the
  // folder standing there off the service.
  if (atPath && task->m_nID > 0 && row.m_FolderID > 0 && row.m_FolderID != task->m_nID) {
    SyncFolderData own;
    if (FollowRowElsewhere(*task, own)) row = own;
  }
  if (!atPath && !FollowRowElsewhere(*task, row)) {
    WriteMessageLog(ErrorLog, "Up Delete Folder Error, SelectFolderSyncData from db is false, Path is " + task->m_sPath);
    return SYNC_RESULT_CANCEL;
  }
  const juce::String& path = task->m_sPath;
  m_nFolderID = row.m_FolderID;
  m_sFolderVersion = row.m_VersionValue;
  if (m_nFolderID == 0) {
    WriteMessageLog(ErrorLog, "Up Delete Folder Error,folder id is 0, Path is " + path);
    return SYNC_RESULT_ERROR_REMOVE;
  }
  WriteMessageLog(KeyPoint, "Folder Version: " + row.m_VersionValue);
  const juce::String global = SyncRootFolder::GetInstance()->GetGlobalVersion();
  m_sBound = global;
  WriteMessageLog(KeyPoint, "Global Version: " + global);
  WriteMessageLog(KeyPoint, "Folder ID is : " + juce::String(m_nFolderID));
  // The service deletes only what it changed up to the version sent. A folder
  // this computer made or renamed itself (it or one below it) carries a newer
  // version until the pull brings the service's report of that change back:
  // sent now, the delete would leave the folder there for good.
  // The stored version can stay behind for good (a pulled change that could
  // not be applied here holds it until the next start): after a while the
  // delete goes with it, the service keeps what is newer, and the pull that
  // follows brings that back rather than leaving the engine waiting.
  // Nor does it wait for a pull that itself waits for this removal: a pulled
  // change of the folder or of an item in it (another device's move of the
  // folder, a file added there) finds the folder gone here and waits for
  // the removal to go up first, and the pull ends only with it. Each would
  // wait for the other until the waits ran out, and every change listed
  // behind it stayed out meanwhile.
  if (SyncHelper::CompareVersionValue(NewestFolderVersion(row), global) > 0) {
    const auto pullWaits = GetSyncEngineLinks().isPullWaitingForChangeAt;
    const bool pullHeld = pullWaits && pullWaits(path);
    if (!pullHeld && ++task->m_nPullWaits <= kMaxPullWaits) {
      WriteMessageLog(KeyPoint, "Up Delete Folder waits for the pull of its own newer version, Path is " + path);
      NoteWhatTheRemovalSaw(*task, row, global);
      task->m_nWaitReason = UP_WAIT_FOR_PULL;
      m_bWaitsForPull = true;
      return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
    }
    if (pullHeld)
      WriteMessageLog(KeyPoint, "Up Delete Folder: the pull waits for it in turn, it goes now, Path is " + path);
    else
      WriteMessageLog(KeyPoint, "Up Delete Folder waited long enough for the pull, it goes now, Path is " + path);
    // Its own changes go with it: the last pull's version would keep the
    // folder whole on the service, with the files uploaded into it.
    m_sBound = OwnChangesBound::Find(*m_pRequestHeader, m_nFolderID, global);
    if (m_sBound != global)
      WriteMessageLog(KeyPoint, "Up Delete Folder takes this computer's own changes up to " + m_sBound);
  }
  std::vector<OverwrittenFile> unanswered;
  AddUnansweredUploads(unanswered);
  const juce::String bound = OwnChangesBound::BeforeUnseen(*m_pRequestHeader, m_nFolderID, m_sBound, unanswered);
  if (bound != m_sBound) {
    WriteMessageLog(KeyPoint, "Up Delete Folder keeps a change below it this computer never had, it goes with " +
                                  bound + ", Path is " + path);
    m_sBound = bound;
    m_bSparesUnseen = true;
  }
  // While it waited, this computer may have put items into the folder on the
  // service (a change still naming the folder's old place moved or wrote
  // them in), and the pull brought those changes back: they are newer than
  // anything the removal knew gone, and they stay, with the folder.
  const juce::String saw = WhatTheRemovalSaw(*task, m_nFolderID);
  const bool sinceKept = saw.isNotEmpty() && SyncHelper::CompareVersionValue(m_sBound, saw) > 0;
  if (sinceKept) {
    WriteMessageLog(KeyPoint, "Up Delete Folder leaves what was put in the folder since it first waited, it goes with " +
                                  saw + ", Path is " + path);
    m_sBound = saw;
    m_bSparesUnseen = true;
  }
  DelDirRequest request(*m_pRequestHeader, m_nFolderID, m_sBound.toStdString(), true, false);
  if (sinceKept || !CollectNewerFiles(m_nFolderID, m_sBound, request.extraFiles)) request.extraFiles.clear();
  for (const OverwrittenFile& upload : unanswered)
    if (std::none_of(request.extraFiles.begin(), request.extraFiles.end(),
                     [&](const OverwrittenFile& file) { return file.id == upload.id; }))
      request.extraFiles.push_back(upload);
  std::vector<OverwrittenFile> known;
  if (CollectNewerFiles(m_nFolderID, "0|0", known))
    for (const OverwrittenFile& file : known)
      if (!sinceKept || SyncHelper::CompareVersionValue(juce::String::fromUTF8(file.versionValue.c_str()), saw) <= 0)
        m_knownFiles[file.id] = file.versionValue;
  for (const OverwrittenFile& file : request.extraFiles) m_knownFiles.emplace(file.id, file.versionValue);
  if (!request.extraFiles.empty()) {
    WriteMessageLog(KeyPoint, "Sub File Version > GlobalVersion");
    for (const OverwrittenFile& file : request.extraFiles)
      WriteMessageLog(KeyPoint, "File ID is " + juce::String(file.id) + ",  Version is " +
                                    juce::String::fromUTF8(file.versionValue.c_str()));
  } else {
    WriteMessageLog(KeyPoint, "All Sub File Version < GlobalVersion");
  }
  if (PostUpRequest(new DeleteFolderTask("DeleteFolderTask", request), m_reply)) return SYNC_RESULT_SUCCESS;
  if (m_reply.code == FILE_SYNCOP_ERROR_DIR_NOT_EXIST) {
    WriteMessageLog(KeyPoint, "Up Delete Folder Code is 704 and return success, Path is " + path);
    return SYNC_RESULT_SUCCESS;
  }
  m_nServerCode = m_reply.code;
  WriteLog(ErrorLog, "UpSyncDeleteFolderOp::Execute_SyncOperation", "Delete folder error,code is " + juce::String(m_reply.code));
  return SYNC_RESULT_ERROR_REMOVE;
}

void UpSyncDeleteFolderOp::NoteWhatTheRemovalSaw(UpSyncTask& task, const SyncFolderData& row,
                                                 const juce::String& global) {
  if (task.m_nRemovalSawID == row.m_FolderID && task.m_sRemovalSaw.isNotEmpty()) return;
  juce::String newest = NewestFolderVersion(row);
  if (SyncHelper::CompareVersionValue(global, newest) > 0) newest = global;
  std::vector<OverwrittenFile> files;
  CollectNewerFiles(row.m_FolderID, newest, files);
  for (const OverwrittenFile& file : files) {
    const juce::String version = juce::String::fromUTF8(file.versionValue.c_str());
    if (SyncHelper::CompareVersionValue(version, newest) > 0) newest = version;
  }
  task.m_nRemovalSawID = row.m_FolderID;
  task.m_sRemovalSaw = newest;
}

juce::String UpSyncDeleteFolderOp::WhatTheRemovalSaw(const UpSyncTask& task, juce::int64 folderID) {
  return task.m_nRemovalSawID == folderID ? task.m_sRemovalSaw : juce::String();
}

bool UpSyncDeleteFolderOp::FollowRowElsewhere(UpSyncTask& task, SyncFolderData& row) {
  // The rows went elsewhere while the deletion waited (for the pull of its
  // own version, say): a folder above it was renamed here after it was
  // deleted, and that rename went up first and took them along. The folder
  // is gone here all the same; left at its old path, the deletion would find
  // no row, end, and the service would keep the folder for good. The row of
  // the folder's id is followed, as long as nothing stands where it says.
  if (task.m_nID <= 0 || !SyncFileDataManager::SelectSyncFolderDataByID(task.m_nID, row)) return false;
  const juce::String now = row.m_FolderPath;
  if (now.isEmpty() || now == task.m_sPath || juce::File(now).exists() || LocalPathGuard::IsThroughLink(now))
    return false;
  WriteMessageLog(KeyPoint, "Up Delete Folder: the folder's rows moved with a folder above it, from " + task.m_sPath +
                                " to " + now);
  task.EditWhileRunning([&task, &now] {
    task.m_sPath = now;
    task.m_sSrcPath = now;
  });
  return true;
}

bool UpSyncDeleteFolderOp::TakenOnByItsAddition(const UpSyncTask& task) {
  SyncFolderData row;
  return task.m_nID > 0 && task.m_sMovedTo.isNotEmpty() && task.m_sMovedTo != task.m_sPath &&
         SyncFileDataManager::SelectSyncFolderDataByID(task.m_nID, row) && row.m_FolderPath == task.m_sMovedTo;
}

bool UpSyncDeleteFolderOp::CollectNewerFiles(juce::int64 folderID, const juce::String& version,
                                             std::vector<OverwrittenFile>& list) {
  GlobalContext* context = GetGlobalContext();
  if (!context || !context->m_pFileDBManager || !context->m_pFolderDBManager) return false;
  std::vector<SyncFileData> files;
  const bool ok = context->m_pFileDBManager->SelectFilesByParentID(folderID, files) == 0;
  for (const SyncFileData& file : files) {
    if (SyncHelper::CompareVersionValue(file.m_VersionValue, version) != 1) continue;
    OverwrittenFile entry;
    entry.id = file.m_FileID;
    entry.ownerId = file.m_OwnerID;
    entry.versionValue = file.m_VersionValue.toStdString();
    list.push_back(entry);
  }
  std::vector<SyncFolderData> folders;
  context->m_pFolderDBManager->SelectFoldersByParentID(folderID, folders);
  for (const SyncFolderData& folder : folders) {
    std::vector<OverwrittenFile> below;
    if (CollectNewerFiles(folder.m_FolderID, version, below)) list.insert(list.end(), below.begin(), below.end());
  }
  return ok;
}

void UpSyncDeleteFolderOp::AddUnansweredUploads(std::vector<OverwrittenFile>& list) {
  const UpSyncTask* task = Task();
  if (!task || !m_pRequestHeader) return;
  for (const UpSyncTask::UnansweredUpload& upload : task->m_unansweredBelow) {
    if (std::any_of(list.begin(), list.end(), [&](const OverwrittenFile& file) { return file.id == upload.id; }))
      continue;
    // Only while it holds the content sent: a write since is another party's.
    SyncFolderData parent;
    ServerFileInfo current;
    if (upload.md5.isEmpty() ||
        !SyncFileDataManager::SelectSyncFolderData(Common::String_GetParentPath(upload.path), parent) ||
        !ServiceFolderNames::Get().FindCurrentFileByID(*m_pRequestHeader, parent.m_FolderID, upload.id, current) ||
        !upload.md5.equalsIgnoreCase(juce::String(current.doc.md5)))
      continue;
    WriteMessageLog(KeyPoint, "The service completed an upload below the folder unanswered, it goes with it: " +
                                  upload.path);
    OverwrittenFile entry;
    entry.id = current.id;
    entry.ownerId = current.ownerId;
    entry.versionValue = current.versionValue;
    list.push_back(entry);
  }
}

juce::String UpSyncDeleteFolderOp::NewestFolderVersion(const SyncFolderData& folder) {
  juce::String newest = folder.m_VersionValue;
  GlobalContext* context = GetGlobalContext();
  if (!context || !context->m_pFolderDBManager) return newest;
  std::vector<SyncFolderData> folders;
  context->m_pFolderDBManager->SelectFoldersByParentID(folder.m_FolderID, folders);
  for (const SyncFolderData& sub : folders) {
    const juce::String below = NewestFolderVersion(sub);
    if (SyncHelper::CompareVersionValue(below, newest) > 0) newest = below;
  }
  return newest;
}

void UpSyncDeleteFolderOp::DropDownTasksBelow(juce::int64 folderID) {
  GlobalContext* context = GetGlobalContext();
  const auto drop = GetSyncEngineLinks().dropDownTasksOfDeleted;
  if (!context || !context->m_pFileDBManager || !context->m_pFolderDBManager || !drop) return;
  std::vector<SyncFileData> files;
  context->m_pFileDBManager->SelectFilesByParentID(folderID, files);
  for (const SyncFileData& file : files) drop(true, file.m_FileID, file.m_VersionValue);
  std::vector<SyncFolderData> folders;
  context->m_pFolderDBManager->SelectFoldersByParentID(folderID, folders);
  for (const SyncFolderData& folder : folders) {
    drop(false, folder.m_FolderID, folder.m_VersionValue);
    DropDownTasksBelow(folder.m_FolderID);
  }
}

bool UpSyncDeleteFolderOp::FolderStandsAt(const juce::String& path) {
  struct stat info {};
  return path.isNotEmpty() && !LocalPathGuard::IsThroughLink(path) && lstat(path.toRawUTF8(), &info) == 0 &&
         S_ISDIR(info.st_mode);
}

bool UpSyncDeleteFolderOp::BroughtByChangeOnItsWay(const juce::String& path) {
  const SyncEngineLinks links = GetSyncEngineLinks();
  return (links.isPathReported && links.isPathReported(path)) ||
         (links.isLocalFolderRenameTarget && links.isLocalFolderRenameTarget(path));
}

juce::String UpSyncDeleteFolderOp::RenamedAwayTo(const juce::String& path) {
  const auto from = GetSyncEngineLinks().localFolderRenameTargetFrom;
  const juce::String target = from ? from(path) : juce::String();
  return FolderStandsAt(target) ? target : juce::String();
}

bool UpSyncDeleteFolderOp::HeldByAnotherFolder(juce::int64 parentID) const {
  const juce::int64 root = SyncRootFolder::GetInstance()->GetRootFolderID();
  juce::int64 id = parentID;
  // Bounded, should the rows' parents ever run in a circle.
  for (int depth = 0; depth < 4096 && id > 0 && id != m_nFolderID; ++depth) {
    if (id == root) return true;
    SyncFolderData folder;
    if (!SyncFileDataManager::SelectSyncFolderDataByID(id, folder)) return false;
    if (folder.m_FolderSysType == SyncFolderData::kRootSysType) return true;
    id = folder.m_ParentID;
  }
  return false;
}

void UpSyncDeleteFolderOp::DeleteRows() {
  // The rows below the folder's path go, but for a file another folder holds
  // now: this folder moved into a folder that then took its name, and the
  // file's move out of it went up before the deletion, under the name its
  // new folder has here. Its row gone, the file's rename or edit would go up
  // as a new file beside the one the service moved.
  SyncFileDataManager::DeleteFolderContents(
      m_nFolderID, [this](const SyncFileData& file) { return HeldByAnotherFolder(file.m_ParentID); });
  SyncFileDataManager::DeleteFolderByID(m_nFolderID);
}

int UpSyncDeleteFolderOp::Success_SyncOperation() {
  WriteMessageLog(KeyPoint, "Up Delete Folder Success, Path is " + (Task() ? Task()->m_sPath : juce::String()));
  // What the service kept is brought back by the full pull below alone, and
  // its tasks live in memory: the debt is noted before the rows go, so that
  // a run ended before they are done (or a pull that fails) leaves it standing.
  if (m_reply.type == kSomeItemsKept) OwedFullPull::Owe();
  // Listings of the folder taken before hold the files deleted now: an upload
  // into the folder the service kept (or one made again of the name) would
  // take a deleted file of the same content for its own, and go nowhere.
  ForgetListingsBelow(m_nFolderID);
  // A pull listed the folder before its deletion went up (missing here, as
  // renamed or moved since): what it queued would make the folder again.
  if (auto drop = GetSyncEngineLinks().dropDownTasksOfDeleted) drop(false, m_nFolderID, m_sFolderVersion);
  DropDownTasksBelow(m_nFolderID);
  // A folder stands at the path again (moved away and straight back, or made
  // anew): the service no longer has what it held there, and the rows would
  // say it had. It goes up anew, the folder first, once the rows are gone: a
  // worker that met them would take it for the folder the service had.
  // A folder brought there by a change still on its way (another folder
  // renamed or moved there, or one made there that is not reported yet) goes
  // up with that change, which meets no rows of this one: sent anew as well,
  // its files would stand on the service twice (one moved in goes up new
  // beside its move), and its rename would find the name taken.
  const juce::String path = Task() ? Task()->m_sPath : juce::String();
  const bool standing = FolderStandsAt(path);
  if (standing && BroughtByChangeOnItsWay(path)) {
    WriteMessageLog(KeyPoint, "The folder standing at the path now goes up with its own change on its way: " + path);
    // That change makes the folder alone when it is this very folder back at
    // its place (moved away and straight back): its files' reports met their
    // rows then and went nowhere. What still stands here of its own goes up
    // anew, or the service's deletion of it would end as the user's loss.
    std::vector<juce::String> folders;
    std::vector<SyncFileData> files;
    CollectOwnItemsStandingBelow(m_nFolderID, path, folders, files);
    DeleteRows();
    SendOwnItemsAnew(folders, files);
  } else if (standing) {
    SendContentsAnew(m_nFolderID, path, path, juce::String(), true);
  } else if (const juce::String renamedTo = RenamedAwayTo(path); renamedTo.isNotEmpty()) {
    // Gone from the path as a folder renamed here, its rename still to go
    // up (moved out and back in, say, then renamed): the service deleted the
    // folder that rename names, with the files moved into it. What it holds
    // here goes up anew at its new name; its rows gone, the rename becomes
    // that folder's addition, and nothing else would ever send the files.
    WriteMessageLog(KeyPoint, "The deleted folder lives on renamed here, what it holds goes up anew: " + renamedTo);
    SendContentsAnew(m_nFolderID, renamedTo, renamedTo, path, true);
  } else {
    DeleteRows();
  }
  // The service kept what is newer there than this computer's last pull
  // (another device's additions), and the folder with it. The rows are gone
  // and the next pulls list only what changes later: a full pull brings the
  // kept items here.
  if (m_reply.type == kSomeItemsKept) {
    if (MoveKeptFilesAfterTheFolder())
      WriteMessageLog(KeyPoint, "The service kept newer files of the moved folder, they went to its new place");
    else if (RemoveFolderKeptForItsOwnChange())
      WriteMessageLog(KeyPoint, "The service kept the moved folder for its own change elsewhere, it went again");
    WriteMessageLog(KeyPoint, "The service kept newer items of the deleted folder, they are pulled");
    if (auto pull = GetSyncEngineLinks().startImmediatePull) pull();
  }
  return SYNC_RESULT_SUCCESS;
}

void UpSyncDeleteFolderOp::ForgetListingsBelow(juce::int64 folderID) {
  ServiceFolderNames::Get().Forget(folderID);
  GlobalContext* context = GetGlobalContext();
  if (!context || !context->m_pFolderDBManager) return;
  std::vector<SyncFolderData> folders;
  context->m_pFolderDBManager->SelectFoldersByParentID(folderID, folders);
  for (const SyncFolderData& folder : folders) ForgetListingsBelow(folder.m_FolderID);
}

void UpSyncDeleteFolderOp::CollectOwnItemsStandingBelow(juce::int64 folderID, const juce::String& path,
                                                        std::vector<juce::String>& folders,
                                                        std::vector<SyncFileData>& files) {
  GlobalContext* context = GetGlobalContext();
  if (!context || !context->m_pFileDBManager || !context->m_pFolderDBManager) return;
  std::vector<SyncFileData> fileRows;
  context->m_pFileDBManager->SelectFilesByParentID(folderID, fileRows);
  for (const SyncFileData& row : fileRows) {
    const juce::String& at = row.m_FilePath;
    if (row.m_FileID <= 0 || !SyncHelper::IsUnderFolder(path, at) || LocalPathGuard::IsThroughLink(at) ||
        SyncHelper::IsIgnoredFileName(Common::String_GetFileName(at)))
      continue;
    struct stat info {};
    if (lstat(at.toRawUTF8(), &info) != 0 || !S_ISREG(info.st_mode) || AnotherItemRenamedThere(at, row.m_FileID, true))
      continue;
    files.push_back(row);
  }
  std::vector<SyncFolderData> folderRows;
  context->m_pFolderDBManager->SelectFoldersByParentID(folderID, folderRows);
  for (const SyncFolderData& row : folderRows) {
    if (!SyncHelper::IsUnderFolder(path, row.m_FolderPath) || !FolderStandsAt(row.m_FolderPath) ||
        AnotherItemRenamedThere(row.m_FolderPath, row.m_FolderID, false))
      continue;
    folders.push_back(row.m_FolderPath);
    CollectOwnItemsStandingBelow(row.m_FolderID, path, folders, files);
  }
}

bool UpSyncDeleteFolderOp::AnotherItemRenamedThere(const juce::String& path, juce::int64 ownID, bool isFile) {
  // The folder moved into the folder that took the deleted one's name stands
  // where a row of the deleted folder points (C moved into S, S renamed to C:
  // C/C). It went up already under the name the rename still to go has (S/C);
  // sent anew, its copy would take the renamed folder's name, and the
  // rename's clash would shift the user's tree about until its files went.
  const auto before = GetSyncEngineLinks().pathBeforeLocalFolderRenames;
  const juce::String was = before ? before(path) : path;
  if (was.isEmpty() || was == path) return false;
  if (isFile) {
    SyncFileData row;
    return SyncFileDataManager::SelectSyncFileData(was, row) && row.m_FileID > 0 && row.m_FileID != ownID;
  }
  SyncFolderData row;
  return SyncFileDataManager::SelectSyncFolderData(was, row) && row.m_FolderID > 0 && row.m_FolderID != ownID;
}

void UpSyncDeleteFolderOp::SendOwnItemsAnew(const std::vector<juce::String>& folders,
                                            const std::vector<SyncFileData>& files) {
  if (folders.empty() && files.empty()) return;
  const SyncEngineLinks links = GetSyncEngineLinks();
  // A file the service still has (kept as newer, or moved elsewhere before
  // the deletion) is not gone: the pull brings it, and sent again it would
  // stand there twice.
  std::set<juce::int64> live;
  if (!files.empty() && m_pRequestHeader)
    ServiceFolderNames::Get().ListLiveFiles(*m_pRequestHeader, SyncRootFolder::GetInstance()->GetRootFolderID(), live);
  for (const juce::String& folder : folders)
    if (links.queueLocalFolderAdd) links.queueLocalFolderAdd(folder);
  for (const SyncFileData& file : files) {
    if (live.count(file.m_FileID) || !links.queueLocalFileAdd) continue;
    // A change of its own still to go up sends it (an edit, a file moved or
    // renamed to the name): its content is no longer the one synced. One
    // that still holds it is the very file deleted, whatever is reported
    // above it (the program's own rename of a folder it is in, say).
    if (links.isPathPendingBesidesRunning && links.isPathPendingBesidesRunning(file.m_FilePath) &&
        !SyncHelper::GetFileMD5(file.m_FilePath).equalsIgnoreCase(file.m_Md5))
      continue;
    WriteMessageLog(KeyPoint, "A file of the deleted folder still stands here, it goes up anew: " + file.m_FilePath);
    links.queueLocalFileAdd(file.m_FilePath);
  }
}

bool UpSyncDeleteFolderOp::MoveKeptFilesAfterTheFolder() {
  static const char* kTag = "UpSyncDeleteFolderOp::MoveKeptFilesAfterTheFolder";
  UpSyncTask* task = Task();
  if (!task || task->m_sMovedTo.isEmpty() || !m_pRequestHeader) return false;
  SyncFolderData target;
  if (!juce::File(task->m_sMovedTo).isDirectory() ||
      !SyncFileDataManager::SelectSyncFolderData(task->m_sMovedTo, target) || target.m_FolderID <= 0)
    return false;
  std::vector<ServerFileInfo> kept;
  if (!ServiceFolderNames::Get().ListLiveFilesIn(*m_pRequestHeader, m_nFolderID, kept) || kept.empty()) return false;
  // The folder goes now unless the service still keeps something in it.
  // The bound the deletion went with is kept, should the pull lag behind it,
  // and when it stayed short of a change this computer never had.
  juce::String bound = SyncRootFolder::GetInstance()->GetGlobalVersion();
  if (m_bSparesUnseen || SyncHelper::CompareVersionValue(m_sBound, bound) > 0) bound = m_sBound;
  DelDirRequest again(*m_pRequestHeader, m_nFolderID, bound.toStdString(), true, false);
  for (const ServerFileInfo& file : kept) {
    // A file this computer holds at the service's version (its own upload,
    // moved here as the folder's new file) goes with the folder; following
    // it, its content would stand at the new place twice.
    const auto known = m_knownFiles.find(file.id);
    if (known != m_knownFiles.end() && SyncHelper::CompareVersionValue(known->second, file.versionValue) == 0) {
      OverwrittenFile entry;
      entry.id = file.id;
      entry.ownerId = file.ownerId;
      entry.versionValue = file.versionValue;
      again.extraFiles.push_back(entry);
      continue;
    }
    // Where the user's tree holds an item of that name already, the service
    // would replace it: that file stays, and comes back at the old place.
    if (juce::File(task->m_sMovedTo).getChildFile(juce::String::fromUTF8(file.fileName.c_str())).exists()) continue;
    MoveFileInfo info(file.versionValue, file.id, file.ownerId, target.m_FolderID);
    MoveFileRequest request(*m_pRequestHeader, info, nullptr);
    FileReply reply;
    if (!PostUpRequest(new MoveFileTask("MoveFileTask", request), reply))
      WriteLog(ErrorLog, kTag, "Moving a kept file failed, code is " + juce::String(reply.code) + ", id is " +
                                   juce::String(file.id));
  }
  DirReply reply;
  PostUpRequest(new DeleteFolderTask("DeleteFolderTask", again), reply);
  return true;
}

bool UpSyncDeleteFolderOp::RemoveFolderKeptForItsOwnChange() {
  UpSyncTask* task = Task();
  if (!task || task->m_sMovedTo.isEmpty() || !m_pRequestHeader || !juce::File(task->m_sMovedTo).isDirectory())
    return false;
  // Its files and folders went with the move; any item newer than the bound
  // (another device's) keeps it where it is, and it comes back here.
  std::function<bool(const DirContent&)> nothingNewer = [&](const DirContent& dir) {
    for (const auto& file : dir.files)
      if (file && file->status != 1) return false;
    for (const auto& sub : dir.subdirs) {
      if (!sub || sub->status == 1) continue;
      if (SyncHelper::CompareVersionValue(juce::String::fromUTF8(sub->versionValue.c_str()), m_sBound) > 0 ||
          !nothingNewer(*sub))
        return false;
    }
    return true;
  };
  std::string own;
  const bool listed = ServiceFolderNames::ListNow(*m_pRequestHeader, m_nFolderID, true, [&](const DirContent& dir) {
    if (dir.status != 1 && nothingNewer(dir)) own = dir.versionValue;
  });
  if (!listed || own.empty()) return false;
  DelDirRequest again(*m_pRequestHeader, m_nFolderID, own, true, false);
  DirReply reply;
  return PostUpRequest(new DeleteFolderTask("DeleteFolderTask", again), reply) && reply.type != kSomeItemsKept;
}

int UpSyncDeleteFolderOp::Error_BeforeSyncOperation(int result) {
  if (m_bWaitsForPull) return result;
  const int code = m_nServerCode.load();
  const juce::String path = Task() ? Task()->m_sPath : juce::String();
  WriteMessageLog(ErrorLog, "Up Delete Folder Error, ErrorCode is " + juce::String(code) + ", Path is " + path);
  const int kept = KeepUpDeleteResult(code, Task());
  if (kept >= 0) return kept;
  DeleteRows();
  if (GetSyncLogic()) {
    if (auto pull = GetSyncEngineLinks().startImmediatePull) pull();
  }
  return SYNC_RESULT_ERROR_REMOVE;
}
