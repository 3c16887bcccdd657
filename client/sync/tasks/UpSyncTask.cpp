/*
 * Gives each task the next number of a process-wide atomic counter, and rewrites a move into the
 * removal of its source place.
 */
#include "client/sync/tasks/UpSyncTask.h"

namespace {
std::atomic<juce::int64> g_upSequence{0};
}

UpSyncTask::UpSyncTask() : m_nSequence(++g_upSequence) {}

void UpSyncTask::TurnMoveIntoRemovalOfSource() {
  EditWhileRunning([this] {
    m_nOp = UP_OP_FILE_DELETE;
    m_sPath = m_sSrcPath;
    m_nID = m_nSrcID;
    m_nParentID = m_nSrcParentID;
  });
}
