/*
 * Asks the service what a folder holds and keeps a short-lived per-folder index of its entries by
 * name. ListNow runs one blocking list request on the up thread pool, and the other queries build
 * on it. Name and id lookups go through a cache filled by non-recursive listings, while tree-wide
 * queries list recursively each time. All cache access, and the notes of left uploads keyed by
 * local path, happen under one mutex in a single shared instance.
 */
#include "client/sync/ops/up/ServiceFolderNames.h"

#include <functional>

#include "client/core/LogWriter.h"
#include "client/core/tasks/PullTasks.h"
#include "client/sync/ops/up/UpRequest.h"
#include "win32/Clock.h"

namespace {

void CollectLiveFiles(const DirContent& dir, std::set<juce::int64>& ids) {
  for (const auto& file : dir.files)
    if (file && file->status != 1) ids.insert(file->id);
  for (const auto& sub : dir.subdirs)
    if (sub) CollectLiveFiles(*sub, ids);
}

const ServerFileInfo* LiveFileWithID(const DirContent& dir, juce::int64 id) {
  for (const auto& file : dir.files)
    if (file && file->status != 1 && file->id == id) return file.get();
  for (const auto& sub : dir.subdirs)
    if (const ServerFileInfo* found = sub ? LiveFileWithID(*sub, id) : nullptr) return found;
  return nullptr;
}

}  // namespace

bool ServiceFolderNames::ListNow(const RequestHeader& header, juce::int64 folderID, bool recursive,
             const std::function<void(const DirContent&)>& read) {
  GetDirFilesRequest request;
  request.header = header;
  request.id = folderID;
  request.owner = header.userId;
  request.recursive = recursive;
  request.getFiles = true;
  // The caller's thread waits here until the task finishes.
  auto* task = new ImmediateSyncFromServerTask("ServiceFolderNamesTask", request);
  GetUpThreadsPool()->PostWorkTask(task, true);
  task->WaitExecuteFinishEvent();
  // The reply also counts as a failure when it describes a folder other than the one asked for.
  const bool ok = task->IsSuccess() && task->m_pReply && task->m_pReply->dir.id == folderID;
  if (ok) read(task->m_pReply->dir);
  // The reply is read only before the task is signalled as released.
  task->SignReleaseEvent();
  return ok;
}

// Every caller shares this one instance, so it holds one cache and one set of left-upload notes.
ServiceFolderNames& ServiceFolderNames::Get() {
  static ServiceFolderNames names;
  return names;
}

bool ServiceFolderNames::FindSameFile(const RequestHeader& header, juce::int64 folderID, const juce::String& name,
                                      const juce::String& md5, juce::int64 size, ServerFileInfo& file) {
  // Without a digest there is nothing to match, so no listing is made.
  if (md5.isEmpty()) return false;
  ServerFileInfo candidate;
  if (!Find(header, folderID, name, kListingLifeMs, candidate)) return false;
  // A file with the same name counts only when both its digest and its size match.
  if (juce::String(candidate.doc.md5) != md5 || candidate.doc.size != size) return false;
  file = candidate;
  return true;
}

bool ServiceFolderNames::FindCurrentFile(const RequestHeader& header, juce::int64 folderID, const juce::String& name,
                                         ServerFileInfo& file) {
  return Find(header, folderID, name, 0, file);
}

bool ServiceFolderNames::FindCurrentFileByID(const RequestHeader& header, juce::int64 folderID, juce::int64 fileID,
                                             ServerFileInfo& file) {
  // A maxAge of 0 forces a fresh listing, and the entry is then found by a linear scan of the
  // names.
  if (folderID <= 0 || fileID <= 0) return false;
  std::lock_guard<std::mutex> hold(m_lock);
  const Listing* listing = ListingLocked(header, folderID, 0);
  if (!listing) return false;
  for (const auto& [name, entry] : listing->files) {
    if (entry.id != fileID) continue;
    file = entry;
    return true;
  }
  return false;
}

bool ServiceFolderNames::FindLiveFileInTree(const RequestHeader& header, juce::int64 folderID, juce::int64 fileID,
                                            ServerFileInfo& file) {
  if (folderID <= 0 || fileID <= 0) return false;
  bool found = false;
  ListNow(header, folderID, true, [&](const DirContent& dir) {
    if (const ServerFileInfo* live = LiveFileWithID(dir, fileID)) {
      file = *live;
      found = true;
    }
  });
  return found;
}

bool ServiceFolderNames::Find(const RequestHeader& header, juce::int64 folderID, const juce::String& name,
                              juce::uint64 maxAgeMs, ServerFileInfo& file) {
  if (folderID <= 0 || name.isEmpty()) return false;
  std::lock_guard<std::mutex> hold(m_lock);
  const Listing* listing = ListingLocked(header, folderID, maxAgeMs);
  if (!listing) return false;
  // Entries are keyed by name, so when two entries share a name the later one in the reply is the
  // one kept.
  auto same = listing->files.find(name);
  if (same == listing->files.end()) return false;
  file = same->second;
  return true;
}

const ServiceFolderNames::Listing* ServiceFolderNames::ListingLocked(const RequestHeader& header, juce::int64 folderID,
                                                                     juce::uint64 maxAgeMs) {
  // The mutex stays held through any listing request, so other lookups wait while the service is
  // asked.
  const juce::uint64 now = win32::CurrentClock().NowMs();
  auto found = m_listings.find(folderID);
  // A refresh happens when the folder has no entry or maxAgeMs is 0. It also happens when the
  // entry is older than maxAgeMs; because the subtraction is unsigned, a clock that went back
  // gives a huge age.
  if (found == m_listings.end() || maxAgeMs == 0 || now - found->second.takenMs > maxAgeMs) {
    Listing listing;
    listing.takenMs = now;
    const bool ok = ListNow(header, folderID, false, [&](const DirContent& dir) {
      for (const auto& entry : dir.files)
        if (entry && entry->status != 1) listing.files[juce::String::fromUTF8(entry->fileName.c_str())] = *entry;
    });
    // On failure the stale entry is dropped too, so the next lookup asks the service again.
    if (!ok) {
      WriteLog(ErrorLog, "ServiceFolderNames::FindSameFile", "Listing the folder failed, id is " + juce::String(folderID));
      m_listings.erase(folderID);
      return nullptr;
    }
    // The returned pointer points into the map and is read only while the caller still holds
    // m_lock.
    found = m_listings.insert_or_assign(folderID, std::move(listing)).first;
  }
  return &found->second;
}

// Ids are added to whatever the set already holds.
bool ServiceFolderNames::ListLiveFiles(const RequestHeader& header, juce::int64 folderID, std::set<juce::int64>& ids) {
  const bool ok = ListNow(header, folderID, true, [&](const DirContent& dir) { CollectLiveFiles(dir, ids); });
  if (!ok) WriteLog(ErrorLog, "ServiceFolderNames::ListLiveFiles", "Listing the folder failed, id is " + juce::String(folderID));
  return ok;
}

bool ServiceFolderNames::ListLiveFilesIn(const RequestHeader& header, juce::int64 folderID,
                                         std::vector<ServerFileInfo>& files) {
  return ListNow(header, folderID, false, [&](const DirContent& dir) {
    for (const auto& file : dir.files)
      if (file && file->status != 1) files.push_back(*file);
  });
}

// A later note for the same path replaces the earlier one.
void ServiceFolderNames::NoteLeftUpload(const juce::String& path, juce::int64 id, const juce::String& md5) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_leftUploads[path] = {id, md5};
}

juce::int64 ServiceFolderNames::TakeLeftUpload(const juce::String& path, juce::String* md5) {
  std::lock_guard<std::mutex> hold(m_lock);
  auto found = m_leftUploads.find(path);
  if (found == m_leftUploads.end()) return 0;
  // A note is given out once: taking it removes it. A path with no note gives 0 and leaves md5
  // untouched.
  const auto [id, content] = found->second;
  m_leftUploads.erase(found);
  if (md5) *md5 = content;
  return id;
}

// Only the listing cache is cleared here; Clear also drops the left-upload notes.
void ServiceFolderNames::Forget(juce::int64 folderID) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_listings.erase(folderID);
}

void ServiceFolderNames::Clear() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_listings.clear();
  m_leftUploads.clear();
}
