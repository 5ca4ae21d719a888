// Cache replay: a Synchronise answer's Cache of 50,000 added records (a
// size and a name each) unpacked and replayed into a temporary table, up to
// the swap, against inserting the same rows into an in-memory SQLite table
// with one prepared statement in one transaction, reported as "peer_ratio"
// (SQLite's time over ours; above 1, ours is faster).

#include "framework/core/Compression.h"
#include "framework/core/Library.h"
#include "framework/core/file/ErrorHandler.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/XML.h"
#include "services/quarry/CloudDB.h"
#include "services/quarry/MetaData.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace Quarry::Cloud {
namespace {

// Both sides run uid from 1 to this value, and the replayed table must end with exactly this many
// rows.
constexpr std::uint32_t kRecords = 50000;
// The ids Size and Name are the keys MakeCache writes its metadata under, so a rename has to be
// made in both places.
constexpr char kSchema[] = R"(<S><Structure><UInt32 id="Size"/><CString id="Name"/></Structure></S>)";

/// A record database on no file and in no session, of kSchema.
class Store final : public Quarry::Database {
 public:
  Store() : Quarry::Database(Vantor::Key32("bench"), Vantor::Key32(3u)) {
    Vantor::Data::Dynamic schema;
    Vantor::File::kXML.OnReset(schema);
    // sizeof counts the literal's closing NUL, and the - 1 keeps it out of the XML text.
    Vantor::File::kXML.OnUnpack({reinterpret_cast<const unsigned char*>(kSchema), sizeof kSchema - 1}, schema,
                                Vantor::File::ErrorHandler());
    // The schema reaches the table through a static pointer to a local, so it is set just around
    // Rebuild and cleared before schema goes out of scope.
    Private::st_schema = &schema;
    GetTable().Rebuild(GetAccess());
    Private::st_schema = nullptr;
  }
  bool CheckAccess(Quarry::AccessLevel) const override { return false; }
  // Calls failed before returning and hands back an empty reference, so no request is ever
  // pending.
  Vantor::Reference<Quarry::Request> OnGetChunks(UIDs, Keys, const Callback&, const Callback& failed) const override {
    failed();
    return Vantor::Reference<Quarry::Request>();
  }
};

std::string NameOf(std::uint32_t uid) { return "record number " + std::to_string(uid); }

// Appends the value's four bytes in the machine's own byte order.
void Put(std::string& bytes, std::uint32_t value) { bytes.append(reinterpret_cast<const char*>(&value), 4); }

/// The frame of an event log of kRecords adds, the metadata their only value.
Vantor::Array<unsigned char> MakeCache() {
  // The log is a 4-byte head followed by one event per record. An event is 10 bytes plus its
  // metadata: a zero byte, the uid, a zero byte, the metadata's size, then the metadata itself.
  std::string log;
  Put(log, 1);
  for (std::uint32_t uid = 1; uid <= kRecords; ++uid) {
    Vantor::Data::Dynamic record;
    SetMetaData(record, DataType::kUInt32, Vantor::Key32("Size"), uid * 3, false);
    const std::string name = NameOf(uid);
    SetMetaData(record, DataType::kCString, Vantor::Key32("Name"),
                Vantor::CStringView(name.data(), static_cast<unsigned int>(name.size())), false);
    const Vantor::Array<unsigned char> metadata = EncodeMetaData(record);
    log.push_back(0);
    Put(log, uid);
    log.push_back(0);
    Put(log, metadata.GetSize());
    log.append(reinterpret_cast<const char*>(metadata.GetData()), metadata.GetSize());
  }
  return Vantor::Data::Compress(Vantor::Data::kLZO,
                                {reinterpret_cast<const unsigned char*>(log.data()), static_cast<unsigned int>(log.size())});
}

double SqliteSeconds() {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db, "CREATE TABLE data (uid INTEGER, size INTEGER, name TEXT)", nullptr, nullptr, nullptr);
  // The clock starts once the table exists, so it covers BEGIN, preparing the statement, the
  // inserts and COMMIT, but not opening the database.
  const auto start = std::chrono::steady_clock::now();
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO data VALUES (?, ?, ?)", -1, &insert, nullptr);
  for (std::uint32_t uid = 1; uid <= kRecords; ++uid) {
    const std::string name = NameOf(uid);
    sqlite3_bind_int64(insert, 1, uid);
    sqlite3_bind_int64(insert, 2, uid * 3);
    // SQLITE_TRANSIENT makes SQLite copy the text. The binding outlives sqlite3_reset, while name
    // is destroyed at the end of each pass.
    sqlite3_bind_text(insert, 3, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    // A statement that has been stepped must be reset before new values can be bound to it.
    sqlite3_reset(insert);
  }
  // sqlite3_close refuses to close a connection that still has an unfinalized statement.
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  sqlite3_close(db);
  return seconds;
}

void CacheReplay(benchmark::State& state) {
  // Locals are destroyed in reverse order, so the store goes before the two library references.
  const Vantor::Reference<Vantor::Library, false> core(&Vantor::AquireLibrary());
  const Vantor::Reference<Vantor::Object> files(&Vantor::File::AquireLibrary(*core));
  const Vantor::Reference<Store> store(new (Vantor::Heap{}) Store());
  const Vantor::Array<unsigned char> frame = MakeCache();
  const Vantor::Key32 keys[] = {kMetaData};
  const std::atomic<std::uint32_t> go{0};
  double ours = 0;
  double peer = 0;
  for (auto _ : state) {
    // A separate clock for our side, because the ratio needs a plain sum of seconds. It stops
    // before the row check and before log and table are released.
    const auto start = std::chrono::steady_clock::now();
    Vantor::Array<unsigned char> log;
    Detail::UnpackCache(frame.GetView(), log);
    const Vantor::Reference<ORV::Database::Table> table = store->GetTable().CreateTemporary(true);
    // CacheRows takes the log with its head, while ReplayEvents below starts 4 bytes in, at the
    // first event.
    table->Allocate(Detail::CacheRows(log.GetView()));
    Detail::ReplayEvents(*store, *table, {keys, 1}, {log.GetData() + 4, log.GetSize() - 4}, nullptr, go);
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (table->GetRecordCount() != kRecords) state.SkipWithError("the replay lost rows");
    // SQLite runs once per iteration with the benchmark's timer paused, so the reported time
    // leaves it out.
    state.PauseTiming();
    peer += SqliteSeconds();
    state.ResumeTiming();
  }
  // Both sums cover the same iterations, so their quotient equals that of the averages: 1.0 s
  // against 0.25 s gives 4.
  state.counters["peer_ratio"] = peer / ours;
}
BENCHMARK(CacheReplay)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace Quarry::Cloud
