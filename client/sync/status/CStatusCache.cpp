/*
 * Holds one record per known folder, keyed by its path without a trailing separator, each listing
 * its files' states and its sub-folders' names. SetPathStatus, RemovePath and RenamePath change
 * records under the cache lock, taking a record's own lock only for its contents, and then
 * recompute folder states upward through every recorded parent. HandleStatusRequest reads the same
 * records for the pipe clients. Changed paths are queued on the refresher outside the cache lock,
 * so Explorer asks for their overlays again.
 */
#include "client/sync/status/CStatusCache.h"

#include "client/core/LogWriter.h"
#include "client/sync/SyncEngineLinks.h"
#include "client/sync/status/StatusPaths.h"
#include "common/FileHelpers.h"
#include "common/PathText.h"
#include "common/StringConvert.h"

namespace {

// Scoped hold on a critical section, so early returns made while it is held (such as a file
// without a parent record) still release it.
class CacheLock {
 public:
  explicit CacheLock(CRITICAL_SECTION& section) : m_section(section) { EnterCriticalSection(&m_section); }
  ~CacheLock() { LeaveCriticalSection(&m_section); }

 private:
  CRITICAL_SECTION& m_section;
};

// The path as the records key it: without a trailing separator.
CString KeyOf(const juce::String& path) {
  CString key = Common::String_To_CString(path);
  while (key.GetLength() > 1 && key[key.GetLength() - 1] == Common::kPathSeparator) key.Truncate(key.GetLength() - 1);
  return key;
}

// The name of the path inside its parent: what follows the parent and one
// separator; the whole path when it has no parent.
CString NameIn(const CString& parent, const CString& path) {
  CString normal = Common::ReparsePath(path);
  // Parent "C:\a" and path "C:\a\b.txt" give Mid(5), which is "b.txt"; an empty parent gives the
  // whole normalised path.
  return parent.IsEmpty() ? normal : normal.Mid(parent.GetLength() + 1);
}

CString Child(const CString& folder, const CString& name) {
  CString path;
  path.Format(L"%s%c%s", folder.GetString(), Common::kPathSeparator, name.GetString());
  return path;
}

}  // namespace

CStatusCache* CStatusCache::GetInstance() {
  static CStatusCache instance;
  // A static local is initialised once, so the engine links are installed on the first call only;
  // the lambdas run later, against the instance that already exists.
  static const bool linked = [] {
    SyncEngineLinks links;
    links.setPathStatus = [](const juce::String& path, int status) {
      CStatusCache::GetInstance()->SetPathStatus(path, status);
    };
    links.getRootStatus = [] {
      int state = 0;
      return CStatusCache::GetInstance()->GetRootStatus(state) ? state : 0;
    };
    InstallSyncEngineLinks(links);
    return true;
  }();
  (void)linked;
  return &instance;
}

CStatusCache::CStatusCache() {
  InitializeCriticalSection(&m_cacheLock);
  // The root record starts with overlays off.
  m_rootRecord.disabled = 1;
  m_hPipeReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  m_hPipeThread = CreateThread(nullptr, 0, &CStatusCache::PipeThreadProc, this, 0, &m_dwPipeThreadId);
  // Blocks until the pipe thread reports that its instances exist or could not be made; it does
  // not wait when the thread could not be created.
  if (m_hPipeThread) WaitForSingleObject(m_hPipeReady, INFINITE);
}

CStatusCache::~CStatusCache() {
  // The pipe server stops before the records are cleared and the lock deleted, because its
  // requests take the cache lock and read the records.
  StopPipeServer();
  if (m_hMapping) {
    CloseHandle(m_hMapping);
    m_hMapping = nullptr;
  }
  {
    CacheLock hold(m_cacheLock);
    m_nodes.clear();
  }
  m_refresher.Stop();
  if (m_hPipeReady) CloseHandle(m_hPipeReady);
  DeleteCriticalSection(&m_cacheLock);
}

StatusDirNode* CStatusCache::FindNode(const CString& path) {
  auto it = m_nodes.find(path);
  return it == m_nodes.end() ? nullptr : it->second.get();
}

std::vector<CStatusCache::NodeMap::iterator> CStatusCache::RecordsBelow(const CString& folder) {
  std::vector<NodeMap::iterator> below;
  CString prefix = folder;
  prefix += Common::kPathSeparator;
  // The map's order puts every key that starts with "folder\" in one run from lower_bound;
  // "C:\a\b" and "C:\a\b\c" fall in it, while "C:\a" and "C:\ab" do not.
  for (auto it = m_nodes.lower_bound(prefix); it != m_nodes.end(); ++it) {
    if (it->first.GetLength() < prefix.GetLength() || it->first.Left(prefix.GetLength()) != prefix) break;
    below.push_back(it);
  }
  return below;
}

// With fromChild and a state other than syncing, the folder's state is derived: syncing wins over
// error, and error over normal. Any other call sets the state as given. The record lock is
// released before the parent is handled, so at most one level's locks are held, and the walk ends
// at a path without a record or at one that is its own parent.
void CStatusCache::Recompute(StatusDirNode* node, int state, bool fromChild) {
  int newState = state;
  {
    CacheLock hold(node->m_lock);
    if (fromChild && state != STATUS_SYNCING) {
      bool syncing = node->AnyFileSyncing(), error = node->AnyFileInError();
      // Sub-folder records are read only when no file already decided the state.
      if (!syncing && !error) {
        for (const auto& [name, unused] : node->m_subFolders) {
          StatusDirNode* sub = FindNode(Child(node->m_strPath, name));
          if (!sub || sub == node) continue;
          CacheLock holdSub(sub->m_lock);
          syncing |= sub->m_nState == STATUS_SYNCING;
          error |= sub->m_nState == STATUS_ERROR;
        }
      }
      newState = syncing ? STATUS_SYNCING : error ? STATUS_ERROR : STATUS_NORMAL;
    }
    node->m_nState = newState;
  }
  StatusDirNode* parent = FindNode(StatusParentPath(node->m_strPath));
  if (parent && parent != node) Recompute(parent, newState, true);
}

void CStatusCache::SetPathStatus(const juce::String& pathText, int state) {
  CString path = KeyOf(pathText);
  // The disk is asked before the lock is taken: the lock guards the records,
  // and the overlay queries wait for it.
  const bool folder = Common::IsDirectory(path);
  const bool exists = Common::IsFileExist(path);
  {
    CacheLock hold(m_cacheLock);
    CString parentPath = StatusParentPath(path);
    if (folder) {
      StatusDirNode* node = FindNode(path);
      // A folder record is made only when the folder exists on disk, and it is listed in its
      // parent unless it is the root.
      if (!node && exists) {
        node = (m_nodes[path] = std::make_unique<StatusDirNode>(path)).get();
        if (path != RootText()) {
          if (StatusDirNode* parent = FindNode(parentPath); parent && parent != node) {
            CacheLock holdParent(parent->m_lock);
            parent->m_subFolders[NameIn(parentPath, path)] = 0;
          }
        }
      }
      // The folder takes the given state; its parents derive theirs from their contents.
      if (node) Recompute(node, state, false);
    } else {
      StatusDirNode* parent = FindNode(parentPath);
      // A file whose folder has no record is not recorded, and no refresh is queued for it.
      if (!parent) return;
      if (exists) {
        {
          CacheLock holdParent(parent->m_lock);
          parent->SetFileState(NameIn(parentPath, path), state);
        }
        Recompute(parent, state, true);
      }
    }
  }
  // Not recursive, so the refresher also queues the path's parent folders down to the root's
  // length.
  QueueRefreshText(path, false);
}

void CStatusCache::RemovePath(const juce::String& pathText) {
  CString path = KeyOf(pathText);
  CString parentPath = StatusParentPath(path);
  {
    CacheLock hold(m_cacheLock);
    StatusDirNode* parent = FindNode(parentPath);
    auto own = m_nodes.find(path);
    if (own != m_nodes.end()) {
      // Every record below goes, also those that never made it into a
      // sub-folder list (made while their parent had no record).
      for (auto it : RecordsBelow(path)) m_nodes.erase(it);
      m_nodes.erase(own);
      if (parent) {
        {
          CacheLock holdParent(parent->m_lock);
          parent->m_subFolders.erase(NameIn(parentPath, path));
        }
        Recompute(parent, STATUS_NONE, true);
      }
    } else if (parent) {
      {
        CacheLock holdParent(parent->m_lock);
        parent->EraseFile(NameIn(parentPath, path));
      }
      Recompute(parent, STATUS_NONE, true);
    }
    // With no parent record, nothing is queued.
    if (!parent) return;
  }
  // The parent is queued because the path itself no longer exists.
  QueueRefreshText(parentPath, false);
}

void CStatusCache::RenamePath(const juce::String& oldText, const juce::String& newText) {
  CString oldPath = KeyOf(oldText), newPath = KeyOf(newText);
  if (oldPath == newPath) return;
  CString oldParentPath = StatusParentPath(oldPath), newParentPath = StatusParentPath(newPath);
  bool refresh = false;
  {
    CacheLock hold(m_cacheLock);
    StatusDirNode* oldParent = FindNode(oldParentPath);
    StatusDirNode* newParent = FindNode(newParentPath);
    auto own = m_nodes.find(oldPath);
    bool folder = own != m_nodes.end();
    if (folder) {
      // Re-key the folder and everything below it; states stay, the folder
      // itself shows the move in transfer.
      std::vector<std::unique_ptr<StatusDirNode>> moved;
      // Every old key is removed before a new one is inserted. For example, from "C:\a" to "C:\b",
      // the record "C:\a\x\y" becomes "C:\b\x\y" through Mid(oldPath length).
      for (auto it : RecordsBelow(oldPath)) {
        moved.push_back(std::move(it->second));
        m_nodes.erase(it);
      }
      std::unique_ptr<StatusDirNode> self = std::move(own->second);
      m_nodes.erase(own);
      for (auto& node : moved) {
        node->m_strPath = newPath + node->m_strPath.Mid(oldPath.GetLength());
        CString key = node->m_strPath;
        m_nodes[key] = std::move(node);
      }
      self->m_strPath = newPath;
      self->m_nState = STATUS_SYNCING;
      m_nodes[newPath] = std::move(self);
    }
    if (oldParent) {
      CacheLock holdParent(oldParent->m_lock);
      if (folder)
        oldParent->m_subFolders.erase(NameIn(oldParentPath, oldPath));
      else
        oldParent->EraseFile(NameIn(oldParentPath, oldPath));
    }
    if (newParent) {
      CacheLock holdParent(newParent->m_lock);
      if (folder)
        newParent->m_subFolders[NameIn(newParentPath, newPath)] = 0;
      else
        newParent->SetFileState(NameIn(newParentPath, newPath), STATUS_SYNCING);
    }
    if (oldParent) Recompute(oldParent, STATUS_NONE, true);
    // A move within one folder recomputes that folder once.
    if (newParent && newParent != oldParent) Recompute(newParent, STATUS_NONE, true);
    refresh = oldParent || newParent;
  }
  if (refresh) QueueRefreshText(newPath, false);
}

StatusPipeReply CStatusCache::HandleStatusRequest(const StatusPipeRequest& request) {
  // Flags 0 mean unknown; a file's state comes from its parent folder's record, where a negative
  // value means not listed.
  StatusPipeReply reply{0, 0};
  std::wstring wide;
  GetWirePath(request.path, wide);  // a path without its terminator names nothing
  CString path(wide);
  {
    CacheLock hold(m_cacheLock);
    if (!path.IsEmpty() && request.kind == kStatusKindFile) {
      CString parentPath = StatusParentPath(path);
      if (StatusDirNode* parent = FindNode(parentPath)) {
        CacheLock holdParent(parent->m_lock);
        int state = parent->FileState(NameIn(parentPath, path));
        if (state >= 0) {
          reply.flags = kStatusFlagKnown;
          reply.status = static_cast<std::uint32_t>(state);
        }
      }
    } else if (!path.IsEmpty() && request.kind == kStatusKindDirectory) {
      if (StatusDirNode* node = FindNode(path)) {
        CacheLock holdNode(node->m_lock);
        reply.flags = kStatusFlagKnown;
        reply.status = static_cast<std::uint32_t>(node->m_nState);
      }
    }
  }
  // Status 0 covers both a path that is not recorded and a recorded "none"; either way it is
  // logged and answered as normal, so an unknown path gets flags 0 and status 1.
  if (reply.status == STATUS_NONE) {
    CString line;
    line.Format(L"%s status is dorv_status_none", path.GetString());
    WriteMessageLog(ErrorLog, Common::CString_to_String(line));
    reply.status = STATUS_NORMAL;
  }
  return reply;
}

int CStatusCache::GetRecordedFolderState(const juce::String& pathText) {
  CacheLock hold(m_cacheLock);
  StatusDirNode* node = FindNode(KeyOf(pathText));
  return node ? node->m_nState : -1;
}

int CStatusCache::GetRecordedFileState(const juce::String& pathText) {
  CString path = KeyOf(pathText);
  CString parentPath = StatusParentPath(path);
  CacheLock hold(m_cacheLock);
  StatusDirNode* parent = FindNode(parentPath);
  if (!parent) return -1;
  CacheLock holdParent(parent->m_lock);
  // The file's state as listed in its parent, or the record's negative value when it is not listed
  // there.
  return parent->FileState(NameIn(parentPath, path));
}

CString CStatusCache::RootText() {
  // The root text has its own mutex, so it can be read while the cache lock is held.
  std::lock_guard<std::mutex> hold(m_rootLock);
  return m_strRoot;
}

void CStatusCache::QueueRefresh(const juce::String& path, bool recurse) { QueueRefreshText(KeyOf(path), recurse); }

void CStatusCache::QueueRefreshText(const CString& path, bool recurse) {
  // The root's length is read at queue time and bounds the refresher's walk up through parent
  // folders.
  m_refresher.QueueRefresh(path, recurse, RootText().GetLength());
}
