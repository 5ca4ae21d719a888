// Queries over 100,000 rows against SQLite on the same rows in memory.
//
//   benchmark          ours                                        SQLite (same rows, table order)
//   -----------------  ------------------------------------------  ----------------------------------------
//   Range/cold         a new query's first result of a range stage  SELECT id WHERE size >= ? AND size < ?
//   Range/warm         the stage changed, the table not             the same
//   Range/changed      the table changed (content rebuilt)          the same
//   Search/cold        a new query's first search (signatures too)  SELECT id WHERE name LIKE ? OR wide LIKE ?
//   Search/warm        the search changed, the table not            the same
//   Search/changed     the table changed (signatures rebuilt)       the same
//   Sort/64, Sort/256  the text sort of 100,000 texts of n bytes    SELECT id ORDER BY text COLLATE NOCASE
//
// Each prints "peer_ratio" (SQLite's time over ours, above 1 ours is
// faster) with SQLite's columns unindexed ("NOT INDEXED"), and
// "indexed_ratio" with an index on each compared column.

#include "framework/core/Library.h"
#include "framework/core/file/ErrorHandler.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/XML.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/Query.h"
#include "services/quarry/Sort.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace Quarry {
namespace {

using Table = ORV::Database::Table;
using Clock = std::chrono::steady_clock;

constexpr unsigned int kRows = 100000;
constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

/// A record database on no file and in no session, of schema.
class Store final : public Database {
 public:
  explicit Store(const char* text) : Database(Vantor::Key32("bench"), Vantor::Key32(1u)) {
    Vantor::Data::Dynamic schema;
    Vantor::File::kXML.OnReset(schema);
    Vantor::File::kXML.OnUnpack(
        {reinterpret_cast<const unsigned char*>(text), static_cast<unsigned int>(std::char_traits<char>::length(text))},
        schema, Vantor::File::ErrorHandler());
    Private::st_schema = &schema;
    GetTable().Rebuild(GetAccess());
    Private::st_schema = nullptr;
  }
  bool CheckAccess(AccessLevel) const override { return false; }
  Vantor::Reference<Request> OnGetChunks(UIDs, Keys, const Callback&, const Callback& failed) const override {
    failed();
    return Vantor::Reference<Request>();
  }
};

class Sqlite {
 public:
  Sqlite() { sqlite3_open(":memory:", &mDatabase); }
  ~Sqlite() { sqlite3_close(mDatabase); }
  void Run(const char* sql) { sqlite3_exec(mDatabase, sql, nullptr, nullptr, nullptr); }
  sqlite3_stmt* Prepare(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(mDatabase, sql.c_str(), -1, &statement, nullptr);
    return statement;
  }
  /// The ids the statement selects, after its values were bound.
  static std::size_t Collect(sqlite3_stmt* statement, std::vector<unsigned int>& ids) {
    ids.clear();
    while (sqlite3_step(statement) == SQLITE_ROW) ids.push_back(static_cast<unsigned int>(sqlite3_column_int(statement, 0)));
    sqlite3_reset(statement);
    return ids.size();
  }

 private:
  sqlite3* mDatabase = nullptr;
};

std::string RandomText(std::mt19937& random, unsigned int length) {
  std::string text;
  for (unsigned int i = 0; i < length; ++i) text += kAlphabet[random() % (sizeof kAlphabet - 1)];
  return text;
}

/// 100,000 rows (Size, Name, Wide) in a database and in SQLite.
struct Rows {
  Rows() {
    std::mt19937 random(7);
    sqlite.Run("CREATE TABLE t (id INTEGER PRIMARY KEY, size INTEGER, name TEXT, wide TEXT)");
    sqlite.Run("BEGIN");
    sqlite3_stmt* insert = sqlite.Prepare("INSERT INTO t VALUES (?, ?, ?, ?)");
    for (unsigned int id = 0; id < kRows; ++id) {
      const std::uint32_t size = random() % 100000;
      const std::string name = RandomText(random, 8 + random() % 24);
      const std::string wide = RandomText(random, 8 + random() % 24);
      Vantor::Data::Dynamic record;
      SetMetaData(record, DataType::kUInt32, Vantor::Key32("Size"), size, false);
      SetMetaData(record, DataType::kCString, Vantor::Key32("Name"),
                  Vantor::CStringView(name.data(), static_cast<unsigned int>(name.size())), false);
      const std::vector<unsigned short> units(wide.begin(), wide.end());
      SetMetaData(record, DataType::kWString, Vantor::Key32("Wide"),
                  Vantor::ArrayViewOfType<const unsigned short>(units.data(), static_cast<unsigned int>(units.size())),
                  false);
      Table::RecordType row = database->GetTable().AddRecord();
      MetaDataToRecord(record, row);
      sqlite3_bind_int(insert, 1, static_cast<int>(id));
      sqlite3_bind_int64(insert, 2, size);
      sqlite3_bind_text(insert, 3, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 4, wide.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite.Run("COMMIT");
    sqlite.Run("CREATE INDEX size_index ON t (size)");
    sqlite.Run("CREATE INDEX name_index ON t (name)");
    sqlite.Run("CREATE INDEX wide_index ON t (wide)");
  }

  Vantor::Reference<Vantor::Object> files{&Vantor::File::AquireLibrary(Vantor::AquireLibrary())};
  Vantor::Reference<Store> database{
      new (Vantor::Heap{}) Store(R"(<S><Structure><UInt32 id="Size"/><CString id="Name"/><WString id="Wide"/>
</Structure></S>)")};
  Sqlite sqlite;
};

Rows& SharedRows() {
  static Rows rows;
  return rows;
}

enum Moment : int { kCold, kWarm, kChanged };

/// Sets the query's range or search number n; two of each alternate for the warm runs.
void Vary(Query& query, bool search, unsigned int n) {
  if (search)
    query.SetQuickSearch(Vantor::WString(n % 2 ? L"ab" : L"xy"));
  else
    query.SetStage(Vantor::Key32("Size"), n % 2 ? 20000 : 30000, n % 2 ? 40000 : 50000);
}

/// SQLite's time for the same rows as Vary(n), through statement.
double PeerSeconds(sqlite3_stmt* statement, bool search, unsigned int n, std::vector<unsigned int>& ids) {
  if (search) {
    const char* pattern = n % 2 ? "%ab%" : "%xy%";
    sqlite3_bind_text(statement, 1, pattern, -1, SQLITE_STATIC);
    sqlite3_bind_text(statement, 2, pattern, -1, SQLITE_STATIC);
  } else {
    sqlite3_bind_int(statement, 1, n % 2 ? 20000 : 30000);
    sqlite3_bind_int(statement, 2, n % 2 ? 40000 : 50000);
  }
  const Clock::time_point start = Clock::now();
  benchmark::DoNotOptimize(Sqlite::Collect(statement, ids));
  return Seconds(start);
}

void QueryResults(benchmark::State& state, bool search) {
  Rows& rows = SharedRows();
  const auto moment = static_cast<Moment>(state.range(0));
  const std::string where = search ? " WHERE name LIKE ? OR wide LIKE ?" : " WHERE size >= ? AND size < ?";
  sqlite3_stmt* plain = rows.sqlite.Prepare("SELECT id FROM t NOT INDEXED" + where + " ORDER BY id");
  sqlite3_stmt* indexed = rows.sqlite.Prepare("SELECT id FROM t" + where + " ORDER BY id");
  std::vector<unsigned int> ids;
  Vantor::Reference<Query> query = Query::Create(*rows.database);
  query->GetResults();
  double ours = 0, peer = 0, peerIndexed = 0;
  unsigned int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++n;
    if (moment == kCold) {
      query = Query::Create(*rows.database);
      query->GetResults();
    } else if (moment == kChanged) {
      rows.database->GetTable().Modify();
    }
    if (moment != kChanged || n == 1) Vary(*query, search, n);
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    benchmark::DoNotOptimize(query->GetResults()->GetIndices().GetSize());
    ours += Seconds(start);
    state.PauseTiming();
    peer += PeerSeconds(plain, search, moment == kChanged ? 1 : n, ids);
    peerIndexed += PeerSeconds(indexed, search, moment == kChanged ? 1 : n, ids);
    state.ResumeTiming();
  }
  sqlite3_finalize(plain);
  sqlite3_finalize(indexed);
  state.counters["peer_ratio"] = peer / ours;
  state.counters["indexed_ratio"] = peerIndexed / ours;
}

void Range(benchmark::State& state) { QueryResults(state, false); }
void Search(benchmark::State& state) { QueryResults(state, true); }
BENCHMARK(Range)->Arg(kCold)->Arg(kWarm)->Arg(kChanged)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(Search)->Arg(kCold)->Arg(kWarm)->Arg(kChanged)->Unit(benchmark::kMillisecond)->Iterations(20);

void TextSort(benchmark::State& state) {
  const auto length = static_cast<unsigned int>(state.range(0));
  const Vantor::Reference<Vantor::Object> files(&Vantor::File::AquireLibrary(Vantor::AquireLibrary()));
  const Vantor::Reference<Store> database(new (Vantor::Heap{}) Store(R"(<S><Structure><CString id="Text"/></Structure></S>)"));
  Sqlite sqlite;
  sqlite.Run("CREATE TABLE s (id INTEGER PRIMARY KEY, text TEXT)");
  sqlite.Run("BEGIN");
  sqlite3_stmt* insert = sqlite.Prepare("INSERT INTO s VALUES (?, ?)");
  std::mt19937 random(11);
  for (unsigned int id = 0; id < kRows; ++id) {
    const std::string text = RandomText(random, length);
    Vantor::Data::Dynamic record;
    SetMetaData(record, DataType::kCString, Vantor::Key32("Text"),
                Vantor::CStringView(text.data(), static_cast<unsigned int>(text.size())), false);
    Table::RecordType row = database->GetTable().AddRecord();
    MetaDataToRecord(record, row);
    sqlite3_bind_int(insert, 1, static_cast<int>(id));
    sqlite3_bind_text(insert, 2, text.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite.Run("COMMIT");
  sqlite3_stmt* plain = sqlite.Prepare("SELECT id FROM s NOT INDEXED ORDER BY text COLLATE NOCASE");
  sqlite.Run("CREATE INDEX text_index ON s (text COLLATE NOCASE)");
  sqlite3_stmt* indexed = sqlite.Prepare("SELECT id FROM s ORDER BY text COLLATE NOCASE");
  std::vector<unsigned int> ids;
  double ours = 0, peer = 0, peerIndexed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const Vantor::Reference<Table> copy = database->GetTable().CreateTemporary(true);
    const ORV::Database::Column& column = *Database::GetColumnByID(*copy, Vantor::Key32("Text"));
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    Sort(*copy, column);
    ours += Seconds(start);
    state.PauseTiming();
    Clock::time_point peerStart = Clock::now();
    benchmark::DoNotOptimize(Sqlite::Collect(plain, ids));
    peer += Seconds(peerStart);
    peerStart = Clock::now();
    benchmark::DoNotOptimize(Sqlite::Collect(indexed, ids));
    peerIndexed += Seconds(peerStart);
    state.ResumeTiming();
  }
  sqlite3_finalize(plain);
  sqlite3_finalize(indexed);
  state.counters["peer_ratio"] = peer / ours;
  state.counters["indexed_ratio"] = peerIndexed / ours;
}
BENCHMARK(TextSort)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace Quarry
