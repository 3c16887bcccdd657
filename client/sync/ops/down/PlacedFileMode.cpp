#include "client/sync/ops/down/PlacedFileMode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

CPlacedFileMode::CPlacedFileMode(const juce::String& part)
    : m_fd(::open(part.toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)) {
  if (m_fd >= 0) ::fchmod(m_fd, UserFileMode());
}

CPlacedFileMode::~CPlacedFileMode() {
  if (m_fd < 0) return;
  if (!m_placed) ::fchmod(m_fd, 0600);
  ::close(m_fd);
}

mode_t CPlacedFileMode::UserFileMode() {
  // Read without setting it: umask() can only be read by changing it, and
  // another thread creating a file in that moment would get the wrong mode.
  mode_t mask = 022;
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned value = 0;
    while (std::fgets(line, sizeof line, status))
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        mask = static_cast<mode_t>(value & 0777);
        break;
      }
    std::fclose(status);
  }
  return 0666 & ~mask;
}
