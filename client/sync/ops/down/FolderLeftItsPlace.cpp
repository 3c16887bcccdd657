#include "client/sync/ops/down/FolderLeftItsPlace.h"

#include "client/sync/SyncEngineLinks.h"
#include "client/sync/SyncLogic.h"
#include "client/sync/tasks/SyncUpTaskManager.h"

namespace DownOps {

bool FolderLeftItsPlaceHere(const juce::String& path) {
  if (path.isEmpty()) return false;
  const SyncEngineLinks links = GetSyncEngineLinks();
  // Still with the watcher or its filter: a removal of the path, or a rename
  // or move away from it.
  if (links.isLeavingPath && links.isLeavingPath(path)) return true;
  // An up task already: a rename of the folder (or of one above it) away
  // from the path, or, for a move, the folder's removal there.
  if (links.pathAfterLocalFolderRenames && links.pathAfterLocalFolderRenames(path) != path) return true;
  // A rename still to go up brought another folder there (one above it took
  // the name of the folder above this one, which left): the rows name the
  // path before that rename, so the folder standing there is not this one.
  if (links.pathBeforeLocalFolderRenames && links.pathBeforeLocalFolderRenames(path) != path) return true;
  SyncLogic* logic = GetSyncLogic();
  SyncUpTaskManager* up = logic ? logic->GetUpTaskManager() : nullptr;
  return up && up->IsFolderDeleteQueued(path);
}

}  // namespace DownOps
