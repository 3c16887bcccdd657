#pragma once
// File rows an up operation has taken away for a moment. When the service no
// longer has a folder, its rows go before the service is asked which of its
// files it still keeps elsewhere, and the rows of those come back after the
// answer. A pulled change of such a file in that time would find no row and
// fetch the file anew at its new place; the row put back would then name the
// old place, and the fetched file would be a second copy that nothing knows.
// The change waits while its file's row is on hold.
#include <vector>

#include <juce_core/juce_core.h>

class FileRowsOnHold {
 public:
  // Holds the rows of the files with these ids while it lives.
  class Scope {
   public:
    explicit Scope(std::vector<juce::int64> ids);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    std::vector<juce::int64> m_ids;
  };

  static bool IsHeld(juce::int64 id);
};
