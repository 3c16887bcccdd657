#pragma once

class DownSyncTask;

// A folder change is judged when it is listed, against the folder's row. A
// change of the same folder listed earlier and still queued then (a rename or
// a move the service has undone since) has not brought that row up to date:
// the way back looks like nothing to do, or like a rename where it is a move,
// and would leave the folder where the earlier change puts it.
namespace FolderChangeRejudge {

// When a change judged as nothing to do runs and the folder's row, older than
// the change, holds another parent or name than the service lists, the change
// becomes the move or rename it is now; a change judged as a rename becomes
// the move it is now when the row holds another parent. Returns true when it
// did.
bool AsMoveOrRename(DownSyncTask& task);

}  // namespace FolderChangeRejudge
