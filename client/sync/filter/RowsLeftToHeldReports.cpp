#include <sys/stat.h>

#include "client/core/LogWriter.h"
#include "client/core/context/GlobalContext.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/filter/FileWatchMessageFilter.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "common/PathText.h"

namespace {

// Anything at all stands at the path (a link too, never followed).
bool Stands(const juce::String& path) {
  struct stat info {};
  return lstat(path.toRawUTF8(), &info) == 0;
}

}  // namespace

bool FileWatchMessageFilter::IsReportHeldInWalkedFolder(const juce::String& path, const juce::String& folder) {
  if (!m_reportHeld) return false;
  if (!m_reportHeld(folder)) return m_reportHeld(path);
  return m_namingReportHeld && m_namingReportHeld(path);
}

bool FileWatchMessageFilter::MoveRowsLeftToHeldReports(const juce::String& folder, const juce::String& oldFolder,
                                                        const juce::String& namedFolder) {
  // A report held of the folder itself (or above it) counts for every path
  // in it: then only reports that name a path itself tell which files they
  // take on (the folder renamed away and back right after its move, and a
  // file in it renamed). Gone from the place the walk lists, the folder
  // leaves nothing to tell by.
  if (!m_reportHeld) return false;
  if (m_reportHeld(folder) && (!m_namingReportHeld || KindStandingAt(folder) != SyncHelper::PATH_FOLDER)) return false;
  SyncFolderData oldRow;
  if (!SyncFileDataManager::SelectSyncFolderData(oldFolder, oldRow) &&
      !(m_pUpManager && SyncFileDataManager::SelectSyncFolderData(m_pUpManager->PathBeforeFolderRenames(oldFolder), oldRow)))
    return false;
  GlobalContext* context = GetGlobalContext();
  std::vector<SyncFileData> rows;
  if (!context || !context->m_pFileDBManager || context->m_pFileDBManager->SelectFilesByParentID(oldRow.m_FolderID, rows) != 0)
    return false;
  bool moved = false;
  for (const SyncFileData& row : rows) {
    // Renamed in the old folder before it moved, that rename queued but not
    // up yet: the file left with the folder under the rename's name, and
    // moves on from where the rename takes it.
    juce::String source = row.m_FilePath;
    if (m_pUpManager) {
      const juce::String renamed = m_pUpManager->PathAfterFileRelocation(source);
      if (Common::String_GetParentPath(renamed) == Common::String_GetParentPath(source)) source = renamed;
    }
    const juce::String place = folder + "/" + Common::String_GetFileName(source);
    // Standing there, the walk lists it; a delivered report still queued
    // (a rename away from there, say) is the walk's own case; a queued
    // change takes the file elsewhere already.
    if (Stands(place) || !IsReportHeldInWalkedFolder(place, folder) || IsPathLeaving(place) ||
        (m_pUpManager && m_pUpManager->IsFileLeaving(source)))
      continue;
    WriteLog(KeyPoint, "FileWatchMessageFilter::MoveRowsLeftToHeldReports",
             "Left its folder's new place before the walk, its report still held, from " + source);
    // Under the names the tree goes up by, as the walk's own moves: at the
    // names after a rename kept behind, the move read as one within the old
    // folder, whose removal took it along, and the report's rename found no
    // row and sent the file up anew.
    AddMessage(namedFolder + "/" + Common::String_GetFileName(source), source, juce::String(), WATCHER_EVENT_MOVED, 1);
    moved = true;
  }
  return moved;
}
