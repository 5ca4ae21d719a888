/*
 * Client threads share one server, and each sends batches that write a text no other batch uses,
 * noting it once answered. Failures and answered texts go into two containers behind one mutex,
 * which the test's own thread reads only after joining the clients. A further connection then
 * fetches the records by id and compares their texts, with counts, against those noted.
 */
#include "services/quarry/server/tests/ServerFolderTesting.h"

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Many clients at once, each on its own connection: signing in, listing,
// writing and reading back in parallel, none of them refused and none of
// their writes lost.

namespace Quarry::Server::Testing {
namespace {

constexpr unsigned int kClients = 16;
constexpr unsigned int kWritesEach = 12;

class ParallelTest : public ServerFolderTest {};

TEST_F(ParallelTest, ClientsAtOnceAreAllAnsweredAndEveryWriteIsReadBack) {
  AddRepository("Kerf", "0a0b0c01", R"(<Schema><Properties name="Drums" write="1"/><Structure/></Schema>)");
  RunningServer server(mFolder);
  ASSERT_NE(server.GetPort(), 0) << server.GetLog();
  std::mutex mutex;
  std::vector<std::string> failures;
  std::map<std::string, unsigned int> contents;
  std::vector<std::thread> clients;
  for (unsigned int c = 0; c < kClients; ++c)
    clients.emplace_back([&, c] {
      // Returns nothing, so returning its call notes the reason and ends that client's thread in
      // one step.
      const auto fail = [&](const std::string& what) {
        const std::lock_guard<std::mutex> lock(mutex);
        failures.push_back("client " + std::to_string(c) + ": " + what);
      };
      Client client(server.GetPort(), GetCertificate());
      const std::string token = client.SignIn(kAdmin, kAdminPassword);
      if (token.empty()) return fail("no sign-in");
      for (unsigned int w = 0; w < kWritesEach; ++w) {
        const std::string content = "client " + std::to_string(c) + " write " + std::to_string(w);
        const Reply reply = client.Batch(token, "Kerf",
                                         {{kGetRepositories, Le32(0)},
                                          {kWrite, AddRecord(kRepository, {{kContent, content}})},
                                          {kGetChunks, GetChunksOf(kRepository, {kContent}, {1})}});
        if (!reply.AnswerOf(1) || !reply.AnswerOf(2) || !reply.AnswerOf(3))
          return fail("request " + std::to_string(w) + " unanswered: " + reply.Error());
        // Locked only after the batch is answered, so that requests of different clients can
        // overlap at the server.
        const std::lock_guard<std::mutex> lock(mutex);
        ++contents[content];
      }
    });
  for (std::thread& client : clients) client.join();
  // The message is evaluated only when the check fails, so front() is not reached on an empty
  // vector.
  EXPECT_TRUE(failures.empty()) << failures.front();
  // 16 clients with 12 writes each make 192 distinct texts; a client that gave up early leaves
  // fewer, and the test stops here.
  ASSERT_EQ(contents.size(), kClients * kWritesEach);

  Client reader(server.GetPort(), GetCertificate());
  const std::string token = reader.SignIn(kAdmin, kAdminPassword);
  std::vector<std::uint32_t> ids;
  // Counts on the new records having the ids 1 to 192 without gaps, whichever client wrote them.
  for (std::uint32_t id = 1; id <= kClients * kWritesEach; ++id) ids.push_back(id);
  const std::optional<ReplyChunk> answer =
      reader.Batch(token, "Kerf", {{kGetChunks, GetChunksOf(kRepository, {kContent}, ids)}}).AnswerOf(1);
  ASSERT_TRUE(answer);
  std::map<std::string, unsigned int> stored;
  for (const std::vector<std::string>& record : ChunkValues(answer->bytes)) ++stored[record.at(0)];
  EXPECT_EQ(stored, contents) << "each write has a record of its own";
}

}  // namespace
}  // namespace Quarry::Server::Testing
