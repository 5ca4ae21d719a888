#include "services/quarry/server/tests/ServerFolderTesting.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The store's write-ahead log under writes that never stop while readers
// keep reading: it stays near its limit, and no write is lost.

namespace Quarry::Server::Testing {
namespace {

constexpr unsigned int kWriters = 4;
constexpr unsigned int kReaders = 4;
/// Large records, so that the log grows fast where nothing bounds it.
constexpr std::size_t kRecordSize = 32 << 10;

class LogLimitTest : public ServerFolderTest {};

TEST_F(LogLimitTest, TheLogStaysNearItsLimitWhileWritesAndReadsGoOnAndEveryWriteIsKept) {
  // The log used to be copied only by a checkpoint that never finished
  // while readers read: it grew by the size of every write, to gigabytes.
  AddRepository("Kerf", "0a0b0c01", R"(<Schema><Properties name="Drums" write="1"/><Structure/></Schema>)");
  constexpr std::uintmax_t kLimit = 1 << 20;
  RunningServer server(mFolder, {"--log-limit", "1"});
  ASSERT_NE(server.GetPort(), 0) << server.GetLog();
  const std::filesystem::path log = mFolder / "store.sqlite-wal";
  // Writes go on until many times the limit has passed through the log.
  constexpr std::size_t kWritten = 8 * kLimit;
  std::atomic<std::size_t> bytes{0};
  std::atomic<bool> going{true};
  std::atomic<std::uintmax_t> largest{0};
  std::mutex mutex;
  std::map<std::string, unsigned int> written;
  std::vector<std::string> failures;
  std::vector<std::thread> threads;
  threads.emplace_back([&] {
    while (going) {
      // The log is there once a connection has read the store.
      std::error_code missing;
      const std::uintmax_t size = std::filesystem::file_size(log, missing);
      if (!missing) largest = std::max<std::uintmax_t>(largest, size);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  for (unsigned int t = 0; t < kWriters + kReaders; ++t)
    threads.emplace_back([&, t] {
      Client client(server.GetPort(), GetCertificate());
      const std::string token = client.SignIn(kAdmin, kAdminPassword);
      for (unsigned int n = 0; going; ++n) {
        const bool writes = t < kWriters;
        std::string content = "client " + std::to_string(t) + " write " + std::to_string(n) + ":";
        content.resize(kRecordSize, static_cast<char>('a' + n % 26));
        const Reply reply =
            writes ? client.Batch(token, "Kerf", {{kWrite, AddRecord(kRepository, {{kContent, content}})}})
                   : client.Batch(token, "Kerf", {{kGetChunks, GetChunksOf(kRepository, {kContent}, {1, n + 1})}});
        const std::lock_guard<std::mutex> lock(mutex);
        if (!reply.AnswerOf(1)) {
          failures.push_back("client " + std::to_string(t) + ": " + reply.Error());
          going = false;
          return;
        }
        if (!writes) continue;
        ++written[content];
        if ((bytes += content.size()) >= kWritten) going = false;
      }
    });
  for (std::thread& thread : threads) thread.join();
  ASSERT_TRUE(failures.empty()) << failures.front();
  // At the limit the log starts over; the write that passed it did by its own size at most.
  EXPECT_LT(largest.load(), 2 * kLimit) << bytes << " bytes written";

  Client reader(server.GetPort(), GetCertificate());
  const std::string token = reader.SignIn(kAdmin, kAdminPassword);
  std::vector<std::uint32_t> ids;
  for (std::uint32_t id = 1; id <= written.size(); ++id) ids.push_back(id);
  const std::optional<ReplyChunk> answer =
      reader.Batch(token, "Kerf", {{kGetChunks, GetChunksOf(kRepository, {kContent}, ids)}}).AnswerOf(1);
  ASSERT_TRUE(answer);
  std::map<std::string, unsigned int> stored;
  for (const std::vector<std::string>& record : ChunkValues(answer->bytes)) ++stored[record.at(0)];
  EXPECT_TRUE(stored == written) << stored.size() << " records stored of " << written.size() << " written";
}

}  // namespace
}  // namespace Quarry::Server::Testing
