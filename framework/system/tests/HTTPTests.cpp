/*
 * Runs the HTTP client against a local server process and checks status, headers, body blocks,
 * failures and early ends of a transfer. Most tests start the server, send one blocking request
 * and then inspect a Received record that the two callbacks filled. The last tests run the request
 * on a worker Task instead, while the main thread ticks the App until a listener sees the task
 * end. The trusted certificate setting is shared by all clients, so the fixture clears it after
 * each test.
 */
#include "framework/system/HTTP.h"

#include "framework/system/Library.h"
#include "framework/system/Task.h"
#include "framework/system/primitives/Thread.h"
#include "framework/system/tests/AppFixture.h"
#include "framework/system/tests/LocalServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace Vantor::System {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using HeaderLine = HTTP::HeaderLine;

/// The size and byte rule of the server's long bodies.
constexpr unsigned int kPatternSize = 100000;
// Byte 0 is 3, byte 1 is 10 and byte 37 is (259 + 3) % 256 = 6. As 7 is odd, the sequence repeats
// only after 256 bytes, so a few lost or doubled bytes show up as a mismatch. The server script
// must use the same rule.
unsigned char PatternByte(unsigned int index) { return static_cast<unsigned char>((index * 7 + 3) % 256); }

// By its absolute path: the tests run in the build tree, where a path made from __FILE__ may be relative.
const std::filesystem::path kServerScript = KERF_HTTP_SERVER_SCRIPT;

/// What a request handed to its callbacks, in order.
struct Received {
  // A multimap, so repeated header lines are all kept. Lookup is case-sensitive.
  std::multimap<std::string, std::string> headers;
  std::string body;
  // The size of each block in order of arrival. The count also drives stopAfter and tells whether
  // a header came after data.
  std::vector<unsigned int> blocks;
  bool dataBeforeHeader = false;
  /// Blocks to accept before answering false; negative accepts all.
  int stopAfter = -1;
  // Atomic because a test polls it on the main thread while a worker is still receiving. The other
  // members are plain, so with a worker they are read only once its task has ended.
  std::atomic<bool> gotData{false};

  // The placeholder keeps an absent header apart from one sent with an empty value, which gives
  // "".
  std::string Header(const std::string& name) const {
    auto found = headers.find(name);
    return found == headers.end() ? "(missing)" : found->second;
  }
};

void OnHeader(void* user, CStringView name, CStringView value) {
  Received& received = *static_cast<Received*>(user);
  if (!received.blocks.empty()) received.dataBeforeHeader = true;
  received.headers.emplace(std::string(name.GetData(), name.GetSize()), std::string(value.GetData(), value.GetSize()));
}

// The block is copied into body and counted before the answer is worked out, so the block that is
// refused is still recorded. With stopAfter at 3, blocks one and two answer true and the third
// answers false.
bool OnData(void* user, ArrayViewOfType<const unsigned char> block) {
  Received& received = *static_cast<Received*>(user);
  received.blocks.push_back(block.GetSize());
  received.body.append(reinterpret_cast<const char*>(block.GetData()), block.GetSize());
  received.gotData = true;
  return received.stopAfter < 0 || static_cast<int>(received.blocks.size()) < received.stopAfter;
}

/// A local server in a process of its own for each test, and the App, whose
/// ticks the main thread drives by hand.
class HTTPTest : public Linux::AppTest {
 protected:
  void TearDown() override {
    mServer.Stop();
    // The setting is static and would otherwise carry over into the next test; an empty view
    // clears it.
    HTTP::SetTrustedCertificates(WStringView());
    AppTest::TearDown();
  }

  /// Starts the server, speaking TLS with a self-signed certificate when
  /// secure; the host to send requests to, empty when it did not come up.
  std::string StartServer(bool secure = false) { return mServer.Start(kServerScript, secure); }

  // Sends one plain request through a new client and returns its status. The header and body views
  // point into the caller's containers, which outlive this blocking call. Without withData the
  // data callback is null, which also affects the method the client picks.
  unsigned int Request(const std::string& host, const char* path, Received& received, bool withData = true,
                       const std::vector<HeaderLine>& headers = {}, const std::string& body = "") {
    Reference<HTTP> client = HTTP::Create(false, CStringView(host.data(), static_cast<unsigned int>(host.size())));
    return client->Request(
        CStringView(path), {headers.data(), static_cast<unsigned int>(headers.size())},
        {reinterpret_cast<const unsigned char*>(body.data()), static_cast<unsigned int>(body.size())}, &received,
        OnHeader, withData ? OnData : nullptr);
  }

  /// Ticks the main timer until done says so, for up to ten seconds.
  template <class Done>
  bool TickUntil(Done done) {
    // A steady clock, so a change of the system time can neither shorten nor lengthen the wait.
    const auto deadline = Clock::now() + 10s;
    while (!done()) {
      if (Clock::now() > deadline) return false;
      // Nothing else ticks the App here: without this call the tick listeners would not run, and a
      // condition that depends on them would never come true.
      mApp->OnTimer();
      SuspendThread(5);
    }
    return true;
  }

  LocalServer mServer;
};

TEST_F(HTTPTest, MethodFollowsFromBodyAndDataCallback) {
  const std::string host = StartServer();
  ASSERT_FALSE(host.empty());
  struct Case {
    const char* body;
    bool withData;
    const char* method;
  };
  // A body makes the request a POST whether or not data is wanted. Without a body the data
  // callback decides between GET and HEAD.
  for (const Case& c :
       {Case{"", false, "HEAD"}, Case{"", true, "GET"}, Case{"abc", true, "POST"}, Case{"abc", false, "POST"}}) {
    Received received;
    EXPECT_EQ(Request(host, "echo", received, c.withData, {}, c.body), 200u) << c.method;
    EXPECT_EQ(received.Header("X-Method"), c.method);
    // The server echoes method and body, as in "POST:abc" or "GET:". Without a data callback
    // nothing is recorded, even for the POST that has a reply body.
    const std::string expectedBody = c.withData ? std::string(c.method) + ":" + c.body : "";
    EXPECT_EQ(received.body, expectedBody) << c.method;
  }
}

TEST_F(HTTPTest, HeaderLinesAreSentInOrderALaterOneReplacingAnEarlierOne) {
  const std::string host = StartServer();
  ASSERT_FALSE(host.empty());
  Received received;
  // The third line differs from the first only in case, so the replacement must compare names
  // without regard to case. The line with an empty value must still be sent.
  const std::vector<HeaderLine> headers{HeaderLine(CString("X-Test"), CString("first")),
                                        HeaderLine(CString("X-Empty"), CString("")),
                                        HeaderLine(CString("x-test"), CString("second"))};
  EXPECT_EQ(Request(host, "echo", received, true, headers, "body"), 200u);
  EXPECT_EQ(received.Header("X-Test"), "second");
  EXPECT_EQ(received.Header("X-Empty"), "");
  // Nothing the caller did not ask for: no invented content type, no waiting for "100 Continue".
  EXPECT_EQ(received.Header("X-Content-Type"), "none");
  EXPECT_EQ(received.Header("X-Expect"), "none");
}

TEST_F(HTTPTest, ChunkedBodyArrivesWholeInBlocksOfAtMost8192BytesAfterAllHeaders) {
  const std::string host = StartServer();
  ASSERT_FALSE(host.empty());
  Received received;
  EXPECT_EQ(Request(host, "chunked", received), 200u);
  // Ends the test on a wrong size, which keeps the indexing below within the body.
  ASSERT_EQ(received.body.size(), kPatternSize);
  for (unsigned int i = 0; i < kPatternSize; ++i)
    ASSERT_EQ(static_cast<unsigned char>(received.body[i]), PatternByte(i)) << i;
  for (unsigned int block : received.blocks) {
    EXPECT_GT(block, 0u);
    // At 8192 bytes at most, the 100000 bytes need 13 blocks or more, so this transfer does
    // exercise the splitting.
    EXPECT_LE(block, HTTP::kMaxBlockSize);
  }
  EXPECT_EQ(received.Header("Transfer-Encoding"), "chunked");
  EXPECT_FALSE(received.dataBeforeHeader);
}

TEST_F(HTTPTest, RedirectIsReturnedWithItsLocationAndNotFollowed) {
  const std::string host = StartServer();
  ASSERT_FALSE(host.empty());
  Received received;
  EXPECT_EQ(Request(host, "redirect", received), 302u);
  EXPECT_EQ(received.Header("Location"), "/echo");
  // The echo page sends X-Method; its absence shows that the target of the redirect was not
  // fetched.
  EXPECT_EQ(received.Header("X-Method"), "(missing)");
  EXPECT_TRUE(received.blocks.empty());
}

TEST_F(HTTPTest, EmptyBodyCallsTheHeaderCallbackButNeverTheDataCallback) {
  const std::string host = StartServer();
  ASSERT_FALSE(host.empty());
  Received received;
  EXPECT_EQ(Request(host, "empty", received), 200u);
  EXPECT_EQ(received.Header("Content-Length"), "0");
  EXPECT_TRUE(received.blocks.empty());
}

TEST_F(HTTPTest, ConnectionClosedInTheMiddleOfTheBodyIsAFailure) {
  // A cut-off body used to come back as 200, as if it were whole.
  const std::string host = StartServer();
  ASSERT_FALSE(host.empty());
  Received received;
  EXPECT_EQ(Request(host, "truncated", received), 0u);
  // The headers arrived in full before the break, so the callbacks may have run even though the
  // result is 0. A caller must go by the result, not by what it has received.
  EXPECT_EQ(received.Header("Content-Length"), std::to_string(kPatternSize));
  EXPECT_LT(received.body.size(), kPatternSize);
}

TEST_F(HTTPTest, DataCallbackAnsweringFalseStopsTheTransfer) {
  const std::string host = StartServer();
  ASSERT_FALSE(host.empty());
  for (int stopAfter : {1, 3}) {
    Received received;
    received.stopAfter = stopAfter;
    // Both limits lie well below the 13 blocks this body takes, so the stop always comes in
    // mid-transfer. The count below shows that no block is delivered after the refusal.
    EXPECT_EQ(Request(host, "chunked", received), HTTP::kStopped);
    EXPECT_EQ(received.blocks.size(), static_cast<std::size_t>(stopAfter));
  }
}

TEST_F(HTTPTest, UnreachableHostOrUnsafeRequestGivesZeroAndCallsNothing) {
  const std::string host = StartServer();
  ASSERT_FALSE(host.empty());
  struct Case {
    std::string host;
    const char* path;
    std::vector<HeaderLine> headers;
  };
  // Only the first case fails for want of a server. The others name the running one, so their zero
  // comes from the request itself: a space or a non-ASCII byte in the path, a line break in a
  // header value, a colon and line break in a header name, and an empty name.
  const std::vector<Case> cases = {
      {"127.0.0.1:1", "echo", {}},
      {host, "with space", {}},
      {host, "caf\xc3\xa9", {}},
      {host, "echo", {HeaderLine(CString("X-Test"), CString("a\r\nX-Injected: 1"))}},
      {host, "echo", {HeaderLine(CString("X-Test: a\r\n"), CString("b"))}},
      {host, "echo", {HeaderLine(CString(""), CString("b"))}},
  };
  for (const Case& c : cases) {
    Received received;
    EXPECT_EQ(Request(c.host, c.path, received, true, c.headers), 0u) << c.host << "/" << c.path;
    EXPECT_TRUE(received.headers.empty());
    EXPECT_TRUE(received.blocks.empty());
  }
}

/// One secure GET of "echo" from host.
unsigned int SecureRequest(const std::string& host, Received& received) {
  Reference<HTTP> client = HTTP::Create(true, CStringView(host.data(), static_cast<unsigned int>(host.size())));
  return client->Request(CStringView("echo"), {}, {}, &received, OnHeader, OnData);
}

TEST_F(HTTPTest, ServerWithAnUntrustedCertificateIsRefused) {
  const std::string host = StartServer(true);
  ASSERT_FALSE(host.empty()) << "python3 and openssl make the server and its certificate";
  Received received;
  // No certificate has been set as trusted, so the self-signed one fails verification. The empty
  // header list shows that the refusal comes before any reply is handed on.
  EXPECT_EQ(SecureRequest(host, received), 0u);
  EXPECT_TRUE(received.headers.empty());
}

TEST_F(HTTPTest, TrustedCertificateFileVerifiesTheServerUntilItIsCleared) {
  const std::string host = StartServer(true);
  ASSERT_FALSE(host.empty()) << "python3 and openssl make the server and its certificate";
  // Applies to clients created afterwards without being passed to them, which is why SecureRequest
  // takes no certificate.
  HTTP::SetTrustedCertificates(LocalServer::Wide(mServer.GetCertificate()));
  Received trusted;
  EXPECT_EQ(SecureRequest(host, trusted), 200u);
  EXPECT_EQ(trusted.body, "GET:");
  HTTP::SetTrustedCertificates(WStringView());
  Received cleared;
  // The same server is refused again, so neither the setting nor the earlier success may linger.
  EXPECT_EQ(SecureRequest(host, cleared), 0u);
}

TEST_F(HTTPTest, TrustedCertificateFileThatCannotBeReadRefusesEverySecureServer) {
  const std::string host = StartServer(true);
  ASSERT_FALSE(host.empty()) << "python3 and openssl make the server and its certificate";
  // A file that does not exist must make verification fail, not switch it off.
  HTTP::SetTrustedCertificates(LocalServer::Wide(mServer.GetFolder() + "/missing.pem"));
  Received received;
  EXPECT_EQ(SecureRequest(host, received), 0u);
  EXPECT_TRUE(received.headers.empty());
}

TEST_F(HTTPTest, TimeoutEndsATransferThatStalls) {
  // The time-out used to be ignored, so a stalled server held the request forever.
  const std::string host = StartServer();
  ASSERT_FALSE(host.empty());
  Reference<HTTP> client = HTTP::Create(false, CStringView(host.data(), static_cast<unsigned int>(host.size())));
  // Set on this client before its request. The bound below is looser than the time-out to allow
  // for a slow machine.
  client->SetTimeout(1);
  Received received;
  const auto start = Clock::now();
  EXPECT_EQ(client->Request(CStringView("stall"), {}, {}, &received, OnHeader, OnData), 0u);
  EXPECT_LT(Clock::now() - start, 6s);
  // What arrived before the stall has already been delivered, although the request as a whole
  // fails with 0.
  EXPECT_EQ(received.body.size(), 100u);
}

/// A request on a worker whose end a tick listener notices on the main thread.
struct Background {
  // Host and path must be set before Start, since the worker reads them through this object.
  std::string host;
  const char* path;
  Received received;
  // Written by the worker and read by the main thread, hence atomic.
  std::atomic<unsigned int> result{0};
  Reference<Task> task;
  bool finished = false;
  // Declared last and so released first, then the task; only after both do the members go that the
  // worker writes to.
  Reference<Common::Callback, false> listener;

  static void OnTick(void* user) {
    Background& background = *static_cast<Background*>(user);
    // Runs on each tick and passes until the task is no longer busy. Once finished is set, the
    // main thread can read received without racing the worker.
    if (background.finished || background.task->IsBusy()) return;
    background.finished = true;
  }

  void Start() {
    // The task captures this, so the object must stay in place until the worker has ended. The
    // client is created and used entirely on the worker.
    task = Task::Create([this](const Task::RunFlagStruct&) {
      Reference<HTTP> client = HTTP::Create(false, CStringView(host.data(), static_cast<unsigned int>(host.size())));
      result = client->Request(CStringView(path), {}, {}, &received, OnHeader, OnData);
    });
    // Comes after the task is created, because OnTick uses the task without checking it.
    listener = CreateListener(kNotifyTick, this, OnTick);
  }
};

TEST_F(HTTPTest, RequestOnAWorkerReportsToTheMainThroughTheTickListener) {
  Background background;
  background.host = StartServer();
  ASSERT_FALSE(background.host.empty());
  background.path = "chunked";
  background.Start();
  ASSERT_TRUE(TickUntil([&] { return background.finished; }));
  EXPECT_EQ(background.result, 200u);
  EXPECT_EQ(background.received.body.size(), kPatternSize);
}

TEST_F(HTTPTest, TerminatingTheWorkerAbortsATransferTheServerStalls) {
  // Only the data callback could stop a transfer, and a stalled server never
  // calls it, so the worker's release waited for the server.
  Background background;
  background.host = StartServer();
  ASSERT_FALSE(background.host.empty());
  background.path = "stall";
  background.Start();
  // Waits for the first bytes, so that the termination below hits a transfer already under way and
  // not one that has yet to start.
  ASSERT_TRUE(TickUntil([&] { return background.received.gotData.load(); }));
  const auto start = Clock::now();
  background.task->Terminate();
  // Terminate is only a request to stop; the ticks go on until the listener has seen the worker
  // end.
  ASSERT_TRUE(TickUntil([&] { return background.finished; }));
  EXPECT_LT(Clock::now() - start, 5s);
  // The same answer as when the data callback refuses a block, not the 0 of a failed or timed-out
  // transfer.
  EXPECT_EQ(background.result, HTTP::kStopped);
}

}  // namespace
}  // namespace Vantor::System
