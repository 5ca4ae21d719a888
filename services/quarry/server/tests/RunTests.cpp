#include "services/quarry/server/Serving.h"
#include "services/quarry/server/tests/ServerFolderTesting.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

// quarry-server run's listening options: the port a server folder is served
// at, the port file that says so while it serves, and the signals that end
// it whenever they come.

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
                                   {"nothing named", {}, 0}};
  for (const Case& each : cases) {
    RunningServer server(mFolder, each.options);
    ASSERT_NE(server.GetPort(), 0) << each.what << ": " << server.GetLog();
    if (each.port != 0) {
      EXPECT_EQ(server.GetPort(), each.port) << each.what;
    }
    Client client(server.GetPort(), GetCertificate());
    EXPECT_FALSE(client.SignIn(kAdmin, kAdminPassword).empty()) << each.what << ": the port file's port serves";
    EXPECT_EQ(server.Stop(), 0) << each.what;
    EXPECT_FALSE(std::filesystem::exists(mFolder / "port")) << each.what << ": the port file outlived the server";
  }
}

TEST_F(RunTest, AnAddressWithoutAPortListensAtTheDefaultPortBesideAPortFile) {
  // It used to take a free port when a port file was named, as scripts/serve
  // names one: "--listen 0.0.0.0" then served where no user looked.
  RunningServer server(mFolder, {"--listen", "127.0.0.1"});
  if (server.GetPort() == 0) {
    EXPECT_NE(server.GetLog().find("cannot listen on 127.0.0.1, port 8443"), std::string::npos) << server.GetLog();
    GTEST_SKIP() << "port 8443 of 127.0.0.1 is taken on this machine";
  }
  EXPECT_EQ(server.GetPort(), 8443);
}

TEST(ServingTest, AListenTextReadsAsItsAddressAndPortOrSaysWhatIsWrong) {
  struct Case {
    const char* text;
    const char* host;  // nullptr: refused
    int port;          // the default when the text names none
    const char* said;
  };
  const Case cases[] = {
      {"127.0.0.1:9000", "127.0.0.1", 9000, ""},
      {"0.0.0.0", "0.0.0.0", Serving::kDefaultPort, ""},
      {"kerf.example", "kerf.example", Serving::kDefaultPort, ""},
      // A bare IPv6 address is all address: its last group is no port.
      {"::", "::", Serving::kDefaultPort, ""},
      {"::1", "::1", Serving::kDefaultPort, ""},
      {"[::1]:9000", "::1", 9000, ""},
      {"[::]", "::", Serving::kDefaultPort, ""},
      {"127.0.0.1:0", "127.0.0.1", 0, ""},
      {"127.0.0.1:99999", nullptr, 0, "99999 is no port (0 to 65535)"},
      {"127.0.0.1:-1", nullptr, 0, "-1 is no port"},
      {"127.0.0.1:port", nullptr, 0, "port is no port"},
      {"127.0.0.1:", nullptr, 0, "names no port"},
      {":8443", nullptr, 0, "names no address"},
      {"[::1", nullptr, 0, "has no ]"},
      {"[::1]8443", nullptr, 0, "a : and the port follow the ]"},
  };
  for (const Case& c : cases) {
    Serving serving;
    const std::optional<std::string> wrong = ParseListen(c.text, serving);
    if (!c.host) {
      ASSERT_TRUE(wrong) << c.text;
      EXPECT_NE(wrong->find(c.said), std::string::npos) << c.text << ": " << *wrong;
      continue;
    }
    ASSERT_FALSE(wrong) << c.text << ": " << *wrong;
    EXPECT_EQ(serving.host, c.host) << c.text;
    EXPECT_EQ(serving.port, c.port) << c.text;
  }
}

TEST(ServingTest, APortFileAloneTakesAFreePortAndEveryNumberIsCheckedAgainstItsRange) {
  struct Case {
    Options options;
    int port;
    const char* said;  // empty: read
  };
  const Case cases[] = {
      {{{"--port-file", "p"}}, 0, ""},
      {{{"--port-file", "p"}, {"--listen", "0.0.0.0"}}, Serving::kDefaultPort, ""},
      {{{"--listen", "0.0.0.0:7000"}}, 7000, ""},
      {{{"--threads", "0"}}, Serving::kDefaultPort, "--threads takes a number from 1 to 65536, not 0"},
      {{{"--deadline", "5s"}}, Serving::kDefaultPort, "--deadline takes a number from 1 to 3600, not 5s"},
      {{{"--log-limit", "-4"}}, Serving::kDefaultPort, "--log-limit takes a number"},
      {{{"--connections-per-address", ""}}, Serving::kDefaultPort, "--connections-per-address takes a number"},
      {{{"--body-memory", "4"}}, Serving::kDefaultPort, "--body-memory takes a number from 8 to 65536, not 4"},
      {{{"--body-rate", "0"}}, Serving::kDefaultPort, "--body-rate takes a number from 1 to"},
      {{{"--log-interval", "0"}}, Serving::kDefaultPort, "--log-interval takes a number from 1 to"},
      {{{"--log-level", "debug"}}, Serving::kDefaultPort, ""},
      {{{"--log-level", "loud"}}, Serving::kDefaultPort, "--log-level takes error, info or debug, not loud"},
  };
  for (const Case& c : cases) {
    Serving serving;
    Options options = c.options;
    const std::optional<std::string> wrong = TakeServingOptions(options, serving);
    const std::string first = c.options.begin()->first + " " + c.options.begin()->second;
    if (*c.said != '\0') {
      ASSERT_TRUE(wrong) << first;
      EXPECT_NE(wrong->find(c.said), std::string::npos) << first << ": " << *wrong;
      continue;
    }
    ASSERT_FALSE(wrong) << first << ": " << *wrong;
    EXPECT_TRUE(options.empty()) << first << ": every option is taken";
    EXPECT_EQ(serving.port, c.port) << first;
  }
}

TEST_F(RunTest, AListenOptionThatNamesNoAddressOrNoPortIsMisuseThatSaysWhy) {
  for (const char* listen : {":8443", "127.0.0.1:port", "127.0.0.1:99999", "[::1", "[::1]8443", "127.0.0.1:-1"}) {
    const Ran ran = Command("run " + mFolder.string() + " --listen " + listen);
    EXPECT_EQ(ran.status, 2) << listen << ": " << ran.output;
    // It used to answer the bare usage text, which does not say what was wrong.
    EXPECT_EQ(ran.output.rfind("quarry-server: --listen " + std::string(listen), 0), 0u) << ran.output;
  }
}

TEST_F(RunTest, ALimitOfOpenFilesBelowTheThreadsLowersThemAndSaysSo) {
  // The limit used to be raised as far as it went and its result thrown
  // away: connections past it failed later without a word.
  RunningServer server(mFolder, {"--threads", "2048"}, RunningServer::kSignalAtStop, 512);
  ASSERT_NE(server.GetPort(), 0) << server.GetLog();
  EXPECT_NE(server.GetLog().find("the limit of open files is 512: serving 256 connections at once, not 2048"),
            std::string::npos)
      << server.GetLog();
  Client client(server.GetPort(), GetCertificate());
  EXPECT_FALSE(client.SignIn(kAdmin, kAdminPassword).empty()) << server.GetLog();
}

TEST_F(RunTest, ASignalEndsTheServerWheneverItComesAndItsPortFileGoesWithIt) {
  // A signal between the port file and the listening used to be lost: the
  // server then served on until killed, and outlived its test.
  struct Case {
    const char* what;
    RunningServer::SignalAt signal;
    int status;  // -1: the signal itself ended it
  };
  // At once it may come before the server takes the signals over.
  for (const Case c : {Case{"at once", RunningServer::kSignalAtStart, -1},
                       Case{"as the port file appears", RunningServer::kSignalAtPortFile, 0}}) {
    for (int round = 0; round < 4; ++round) {
      RunningServer server(mFolder, {}, c.signal);
      const int status = server.Stop();
      EXPECT_TRUE(status == 0 || status == c.status) << c.what << ", round " << round << ": " << server.GetLog();
      EXPECT_FALSE(std::filesystem::exists(mFolder / "port")) << c.what << ", round " << round;
    }
  }
}

}  // namespace
}  // namespace Quarry::Server::Testing
