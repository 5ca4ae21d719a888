#include "services/quarry/server/Connections.h"
#include "services/quarry/server/tests/ServerFolderTesting.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Clients that hold their connections and send slowly, as many as an
// attacker opens: they must not keep a normal client from an answer, each
// is cut at its deadline, and one address holds only so many.

namespace Quarry::Server::Testing {
namespace {

/// The loopback address number i of those the slow clients come from, never 127.0.0.1.
std::string SlowAddress(unsigned int i) { return "127.0.0." + std::to_string(2 + i); }

/// The first lines of a request's header, and one more, then nothing.
const std::string kHeaderBegun = "POST /quarry/api.php HTTP/1.1\r\nHost: 127.0.0.1\r\n";

class SlowClientsTest : public ServerFolderTest {
 protected:
  RawClientContext mClients;
};

TEST_F(SlowClientsTest, ManySlowConnectionsLeaveAThreadForANormalClient) {
  // 128 threads, each held by one slow connection, used to be all there was:
  // 140 slow connections kept every other client waiting.
  constexpr unsigned int kSlow = 300, kPerAddress = 30;
  RunningServer server(mFolder, {"--deadline", "600"});
  ASSERT_NE(server.GetPort(), 0) << server.GetLog();
  std::vector<std::unique_ptr<RawClient>> slow;
  for (unsigned int i = 0; i < kSlow; ++i) {
    slow.push_back(std::make_unique<RawClient>(mClients.Get(), server.GetPort(), SlowAddress(i / kPerAddress)));
    ASSERT_TRUE(slow.back()->IsConnected()) << "slow connection " << i;
    ASSERT_TRUE(slow.back()->Send(kHeaderBegun)) << "slow connection " << i;
  }
  Client client(server.GetPort(), GetCertificate());
  EXPECT_FALSE(client.SignIn(kAdmin, kAdminPassword).empty()) << server.GetLog();
  // It was answered while every slow connection still held its thread: it waited for none of them.
  for (unsigned int i = 0; i < kSlow; ++i) EXPECT_FALSE(slow[i]->IsLetGo()) << "slow connection " << i;
}

TEST_F(SlowClientsTest, AConnectionTooSlowIsCutAtItsDeadline) {
  RunningServer server(mFolder, {"--deadline", "1", "--log-interval", "1"});
  ASSERT_NE(server.GetPort(), 0) << server.GetLog();
  struct Case {
    const char* what;
    bool handshake;
    std::string first;  // then a byte at a time
  };
  // Each byte comes well within the time one read waits, which is all that
  // used to bound a request: a client going on so was never cut.
  const Case cases[] = {
      {"a header a byte at a time", true, "POST /quarry/api.php HTTP/1.1\r\n"},
      {"a body a byte at a time", true, kHeaderBegun + "Content-Length: 100000\r\n\r\n"},
      {"a connection that never begins its handshake", false, ""},
  };
  for (const Case& c : cases) {
    RawClient slow(mClients.Get(), server.GetPort(), SlowAddress(0), c.handshake);
    ASSERT_TRUE(slow.IsConnected()) << c.what;
    if (c.handshake) {
      ASSERT_TRUE(slow.Send(c.first)) << c.what;
    }
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!slow.IsLetGo(std::chrono::milliseconds(100))) {
      ASSERT_LT(std::chrono::steady_clock::now(), guard) << c.what << ": never cut";
      if (c.handshake && !slow.Send("x")) break;
    }
  }
  // The header and the handshake too slow, the body below its rate.
  EXPECT_TRUE(server.WaitForCount(std::string(Connections::kCutSlow), 2)) << server.GetLog();
  EXPECT_TRUE(server.WaitForCount(std::string(Connections::kCutSlowBody), 1)) << server.GetLog();
  EXPECT_NE(server.GetLog().find("s, from 127.0.0.2\n"), std::string::npos) << server.GetLog();
  Client client(server.GetPort(), GetCertificate());
  EXPECT_FALSE(client.SignIn(kAdmin, kAdminPassword).empty()) << "a client in time is served";
}

TEST_F(SlowClientsTest, AnAddressHoldsItsLimitOfConnectionsAndTheOthersAreServed) {
  constexpr unsigned int kLimit = 4;
  RunningServer server(
      mFolder, {"--connections-per-address", std::to_string(kLimit), "--deadline", "600", "--log-interval", "1"});
  ASSERT_NE(server.GetPort(), 0) << server.GetLog();
  std::vector<std::unique_ptr<RawClient>> held;
  for (unsigned int i = 0; i < kLimit; ++i) {
    held.push_back(std::make_unique<RawClient>(mClients.Get(), server.GetPort(), SlowAddress(0)));
    ASSERT_TRUE(held.back()->IsConnected()) << "connection " << i << " of the limit";
  }
  RawClient past(mClients.Get(), server.GetPort(), SlowAddress(0));
  EXPECT_FALSE(past.IsConnected()) << "a connection past the limit";
  RawClient elsewhere(mClients.Get(), server.GetPort(), SlowAddress(1));
  EXPECT_TRUE(elsewhere.IsConnected()) << "another address has a limit of its own";
  Client client(server.GetPort(), GetCertificate());
  EXPECT_FALSE(client.SignIn(kAdmin, kAdminPassword).empty());
  EXPECT_TRUE(server.WaitForCount(std::string(Connections::kRefusedAddress), 1)) << server.GetLog();
  EXPECT_NE(server.GetLog().find(" s, from 127.0.0.2\n"), std::string::npos) << server.GetLog();
  // A connection that ends gives its place back, once the server has seen it end.
  held.pop_back();
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    RawClient again(mClients.Get(), server.GetPort(), SlowAddress(0));
    if (again.IsConnected()) break;
    ASSERT_LT(std::chrono::steady_clock::now(), guard) << "the place of the connection that ended never came free";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace
}  // namespace Quarry::Server::Testing
