#include <algorithm>

#include "client/core/LogWriter.h"
#include "client/sync/SyncLogic.h"
#include "client/sync/ops/down/DownOpSupport.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "common/PathText.h"

void SyncLogic::RestoreRowsOfUnstoredDownloadsMovedAway(WalkLeftovers& left) {
  // A file whose row a crash lost (a download, or an upload the service took
  // before the row was stored: the pull lists it again either way), moved to
  // another folder while the program was off, is found in no walk of its own
  // folder. Sent as a new file, the service would hold its content twice: in
  // its old place, which the pull brings back here, and in the new one (under
  // a "(1)" name where another item has its name). Its row comes back in the
  // folder it came to, under the name it came with, and the walk's leftovers
  // send it up as a move of that item. Only content that one such file and
  // one new file hold, and no gone file, is taken for it.
  if (left.downloads.empty() || left.added.empty()) return;
  std::vector<SyncFileData> lost;
  for (const auto& [folderID, record] : left.downloads) {
    SyncFileData stored;
    if (record.m_Md5.isNotEmpty() && record.m_FileName.isNotEmpty() && !DownOps::SelectFileByID(record.m_FileID, stored))
      lost.push_back(record);
  }
  auto holding = [](const auto& files, const juce::String& md5) {
    return std::count_if(files.begin(), files.end(), [&](const auto& file) { return file.md5.equalsIgnoreCase(md5); });
  };
  for (SyncFileData& record : lost) {
    const juce::String& md5 = record.m_Md5;
    const auto same = [&](const SyncFileData& other) { return other.m_Md5.equalsIgnoreCase(md5); };
    if (std::count_if(lost.begin(), lost.end(), same) != 1 || holding(left.added, md5) != 1 ||
        holding(left.gone, md5) != 0 || holding(left.inGoneFolders, md5) != 0)
      continue;
    // Its folder stands where its row says: one renamed or moved while the
    // program was off is left alone.
    SyncFolderData folder;
    if (!SyncFileDataManager::SelectSyncFolderDataByID(record.m_ParentID, folder) || folder.m_FolderPath.isEmpty() ||
        !juce::File(folder.m_FolderPath).isDirectory())
      continue;
    const juce::String name = juce::File(folder.m_FolderPath).getChildFile(record.m_FileName).getFullPathName();
    if (juce::File(name).exists() || SyncFileDataManager::IsFileInDB(name) || SyncFileDataManager::IsFolderInDB(name))
      continue;
    const auto added = std::find_if(left.added.begin(), left.added.end(),
                                    [&](const WalkLeftovers::File& file) { return file.md5.equalsIgnoreCase(md5); });
    if (Common::String_GetParentPath(added->path) == folder.m_FolderPath) continue;  // its folder's own walk had it
    WriteLog(KeyPoint, "SyncLogic::RestoreRowsOfUnstoredDownloadsMovedAway",
             "A file the last run did not store was moved here: " + added->path + ", it came as " + name);
    record.m_FilePath = name;
    SaveSyncFileData(record);
    left.gone.push_back({name, added->md5});
  }
}
