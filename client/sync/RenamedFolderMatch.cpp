#include "client/sync/RenamedFolderMatch.h"

#include <algorithm>
#include <optional>

#include "client/core/context/GlobalContext.h"
#include "client/core/db/FileDBManager.h"
#include "client/core/db/FolderDBManager.h"
#include "client/sync/LocalPathGuard.h"
#include "client/sync/SyncHelper.h"
#include "common/PathText.h"

namespace {

// The items of the gone folder's rows that the new folder holds alike.
int Shared(const SyncFolderData& gone, const juce::String& added) {
  GlobalContext* context = GetGlobalContext();
  if (!context || !context->m_pFileDBManager || !context->m_pFolderDBManager) return 0;
  int shared = 0;
  std::vector<SyncFileData> files;
  if (context->m_pFileDBManager->SelectFilesByParentID(gone.m_FolderID, files) == 0)
    for (const SyncFileData& row : files) {
      const juce::File file(added + "/" + Common::String_GetFileName(row.m_FilePath));
      if (file.existsAsFile() && SyncHelper::GetFileMD5(file.getFullPathName()) == row.m_Md5) ++shared;
    }
  std::vector<SyncFolderData> folders;
  if (context->m_pFolderDBManager->SelectFoldersByParentID(gone.m_FolderID, folders) == 0)
    for (const SyncFolderData& row : folders)
      if (juce::File(added + "/" + row.m_FolderName).isDirectory()) ++shared;
  return shared;
}

// The gone folder's files whose content a file of the new folder holds under
// another name: the folder renamed, and its files in it, before the program
// ran again. An empty file tells nothing. The new folder's digests are read
// once, at the first question.
int SharedByContent(const SyncFolderData& gone, const juce::String& added, std::optional<std::vector<juce::String>>& digests) {
  GlobalContext* context = GetGlobalContext();
  std::vector<SyncFileData> files;
  if (!context || !context->m_pFileDBManager || context->m_pFileDBManager->SelectFilesByParentID(gone.m_FolderID, files) != 0 ||
      files.empty())
    return 0;
  if (!digests) {
    digests.emplace();
    std::vector<juce::String> folders, onDisk;
    LocalPathGuard::ListFolder(added, folders, onDisk);
    for (const juce::String& path : onDisk)
      if (SyncHelper::GetFileSize(path) > 0) digests->push_back(SyncHelper::GetFileMD5(path));
  }
  int shared = 0;
  for (const SyncFileData& row : files)
    if (row.m_Md5.isNotEmpty() && std::find(digests->begin(), digests->end(), row.m_Md5) != digests->end()) ++shared;
  return shared;
}

}  // namespace

std::vector<RenamedFolder> MatchRenamedFolders(const std::vector<SyncFolderData>& gone,
                                               const std::vector<juce::String>& added) {
  std::vector<RenamedFolder> pairs;
  if (gone.empty() || added.empty()) return pairs;
  std::vector<bool> taken(gone.size(), false), paired(added.size(), false);
  // A folder whose name changed only in case is that folder, whatever it
  // holds: an empty one shares nothing, and sent up as a deletion and an
  // addition it would stand twice wherever the service kept the old one
  // (for items another device put in it).
  for (size_t a = 0; a < added.size(); ++a) {
    const juce::String name = Common::String_GetFileName(added[a]);
    for (size_t g = 0; g < gone.size(); ++g) {
      if (taken[g] || !Common::String_GetFileName(gone[g].m_FolderPath).equalsIgnoreCase(name)) continue;
      taken[g] = paired[a] = true;
      pairs.push_back({g, a});
      break;
    }
  }
  for (size_t a = 0; a < added.size(); ++a) {
    if (paired[a]) continue;
    int best = 0;
    size_t bestGone = 0;
    for (size_t g = 0; g < gone.size(); ++g) {
      if (taken[g]) continue;
      const int shared = Shared(gone[g], added[a]);
      if (shared > best) {
        best = shared;
        bestGone = g;
      }
    }
    if (best == 0) continue;
    taken[bestGone] = true;
    paired[a] = true;
    pairs.push_back({bestGone, a});
  }
  // A new folder that shares no name with any gone one left takes one by its
  // files' content alone: the user renamed the folder and its files in it.
  for (size_t a = 0; a < added.size(); ++a) {
    if (paired[a]) continue;
    std::optional<std::vector<juce::String>> digests;
    int best = 0;
    size_t bestGone = 0;
    for (size_t g = 0; g < gone.size(); ++g) {
      if (taken[g]) continue;
      const int shared = SharedByContent(gone[g], added[a], digests);
      if (shared > best) {
        best = shared;
        bestGone = g;
      }
    }
    if (best == 0) continue;
    taken[bestGone] = true;
    pairs.push_back({bestGone, a});
  }
  return pairs;
}
