#pragma once
// The full pull: the whole tree below the sync root (getDirFiles) is compared
// with the database and the local disk, folder by folder, and every
// difference becomes a down task. Local files go only while their content is
// the one of the last sync.
//
// A listing that is not of the sync root, a sync root missing on disk, or an
// empty listing against a database that knows items below the root is
// refused before anything local is deleted: an unmounted folder or a wrong
// reply must never delete the account's files.
#include <atomic>
#include <map>
#include <memory>
#include <set>

#include <juce_core/juce_core.h>

#include "client/sync/ops/SyncBaseOperation.h"

class DownSyncTask;
class SyncDownTaskManager;
struct DirContent;
struct ServerFileInfo;
class SyncFileData;

class ImmediateSyncFromServerOp : public SyncBaseOperation {
 public:
  explicit ImmediateSyncFromServerOp(SyncDownTaskManager* manager) : m_pDownManager(manager) {}
  int Execute_SyncOperation() override;
  int Success_SyncOperation() override { return SYNC_RESULT_SUCCESS; }

  SyncDownTaskManager* m_pDownManager = nullptr;  // not owned
  std::atomic<int> m_bFullPull{1};
  std::atomic<int> m_bCompleted{1};

 private:
  void AnalyseDir(const DirContent& dir, bool isRoot);
  void AnalyseFiles(const DirContent& dir);
  // The file has a row in another folder with the listed content.
  static bool MovedFromAnotherFolder(const ServerFileInfo& file, SyncFileData& row);
  void DeleteLocalIfUnchanged(const juce::String& path, const juce::String& md5, const char* failText);
  void QueueTask(DownSyncTask* task, const juce::String& opText);
  int Pull();

  // Tasks of this pull that move the stored version when they are done.
  int m_nVersionedTasks = 0;
  // Every folder of the listing: a stored folder missing from its old parent
  // but listed elsewhere was moved there, not deleted.
  std::set<juce::int64> m_listedFolders;
  std::shared_ptr<const std::set<juce::int64>> m_pSharedListedFolders;  // handed to folder additions
  // Every file of the listing, by id, with its content's digest: a row that
  // is missing from its folder's listing may stand in another folder's.
  std::map<juce::int64, juce::String> m_listedFiles;
  // The newest version known here before the service was listed: a row
  // newer than it may be newer than the listing.
  juce::String m_knownBefore;
};
