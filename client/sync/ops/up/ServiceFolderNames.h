#pragma once
// The files a service folder already holds, by name, for a new file's upload:
// a file of the same name and content is adopted (its row written) instead of
// being created again under a free name. That happens when the program ended
// between the service's completion of a first upload and the row's write.
// A fresh listing also tells whether a file the service refused as changed
// meanwhile already holds the service's content.
//
// One listing of a folder (getDirFiles, not recursive) serves the uploads into
// it for a short while, so that a burst of new files costs one listing, not
// one each. Any up pump thread may call it.
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include <juce_core/juce_core.h>

#include "client/core/protocol/DirContent.h"
#include "client/core/protocol/RequestHeader.h"
#include "client/core/protocol/ServerFileInfo.h"

class ServiceFolderNames {
 public:
  static constexpr juce::uint64 kListingLifeMs = 10000;

  static ServiceFolderNames& Get();

  // Lists the folder now (its whole tree when recursive) and hands the
  // listing to read; false when the folder can't be listed.
  static bool ListNow(const RequestHeader& header, juce::int64 folderID, bool recursive,
                      const std::function<void(const DirContent&)>& read);

  // True with the service's record when folder holds a live file named name
  // whose content has md5 and size. False also when the folder can't be
  // listed (the upload then goes on as usual).
  bool FindSameFile(const RequestHeader& header, juce::int64 folderID, const juce::String& name,
                    const juce::String& md5, juce::int64 size, ServerFileInfo& file);
  // True with the service's current record of the live file named name in
  // folder, listed now (not from an earlier listing).
  bool FindCurrentFile(const RequestHeader& header, juce::int64 folderID, const juce::String& name,
                       ServerFileInfo& file);
  // The same, found by the file's id: another device may have renamed it.
  bool FindCurrentFileByID(const RequestHeader& header, juce::int64 folderID, juce::int64 fileID,
                           ServerFileInfo& file);
  // The same, looked for in folder's whole tree: another device may have
  // moved the file out of its folder and removed that folder.
  bool FindLiveFileInTree(const RequestHeader& header, juce::int64 folderID, juce::int64 fileID, ServerFileInfo& file);
  // The ids of the live files in folder's whole tree, listed now; false when
  // it can't be listed. Tells a file the service moved elsewhere from one it
  // deleted when the folder that held it is gone there.
  bool ListLiveFiles(const RequestHeader& header, juce::int64 folderID, std::set<juce::int64>& ids);
  // The service's records of the live files right in folder (not below it),
  // listed now; false when it can't be listed.
  bool ListLiveFilesIn(const RequestHeader& header, juce::int64 folderID, std::vector<ServerFileInfo>& files);
  // An upload the service completed without an answer, whose file left its
  // path here before the retry while the pull brought the service's file
  // to another one: the change queued for the path takes that file over.
  // md5 is the content the upload sent.
  void NoteLeftUpload(const juce::String& path, juce::int64 id, const juce::String& md5 = {});
  // The id noted for path (0 for none), with its content when asked, forgotten.
  juce::int64 TakeLeftUpload(const juce::String& path, juce::String* md5 = nullptr);
  // Forgets the folder's listing: an upload into it whose answer was lost may
  // have made a file there meanwhile.
  void Forget(juce::int64 folderID);
  // Forgets every listing (a new start, another account).
  void Clear();

 private:
  struct Listing {
    juce::uint64 takenMs = 0;
    std::map<juce::String, ServerFileInfo> files;
  };
  // The record of name in folder from a listing at most maxAgeMs old.
  bool Find(const RequestHeader& header, juce::int64 folderID, const juce::String& name, juce::uint64 maxAgeMs,
            ServerFileInfo& file);
  // The folder's listing, taken now when the one held is older than
  // maxAgeMs; null when the folder can't be listed. With m_lock held.
  const Listing* ListingLocked(const RequestHeader& header, juce::int64 folderID, juce::uint64 maxAgeMs);

  std::mutex m_lock;
  std::map<juce::int64, Listing> m_listings;
  std::map<juce::String, std::pair<juce::int64, juce::String>> m_leftUploads;
};
