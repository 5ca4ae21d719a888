/*
 * Checks how the cloud API groups requests into batches and hands each reply back to the request
 * that asked. The routing tests queue recording requests and feed reply chunks to the API by hand
 * through Feed, so the test alone decides their order and content. The server tests instead let
 * ticks of the main timer send real batches to the shared server, then judge by callbacks,
 * captured log lines, the server's database and its files. Signing in sets one global user id,
 * which several tests read to see whether an error ended the sign-in.
 */
#include "services/quarry/tests/CloudTesting.h"

#include "framework/core/Dynamic.h"
#include "framework/core/Encoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Quarry::Testing {
namespace {

using Cloud::API;

/// Feeds one reply chunk into batch as the service client hands it over.
void Feed(API& api, API::HttpRequest& batch, Vantor::Key32 key, const std::string& bytes) {
  // The decoder only points into bytes, so bytes has to live until OnResponse returns; a temporary
  // argument does, as it ends with the full expression of the caller.
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  Vantor::Data::Decoder decoder(data, data + bytes.size());
  api.OnResponse(key, decoder, batch);
}

// Copies the four bytes as they lie in memory, so U32(99) gives 63 00 00 00 on a little-endian
// machine.
std::string U32(std::uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }
std::string Text(const std::string& text) {
  // A text travels as a 16-bit length and then its bytes: "Broken" becomes 06 00 and six
  // characters. The cast would cut a length above 65535, so keep test texts short.
  const auto count = static_cast<std::uint16_t>(text.size());
  return std::string(reinterpret_cast<const char*>(&count), 2) + text;
}

// Recording requests note this key in decimal before the bytes they hear: 0x1234 is 4660, hence
// "4660:A" in the expectations.
constexpr Vantor::Key32 kAnswer{0x1234u};

// Gives the routing tests direct access to the open batch. Requests are numbered by the API when
// queued, so a test reads the number back from the batch instead of assuming one.
class CloudRoutingTest : public CloudTest {
 protected:
  /// A request queued in the open batch; the test holds it.
  Vantor::Reference<RecordingRequest> Queue() {
    // The reference returned to the test is what makes a request count as held; letting it go
    // before the reply is how the later tests abandon a request while the batch keeps it alive.
    Vantor::Reference<RecordingRequest> request(new (Vantor::Heap{}) RecordingRequest());
    API::Chunk chunk(kAnswer, Vantor::Array<unsigned char>(4));
    Api().AddRequestImpl(chunk, *request);
    EXPECT_EQ(chunk.Get<1>().GetSize(), 0u) << "the bytes move into the queue";
    return request;
  }
  // Dereferences the open batch unchecked, so a test must call Queue first and must not tick the
  // timer before this, since a tick sends the batch and leaves none open.
  API::HttpRequest& Open() { return const_cast<API::HttpRequest&>(*Api().GetOpenBatch()); }
  static std::uint32_t Number(API::HttpRequest& batch, unsigned int index) { return batch.requests[index].key; }
};

// A marker chunk names the request that the following chunks belong to. After marker 0, "A" goes
// to the first request and completes it, so "B" finds it no longer pending and is dropped; marker
// 1 then steers "C" to the second.
TEST_F(CloudRoutingTest, EachRequestHearsTheFirstChunkAfterItsMarker) {
  auto first = Queue();
  auto second = Queue();
  API::HttpRequest& batch = Open();
  Feed(Api(), batch, Cloud::kClientMarker, U32(Number(batch, 0)));
  Feed(Api(), batch, kAnswer, "A");
  Feed(Api(), batch, kAnswer, "B");
  Feed(Api(), batch, Cloud::kClientMarker, U32(Number(batch, 1)));
  Feed(Api(), batch, kAnswer, "C");
  EXPECT_EQ(first->heard, std::vector<std::string>{"4660:A"});
  EXPECT_EQ(second->heard, std::vector<std::string>{"4660:C"});
  EXPECT_FALSE(first->IsPending());
}

// An error chunk concerns the whole batch, yet a request that already has its answer must not hear
// a failure as well. Here only the second is still pending when the error arrives, so it alone
// records "fail", and the user id falls back to 0.
TEST_F(CloudRoutingTest, AccessDeniedSignsOutAndFailsOnlyThePendingRequests) {
  ASSERT_TRUE(SignIn("user34@example.com", "secret34"));
  ASSERT_EQ(tether::GetUserID(), 34u);
  auto answered = Queue();
  auto pending = Queue();
  API::HttpRequest& batch = Open();
  Feed(Api(), batch, Cloud::kClientMarker, U32(Number(batch, 0)));
  Feed(Api(), batch, kAnswer, "A");
  Feed(Api(), batch, Cloud::kError, U32(99) + Text("Access Denied"));
  EXPECT_EQ(tether::GetUserID(), 0u);
  EXPECT_EQ(answered->heard, std::vector<std::string>{"4660:A"});
  EXPECT_EQ(pending->heard, std::vector<std::string>{"fail"});
}

// The counterpart of the test above: another error number and text still fail the pending request,
// but user 34 stays signed in.
TEST_F(CloudRoutingTest, AnotherErrorFailsTheBatchWithoutSigningOut) {
  ASSERT_TRUE(SignIn("user34@example.com", "secret34"));
  auto pending = Queue();
  Feed(Api(), Open(), Cloud::kError, U32(0) + Text("Not Allowed"));
  EXPECT_EQ(tether::GetUserID(), 34u);
  EXPECT_EQ(pending->heard, std::vector<std::string>{"fail"});
}

// A log chunk is one level byte followed by a text. It belongs to no request, so it must neither
// complete nor fail the one that is waiting.
TEST_F(CloudRoutingTest, LogLinesGoToTheStoresLogAtTheirLevel) {
  auto pending = Queue();
  const LogCapture capture;
  Feed(Api(), Open(), Cloud::kLog, std::string(1, '\3') + Text("compacting"));
  ASSERT_EQ(LogCapture::sLines.size(), 1u);
  EXPECT_EQ(LogCapture::sLines[0].first, 3);
  EXPECT_EQ(LogCapture::sLines[0].second, "compacting");
  EXPECT_TRUE(pending->IsPending());
  EXPECT_TRUE(pending->heard.empty());
}

TEST_F(CloudRoutingTest, ARequestReleasedBeforeTheReplyHearsNothing) {
  auto kept = Queue();
  // Raw pointers to the records of requests the test no longer holds. They can be read after the
  // block because the batch still retains the requests.
  std::vector<std::string>* answered = nullptr;
  std::vector<std::string>* failed = nullptr;
  {
    auto first = Queue();
    auto second = Queue();
    answered = &first->heard;
    failed = &second->heard;
  }
  API::HttpRequest& batch = Open();
  // The first dropped request sits at index 1, since the kept one was queued before it. A count of
  // 1 proves that the test's own reference is gone; otherwise the silence checked below would show
  // nothing.
  ASSERT_EQ(batch.requests[1].value->GetRetainCount(), 1u) << "only the batch holds it";
  // Covers both ways a reply can reach an abandoned request: "A" would be the answer of the one at
  // index 1, and the error would fail the one at index 2, which is still pending. Only the kept
  // request may hear the error.
  Feed(Api(), batch, Cloud::kClientMarker, U32(Number(batch, 1)));
  Feed(Api(), batch, kAnswer, "A");
  Feed(Api(), batch, Cloud::kError, U32(0) + Text("Broken"));
  EXPECT_TRUE(answered->empty());
  EXPECT_TRUE(failed->empty()) << "still pending, yet abandoned";
  EXPECT_EQ(kept->heard, std::vector<std::string>{"fail"});
}

TEST_F(CloudRoutingTest, AFailedTransferFailsOnlyTheHeldRequests) {
  auto kept = Queue();
  std::vector<std::string>* abandoned = nullptr;
  {
    auto dropped = Queue();
    abandoned = &dropped->heard;
  }
  // Held here, so that the dropped request outlives the batch's end.
  const Vantor::Reference<API::HttpRequest> batch(&Open());
  // A transfer that fails as a whole also removes the batch from the API's list, which would
  // release the requests in it.
  Api().OnFail(*batch);
  EXPECT_TRUE(abandoned->empty());
  EXPECT_EQ(kept->heard, std::vector<std::string>{"fail"});
  EXPECT_TRUE(Api().GetBatches().Empty());
}

TEST_F(CloudRoutingTest, AReplyOfNoChunksDeliversNothing) {
  auto pending = Queue();
  API::HttpRequest& batch = Open();
  // What the service client hands over for a reply without chunks.
  Feed(Api(), batch, Vantor::Key32(0u), "");
  // With no marker and no error in the reply there is nothing to tell the request, so completion
  // just drops the batch. The request stays pending, and code waiting on a callback would wait on.
  Api().OnComplete(batch);
  EXPECT_TRUE(pending->heard.empty());
  EXPECT_TRUE(pending->IsPending()) << "released without a callback";
  EXPECT_TRUE(Api().GetBatches().Empty());
}

TEST_F(CloudRoutingTest, TheAPIsEndAbortsItsRequests) {
  auto pending = Queue();
  // Dropping the session ends the API while the batch is still unsent. The held request outlives
  // it, and so has to be told "abort" and stop pending.
  mSession = Vantor::Reference<Session>();
  EXPECT_EQ(pending->heard, std::vector<std::string>{"abort"});
  EXPECT_FALSE(pending->IsPending());
}

using CloudServerTest = CloudTest;

// Requests made between two ticks share one batch, and the tick closes it. So the first two
// questions carry the same batch id, and the third, asked after the tick, gets the next one.
TEST_F(CloudServerTest, RequestsOfOneTickTravelInOneBatch) {
  const LogCapture capture;
  auto first = List(AccessLevel::kRead);
  ASSERT_TRUE(SignIn("user34@example.com", "secret34"));
  // Sized up front because the callbacks write by index, and declared before requests so that it
  // is destroyed after them.
  std::vector<std::vector<std::string>> lists(3);
  std::vector<Vantor::Reference<Request>> requests;
  const auto ask = [&](int index) {
    requests.emplace_back(&Cloud::GetRepositories(
        Vantor::CStringView(kSpace, 4), AccessLevel::kRead,
        [&lists, index](Vantor::ArrayViewOfType<const Repository> repositories) {
          lists[static_cast<std::size_t>(index)].push_back(std::to_string(repositories.GetSize()));
        },
        [&lists, index] { lists[static_cast<std::size_t>(index)].push_back("failed"); }));
  };
  // Batch keys grow, so the key of a batch still listed is a lower bound for the new one; with
  // none listed, 0 serves.
  const std::uint32_t before = Api().GetBatches().Empty() ? 0 : Api().GetBatches()[0].key;
  ask(0);
  ask(1);
  const std::uint32_t batch = requests[0]->GetBatchID();
  EXPECT_GT(batch, before);
  EXPECT_EQ(requests[1]->GetBatchID(), batch);
  Vantor::System::TickMainTimer();
  EXPECT_EQ(Api().GetOpenBatch(), nullptr) << "sent at the tick";
  ask(2);
  EXPECT_EQ(requests[2]->GetBatchID(), batch + 1);
  ASSERT_TRUE(TickUntil([&lists] { return !lists[0].empty() && !lists[1].empty() && !lists[2].empty(); }));
  Settle();
  EXPECT_EQ(lists[0], std::vector<std::string>{"2"});
  EXPECT_EQ(lists[2], std::vector<std::string>{"2"});
  std::vector<std::string> server;
  // The server logs the request numbers it found in each batch. Signing in takes no number of its
  // own: the listing was 1, the shared batch carries 2 and 3, and the late question is 4.
  for (const auto& [level, text] : LogCapture::sLines)
    if (text.rfind("batch of Kerf:", 0) == 0) server.push_back(std::to_string(level) + " " + text);
  // Two batches in flight may be answered in either order.
  std::sort(server.begin(), server.end());
  // The listing before the sign-in was request 1.
  EXPECT_EQ(server, (std::vector<std::string>{"3 batch of Kerf: 1", "3 batch of Kerf: 2 3", "3 batch of Kerf: 4"}));
  EXPECT_TRUE(Api().GetBatches().Empty());
  (void)first;
}

TEST_F(CloudServerTest, ListingsPassTheAccessCheckOfTheirLevel) {
  struct Case {
    const char* email;
    const char* password;
    AccessLevel level;
    std::vector<std::string> listed;
  };
  // Both users may read both repositories, but only 34 may write, and only to kR2. The row with an
  // empty list matters, because an empty result must still call the list function and not the
  // failure function.
  const Case cases[] = {
      {"user34@example.com", "secret34", AccessLevel::kWrite, {HexName(kR2)}},
      {"user56@example.com", "secret56", AccessLevel::kWrite, {}},
      {"user34@example.com", "secret34", AccessLevel::kRead, {HexName(kR1), HexName(kR2)}},
      {"user56@example.com", "secret56", AccessLevel::kRead, {HexName(kR1), HexName(kR2)}},
  };
  // Each pass signs in anew, so a row does not depend on the user of the row before it.
  for (const Case& c : cases) {
    ASSERT_TRUE(SignIn(c.email, c.password)) << c.email;
    int calls = 0;
    EXPECT_EQ(List(c.level, &calls), c.listed) << c.email << " at level " << static_cast<int>(c.level);
    EXPECT_EQ(calls, 1) << "the list function is called once, also for an empty list";
  }
}

TEST_F(CloudServerTest, AWrongPasswordSignsNobodyIn) {
  // The password is valid, but for the other account, so the check must tie it to the address.
  EXPECT_FALSE(SignIn("user34@example.com", "secret56"));
  EXPECT_EQ(tether::GetUserID(), 0u);
}

TEST_F(CloudServerTest, AnUnknownTokenIsDeniedAndSignsOut) {
  ASSERT_TRUE(SignIn("user56@example.com", "secret56"));
  // The server forgets every sign-in.
  const std::string forget = "sqlite3 " + sServer->GetDatabase() + " 'DELETE FROM tokens'";
  // Runs behind the client's back: it still believes it is signed in and learns otherwise only
  // from the denial of its next request.
  ASSERT_EQ(std::system(forget.c_str()), 0);
  EXPECT_EQ(List(AccessLevel::kRead), std::vector<std::string>{"failed"});
  EXPECT_EQ(tether::GetUserID(), 0u);
}

TEST_F(CloudServerTest, ALogoutEndsTheTokenOnTheServer) {
  ASSERT_TRUE(SignIn("user56@example.com", "secret56"));
  const std::string count = "sqlite3 " + sServer->GetDatabase() + " 'SELECT COUNT(*) FROM tokens WHERE user = 56'";
  // The server is shared by the suite, so tokens of earlier sign-ins may remain. The test
  // therefore compares with the count before the logout instead of expecting 0.
  const int before = std::stoi(Printed(count));
  ASSERT_GE(before, 1);
  // The user id drops at once, while the server hears of the logout later; hence the id is checked
  // before Settle and the token count after it.
  tether::Logout();
  EXPECT_EQ(tether::GetUserID(), 0u);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(std::stoi(Printed(count)), before - 1) << "the server ended the token that signed out";
}

// User 34 may write to kR2 but does not administer it, so write access alone must not be enough to
// get an answer.
TEST_F(CloudServerTest, AdministrationAnswersOnlyTheAdministrator) {
  struct Case {
    const char* email;
    const char* password;
    bool answered;
  };
  const Case cases[] = {{"admin@example.com", "secret09", true}, {"user34@example.com", "secret34", false}};
  for (const Case& c : cases) {
    ASSERT_TRUE(SignIn(c.email, c.password));
    const std::uint32_t user = tether::GetUserID();
    std::string answer;
    bool failed = false;
    Vantor::Data::Dynamic arguments;
    Vantor::Reference<Request> request(&Cloud::CreateAdminRequest(
        Vantor::CStringView(kSpace, 4), Vantor::CStringView("Schema", 6), Vantor::Key32(kR2), arguments,
        [&answer](Vantor::Key32 key, Vantor::Data::Decoder& decoder) {
          EXPECT_EQ(key, Cloud::kAdminRequest);
          // Takes whatever is left in the decoder as text, without a length in front of it.
          answer.assign(reinterpret_cast<const char*>(decoder.GetCursor()), decoder.GetRemaining());
        },
        [&failed] { failed = true; }));
    // Waits for either callback, so that a wrong outcome shows in the comparisons below instead of
    // running into the wait's end.
    ASSERT_TRUE(TickUntil([&] { return failed || !answer.empty(); }));
    Settle();
    EXPECT_EQ(!answer.empty(), c.answered) << c.email;
    EXPECT_EQ(failed, !c.answered) << c.email;
    if (c.answered) {
      EXPECT_NE(answer.find("admin=\"9\""), std::string::npos) << answer;
    }
    EXPECT_EQ(tether::GetUserID(), user) << "a refusal does not sign out";
  }
}

TEST_F(CloudServerTest, ARequestShowsItsBatchsProgress) {
  Vantor::Reference<Request> request(&Cloud::GetRepositories(Vantor::CStringView(kSpace, 4), AccessLevel::kRead,
                                                             [](Vantor::ArrayViewOfType<const Repository>) {}, [] {}));
  // Read before any tick: the batch exists but has sent nothing, so its progress is known and 0.
  // Once the reply has removed the batch there is nothing left to measure, which is reported as
  // unknown, not as complete.
  const Request::Progress queued = request->GetProgress();
  EXPECT_TRUE(queued.known);
  EXPECT_EQ(queued.fraction, 0.0f);
  ASSERT_TRUE(TickUntil([&request] { return !request->IsPending(); }));
  const Request::Progress done = request->GetProgress();
  EXPECT_FALSE(done.known) << "the batch is gone once answered";
  Settle();
}

// A separate Python client repeats the exchange, so a mistake made alike in the C++ writer and
// reader of the layouts would still show.
TEST_F(CloudServerTest, AClientOfTheWireLayoutsAloneGetsTheListingAndAChunk) {
  const std::string out = sServer->GetFolder() + "/chunk-got";
  const std::string printed = Printed("python3 " QUARRY_TEST_DATA "/batch_client.py " + sServer->GetHost() + " " +
                                  sServer->GetCertificate() + " " + kSpace + " " + kChunkPath + " " + out);
  const std::string expected = "reply da2a5a9d result 0 chunks 3\n"
                               "log 3 batch of Kerf: 1\n"
                               "marker 1\n"
                               "repository 0a0b0c01 " + std::to_string(kR1Schema.size()) + " bytes\n" +
                               "repository 0a0b0c02 " + std::to_string(kR2Schema.size()) + " bytes\n";
  // Only the start is compared, as the lines about the chunk follow. Should the output be shorter
  // than expected, substr returns all of it and the comparison fails with the output shown.
  EXPECT_EQ(printed.substr(0, expected.size()), expected) << printed;
  EXPECT_NE(printed.find("get 200"), std::string::npos) << printed;
  const std::string seeded = sServer->GetSeed() + "/chunks/" + kChunkPath;
  EXPECT_EQ(std::system(("cmp -s " + seeded + " " + out).c_str()), 0) << "the chunk arrives as seeded";
}

// The last path segment is only a name for the download, with %20 for its space; the bytes must
// equal those served without it.
TEST_F(CloudServerTest, AChunkFollowedByAFileNameIsTheChunk) {
  const std::string out = sServer->GetFolder() + "/named-got";
  const std::string printed = Printed(
      "python3 -c \"import http.client, ssl; c = http.client.HTTPSConnection('" + sServer->GetHost() +
      "', context=ssl.create_default_context(cafile='" + sServer->GetCertificate() + "')); c.request('GET', '/chunks/" +
      kChunkPath + "/Foo%20Bar.sndpak'); r = c.getresponse(); open('" + out + "', 'wb').write(r.read()); print(r.status)\"");
  EXPECT_EQ(printed, "200\n");
  const std::string seeded = sServer->GetSeed() + "/chunks/" + kChunkPath;
  EXPECT_EQ(std::system(("cmp -s " + seeded + " " + out).c_str()), 0);
}

TEST_F(CloudServerTest, MalformedBodiesGetAnErrorAndChangeNothing) {
  const std::string printed = Printed("python3 -c \"import http.client, ssl; c = http.client.HTTPSConnection('" +
                                  sServer->GetHost() + "', context=ssl.create_default_context(cafile='" +
                                  sServer->GetCertificate() + "')); c.request('POST', '/quarry/api.php', b'\\x9d\\x5a'); "
                                  "r = c.getresponse().read(); print(r[8:12].hex(), r[12:16].hex(), r.count(b'Malformed Request'))\"");
  // Prints bytes 8 to 11 and 12 to 15 of the reply in hex, then how often the error text occurs.
  // 01000000 is 1 in little-endian order. The listing afterwards shows that the server still
  // answers with both repositories.
  EXPECT_EQ(printed, "01000000 cf11200d 1\n");
  EXPECT_EQ(List(AccessLevel::kRead), (std::vector<std::string>{HexName(kR1), HexName(kR2)}));
}

TEST_F(CloudServerTest, AGetOfAnythingButAStoredChunkIsNotFound) {
  // Near misses of a stored chunk's path: another last digit, dot segments, a folder, a trailing
  // slash, two segments after the chunk, and the server's own files. http.client sends the path as
  // written, so the dot segments do reach the server.
  const char* paths[] = {"/chunks/Kerf/010c0b0a/55667788/99aabbcd", "/chunks/Kerf/010c0b0a/55667788/../../etc",
                         "/chunks/Kerf/010c0b0a/55667788", "/store.sqlite", "/seed/accounts",
                         "/chunks/Kerf/010c0b0a/55667788/99aabbcc/", "/chunks/Kerf/010c0b0a/55667788/99aabbcc/a/b",
                         "/chunks/Kerf/010c0b0a/55667788/99aabbcc/..",
                         "/chunks/Kerf/010c0b0a/55667788/99aabbcd/Foo.sndpak",
                         // Without its namespace, or in another, the chunk is not found: "nimbus/" names "Nimbus".
                         "/nimbus/010c0b0a/55667788/99aabbcc", "/chunks/Other/010c0b0a/55667788/99aabbcc",
                         "/chunks//010c0b0a/55667788/99aabbcc"};
  for (const char* path : paths) {
    const std::string printed =
        Printed("python3 -c \"import http.client, ssl; c = http.client.HTTPSConnection('" + sServer->GetHost() +
            "', context=ssl.create_default_context(cafile='" + sServer->GetCertificate() + "')); c.request('GET', '" +
            path + "'); print(c.getresponse().status)\"");
    EXPECT_EQ(printed, "404\n") << path;
  }
}

}  // namespace
}  // namespace Quarry::Testing
