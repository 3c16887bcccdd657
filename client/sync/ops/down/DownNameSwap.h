#pragma once
// Names the service swapped between files or folders (or passed round a ring
// of them): each pulled rename or move finds its new name held by an item
// that the same pull takes elsewhere, and each would wait for the other until
// its tries are spent. One of them steps aside and goes on from there.
#include <juce_core/juce_core.h>

class DownSyncTask;

namespace DownOps {

// The task's file is to go from source to target, where another item's
// synced file stands, unchanged and named by no change of the user's still
// to go up; the queued changes of the service (newer than the rows) take
// that file on, and the files in its way on in turn, back to source. The
// file at target moves to a free copy name in its folder, its row with it,
// and its own change takes it on from there. True when it moved. Anything
// else at target stays, and a chain of changes that does not come back to
// source is left to run in order.
bool MoveLeavingFileAside(const DownSyncTask* task, const juce::String& source, const juce::String& target);

// The same for folders, where the task's folder steps aside itself: it is
// to go from source, its row's place, to target, where another synced
// folder stands whose queued move or rename (newer than its row) starts a
// ring of them back to source. The task's folder moves to a free copy name
// in its folder, the rows of all it holds with it, and frees its place for
// the ring to run; its own change then goes on from there. The other
// folder, whose change may be running beside this one, is left alone. True
// when it moved; never when a change of the user's names the folder.
bool StepFolderAsideFromRing(const DownSyncTask* task, const juce::String& source, const juce::String& target);

// The task's folder is new here and to be made at path, where another synced
// folder stands whose queued move (newer than its row) takes it into the
// task's folder, or into a folder the task's folder holds here: the move
// waits for the task's folder, and that folder for the place. The folder at
// path steps aside to a free copy name in its folder, the rows of all it
// holds with it, and its move takes it on from there. True when it moved;
// never when a change of the user's names it.
bool StepFolderAsideForItsNewParent(const DownSyncTask* task, const juce::String& path);

// The task's folder is new here and to be made at path, where another synced
// folder stands that the task's whole listing lists too, and so places
// elsewhere: its change may not be queued yet (the listing is queued as it
// is read). That folder steps aside to a free copy name in its folder, the
// rows of all it holds with it, and its change takes it on from there. True
// when it moved; never when a change of the user's names it.
bool StepListedFolderAside(const DownSyncTask* task, const juce::String& path);

// The synced folder at path moves into the task's folder (or a folder in it)
// by a queued change (newer than its row), and that move runs now, beside
// the task. It has read where the folder stands: stepped aside under it,
// the folder would be rebuilt from whatever takes its place, and its files
// left at the copy name. The move frees the place itself; the task waits
// for it.
bool FolderMovingInRunsNow(const DownSyncTask* task, const juce::String& path);

}  // namespace DownOps
