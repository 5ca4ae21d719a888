#include "services/quarry/server/tests/ServerFolderTesting.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

// quarry-server run's listening options: the port a server folder is served
// at, and the port file that says so.

namespace Quarry::Server::Testing {
namespace {

/// A port of 127.0.0.1 that was free a moment ago; 0 when none was found.
int FindFreePort() {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  if (socket < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  close(socket);
  return port;
}

using RunTest = ServerFolderTest;

TEST_F(RunTest, APortFileReportsThePortListenedOnNamedOrFree) {
  const int free = FindFreePort();
  ASSERT_NE(free, 0);
  struct Case {
    const char* what;
    std::vector<std::string> options;
    int port;  // 0: any free one
  };
  // A port named beside the port file used to give way to a free one, so a
  // folder served again came up at another address than its users knew.
  const std::vector<Case> cases = {{"a named port", {"--listen", "127.0.0.1:" + std::to_string(free)}, free},
                                   {"port 0", {"--listen", "127.0.0.1:0"}, 0},
                                   {"an address alone", {"--listen", "127.0.0.1"}, 0},
                                   {"nothing named", {}, 0}};
  for (const Case& each : cases) {
    RunningServer server(mFolder, each.options);
    ASSERT_NE(server.GetPort(), 0) << each.what << ": " << server.GetLog();
    if (each.port != 0) {
      EXPECT_EQ(server.GetPort(), each.port) << each.what;
    }
    Client client(server.GetPort(), GetCertificate());
    EXPECT_FALSE(client.SignIn(kAdmin, kAdminPassword).empty()) << each.what << ": the port file's port serves";
  }
}

TEST_F(RunTest, AListenOptionThatNamesNoAddressOrNoPortIsMisuse) {
  for (const char* listen : {":8443", "127.0.0.1:port", "127.0.0.1:70000", "[::1", "[::1]8443", "127.0.0.1:-1"}) {
    const Ran ran = Command("run " + mFolder.string() + " --listen " + listen);
    EXPECT_EQ(ran.status, 2) << listen << ": " << ran.output;
  }
}

}  // namespace
}  // namespace Quarry::Server::Testing
