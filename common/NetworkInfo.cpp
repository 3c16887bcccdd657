/*
 * Finds the machine's first Ethernet hardware address that is not all zeros, and checks whether
 * the portal server answers a TCP connect. The host and port come from an environment variable, or
 * from a built-in default when that variable is unset or empty. IsNetReachable starts the socket
 * library once per process, resolves the host and tries each address with a non-blocking connect
 * that waits a bounded time.
 */
#include "common/NetworkInfo.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "mfc/Afx.h"

namespace Common {
namespace {

constexpr char kDefaultPortal[] = "www.halvorn.com:80";
constexpr int kConnectTimeoutMs = 5000;

std::once_flag g_socketsStarted;

// Opens a non-blocking socket and starts the connect. A connect still in progress is finished by
// waiting up to timeoutMs for the socket to become writable and then reading SO_ERROR, which holds
// the connect's outcome. The socket is closed on every path, because only the result is reported.
bool ConnectWithin(const addrinfo& address, int timeoutMs) {
  int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
  if (fd < 0) return false;
  bool connected = ::connect(fd, address.ai_addr, address.ai_addrlen) == 0;
  if (!connected && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int ready;
    // A signal that interrupts poll restarts the wait with the full timeout.
    do ready = ::poll(&p, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    int error = 0;
    socklen_t length = sizeof error;
    connected = ready == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
  }
  ::close(fd);
  return connected;
}

std::string FirstEthernetAddress() {
  constexpr int kEthernet = 1;
  std::string found = "unknown_mac_address";
  for (const win32::NetworkAdapter& adapter : win32::NetworkAdapters()) {
    if (adapter.hardwareType != kEthernet) continue;
    char text[18];
    std::snprintf(text, sizeof text, "%02x-%02x-%02x-%02x-%02x-%02x", adapter.address[0], adapter.address[1],
                  adapter.address[2], adapter.address[3], adapter.address[4], adapter.address[5]);
    // An all-zero address is skipped, so the next Ethernet adapter is tried.
    if (std::string(text) == "00-00-00-00-00-00") continue;
    found = text;
    break;
  }
  return found;
}

}  // namespace

std::string GetMacAddress() {
  // Request threads ask for it too: it is made once, whoever asks first. It
  // is never destroyed: a pool's thread may still read it while the process
  // exits.
  static const std::string* const address = new std::string(FirstEthernetAddress());
  return *address;
}

bool GetPortalAddress(std::string& host, int& port) {
  const char* setting = std::getenv("DORV_PORTAL_ADDRESS");
  std::string portal = setting && *setting ? setting : kDefaultPortal;
  // The last colon splits host from port, so a bracketed IPv6 host works: "[::1]:8080" gives host
  // "::1" and port 8080.
  size_t colon = portal.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == portal.size()) return false;
  host = portal.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  char* end = nullptr;
  long number = std::strtol(portal.c_str() + colon + 1, &end, 10);
  // Trailing text or a value outside 1..65535 is refused: "80x", "0" and "70000" all return false.
  if (*end != '\0' || number <= 0 || number > 65535) return false;
  port = static_cast<int>(number);
  return true;
}

bool IsNetReachable() {
  std::call_once(g_socketsStarted, [] {
    WSADATA data;
    WSAStartup(MAKEWORD(1, 1), &data);
  });
  std::string host;
  int portNumber = 0;
  if (!GetPortalAddress(host, portNumber)) return false;
  const std::string port = std::to_string(portNumber);

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* addresses = nullptr;
  if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &addresses) != 0) return false;
  bool reached = false;
  // Addresses are tried in resolver order until one connects, and each one gets its own 5-second
  // wait.
  for (addrinfo* a = addresses; a && !reached; a = a->ai_next) reached = ConnectWithin(*a, kConnectTimeoutMs);
  ::freeaddrinfo(addresses);
  return reached;
}

}  // namespace Common
