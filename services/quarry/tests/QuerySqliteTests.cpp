// Queries against SQLite on the same random rows: ranges are "v >= a AND
// v < b", label stages "IN" over the selected labels (all rows when no input
// row carries one; for the folder column Type, then the rows without a
// value), and the quick search "LIKE '%x%'" over both text columns, which
// SQLite compares ASCII case-insensitively.

#include "services/quarry/Query.h"
#include "services/quarry/tests/QueryTesting.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdint>
#include <random>
#include <string>
#include <variant>
#include <vector>

namespace Quarry {
namespace {

using Testing::Chain;
using Testing::QueryRow;
using Value = std::variant<std::int64_t, std::string>;

// The label "unheard", which the tests mix into selections, is missing from this list, so no row
// carries it.
const char* const kTypes[] = {"kick", "snare", "hat", "pad", "lead"};
const char* const kGenres[] = {"rock", "pop", "jazz", "dub", "folk", "punk"};
// Holds three letters in both cases, so random searches meet text that differs only in case. It
// has no % or _, which LIKE would read as wildcards, and no character beyond ASCII, so a byte
// converts to a wide character one to one.
constexpr char kAlphabet[] = "abcxyzABCXYZ 01";

/// An in-memory SQLite database of the same rows.
class Sqlite {
 public:
  Sqlite() {
    // A failure is recorded and construction goes on, because gtest's ASSERT macros return from
    // the function and cannot be used in a constructor.
    EXPECT_EQ(sqlite3_open(":memory:", &mDatabase), SQLITE_OK);
    // SQLite integers hold 64 bits, so sizes up to 4294967295 stay positive and compare as
    // unsigned values.
    Run("CREATE TABLE t (id INTEGER PRIMARY KEY, size INTEGER, day INTEGER, type TEXT, name TEXT, wide TEXT)");
    Run("CREATE TABLE tags (id INTEGER, tag TEXT)");
  }
  ~Sqlite() { sqlite3_close(mDatabase); }

  // The id has to be the row's index in the Quarry table, since the tests compare the selected ids
  // with result indices directly.
  void Add(std::int64_t id, const QueryRow& row) {
    const std::string wide(row.wide.begin(), row.wide.end());
    // NULLIF stores an empty type as NULL, which is what "type IS NULL" looks for later; an empty
    // name or wide stays an empty string. The INSERT yields no row, so Select steps straight to
    // SQLITE_DONE.
    Select("INSERT INTO t VALUES (?, ?, ?, NULLIF(?, ''), ?, ?)",
           {id, std::int64_t{row.size}, std::int64_t{row.when}, row.type, row.name, wide});
    for (const std::string& tag : row.genre) Select("INSERT INTO tags VALUES (?, ?)", {id, tag});
  }

  /// The first column of every row sql selects, values bound in order.
  std::vector<unsigned int> Select(const std::string& sql, const std::vector<Value>& values) {
    // Stays null when the SQL does not prepare. Stepping a null statement then returns an error
    // code, so the loop below ends at once and the check on step fails too.
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(mDatabase, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
    // SQLite numbers its parameters from 1, not 0.
    int index = 1;
    for (const Value& value : values) {
      if (const auto* number = std::get_if<std::int64_t>(&value))
        sqlite3_bind_int64(statement, index++, *number);
      else
        sqlite3_bind_text(statement, index++, std::get<std::string>(value).c_str(), -1, SQLITE_TRANSIENT);
    }
    std::vector<unsigned int> rows;
    // Kept outside the loop so that its last value can tell a finished statement from one that
    // stopped on an error.
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) rows.push_back(sqlite3_column_int(statement, 0));
    EXPECT_EQ(step, SQLITE_DONE) << sql;
    // Has to happen for every statement, because sqlite3_close refuses to close a connection that
    // still has unfinalized ones.
    sqlite3_finalize(statement);
    return rows;
  }

 private:
  void Run(const char* sql) { EXPECT_EQ(sqlite3_exec(mDatabase, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

  sqlite3* mDatabase = nullptr;
};

/// The conditions of the stages so far, ANDed, with their values.
struct Where {
  // The leading space lets the text follow "SELECT id FROM t" directly; with no conditions nothing
  // is appended and all rows are selected.
  std::string Text() const { return conditions.empty() ? "" : " WHERE " + conditions; }
  void Add(const std::string& condition, const std::vector<Value>& more) {
    // The parentheses are needed because AND binds tighter than OR: without them "name LIKE ? OR
    // wide LIKE ?" would let a wide match skip the earlier stages.
    conditions += (conditions.empty() ? "(" : " AND (") + condition + ")";
    // Values are appended in step with the conditions, so the nth value belongs to the nth
    // question mark.
    values.insert(values.end(), more.begin(), more.end());
  }

  std::string conditions;
  std::vector<Value> values;
};

using QuerySqliteTest = Testing::StoreTest;

// Fills both stores once, then builds 300 random queries twice, as stages and as SQL conditions,
// and compares the row lists. The SQL conditions are added in the order of the stages, because
// what a label stage passes depends on the rows left by those before it.
TEST_F(QuerySqliteTest, RandomStagesAndSearchesKeepTheRowsSqliteSelects) {
  // The fixed seed makes each run draw the same rows and queries, so a reported trial number can
  // be reproduced.
  std::mt19937 random(151);
  // Yields 0 to count - 1; count must not be 0, as it is the divisor.
  const auto pick = [&random](unsigned int count) { return static_cast<unsigned int>(random() % count); };
  const auto text = [&](unsigned int longest) {
    std::string made;
    // The length runs from 0 to longest inclusive. The - 1 leaves out the array's terminating
    // null.
    for (unsigned int n = pick(longest + 1); n > 0; --n) made += kAlphabet[pick(sizeof kAlphabet - 1)];
    return made;
  };

  Database& database = OpenWith(1, Testing::kQuerySchema);
  Sqlite sqlite;
  for (unsigned int id = 0; id < 1000; ++id) {
    QueryRow row;
    // About one row in twenty gets a size from 4294967293 to 4294967295, to exercise the top of
    // the unsigned range.
    row.size = pick(20) == 0 ? 4294967295u - pick(3) : pick(1000);
    row.when = pick(100000);
    if (pick(4) != 0) row.type = kTypes[pick(std::size(kTypes))];
    // Draws none to three tags with repeats allowed, so a row may carry the same tag twice.
    for (unsigned int n = pick(4); n > 0; --n) row.genre.push_back(kGenres[pick(std::size(kGenres))]);
    row.name = text(12);
    for (const char c : text(12)) row.wide.push_back(static_cast<char16_t>(c));
    Testing::AddQueryRow(database.GetTable(), row);
    sqlite.Add(id, row);
  }

  for (int trial = 0; trial < 300; ++trial) {
    const Vantor::Reference<Query> query = Query::Create(database);
    query->GetResults();
    Where where;
    // A label stage passes everything, or on Type only the rows without a
    // value, when no row of its input carries a selected label.
    const auto labelStage = [&](const std::string& condition, const std::vector<Value>& labels,
                                const char* otherwise) {
      // Works on a copy holding the earlier conditions plus this one. If a range has left no "pad"
      // row, selecting "pad" finds nothing here, and the copy is discarded in favour of the
      // fallback.
      Where tried = where;
      tried.Add(condition, labels);
      if (!sqlite.Select("SELECT id FROM t" + tried.Text(), tried.values).empty())
        where = tried;
      else if (otherwise)
        where.Add(otherwise, {});
    };
    if (pick(10) < 7) {
      // The bounds are drawn independently, so from may equal or exceed to; both sides must then
      // select nothing.
      std::uint32_t from = pick(1100), to = pick(1100);
      // As the upper bound is exclusive, this still leaves out rows of size 4294967295 while
      // letting 4294967294 through.
      if (pick(10) == 0) to = 4294967295u;
      query->SetStage(Vantor::Key32("Size"), from, to);
      where.Add("size >= ? AND size < ?", {std::int64_t{from}, std::int64_t{to}});
    }
    if (pick(2) == 0) {
      const std::uint32_t from = pick(100000), to = from + pick(50000);
      query->SetStage(Vantor::Key32("When"), from, to);
      where.Add("day >= ? AND day < ?", {std::int64_t{from}, std::int64_t{to}});
    }
    if (pick(10) < 4) {
      const std::string a = kTypes[pick(std::size(kTypes))];
      // The second label may be unknown or equal to the first; neither may change which rows the
      // first one selects.
      const std::string b = pick(2) ? kTypes[pick(std::size(kTypes))] : "unheard";
      query->SetStage(Vantor::Key32("Type"), Chain({{a, b}}));
      labelStage("type IN (?, ?)", {a, b}, "type IS NULL");
    }
    if (pick(10) < 4) {
      // EXISTS selects a row once even when it carries the tag twice; a join would repeat its id.
      // The null fallback leaves the conditions as they were.
      const std::string a = kGenres[pick(std::size(kGenres))];
      query->SetStage(Vantor::Key32("Genre"), Chain({{a}}));
      labelStage("EXISTS (SELECT 1 FROM tags WHERE tags.id = t.id AND tag = ?)", {a}, nullptr);
    }
    std::string search;
    if (pick(10) < 6) {
      // Draws again until there is some text, since the first draw is empty one time in four.
      do search = text(3);
      while (search.empty());
      query->SetQuickSearch(Testing::Wide(std::u32string(search.begin(), search.end())));
      // Added after the label stages, so that their check for carried labels does not see the
      // search.
      const std::string pattern = "%" + search + "%";
      where.Add("name LIKE ? OR wide LIKE ?", {pattern, pattern});
    }
    // Result indices come in table order, which SQLite promises only with ORDER BY.
    const std::vector<unsigned int> expected = sqlite.Select("SELECT id FROM t" + where.Text() + " ORDER BY id", where.values);
    ASSERT_EQ(Testing::ResultRows(*query), expected) << "trial " << trial << ": " << where.conditions << " search '"
                                                     << search << "'";
  }
}

// The label stages above mostly follow a range stage; first, over the whole
// table, they read the table's label index, which must follow every write.
TEST_F(QuerySqliteTest, LabelStagesOverTheWholeTableFollowItsWritesAsSqliteDoes) {
  std::mt19937 random(229);
  const auto pick = [&random](unsigned int count) { return static_cast<unsigned int>(random() % count); };
  // Leaves the date and both texts at their defaults, since this test filters by labels and size
  // alone.
  const auto makeRow = [&] {
    QueryRow row;
    row.size = pick(1000);
    if (pick(4) != 0) row.type = kTypes[pick(std::size(kTypes))];
    for (unsigned int n = pick(4); n > 0; --n) row.genre.push_back(kGenres[pick(std::size(kGenres))]);
    return row;
  };

  Database& database = OpenWith(1, Testing::kQuerySchema);
  ORV::Database::Table& table = database.GetTable();
  // Mirrors the table: rows[i] must describe record i after each write.
  std::vector<QueryRow> rows;
  for (int trial = 0; trial < 200; ++trial) {
    for (unsigned int n = 1 + pick(20); n > 0; --n) {
      // Of ten outcomes, five append, three overwrite and two remove, so the table tends to grow
      // over the trials.
      const unsigned int what = pick(10);
      // An empty table forces an append, because pick(0) would divide by zero.
      if (what < 5 || rows.empty()) {
        rows.push_back(makeRow());
        Testing::AddQueryRow(table, rows.back());
      } else if (what < 8) {
        const unsigned int at = pick(static_cast<unsigned int>(rows.size()));
        rows[at] = makeRow();
        ORV::Database::Table::RecordType record = table.GetRecord(at);
        Testing::WriteQueryRow(record, rows[at]);
      } else {
        const unsigned int at = pick(static_cast<unsigned int>(rows.size()));
        // Later rows move down by one, as the records after a removed one are expected to.
        rows.erase(rows.begin() + at);
        table.RemoveRecord(at);
      }
    }
    // Built anew for each trial, since a removal shifts the ids of the rows behind it.
    Sqlite sqlite;
    for (unsigned int id = 0; id < rows.size(); ++id) sqlite.Add(id, rows[id]);

    const Vantor::Reference<Query> query = Query::Create(database);
    query->GetResults();
    Where where;
    const unsigned int stage = pick(3);
    if (stage == 0) {
      const std::string a = kTypes[pick(std::size(kTypes))];
      query->SetStage(Vantor::Key32("Type"), Chain({{a, "unheard"}}));
      where.Add("type IN (?, ?)", {a, std::string("unheard")});
      // The whole Where is replaced, values included, because the new condition has no question
      // mark to bind them to.
      if (sqlite.Select("SELECT id FROM t" + where.Text(), where.values).empty()) where = Where{{"(type IS NULL)"}, {}};
    } else if (stage == 1) {
      // Nothing selected on the folder column: the rows without a value.
      query->SetStage(Vantor::Key32("Type"), Chain({}));
      where.Add("type IS NULL", {});
    } else {
      const std::string a = kGenres[pick(std::size(kGenres))];
      query->SetStage(Vantor::Key32("Genre"), Chain({{a}}));
      where.Add("EXISTS (SELECT 1 FROM tags WHERE tags.id = t.id AND tag = ?)", {a});
      if (sqlite.Select("SELECT id FROM t" + where.Text(), where.values).empty()) where = Where{};
    }
    // Set after the label stage, so that stage still takes the whole table as its input.
    if (pick(2) == 0) {
      const std::uint32_t from = pick(1000), to = from + pick(500);
      query->SetStage(Vantor::Key32("Size"), from, to);
      where.Add("size >= ? AND size < ?", {std::int64_t{from}, std::int64_t{to}});
    }
    const std::vector<unsigned int> expected =
        sqlite.Select("SELECT id FROM t" + where.Text() + " ORDER BY id", where.values);
    ASSERT_EQ(Testing::ResultRows(*query), expected) << "trial " << trial << ": " << where.conditions;
  }
}

}  // namespace
}  // namespace Quarry
