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
//   Label/...          a label stage on an Enum column (16 labels)  SELECT id WHERE type = ?
//   Tag/...            a tag stage on a Tags column (0-3 of 24)     SELECT id FROM tags WHERE tag = ? (one row a tag)
//   Folder/...         a folder stage: the rows without a value, or SELECT id WHERE folder IS ? (NULL or a folder)
//                      one folder of 40, by turns
//   TextSort/64, /256  the text sort of 100,000 texts of n bytes    SELECT id ORDER BY text COLLATE NOCASE
//   TextSort/0         the same of 12 names that repeat             the same
//
// Each prints "peer_ratio" (SQLite's time over ours, above 1 ours is
// faster) with SQLite's columns unindexed ("NOT INDEXED"), and
// "indexed_ratio" with an index on each compared column (on tags (tag, id)).
// Ours and SQLite run in turn in every iteration, so that the load of a
// shared machine falls on both alike.

#include "framework/core/Library.h"
#include "framework/core/file/ErrorHandler.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/XML.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/Query.h"
#include "services/quarry/Sort.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace Quarry {
namespace {

using Table = ORV::Database::Table;
using Clock = std::chrono::steady_clock;

constexpr unsigned int kRows = 100000;
constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
constexpr unsigned int kLabels = 16;
constexpr unsigned int kTags = 24;
constexpr unsigned int kFolders = 40;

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

std::string LabelName(unsigned int n) { return "label " + std::to_string(n); }
std::string TagName(unsigned int n) { return "tag " + std::to_string(n); }
std::string FolderName(unsigned int n) { return "folder " + std::to_string(n); }

Vantor::CStringView View(const std::string& text) {
  return Vantor::CStringView(text.data(), static_cast<unsigned int>(text.size()));
}

/// Up to three different tags.
std::vector<std::string> RandomTags(std::mt19937& random) {
  std::vector<std::string> tags;
  for (unsigned int n = random() % 4; n > 0; --n) {
    const std::string tag = TagName(random() % kTags);
    if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
  }
  return tags;
}

/// One row's values.
struct RowValues {
  std::uint32_t size;
  std::string name, wide, type;
  std::vector<std::string> tags;
  /// Empty: in no folder.
  std::string folder;
};

/// kRows rows of random values, the same every run.
const std::vector<RowValues>& Values() {
  static const std::vector<RowValues> values = [] {
    std::mt19937 random(7);
    std::vector<RowValues> made(kRows);
    for (RowValues& row : made) {
      row.size = random() % 100000;
      row.name = RandomText(random, 8 + random() % 24);
      row.wide = RandomText(random, 8 + random() % 24);
      row.type = LabelName(random() % kLabels);
      row.tags = RandomTags(random);
      // A third of the rows lie in no folder.
      row.folder = random() % 3 == 0 ? std::string() : FolderName(random() % kFolders);
    }
    return made;
  }();
  return values;
}

/// The metadata record of row, as a back end hands it to the table.
Vantor::Reference<Vantor::Data::Dynamic> RecordOf(const RowValues& row) {
  Vantor::Reference<Vantor::Data::Dynamic> record(new (Vantor::Heap{}) Vantor::Data::Dynamic());
  SetMetaData(*record, DataType::kUInt32, Vantor::Key32("Size"), row.size, false);
  SetMetaData(*record, DataType::kCString, Vantor::Key32("Name"), View(row.name), false);
  const std::vector<unsigned short> units(row.wide.begin(), row.wide.end());
  SetMetaData(*record, DataType::kWString, Vantor::Key32("Wide"),
              Vantor::ArrayViewOfType<const unsigned short>(units.data(), static_cast<unsigned int>(units.size())),
              false);
  SetMetaData(*record, DataType::kEnum, Vantor::Key32("Type"), View(row.type), false);
  std::vector<Vantor::CStringView> tags;
  for (const std::string& tag : row.tags) tags.push_back(View(tag));
  SetMetaData(*record, DataType::kTags, Vantor::Key32("Genre"),
              Vantor::ArrayViewOfType<const Vantor::CStringView>(tags.data(), static_cast<unsigned int>(tags.size())),
              false);
  SetMetaData(*record, DataType::kEnum, Vantor::Key32("Folder"), View(row.folder), false);
  return record;
}

/// The rows' tables in SQLite, the tags in a table of their own.
void CreateTables(Sqlite& sqlite) {
  sqlite.Run("CREATE TABLE t (id INTEGER PRIMARY KEY, size INTEGER, name TEXT, wide TEXT, type TEXT, folder TEXT)");
  sqlite.Run("CREATE TABLE tags (id INTEGER, tag TEXT)");
}

/// SQLite's index on each compared column, and on tags (tag, id).
void CreateIndexes(Sqlite& sqlite) {
  for (const char* sql : {"CREATE INDEX size_index ON t (size)", "CREATE INDEX name_index ON t (name)",
                          "CREATE INDEX wide_index ON t (wide)", "CREATE INDEX type_index ON t (type)",
                          "CREATE INDEX folder_index ON t (folder)", "CREATE INDEX tag_index ON tags (tag, id)"})
    sqlite.Run(sql);
}

/// Every row into SQLite, in one transaction.
void InsertRows(Sqlite& sqlite) {
  sqlite.Run("BEGIN");
  sqlite3_stmt* insert = sqlite.Prepare("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?)");
  sqlite3_stmt* insertTag = sqlite.Prepare("INSERT INTO tags VALUES (?, ?)");
  for (unsigned int id = 0; id < kRows; ++id) {
    const RowValues& row = Values()[id];
    sqlite3_bind_int(insert, 1, static_cast<int>(id));
    sqlite3_bind_int64(insert, 2, row.size);
    sqlite3_bind_text(insert, 3, row.name.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 4, row.wide.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 5, row.type.c_str(), -1, SQLITE_STATIC);
    if (row.folder.empty())
      sqlite3_bind_null(insert, 6);
    else
      sqlite3_bind_text(insert, 6, row.folder.c_str(), -1, SQLITE_STATIC);
    sqlite3_step(insert);
    sqlite3_reset(insert);
    for (const std::string& tag : row.tags) {
      sqlite3_bind_int(insertTag, 1, static_cast<int>(id));
      sqlite3_bind_text(insertTag, 2, tag.c_str(), -1, SQLITE_STATIC);
      sqlite3_step(insertTag);
      sqlite3_reset(insertTag);
    }
  }
  sqlite3_finalize(insert);
  sqlite3_finalize(insertTag);
  sqlite.Run("COMMIT");
}

/// Every record as a new row of table.
void AddRows(Table& table, const std::vector<Vantor::Reference<Vantor::Data::Dynamic>>& records) {
  for (const Vantor::Reference<Vantor::Data::Dynamic>& record : records) {
    Table::RecordType row = table.AddRecord();
    MetaDataToRecord(*record, row);
  }
}

std::vector<Vantor::Reference<Vantor::Data::Dynamic>> Records() {
  std::vector<Vantor::Reference<Vantor::Data::Dynamic>> records;
  for (const RowValues& row : Values()) records.push_back(RecordOf(row));
  return records;
}

/// The rows in a database and in SQLite, indexed.
struct Rows {
  Rows() {
    AddRows(database->GetTable(), Records());
    CreateTables(sqlite);
    InsertRows(sqlite);
    CreateIndexes(sqlite);
  }

  Vantor::Reference<Vantor::Object> files{&Vantor::File::AquireLibrary(Vantor::AquireLibrary())};
  Vantor::Reference<Store> database{new (Vantor::Heap{}) Store(
      R"(<S><Structure><UInt32 id="Size"/><CString id="Name"/><WString id="Wide"/><Enum id="Type"/>
<Tags id="Genre"/><Enum id="Folder" flags="folder"/></Structure></S>)")};
  Sqlite sqlite;
};

Rows& SharedRows() {
  static Rows rows;
  return rows;
}

enum Moment : int { kCold, kWarm, kChanged };
enum Kind { kRange, kSearch, kLabel, kTag, kFolder };

/// The label, tag or folder of query number n (a folder query of odd n asks for the rows without one).
std::string Selected(Kind kind, unsigned int n) {
  if (kind == kLabel) return LabelName(n % 2 ? 3 : 5);
  if (kind == kTag) return TagName(n % 2 ? 3 : 5);
  return n % 2 ? std::string() : FolderName(7);
}

Query::TagChain ChainOf(const std::string& label) {
  Query::TagChain chain;
  if (!label.empty()) chain.Append(Vantor::Array<Vantor::Key32>{Vantor::Key32(View(label))});
  return chain;
}

Vantor::Key32 ColumnOf(Kind kind) {
  if (kind == kLabel) return Vantor::Key32("Type");
  return Vantor::Key32(kind == kTag ? "Genre" : "Folder");
}

/// Sets the query's stage or search number n; two of each alternate for the warm runs.
void Vary(Query& query, Kind kind, unsigned int n) {
  if (kind == kSearch)
    query.SetQuickSearch(Vantor::WString(n % 2 ? L"ab" : L"xy"));
  else if (kind == kRange)
    query.SetStage(Vantor::Key32("Size"), n % 2 ? 20000 : 30000, n % 2 ? 40000 : 50000);
  else
    query.SetStage(ColumnOf(kind), ChainOf(Selected(kind, n)));
}

/// SQLite's time for the same rows as Vary(n), through statement.
double PeerSeconds(sqlite3_stmt* statement, Kind kind, unsigned int n, std::vector<unsigned int>& ids) {
  const std::string selected = Selected(kind, n);
  if (kind == kSearch) {
    const char* pattern = n % 2 ? "%ab%" : "%xy%";
    sqlite3_bind_text(statement, 1, pattern, -1, SQLITE_STATIC);
    sqlite3_bind_text(statement, 2, pattern, -1, SQLITE_STATIC);
  } else if (kind == kRange) {
    sqlite3_bind_int(statement, 1, n % 2 ? 20000 : 30000);
    sqlite3_bind_int(statement, 2, n % 2 ? 40000 : 50000);
  } else if (selected.empty()) {
    sqlite3_bind_null(statement, 1);
  } else {
    sqlite3_bind_text(statement, 1, selected.c_str(), -1, SQLITE_TRANSIENT);
  }
  const Clock::time_point start = Clock::now();
  benchmark::DoNotOptimize(Sqlite::Collect(statement, ids));
  return Seconds(start);
}

/// The statement of kind, its table NOT INDEXED unless indexed.
std::string Statement(Kind kind, bool indexed) {
  const std::string hint = indexed ? "" : " NOT INDEXED";
  switch (kind) {
    case kRange:
      return "SELECT id FROM t" + hint + " WHERE size >= ? AND size < ? ORDER BY id";
    case kSearch:
      return "SELECT id FROM t" + hint + " WHERE name LIKE ? OR wide LIKE ? ORDER BY id";
    case kLabel:
      return "SELECT id FROM t" + hint + " WHERE type = ? ORDER BY id";
    case kTag:
      return "SELECT id FROM tags" + hint + " WHERE tag = ? ORDER BY id";
    case kFolder:
      return "SELECT id FROM t" + hint + " WHERE folder IS ? ORDER BY id";
  }
  return {};
}

void QueryResults(benchmark::State& state, Kind kind) {
  Rows& rows = SharedRows();
  const auto moment = static_cast<Moment>(state.range(0));
  sqlite3_stmt* plain = rows.sqlite.Prepare(Statement(kind, false));
  sqlite3_stmt* indexed = rows.sqlite.Prepare(Statement(kind, true));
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
    if (moment != kChanged || n == 1) Vary(*query, kind, n);
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    benchmark::DoNotOptimize(query->GetResults()->GetIndices().GetSize());
    ours += Seconds(start);
    state.PauseTiming();
    peer += PeerSeconds(plain, kind, moment == kChanged ? 1 : n, ids);
    peerIndexed += PeerSeconds(indexed, kind, moment == kChanged ? 1 : n, ids);
    state.ResumeTiming();
  }
  sqlite3_finalize(plain);
  sqlite3_finalize(indexed);
  const Vantor::Array<unsigned int>& kept = query->GetResults()->GetIndices();
  if (std::vector<unsigned int>(kept.begin(), kept.end()) != ids) state.SkipWithError("not the rows SQLite selects");
  state.counters["peer_ratio"] = peer / ours;
  state.counters["indexed_ratio"] = peerIndexed / ours;
}

void Range(benchmark::State& state) { QueryResults(state, kRange); }
void Search(benchmark::State& state) { QueryResults(state, kSearch); }
void Label(benchmark::State& state) { QueryResults(state, kLabel); }
void Tag(benchmark::State& state) { QueryResults(state, kTag); }
void Folder(benchmark::State& state) { QueryResults(state, kFolder); }
BENCHMARK(Range)->Arg(kCold)->Arg(kWarm)->Arg(kChanged)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(Search)->Arg(kCold)->Arg(kWarm)->Arg(kChanged)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(Label)->Arg(kCold)->Arg(kWarm)->Arg(kChanged)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(Tag)->Arg(kCold)->Arg(kWarm)->Arg(kChanged)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(Folder)->Arg(kCold)->Arg(kWarm)->Arg(kChanged)->Unit(benchmark::kMillisecond)->Iterations(20);

/// The rows written into a new table, which keeps its label indexes and
/// the order of Name with every write, against SQLite inserting them into
/// tables whose indexes exist already.
void Fill(benchmark::State& state) {
  Rows& rows = SharedRows();
  const std::vector<Vantor::Reference<Vantor::Data::Dynamic>> records = Records();
  double ours = 0, peer = 0;
  for (auto _ : state) {
    const Vantor::Reference<Table> table = rows.database->GetTable().CreateTemporary(false);
    const Clock::time_point start = Clock::now();
    AddRows(*table, records);
    const double seconds = Seconds(start);
    ours += seconds;
    Sqlite sqlite;
    CreateTables(sqlite);
    CreateIndexes(sqlite);
    const Clock::time_point peerStart = Clock::now();
    InsertRows(sqlite);
    peer += Seconds(peerStart);
    state.SetIterationTime(seconds);
  }
  state.counters["peer_ratio"] = peer / ours;
}
BENCHMARK(Fill)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

/// What a user's library names its samples by: a dozen names, each on
/// thousands of rows.
constexpr const char* kSampleNames[] = {"Kick",  "Snare", "Clap",  "Hat Closed", "Hat Open", "Ride",
                                        "Crash", "Tom",   "Rim",   "Shaker",     "Perc",     "Bass"};

/// A row's text: a random one of length bytes, or with length 0 one of
/// kSampleNames.
std::string SortText(std::mt19937& random, unsigned int length) {
  if (length > 0) return RandomText(random, length);
  return kSampleNames[random() % std::size(kSampleNames)];
}

/// The text sort of kRows rows, which also carry a label column, as a user's
/// records do, against SQLite ordering the same texts by its index on them.
/// The table keeps the order of Text, so the sort follows it; Arg 0 sorts
/// repeated names (kSampleNames), other Args random texts of that length.
void TextSort(benchmark::State& state) {
  const auto length = static_cast<unsigned int>(state.range(0));
  const Vantor::Reference<Vantor::Object> files(&Vantor::File::AquireLibrary(Vantor::AquireLibrary()));
  const Vantor::Reference<Store> database(new (Vantor::Heap{}) Store(
      R"(<S><Structure><CString id="Text"/><Enum id="Type"/></Structure></S>)"));
  Sqlite sqlite;
  sqlite.Run("CREATE TABLE s (id INTEGER PRIMARY KEY, text TEXT)");
  sqlite.Run("BEGIN");
  sqlite3_stmt* insert = sqlite.Prepare("INSERT INTO s VALUES (?, ?)");
  std::mt19937 random(11);
  for (unsigned int id = 0; id < kRows; ++id) {
    const std::string text = SortText(random, length);
    const std::string type = LabelName(random() % kLabels);
    Vantor::Data::Dynamic record;
    SetMetaData(record, DataType::kCString, Vantor::Key32("Text"), View(text), false);
    SetMetaData(record, DataType::kEnum, Vantor::Key32("Type"), View(type), false);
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
    const double seconds = Seconds(start);
    ours += seconds;
    state.SetIterationTime(seconds);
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
BENCHMARK(TextSort)->Arg(0)->Arg(64)->Arg(256)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace Quarry
