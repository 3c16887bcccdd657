#pragma once
// The fields of a running task that other threads read to find it (its op,
// paths, ids, digest, the record's name and parent) are read under the queue
// lock of the manager running it; the task's own run edits them under that
// lock too. A task no manager runs is edited at once.
#include <juce_core/juce_core.h>

class RunningTaskEdits {
 public:
  template <typename Edit>
  void EditWhileRunning(Edit&& edit) {
    if (m_pQueueLock == nullptr) {
      edit();
      return;
    }
    const juce::ScopedLock hold(*m_pQueueLock);
    edit();
  }

  // The queue lock of the manager whose pump runs the task (set under it when
  // the task starts to run).
  juce::CriticalSection* m_pQueueLock = nullptr;
};
