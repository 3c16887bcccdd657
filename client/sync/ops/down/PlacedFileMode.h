#pragma once
// A download's content is the user's alone while it is in flight (its part and
// staged files are 0600). Once it takes the target's name it gets the mode a
// file the user makes there gets: 0666 less the umask.
//
// Opened on the part before the rename that places it, so that only that
// content, wherever the rename took it, is given the mode; never a file the
// user put at either name meanwhile.
#include <sys/types.h>

#include <juce_core/juce_core.h>

class CPlacedFileMode {
 public:
  explicit CPlacedFileMode(const juce::String& part);
  ~CPlacedFileMode();
  CPlacedFileMode(const CPlacedFileMode&) = delete;
  CPlacedFileMode& operator=(const CPlacedFileMode&) = delete;

  // The content has taken the target's name.
  void Placed() const;

  // 0666 less the process's umask as it is now.
  static mode_t UserFileMode();

 private:
  int m_fd = -1;
};
