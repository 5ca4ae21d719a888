// Log volume: the bytes the server's log gains per request of the load
// test's mix (a listing, a synchronisation, a fetch of chunks, a record's
// write, in turn) answered by the service, at the default level "info" and
// at "debug". Reported per request as "log_bytes" and, for the rate of
// requests the 64 clients of the load test keep up (kLoadRate), as
// "MB_an_hour"; the budget at "info" is nothing per request.

#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/file/Library.h"
#include "services/quarry/server/Log.h"
#include "services/quarry/server/Service.h"
#include "services/quarry/server/Store.h"
#include "services/quarry/server/tests/RequestBodies.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace Quarry::Server::Testing {
namespace {

/// The repository the writes go to and its one field.
constexpr std::uint32_t kRepository = 0x010C0B0Au;
/// Requests a second of the load test's 64 clients on a busy machine.
constexpr double kLoadRate = 3000;

/// The standard error sent to a temporary file while it lasts: its size is the log's.
class CapturedLog {
 public:
  CapturedLog() {
    char pattern[] = "/tmp/kerf-quarry-log-XXXXXX";
    mFile = mkstemp(pattern);
    unlink(pattern);
    std::fflush(stderr);
    mSaved = dup(STDERR_FILENO);
    dup2(mFile, STDERR_FILENO);
  }
  ~CapturedLog() {
    std::fflush(stderr);
    dup2(mSaved, STDERR_FILENO);
    close(mSaved);
    close(mFile);
  }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  double GetSize() const {
    std::fflush(stderr);
    struct stat status {};
    return fstat(mFile, &status) == 0 ? static_cast<double>(status.st_size) : -1;
  }

 private:
  int mFile = -1;
  int mSaved = -1;
};

void LogVolume(benchmark::State& state, LogLevel level) {
  Vantor::Reference<Vantor::Library, false> core(&Vantor::AquireLibrary());
  Vantor::Reference<Vantor::Object> files(&Vantor::File::AquireLibrary(*core));
  Store store(":memory:");
  const std::uint32_t user = store.AddAccount("writer@example.com", "writer-secret").value_or(0);
  store.PutRepository(
      "Kerf", kRepository,
      R"(<Schema><Properties name="Load" write=")" + std::to_string(user) + R"("/><Structure/></Schema>)");
  const std::string token = store.NewToken(user);
  Service::Shared shared;
  Service service(store, shared, "127.0.0.1");
  const std::string requests[] = {
      BatchBody(token, "Kerf", {{kGetRepositories, Le32(0)}}),
      BatchBody(token, "Kerf", {{kSynchronise, SynchroniseFrom0(kRepository, {kMetaData})}}),
      BatchBody(token, "Kerf", {{kGetChunks, GetChunksOf(kRepository, {kMetaData}, {1})}}),
      BatchBody(token, "Kerf", {{kWrite, AddRecord(kRepository, {{kMetaData, std::string(256, 'v')}})}}),
  };
  SetLogLevel(level);
  const CapturedLog log;
  std::size_t answered = 0;
  for (auto _ : state)
    for (const std::string& request : requests) {
      benchmark::DoNotOptimize(service.Answer(AsBytes(request)));
      ++answered;
    }
  const double perRequest = log.GetSize() / static_cast<double>(answered);
  SetLogLevel(LogLevel::kInfo);
  state.counters["log_bytes"] = perRequest;
  state.counters["MB_an_hour"] = perRequest * kLoadRate * 3600 / 1e6;
}

BENCHMARK_CAPTURE(LogVolume, info, LogLevel::kInfo)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LogVolume, debug, LogLevel::kDebug)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Quarry::Server::Testing
