#pragma once
// A download's content is the user's alone while it is in flight (its part and
// staged files are 0600). Once it takes the target's name it has the mode a
// file the user makes there gets: 0666 less the umask.
//
// Made on the part just before the rename that places it, so that only that
// content is given the mode, and before the rename: a change of mode after
// it would reach the watcher as the user's change of the file. When the
// rename did not place it, the part is made 0600 again.
#include <sys/types.h>

#include <juce_core/juce_core.h>

class CPlacedFileMode {
 public:
  explicit CPlacedFileMode(const juce::String& part);
  ~CPlacedFileMode();
  CPlacedFileMode(const CPlacedFileMode&) = delete;
  CPlacedFileMode& operator=(const CPlacedFileMode&) = delete;

  // The content has taken the target's name and keeps the mode.
  void Placed() { m_placed = true; }

  // 0666 less the process's umask as it is now.
  static mode_t UserFileMode();

 private:
  int m_fd = -1;
  bool m_placed = false;
};
