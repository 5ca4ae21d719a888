/*
 * Wraps the POSIX calls the server needs from its host: names and addresses, secret input, sockets
 * and the open-file limit. Failures come back as an empty string, an empty list, false, zero or no
 * value rather than as exceptions, so a caller must look at the result. GetPeerAddress turns a
 * connected socket into address text, and KeyOfAddress can reduce such text to a key that groups
 * addresses.
 */
#include "services/quarry/server/Host.h"

#include "services/quarry/server/Log.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <iostream>

namespace Quarry::Server {

std::string GetHostName() {
  char name[256] = {};
  // One byte less than the buffer is offered, so the zeroed last byte still ends a name that fills
  // it.
  if (gethostname(name, sizeof name - 1) != 0) return std::string();
  return name;
}

std::vector<std::string> GetHostAddresses() {
  std::vector<std::string> addresses;
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) != 0) return addresses;
  for (const ifaddrs* at = interfaces; at; at = at->ifa_next) {
    if (!at->ifa_addr) continue;
    char text[INET6_ADDRSTRLEN] = {};
    const int family = at->ifa_addr->sa_family;
    const void* bytes = nullptr;
    if (family == AF_INET) bytes = &reinterpret_cast<const sockaddr_in*>(at->ifa_addr)->sin_addr;
    if (family == AF_INET6) {
      const auto* address = reinterpret_cast<const sockaddr_in6*>(at->ifa_addr);
      // A link-local address names the machine only together with an interface.
      if (IN6_IS_ADDR_LINKLOCAL(&address->sin6_addr)) continue;
      bytes = &address->sin6_addr;
    }
    if (!bytes || !inet_ntop(family, bytes, text, sizeof text)) continue;
    // Two interfaces can carry the same address; the first one found sets its place in the list.
    if (std::find(addresses.begin(), addresses.end(), text) == addresses.end()) addresses.emplace_back(text);
  }
  freeifaddrs(interfaces);
  return addresses;
}

bool InputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

std::optional<std::string> ReadSecret(const std::string& prompt) {
  const bool terminal = InputIsTerminal();
  termios saved{};
  if (terminal) {
    // The prompt goes to stderr, so output redirected from stdout stays free of it.
    std::fputs(prompt.c_str(), stderr);
    std::fflush(stderr);
    tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::string line;
  const bool read = static_cast<bool>(std::getline(std::cin, line));
  if (terminal) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    std::fputs("\n", stderr);
  }
  // No value means that the input ended or failed; an empty line is a valid answer and comes back
  // as an empty string.
  if (!read) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string GetPeerAddress(int socket) {
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  if (getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &size) != 0) return std::string();
  char text[INET6_ADDRSTRLEN] = {};
  const void* bytes = nullptr;
  if (peer.ss_family == AF_INET) bytes = &reinterpret_cast<const sockaddr_in*>(&peer)->sin_addr;
  if (peer.ss_family == AF_INET6) bytes = &reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_addr;
  if (!bytes || !inet_ntop(peer.ss_family, bytes, text, sizeof text)) return std::string();
  return text;
}

std::string KeyOfAddress(const std::string& address) {
  in6_addr bytes{};
  if (inet_pton(AF_INET6, address.c_str(), &bytes) != 1) return address;
  char text[INET6_ADDRSTRLEN] = {};
  // An IPv4 client on an IPv6 socket appears in mapped form. Its last four bytes, 12 to 15, are
  // the IPv4 address, so both forms give one key.
  if (IN6_IS_ADDR_V4MAPPED(&bytes)) return inet_ntop(AF_INET, &bytes.s6_addr[12], text, sizeof text) ? text : address;
  // Bytes 0 to 7 stay and 8 to 15 become zero, so hosts that differ only in the lower 64 bits
  // share a key.
  std::fill(bytes.s6_addr + 8, bytes.s6_addr + 16, 0);
  if (!inet_ntop(AF_INET6, &bytes, text, sizeof text)) return address;
  return std::string(text) + "/64";
}

// Ends traffic both ways but keeps the descriptor open; closing it is still CloseSocket's work.
bool CutConnection(int socket) { return shutdown(socket, SHUT_RDWR) == 0; }

void CloseSocket(int socket) {
  // A socket never connected cannot be shut down, and is closed all the same.
  shutdown(socket, SHUT_RDWR);
  if (close(socket) != 0) Log("cannot close a socket: " + std::string(std::strerror(errno)), LogLevel::kError);
}

std::size_t RaiseFileLimit(std::size_t wanted) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  if (limit.rlim_cur < wanted) {
    rlimit raised = limit;
    // The soft limit may not pass the hard one: with 4096 wanted and a hard limit of 2048, the
    // result is 2048.
    raised.rlim_cur = std::min<rlim_t>(wanted, limit.rlim_max);
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace Quarry::Server
