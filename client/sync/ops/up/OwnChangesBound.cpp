/*
 * Computes how far a folder deletion's version may reach past the last pull. The code lists the
 * folder's whole tree on the service and compares each change against this computer's database
 * rows. FromListing walks the changes newer than the pull and stops before the first one this
 * computer does not hold. BeforeUnseenFromListing instead steps back to just before the oldest
 * file this computer never took in. Find and BeforeUnseen are the same two computations run on a
 * fresh recursive listing; they fall back to the version they were given when the listing fails.
 */
#include "client/sync/ops/up/OwnChangesBound.h"

#include <algorithm>
#include <vector>

#include "client/core/LogWriter.h"
#include "client/core/context/GlobalContext.h"
#include "client/core/db/FileDBManager.h"
#include "client/core/db/FolderDBManager.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/ops/up/ServiceFolderNames.h"

namespace {

// One service change newer than the pull, and whether a row here holds the item at exactly that
// version.
struct Change {
  juce::String version;
  bool known = false;
};

// This computer holds the item at the service's version.
bool KnownHere(bool isFile, juce::int64 id, const juce::String& version) {
  // With no context or database manager, every change counts as unknown, which keeps the bound at
  // or below the first such change.
  GlobalContext* context = GetGlobalContext();
  if (!context || !context->m_pFileDBManager || !context->m_pFolderDBManager) return false;
  if (isFile) {
    SyncFileData row;
    // Both the select result and the id in the row must match before the versions are compared.
    return context->m_pFileDBManager->SelectFileByID(id, row) == 0 && row.m_FileID == id &&
           SyncHelper::CompareVersionValue(row.m_VersionValue, version) == 0;
  }
  SyncFolderData row;
  return context->m_pFolderDBManager->SelectFolderByID(id, row) == 0 && row.m_FolderID == id &&
         SyncHelper::CompareVersionValue(row.m_VersionValue, version) == 0;
}

// The folder's own version counts as a change, and so does each subfolder's on recursion. Files
// and subfolders with status 1 are skipped, and nothing below a skipped subfolder is looked at.
void CollectChanges(const DirContent& folder, const juce::String& pulled, std::vector<Change>& changes) {
  const juce::String own = juce::String::fromUTF8(folder.versionValue.c_str());
  if (SyncHelper::CompareVersionValue(own, pulled) > 0) changes.push_back({own, KnownHere(false, folder.id, own)});
  for (const auto& file : folder.files) {
    if (!file || file->status == 1) continue;
    const juce::String version = juce::String::fromUTF8(file->versionValue.c_str());
    if (SyncHelper::CompareVersionValue(version, pulled) > 0)
      changes.push_back({version, KnownHere(true, file->id, version)});
  }
  for (const auto& sub : folder.subdirs)
    if (sub && sub->status != 1) CollectChanges(*sub, pulled, changes);
}

// The oldest file below the folder, at or before bound, that this computer
// holds at another version than the service's (or not at all).
void FindFirstUnseen(const DirContent& folder, const juce::String& bound, const std::vector<OverwrittenFile>& ownFiles,
                     juce::String& first) {
  // Keeps the oldest qualifying version in first across the whole recursion; an empty first takes
  // any candidate.
  for (const auto& file : folder.files) {
    if (!file || file->status == 1) continue;
    const juce::String version = juce::String::fromUTF8(file->versionValue.c_str());
    if (SyncHelper::CompareVersionValue(version, bound) > 0) continue;
    if (first.isNotEmpty() && SyncHelper::CompareVersionValue(version, first) >= 0) continue;
    // Own files match by id and an exact version string, not through CompareVersionValue.
    const bool own = std::any_of(ownFiles.begin(), ownFiles.end(), [&](const OverwrittenFile& mine) {
      return mine.id == file->id && mine.versionValue == file->versionValue;
    });
    if (!own && !KnownHere(true, file->id, version)) first = version;
  }
  for (const auto& sub : folder.subdirs)
    if (sub && sub->status != 1) FindFirstUnseen(*sub, bound, ownFiles, first);
}

}  // namespace

juce::String OwnChangesBound::FromListing(const DirContent& folder, const juce::String& pulled) {
  std::vector<Change> changes;
  CollectChanges(folder, pulled, changes);
  juce::String firstUnknown;
  // For example, with pulled 10 and changes 12 known, 14 known, 15 unknown and 18 known,
  // firstUnknown is 15 and the bound is 14; 18 is known but lies past 15.
  for (const Change& change : changes)
    if (!change.known && (firstUnknown.isEmpty() || SyncHelper::CompareVersionValue(change.version, firstUnknown) < 0))
      firstUnknown = change.version;
  juce::String bound = pulled;
  for (const Change& change : changes) {
    if (!change.known || SyncHelper::CompareVersionValue(change.version, bound) <= 0) continue;
    if (firstUnknown.isNotEmpty() && SyncHelper::CompareVersionValue(change.version, firstUnknown) >= 0) continue;
    bound = change.version;
  }
  return bound;
}

juce::String OwnChangesBound::Find(const RequestHeader& header, juce::int64 folderID, const juce::String& pulled) {
  juce::String bound = pulled;
  if (!ServiceFolderNames::ListNow(header, folderID, true, [&](const DirContent& dir) { bound = FromListing(dir, pulled); }))
    WriteLog(ErrorLog, "OwnChangesBound::Find", "Listing the folder failed, id is " + juce::String(folderID));
  return bound;
}

juce::String OwnChangesBound::BeforeUnseenFromListing(const DirContent& folder, const juce::String& bound,
                                                      const std::vector<OverwrittenFile>& ownFiles) {
  juce::String first;
  FindFirstUnseen(folder, bound, ownFiles, first);
  // An empty first, or any version whose number is not positive, leaves the bound as given.
  const juce::int64 number = SyncHelper::GetVersionNumber(first).getLargeIntValue();
  if (number <= 0) return bound;
  // The text up to and including the first '|' is kept, and the number is lowered by one. A number
  // of 42 gives prefix + "41", which is just before the unseen file.
  const juce::String prefix = first.containsChar('|') ? first.upToFirstOccurrenceOf("|", true, false) : juce::String();
  return prefix + juce::String(number - 1);
}

juce::String OwnChangesBound::BeforeUnseen(const RequestHeader& header, juce::int64 folderID,
                                           const juce::String& bound, const std::vector<OverwrittenFile>& ownFiles) {
  juce::String before = bound;
  if (!ServiceFolderNames::ListNow(header, folderID, true,
                                   [&](const DirContent& dir) { before = BeforeUnseenFromListing(dir, bound, ownFiles); }))
    WriteLog(ErrorLog, "OwnChangesBound::BeforeUnseen", "Listing the folder failed, id is " + juce::String(folderID));
  return before;
}
