#include "services/quarry/server/Connections.h"
#include "services/quarry/server/tests/ServerFolderTesting.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The memory for request bodies: clients that declare large bodies and send
// them slowly, or send large ones from one address or many, never keep a
// sign-in, a listing or a record's write from its answer.

namespace Quarry::Server::Testing {
namespace {

constexpr char kSchema[] = R"(<Schema><Properties name="Drums" admin="1"/><Structure/></Schema>)";
const std::string kPost = "POST /quarry/api.php HTTP/1.1\r\nHost: 127.0.0.1\r\n";

/// The loopback address number i of those the holders come from, never 127.0.0.1.
std::string OtherAddress(unsigned int i) { return "127.0.0." + std::to_string(2 + i); }

class BodyMemoryTest : public ServerFolderTest {
 protected:
  void SetUp() override {
    ServerFolderTest::SetUp();
    AddRepository("Kerf", "0a0b0c01", kSchema);
  }

  /// Signs in, lists and writes, each on a connection of its own and
  /// answered within kAnswered; says which did not.
  void ExpectSmallRequestsAnswered(int port, const std::string& when) {
    const auto timed = [&](const char* what, auto request) {
      const auto begun = std::chrono::steady_clock::now();
      Client client(port, GetCertificate());
      EXPECT_TRUE(request(client)) << what << " " << when;
      EXPECT_LT(std::chrono::steady_clock::now() - begun, kAnswered) << what << " " << when;
    };
    std::string token;
    timed("a sign-in", [&](Client& client) { return !(token = client.SignIn(kAdmin, kAdminPassword)).empty(); });
    timed("a listing", [&](Client& client) {
      const Reply listed = client.Batch(token, "Kerf", {{kGetRepositories, Le32(0)}});
      return listed.result == 0 && listed.Error().empty();
    });
    timed("a write", [&](Client& client) {
      return client.Batch(token, "Kerf", {{kWrite, AddRecord(kRepository, {{kMetaData, "small"}})}})
          .AnswerOf(1)
          .has_value();
    });
  }

  static constexpr std::chrono::seconds kAnswered{2};
  RawClientContext mClients;
};

/// Connections that declare the largest body, in a length or in chunks, and
/// then send a byte every 2 s; each opens again when it is cut.
class Holders {
 public:
  static constexpr unsigned int kAddresses = 16;

  explicit Holders(SSL_CTX& context, int port) : mContext(context), mPort(port) {
    for (unsigned int i = 0; i < 2 * kAddresses; ++i) mHeld.push_back(Open(i));
    mThread = std::thread([this] { Hold(); });
  }
  ~Holders() {
    mEnding = true;
    mThread.join();
  }
  Holders(const Holders&) = delete;
  Holders& operator=(const Holders&) = delete;

  /// How often the server cut one of them.
  unsigned int GetCut() const noexcept { return mCut; }

 private:
  std::unique_ptr<RawClient> Open(unsigned int i) {
    auto held = std::make_unique<RawClient>(mContext, mPort, OtherAddress(i % kAddresses));
    const std::string declared = i < kAddresses
                                     ? "Content-Length: " + std::to_string(Connections::kLargestBody) + "\r\n\r\n"
                                     : "Transfer-Encoding: chunked\r\n\r\n4000000\r\n";
    held->Send(kPost + declared);
    return held;
  }

  void Hold() {
    auto nextByte = std::chrono::steady_clock::now();
    while (!mEnding) {
      const bool byteDue = std::chrono::steady_clock::now() >= nextByte;
      if (byteDue) nextByte += std::chrono::seconds(2);
      for (unsigned int i = 0; i < mHeld.size() && !mEnding; ++i) {
        if (mHeld[i]->IsLetGo()) {
          ++mCut;
          mHeld[i] = Open(i);
        } else if (byteDue) {
          mHeld[i]->Send("x");
        }
      }
      // The pace of a slow client, not a wait for the server.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  SSL_CTX& mContext;
  const int mPort;
  std::vector<std::unique_ptr<RawClient>> mHeld;
  std::atomic<bool> mEnding{false};
  std::atomic<unsigned int> mCut{0};
  std::thread mThread;
};

TEST_F(BodyMemoryTest, BodiesDeclaredLargeAndSentSlowlyLeaveSmallRequestsAnsweredAndAreCut) {
  // Each declared body was held against the memory for bodies at once:
  // eight such connections had every later POST answered 503.
  RunningServer server(mFolder, {"--deadline", "1", "--body-rate", "1", "--log-interval", "1"});
  ASSERT_NE(server.GetPort(), 0) << server.GetLog();
  Holders holders(mClients.Get(), server.GetPort());
  // Rounds until every holder has been cut and opened again at least once on average.
  for (unsigned int round = 0; round < 3 || holders.GetCut() < 2 * Holders::kAddresses; ++round) {
    ExpectSmallRequestsAnswered(server.GetPort(), "in round " + std::to_string(round));
    ASSERT_LT(round, 1000u) << "the holders are never cut:\n" << server.GetLog();
  }
  const std::string what(Connections::kCutSlowBody);
  ASSERT_TRUE(server.WaitForCount(what, 2 * Holders::kAddresses)) << server.GetLog();
  // Counted in a line an interval, not one a connection.
  const std::string log = server.GetLog();
  std::size_t lines = 0;
  for (std::size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++lines;
  EXPECT_LT(lines, RunningServer::SummedCount(log, what)) << log;
  EXPECT_EQ(log.find("Write Kerf/"), std::string::npos) << "writes are logged at \"debug\" only:\n" << log;
}

TEST_F(BodyMemoryTest, LargeBodiesAreRefusedPastTheirShareOfMemoryAndSmallOnesAreAnswered) {
  // The memory for bodies is 8 MiB: large ones (past 1 MiB) together take 7
  // at most, those of one address 2. Each upload declares more than it sends.
  constexpr std::size_t kMiB = 1u << 20;
  struct Case {
    const char* what;
    std::vector<std::string> from;
    std::size_t sent;
    std::size_t refused;
  };
  const Case cases[] = {
      // Three fit in 7 MiB whatever the order: the rest are refused.
      {"five addresses sending 1.9 MiB each",
       {OtherAddress(0), OtherAddress(1), OtherAddress(2), OtherAddress(3), OtherAddress(4)},
       kMiB * 19 / 10,
       2},
      // The small requests below come from this address too.
      {"three uploads of 1.5 MiB from the small requests' own address",
       {"127.0.0.1", "127.0.0.1", "127.0.0.1"},
       kMiB * 3 / 2,
       2},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(mFolder / "server.log");
    RunningServer server(mFolder, {"--body-memory", "8", "--deadline", "600", "--log-interval", "1"});
    ASSERT_NE(server.GetPort(), 0) << server.GetLog();
    const std::string declared = kPost + "Content-Length: " + std::to_string(16 * kMiB) + "\r\n\r\n";
    std::vector<std::unique_ptr<RawClient>> uploads;
    for (const std::string& from : c.from) {
      uploads.push_back(std::make_unique<RawClient>(mClients.Get(), server.GetPort(), from));
      // A refused upload may find its connection cut before all of it went.
      if (uploads.back()->Send(declared)) uploads.back()->Send(std::string(c.sent, 'u'));
    }
    ASSERT_TRUE(server.WaitForCount(std::string(Connections::kRefusedBody), c.refused)) << c.what << server.GetLog();
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::size_t letGo = 0;
    while (letGo < c.refused && std::chrono::steady_clock::now() < guard) {
      letGo = 0;
      for (const auto& upload : uploads) letGo += upload->IsLetGo(std::chrono::milliseconds(10)) ? 1 : 0;
    }
    EXPECT_EQ(letGo, c.refused) << c.what;
    ExpectSmallRequestsAnswered(server.GetPort(), c.what);
    server.Stop();
    EXPECT_EQ(RunningServer::SummedCount(server.GetLog(), std::string(Connections::kRefusedBody)), c.refused)
        << c.what << "\n"
        << server.GetLog();
  }
}

TEST_F(BodyMemoryTest, ABodyPastTheLargestIsRefusedWhetherDeclaredOrSentInChunks) {
  RunningServer server(mFolder, {"--log-interval", "1"});
  ASSERT_NE(server.GetPort(), 0) << server.GetLog();
  const std::string past = std::to_string(Connections::kLargestBody + 1);
  struct Case {
    const char* what;
    std::string sent;
  };
  const Case cases[] = {
      {"a length past the largest", kPost + "Content-Length: " + past + "\r\n\r\n"},
      {"chunks past the largest",
       kPost + "Transfer-Encoding: chunked\r\n\r\n4000001\r\n" + std::string(Connections::kLargestBody + 1, 'u')},
  };
  for (const Case& c : cases) {
    RawClient client(mClients.Get(), server.GetPort(), "127.0.0.1");
    // The chunks may find the connection closed before all of them went.
    client.Send(c.sent);
    EXPECT_EQ(client.ReadToEnd().rfind("HTTP/1.1 413", 0), 0u) << c.what;
  }
  EXPECT_TRUE(server.WaitForCount(std::string(Connections::kRefusedLarge), 2)) << server.GetLog();
}

}  // namespace
}  // namespace Quarry::Server::Testing
