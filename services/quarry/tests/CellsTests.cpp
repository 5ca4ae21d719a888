/*
 * Writes a record into a table row through MetaDataToRecord and reads the cells back with
 * GetCell32, GetCellText and GetCellBlock. The second test then overwrites the text cell with bad
 * heap references, for which the readers must give an empty result and not read outside the heap.
 */
#include "services/quarry/Cells.h"

#include "services/quarry/MetaData.h"
#include "services/quarry/tests/QuarryTesting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// A row's cells read back: a number, a text, and heap references that name
// no whole block.

namespace Quarry {
namespace {

using CellsTest = Testing::StoreTest;
using Row = ORV::Database::Table::RecordType;

constexpr char kSchema[] = R"(<S><Structure><CString id="Name"/><UInt32 id="Count"/></Structure></S>)";

std::string Text(Vantor::CStringView text) { return std::string(text.GetData(), text.GetSize()); }

TEST_F(CellsTest, ARowGivesItsNumberAndItsText) {
  ORV::Database::Table& table = OpenWith(1, kSchema).GetTable();
  Row row = table.AddRecord();
  Vantor::Data::Dynamic record;
  SetMetaData(record, DataType::kCString, Vantor::Key32("Name"), Vantor::CStringView("Bass", 4), false);
  SetMetaData(record, DataType::kUInt32, Vantor::Key32("Count"), 0x01020304u, false);
  MetaDataToRecord(record, row);
  const ORV::Database::Column& name = *Database::GetColumnByID(table, Vantor::Key32("Name"));
  const ORV::Database::Column& count = *Database::GetColumnByID(table, Vantor::Key32("Count"));
  EXPECT_EQ(GetCell32(row, count), 0x01020304u);
  EXPECT_EQ(Text(GetCellText(row, name)), "Bass");
  // The size counts the four letters, without a terminator.
  EXPECT_EQ(GetCellBlock(row, name).GetSize(), 4u);
}

TEST_F(CellsTest, AReferenceThatNamesNoWholeBlockGivesNone) {
  ORV::Database::Table& table = OpenWith(2, kSchema).GetTable();
  Row row = table.AddRecord();
  Vantor::Data::Dynamic record;
  SetMetaData(record, DataType::kCString, Vantor::Key32("Name"), Vantor::CStringView("Bass", 4), false);
  MetaDataToRecord(record, row);
  const ORV::Database::Column& name = *Database::GetColumnByID(table, Vantor::Key32("Name"));
  // A text cell holds a 32-bit reference into the table's heap, so reading it as a number gives
  // the block's place. Zero stands for no block.
  const std::uint32_t block = GetCell32(row, name);
  const std::uint32_t heap = table.GetHeap().GetSize();
  ASSERT_NE(block, 0u);
  // At heap - 1 a single byte is left, too few for a count. Adding 1 to 0xFFFFFFFF in 32 bits
  // gives 0, so a bounds check that adds first would take it for a low place.
  const struct {
    std::uint32_t reference;
    const char* what;
  } cases[] = {
      {0, "no block"},
      {heap, "at the heap's end"},
      {heap - 1, "its count runs past the heap"},
      {heap + 100, "past the heap"},
      {0xFFFFFFFFu, "as far as a reference goes"},
      {block + 2, "its count, read from \"Ba\", runs past the heap"},
  };
  for (const auto& test : cases) {
    // Overwrites the reference alone: the heap is left as it was, so the places worked out above
    // still hold.
    row.Write(name, &test.reference);
    EXPECT_EQ(GetCellBlock(row, name).GetSize(), 0u) << test.what;
    EXPECT_TRUE(GetCellText(row, name).Empty()) << test.what;
  }
}

}  // namespace
}  // namespace Quarry
