#pragma once
// The deletion of a synced file judged unchanged, safe against an edit that
// lands between that judgement and the removal. The file is held open across
// the removal: an edit made in place before it is in what the handle reads
// after it, and the user's bytes are then put back at the path (beside it,
// under a free copy name, when something took the name meanwhile). A file
// replaced at the path since the judgement is not removed at all.
#include <juce_core/juce_core.h>

class SyncDownBaseOperation;
class DownSyncTask;

namespace DownOps {

enum class UnchangedFileDeletion {
  Deleted,   // gone, with the content judged (or gone already)
  Changed,   // not removed: its content or its file is no longer the one judged
  KeptEdit,  // removed, but an edit came meanwhile: the user's bytes stand at keptAt
  Occupied,  // another program holds it: a later run deletes it
  Failed,
};

// md5 is the content the file was judged to have; reportPath the path an
// occupied file is reported under.
UnchangedFileDeletion DeleteUnchangedFile(SyncDownBaseOperation& op, DownSyncTask* task, const juce::String& path,
                                          const juce::String& md5, const juce::String& reportPath,
                                          juce::String* keptAt = nullptr);

}  // namespace DownOps
