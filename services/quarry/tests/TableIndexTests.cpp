// The record table's index under random writes: after every change its label
// indexes must hold what the cells hold and its kept order must be the rows
// sorted by their text, and a sort, through the kept order or over the
// texts, must leave the rows stably sorted.

#include "services/quarry/Cells.h"
#include "services/quarry/ColumnData.h"
#include "services/quarry/Sort.h"
#include "services/quarry/TableIndexImpl.h"
#include "services/quarry/TextFold.h"
#include "services/quarry/tests/QueryTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace Quarry {
namespace {

using Table = ORV::Database::Table;
using Column = ORV::Database::Column;
using Testing::QueryRow;

const char* const kLabels[] = {"kick", "snare", "hat", "pad"};

/// What a label index holds: key to (rows, occurrences), and the rows without a key.
struct Labels {
  std::map<std::uint32_t, std::pair<std::vector<unsigned int>, std::uint32_t>> entries;
  std::vector<unsigned int> bare;
  bool operator==(const Labels&) const = default;
};

/// The label keys of every row of column, read from its cells.
Labels LabelsInCells(const Table& table, const Column& column) {
  const bool tags = static_cast<const ColumnData&>(column.GetClientData()).type == DataType::kTags;
  Labels labels;
  for (unsigned int row = 0; row < table.GetRecordCount(); ++row) {
    std::vector<std::uint32_t> keys;
    if (tags) {
      const Vantor::ArrayViewOfType<const unsigned char> block = Detail::CellBlock(table, row, column);
      for (unsigned int i = 0; i + 4 <= block.GetSize(); i += 4) {
        std::uint32_t key = 0;
        std::memcpy(&key, block.GetData() + i, sizeof key);
        keys.push_back(key);
      }
    } else {
      keys.push_back(Detail::CellValue(table, row, column));
    }
    if (keys.empty()) labels.bare.push_back(row);
    for (const std::uint32_t key : keys) {
      auto& entry = labels.entries[key];
      if (entry.first.empty() || entry.first.back() != row) entry.first.push_back(row);
      ++entry.second;
    }
  }
  return labels;
}

Labels LabelsInIndex(const LabelIndex& index) {
  Labels labels;
  index.ForEach([&](std::uint32_t key, const LabelIndex::Entry& entry) {
    labels.entries[key] = {{entry.rows.begin(), entry.rows.end()}, entry.occurrences};
  });
  labels.bare.assign(index.GetBareRows().begin(), index.GetBareRows().end());
  return labels;
}

std::string RowsOf(const Table& table) {
  return std::string(reinterpret_cast<const char*>(table.GetRows().GetData()), table.GetRows().GetSize());
}

bool IsWide(const Column& column) {
  return static_cast<const ColumnData&>(column.GetClientData()).type == DataType::kWString;
}

int CompareTexts(const Table& table, const Column& column, unsigned int a, unsigned int b) {
  const auto textA = Detail::CellBlock(table, a, column);
  const auto textB = Detail::CellBlock(table, b, column);
  return IsWide(column) ? Detail::CompareFolded<unsigned short>(textA, textB)
                        : Detail::CompareFolded<char>(textA, textB);
}

/// The rows by the text of column, rows of equal text by row number, each
/// flagged when its text equals the one before.
std::vector<unsigned int> EntriesByText(const Table& table, const Column& column) {
  std::vector<unsigned int> rows(table.GetRecordCount());
  for (unsigned int row = 0; row < rows.size(); ++row) rows[row] = row;
  std::stable_sort(rows.begin(), rows.end(),
                   [&](unsigned int a, unsigned int b) { return CompareTexts(table, column, a, b) < 0; });
  for (std::size_t p = rows.size(); p-- > 1;)
    if (CompareTexts(table, column, rows[p - 1], rows[p]) == 0) rows[p] |= TextOrder::kEqualsPrevious;
  return rows;
}

/// table's rows stably sorted by the text of column: what Sort must give,
/// byte for byte, whether it follows a kept order or reads the texts.
void StableSortRows(Table& table, const Column& column) {
  std::vector<unsigned int> rows = EntriesByText(table, column);
  for (unsigned int& row : rows) row &= ~TextOrder::kEqualsPrevious;
  table.Reorder({rows.data(), static_cast<unsigned int>(rows.size())});
}

/// Random rows of few labels, repeated tags and short texts of few letters
/// in both cases, so that equal texts are common.
class RowMaker {
 public:
  explicit RowMaker(unsigned int seed) : mRandom(seed) {}

  unsigned int Pick(unsigned int count) { return static_cast<unsigned int>(mRandom() % count); }

  QueryRow Make() {
    QueryRow row;
    row.size = Pick(100);
    if (Pick(4) != 0) row.type = kLabels[Pick(std::size(kLabels))];
    for (unsigned int n = Pick(4); n > 0; --n) row.genre.push_back(kLabels[Pick(std::size(kLabels))]);
    for (unsigned int n = Pick(3); n > 0; --n) row.style.push_back(kLabels[Pick(std::size(kLabels))]);
    row.name = Text();
    for (const char c : Text()) row.wide.push_back(static_cast<char16_t>(c));
    return row;
  }

 private:
  /// Some texts share their first eight letters, which the order's prefixes
  /// hold, and some hold a byte whose prefix element is 0, as padding is.
  std::string Text() {
    std::string text = Pick(3) == 0 ? "abABabAB" : "";
    for (unsigned int n = Pick(4); n > 0; --n) text += "aAb\x80"[Pick(4)];
    return text;
  }

  std::mt19937 mRandom;
};

class TableIndexTest : public Testing::StoreTest {
 protected:
  const Column& ColumnOf(const Table& table, const char* id) {
    return *Database::GetColumnByID(table, Vantor::Key32(id));
  }

  /// Every label index against the cells; the kept order, when there is one,
  /// against the rows sorted by their text. Counts the orders seen.
  void ExpectIndexMatchesCells(Table& table) {
    TableIndexImpl* index = TableIndexImpl::Of(table);
    ASSERT_NE(index, nullptr);
    for (const char* id : {"Type", "Genre", "Style"}) {
      const LabelIndex* labels = index->GetLabels(table, ColumnOf(table, id));
      ASSERT_NE(labels, nullptr) << id;
      EXPECT_EQ(LabelsInIndex(*labels), LabelsInCells(table, ColumnOf(table, id))) << id;
    }
    for (const char* id : {"Name", "Wide"}) {
      const TextOrder* order = index->GetOrder(ColumnOf(table, id));
      if (!order) continue;
      ++ordersSeen;
      Vantor::Array<TextOrder::Entry> entries;
      order->CopyTo(entries);
      std::vector<unsigned int> rows;
      for (const TextOrder::Entry& entry : entries) {
        rows.push_back(entry.row);
        const auto text = Detail::CellBlock(table, entry.GetRow(), ColumnOf(table, id));
        EXPECT_EQ(entry.prefix, IsWide(ColumnOf(table, id)) ? Detail::FoldedPrefix<unsigned short>(text)
                                                            : Detail::FoldedPrefix<char>(text));
      }
      const std::vector<unsigned int> expected = EntriesByText(table, ColumnOf(table, id));
      EXPECT_EQ(rows, expected) << id;
      EXPECT_EQ(order->GetEqualCount(),
                std::count_if(expected.begin(), expected.end(),
                              [](unsigned int entry) { return entry & TextOrder::kEqualsPrevious; }))
          << id;
    }
  }

  unsigned int ordersSeen = 0;
};

TEST_F(TableIndexTest, RandomWritesKeepTheLabelIndexesAndTheOrderAsTheCellsHoldThem) {
  Database& database = OpenWith(1, Testing::kQuerySchema);
  Vantor::Reference<Table> table(&database.GetTable());
  RowMaker maker(229);
  for (int step = 0; step < 1500; ++step) {
    const unsigned int count = table->GetRecordCount();
    const unsigned int what = maker.Pick(100);
    if (what < 35 || count < 2) {
      Testing::AddQueryRow(*table, maker.Make());
    } else if (what < 60) {
      Table::RecordType row = table->GetRecord(maker.Pick(count));
      Testing::WriteQueryRow(row, maker.Make());
    } else if (what < 72) {
      table->RemoveRecord(maker.Pick(count));
    } else if (what < 75) {
      Vantor::Array<unsigned char> scratch;
      table->SwapRows(maker.Pick(count), maker.Pick(count), scratch);
    } else if (what < 82) {
      Sort(*table, ColumnOf(*table, maker.Pick(2) ? "Name" : "Wide"));
    } else if (what < 86) {
      table = table->CreateTemporary(true);
    } else if (what < 89) {
      // A worker's copy, written to and swapped back in.
      const Vantor::Reference<Table> copy = table->CreateTemporary(true);
      Testing::AddQueryRow(*copy, maker.Make());
      table->Swap(*copy);
    } else if (what < 92) {
      std::vector<unsigned int> order(count);
      for (unsigned int i = 0; i < count; ++i) order[i] = i;
      std::shuffle(order.begin(), order.end(), std::mt19937(step));
      table->Reorder({order.data(), count});
    } else if (what < 96) {
      Vantor::Array<unsigned char> bytes;
      Vantor::Data::Encoder encoder(bytes);
      table->Encode(encoder);
      Vantor::Data::Decoder decoder(bytes.GetView());
      table->Decode(decoder);
    } else if (what < 98) {
      table->Clear();
    } else {
      table = table->CreateTemporary(false);
    }
    SCOPED_TRACE("step " + std::to_string(step) + ", change " + std::to_string(what));
    ExpectIndexMatchesCells(*table);
    if (HasFailure()) return;
  }
  EXPECT_GT(ordersSeen, 500u) << "the order was kept for most of the run";
}

// Rows of equal text used to be placed by a quicksort over their ranks,
// which cost ten times a sort without repeats; they keep their order now.
TEST_F(TableIndexTest, SortingKeepsRowsOfEqualTextInTheirOrderWithOrWithoutAKeptOrder) {
  Database& database = OpenWith(2, Testing::kQuerySchema);
  Table& table = database.GetTable();
  RowMaker maker(7);
  unsigned int keptSorts = 0;
  for (int round = 0; round < 40; ++round) {
    for (unsigned int n = maker.Pick(60); n > 0; --n) {
      if (table.GetRecordCount() > 0 && maker.Pick(3) == 0) {
        Table::RecordType row = table.GetRecord(maker.Pick(table.GetRecordCount()));
        Testing::WriteQueryRow(row, maker.Make());
      } else {
        Testing::AddQueryRow(table, maker.Make());
      }
    }
    for (const char* id : {"Name", "Wide"}) {
      SCOPED_TRACE(std::string(id) + " in round " + std::to_string(round));
      const Vantor::Reference<Table> kept = table.CreateTemporary(true);
      // Decoded with rows, a table's index knows no order: the sort reads the texts.
      const Vantor::Reference<Table> read = table.CreateTemporary(true);
      Vantor::Array<unsigned char> bytes;
      Vantor::Data::Encoder encoder(bytes);
      read->Encode(encoder);
      Vantor::Data::Decoder decoder(bytes.GetView());
      read->Decode(decoder);
      ASSERT_EQ(TableIndexImpl::Of(*read)->GetOrder(ColumnOf(*read, id)), nullptr);
      const Vantor::Reference<Table> expected = table.CreateTemporary(true);
      if (TableIndexImpl::Of(*kept)->GetOrder(ColumnOf(*kept, id))) ++keptSorts;
      Sort(*kept, ColumnOf(*kept, id));
      Sort(*read, ColumnOf(*read, id));
      StableSortRows(*expected, ColumnOf(*expected, id));
      ASSERT_EQ(RowsOf(*kept), RowsOf(*expected)) << "through the kept order";
      ASSERT_EQ(RowsOf(*read), RowsOf(*expected)) << "over the texts";
      for (Table* sorted : {kept.Get(), read.Get()}) {
        EXPECT_NE(TableIndexImpl::Of(*sorted)->GetOrder(ColumnOf(*sorted, id)), nullptr) << "a sort keeps its order";
        ExpectIndexMatchesCells(*sorted);
      }
    }
    // The next round's copies keep the order of the column sorted last.
    Sort(table, ColumnOf(table, maker.Pick(2) ? "Name" : "Wide"));
  }
  EXPECT_GT(keptSorts, 30u) << "most sorts followed a kept order";
}

}  // namespace
}  // namespace Quarry
