#include "services/quarry/server/tests/ServerFolderTesting.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Clients that hold their connections and send slowly, as many as an
// attacker opens: they must not keep a normal client from an answer, each
// is cut at its deadline, and one address holds only so many.

namespace Quarry::Server::Testing {
namespace {

/// A TLS connection to the server on 127.0.0.1 from a loopback address of
/// its own choosing (all of 127.0.0.0/8 is this machine), which sends what
/// it is told when it is told.
class SlowClient {
 public:
  SlowClient(SSL_CTX& context, int port, const std::string& from, bool handshake = true) {
    mSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{}, server{};
    local.sin_family = server.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    server.sin_port = htons(static_cast<std::uint16_t>(port));
    if (mSocket < 0 || bind(mSocket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(mSocket, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0)
      return;
    mConnected = true;
    if (!handshake) return;
    mSsl = SSL_new(&context);
    SSL_set_fd(mSsl, mSocket);
    mConnected = SSL_connect(mSsl) == 1;
    // From now on a look at the connection never waits for it.
    fcntl(mSocket, F_SETFL, fcntl(mSocket, F_GETFL) | O_NONBLOCK);
  }
  ~SlowClient() {
    if (mSsl) SSL_free(mSsl);
    if (mSocket >= 0) close(mSocket);
  }
  SlowClient(const SlowClient&) = delete;
  SlowClient& operator=(const SlowClient&) = delete;

  /// Whether it got through its handshake (or, without one, connected).
  bool IsConnected() const noexcept { return mConnected; }
  bool Send(const std::string& text) {
    return mSsl && SSL_write(mSsl, text.data(), static_cast<int>(text.size())) == static_cast<int>(text.size());
  }
  /// Whether the server has let the connection go, looked at for up to
  /// wait: closed it, or answered the request it never finished (an error).
  bool IsLetGo(std::chrono::milliseconds wait = std::chrono::milliseconds(0)) {
    const auto end = std::chrono::steady_clock::now() + wait;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      pollfd watched{mSocket, POLLIN, 0};
      if (poll(&watched, 1, static_cast<int>(std::max<long long>(left.count(), 0))) == 0) return false;
      // Without a handshake only the end of the connection makes it readable.
      if (!mSsl) return true;
      char byte = 0;
      const int read = SSL_read(mSsl, &byte, 1);
      // Else it was a message of TLS itself, as the session tickets after the handshake.
      if (read > 0 || SSL_get_error(mSsl, read) != SSL_ERROR_WANT_READ) return true;
    }
  }

 private:
  int mSocket = -1;
  SSL* mSsl = nullptr;
  bool mConnected = false;
};

/// A client context that trusts anything: these clients never get as far as an answer.
struct ClientContext {
  ClientContext() : context(SSL_CTX_new(TLS_client_method())) {
    // A write to a connection the server has cut must fail, not end the test.
    std::signal(SIGPIPE, SIG_IGN);
  }
  ~ClientContext() { SSL_CTX_free(context); }
  SSL_CTX* context;
};

/// The loopback address number i of those the slow clients come from, never 127.0.0.1.
std::string SlowAddress(unsigned int i) { return "127.0.0." + std::to_string(2 + i); }

/// The first lines of a request's header, and one more, then nothing.
const std::string kHeaderBegun = "POST /quarry/api.php HTTP/1.1\r\nHost: 127.0.0.1\r\n";

class SlowClientsTest : public ServerFolderTest {
 protected:
  ClientContext mClients;
};

TEST_F(SlowClientsTest, ManySlowConnectionsLeaveAThreadForANormalClient) {
  // 128 threads, each held by one slow connection, used to be all there was:
  // 140 slow connections kept every other client waiting.
  constexpr unsigned int kSlow = 300, kPerAddress = 30;
  RunningServer server(mFolder, {"--deadline", "600"});
  ASSERT_NE(server.GetPort(), 0) << server.GetLog();
  std::vector<std::unique_ptr<SlowClient>> slow;
  for (unsigned int i = 0; i < kSlow; ++i) {
    slow.push_back(std::make_unique<SlowClient>(*mClients.context, server.GetPort(), SlowAddress(i / kPerAddress)));
    ASSERT_TRUE(slow.back()->IsConnected()) << "slow connection " << i;
    ASSERT_TRUE(slow.back()->Send(kHeaderBegun)) << "slow connection " << i;
  }
  Client client(server.GetPort(), GetCertificate());
  EXPECT_FALSE(client.SignIn(kAdmin, kAdminPassword).empty()) << server.GetLog();
  // It was answered while every slow connection still held its thread: it waited for none of them.
  for (unsigned int i = 0; i < kSlow; ++i) EXPECT_FALSE(slow[i]->IsLetGo()) << "slow connection " << i;
}

TEST_F(SlowClientsTest, AConnectionTooSlowIsCutAtItsDeadline) {
  RunningServer server(mFolder, {"--deadline", "1"});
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
    SlowClient slow(*mClients.context, server.GetPort(), SlowAddress(0), c.handshake);
    ASSERT_TRUE(slow.IsConnected()) << c.what;
    if (c.handshake) ASSERT_TRUE(slow.Send(c.first)) << c.what;
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!slow.IsLetGo(std::chrono::milliseconds(100))) {
      ASSERT_LT(std::chrono::steady_clock::now(), guard) << c.what << ": never cut";
      if (c.handshake && !slow.Send("x")) break;
    }
  }
  EXPECT_NE(server.GetLog().find("1 connection cut, too slow: from 127.0.0.2"), std::string::npos) << server.GetLog();
  Client client(server.GetPort(), GetCertificate());
  EXPECT_FALSE(client.SignIn(kAdmin, kAdminPassword).empty()) << "a client in time is served";
}

TEST_F(SlowClientsTest, AnAddressHoldsItsLimitOfConnectionsAndTheOthersAreServed) {
  constexpr unsigned int kLimit = 4;
  RunningServer server(mFolder, {"--connections-per-address", std::to_string(kLimit), "--deadline", "600"});
  ASSERT_NE(server.GetPort(), 0) << server.GetLog();
  std::vector<std::unique_ptr<SlowClient>> held;
  for (unsigned int i = 0; i < kLimit; ++i) {
    held.push_back(std::make_unique<SlowClient>(*mClients.context, server.GetPort(), SlowAddress(0)));
    ASSERT_TRUE(held.back()->IsConnected()) << "connection " << i << " of the limit";
  }
  SlowClient past(*mClients.context, server.GetPort(), SlowAddress(0));
  EXPECT_FALSE(past.IsConnected()) << "a connection past the limit";
  SlowClient elsewhere(*mClients.context, server.GetPort(), SlowAddress(1));
  EXPECT_TRUE(elsewhere.IsConnected()) << "another address has a limit of its own";
  Client client(server.GetPort(), GetCertificate());
  EXPECT_FALSE(client.SignIn(kAdmin, kAdminPassword).empty());
  EXPECT_NE(server.GetLog().find("connections from 127.0.0.2 refused: it has 4 open"), std::string::npos)
      << server.GetLog();
  // A connection that ends gives its place back, once the server has seen it end.
  held.pop_back();
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    SlowClient again(*mClients.context, server.GetPort(), SlowAddress(0));
    if (again.IsConnected()) break;
    ASSERT_LT(std::chrono::steady_clock::now(), guard) << "the place of the connection that ended never came free";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace
}  // namespace Quarry::Server::Testing
