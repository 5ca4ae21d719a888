/*
 * Fills a metadata record with SetMetaData or SetTags, writes it into a table row with
 * MetaDataToRecord and reads it back with RecordToMetaData. FieldOf compares a field as hex and
 * Tags as decoded names, while Cell looks at the raw column, where a missing label shows as zero.
 * The later tests leave the rows alone and check user access, tag edits and chain labels on the
 * same kind of schema.
 */
#include "services/quarry/Coders.h"
#include "services/quarry/ColumnData.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/TableData.h"
#include "services/quarry/tests/QuarryTesting.h"

#include "framework/core/Hex.h"
#include "framework/core/file/PropertySheetFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Metadata records against table rows, access lists, tag edits and chains.

namespace Quarry {
namespace {

using MetaDataRecordTest = Testing::StoreTest;
using Row = ORV::Database::Table::RecordType;

// The aliases mix a normal pair, a piece without '=', a name that matches no column and a pair
// with nothing after '='. Mood starts with the single label up.
constexpr char kSchema[] = R"(<S><Properties chain-aliases="Mood=Feeling;Genre;Unknown=x;Level="/>
<Structure><UInt16 id="Level"/><CString id="Name"/><Enum id="Mood"><l id="up"/></Enum><Tags id="Genre"/>
<Tags id="Sub" flags="chain"/><UInt32 id="Count"/></Structure></S>)";

std::string Hex(Vantor::ArrayViewOfType<const unsigned char> bytes) {
  const Vantor::CString text = Vantor::Data::BytesToHex(bytes, true);
  return std::string(text.GetData(), text.GetSize());
}

// A missing field gives absent and a field of no bytes gives an empty string, so a test can tell
// the two apart. No hex text can spell absent.
std::string FieldOf(Vantor::Data::Dynamic& record, Vantor::Key32 key) {
  const Vantor::Array<unsigned char>* field = FindField(record, key);
  return field ? Hex(field->GetView()) : "absent";
}

std::string Text(Vantor::CStringView text) { return std::string(text.GetData(), text.GetSize()); }

// Copies the decoded views into strings that stand on their own. A missing field and an empty one
// both give an empty list; use FieldOf where the difference matters.
std::vector<std::string> Tags(Vantor::Data::Dynamic& record, Vantor::Key32 key) {
  std::vector<std::string> tags;
  if (const Vantor::Array<unsigned char>* field = FindField(record, key)) {
    Vantor::Array<Vantor::CStringView> views;
    Detail::DecodeTags(*field, views, {});
    for (const Vantor::CStringView view : views) tags.push_back(Text(view));
  }
  return tags;
}

// Passes false for force, so an empty list would remove the field instead of storing an empty one.
void SetTags(Vantor::Data::Dynamic& record, Vantor::Key32 key, std::vector<Vantor::CStringView> tags) {
  SetMetaData(record, DataType::kTags, key,
              Vantor::ArrayViewOfType<const Vantor::CStringView>(tags.data(), tags.size()), false);
}

// The column may be at most four bytes wide, because its width decides how much is copied into
// value. Starting from zero keeps the upper bytes clear for a narrower one.
std::uint32_t Cell(const Row& row, const ORV::Database::Column& column) {
  std::uint32_t value = 0;
  std::memcpy(&value, row.GetField(column), column.GetWidth());
  return value;
}

TEST_F(MetaDataRecordTest, ARowWithoutLabelsGivesNeitherFieldAndWrittenBackLeavesBothCellsZero) {
  Database& database = OpenWith(1, kSchema);
  ORV::Database::Table& table = database.GetTable();
  Row row = table.AddRecord();
  const ORV::Database::Column& mood = *Database::GetColumnByID(table, Vantor::Key32("Mood"));
  const ORV::Database::Column& genre = *Database::GetColumnByID(table, Vantor::Key32("Genre"));
  const Vantor::Key32 none;
  row.Write(mood, &none);
  const auto record = RecordToMetaData(row);
  EXPECT_EQ(FieldOf(*record, Vantor::Key32("Mood")), "absent");
  EXPECT_EQ(FieldOf(*record, Vantor::Key32("Genre")), "absent");
  EXPECT_EQ(FieldOf(*record, Vantor::Key32("Level")), "0000") << "fixed widths are always there";
  // The record now lacks Mood and Genre, so this write checks what a missing field does to a cell.
  MetaDataToRecord(*record, row);
  EXPECT_EQ(Cell(row, mood), 0u) << "0, not 5381";
  EXPECT_EQ(Cell(row, genre), 0u);
}

TEST_F(MetaDataRecordTest, ARecordWrittenIntoARowKeepsTheRowsUidAndComesBackTheSame) {
  Database& database = OpenWith(2, kSchema);
  ORV::Database::Table& table = database.GetTable();
  Row row = table.AddRecord();
  const std::uint32_t three = 3;
  // The id column is the table's last one. The row gets 3 here and the record 7 below, so reading
  // 03000000 back shows that MetaDataToRecord leaves the row's own id in place.
  row.Write(*table.GetLast(), &three);
  Vantor::Data::Dynamic record;
  SetMetaData(record, DataType::kUInt32, kUniqueID, 7u, false);
  SetMetaData(record, DataType::kUInt16, Vantor::Key32("Level"), std::uint16_t{9}, false);
  SetMetaData(record, DataType::kCString, Vantor::Key32("Name"), Vantor::CStringView("Bass", 4), false);
  // The schema lists up alone for Mood. Writing down must therefore add a label to the column, or
  // the key in the cell could not be turned back into text.
  SetMetaData(record, DataType::kEnum, Vantor::Key32("Mood"), Vantor::CStringView("down", 4), false);
  SetTags(record, Vantor::Key32("Genre"), {Vantor::CStringView("dub", 3), Vantor::CStringView("house", 5)});
  // One byte for a 4-byte column: zeros follow it.
  const unsigned char one = 0x11;
  SetField(record, DataType::kUInt32, Vantor::Key32("Count"), {&one, 1}, false);
  MetaDataToRecord(record, row);

  const auto back = RecordToMetaData(row);
  EXPECT_EQ(FieldOf(*back, kUniqueID), "03000000");
  EXPECT_EQ(FieldOf(*back, Vantor::Key32("Level")), "0900");
  EXPECT_EQ(FieldOf(*back, Vantor::Key32("Name")), "42617373");
  EXPECT_EQ(FieldOf(*back, Vantor::Key32("Mood")), "646F776E") << "the new label joined the column";
  EXPECT_EQ(Tags(*back, Vantor::Key32("Genre")), (std::vector<std::string>{"dub", "house"}));
  EXPECT_EQ(FieldOf(*back, Vantor::Key32("Count")), "11000000");
}

TEST_F(MetaDataRecordTest, ARecordWrittenAgainAndAgainKeepsOneHeapBlockPerValue) {
  ORV::Database::Table& table = OpenWith(3, kSchema).GetTable();
  Row row = table.AddRecord();
  Vantor::Data::Dynamic record;
  SetMetaData(record, DataType::kCString, Vantor::Key32("Name"), Vantor::CStringView("Bass", 4), false);
  MetaDataToRecord(record, row);
  // Measured after the first write, so the block for Bass is already counted and the hundred
  // rewrites have to manage without growing the heap.
  const unsigned int heap = table.GetHeap().GetSize();
  for (int i = 0; i < 100; ++i) MetaDataToRecord(record, row);
  EXPECT_EQ(table.GetHeap().GetSize(), heap);
  EXPECT_EQ(table.GetFreeList().GetSize(), 0u) << "the old block is reused for the new";

  // Empty text without force takes Name out of the record. The next write finds no value for the
  // column and must release its block, which takes the free list from 0 to 1.
  SetMetaData(record, DataType::kCString, Vantor::Key32("Name"), Vantor::CStringView(), false);
  MetaDataToRecord(record, row);
  EXPECT_EQ(table.GetFreeList().GetSize(), 1u) << "an absent text gives its block back";
}

TEST_F(MetaDataRecordTest, AnEmptyTagsFieldClearsTheCell) {
  ORV::Database::Table& table = OpenWith(4, kSchema).GetTable();
  Row row = table.AddRecord();
  Vantor::Data::Dynamic record;
  SetTags(record, Vantor::Key32("Genre"), {Vantor::CStringView("dub", 3)});
  MetaDataToRecord(record, row);
  SetMetaData(record, DataType::kTags, Vantor::Key32("Genre"), Vantor::ArrayViewOfType<const Vantor::CStringView>(),
              true);
  ASSERT_EQ(FieldOf(record, Vantor::Key32("Genre")), "") << "present, with no count byte";
  MetaDataToRecord(record, row);
  EXPECT_EQ(Cell(row, *Database::GetColumnByID(table, Vantor::Key32("Genre"))), 0u);
}

TEST_F(MetaDataRecordTest, ATagTheColumnDoesNotKnowIsAnEmptyViewAndLeftOutOfTheRecord) {
  ORV::Database::Table& table = OpenWith(5, kSchema).GetTable();
  Row row = table.AddRecord();
  const ORV::Database::Column& genre = *Database::GetColumnByID(table, Vantor::Key32("Genre"));
  // AquireTag returns the key for dub and makes the label known to the column; 12345 goes in with
  // no label behind it.
  const Vantor::Key32 keys[] = {const_cast<ColumnData&>(static_cast<const ColumnData&>(genre.GetClientData()))
                                    .AquireTag(Vantor::CStringView("dub", 3)),
                                Vantor::Key32(12345u)};
  // A tags cell holds a reference to a heap block of packed 4-byte keys, so two keys need 8 bytes.
  const unsigned int reference = table.AllocateData(8);
  std::memcpy(table.GetBlockData(reference), keys, 8);
  row.Write(genre, &reference);
  // GetTags keeps one entry per stored key, so positions match the block. RecordToMetaData drops
  // the unknown one, and the record lists dub alone.
  const Vantor::Array<Vantor::CStringView> tags = GetTags(row, genre);
  ASSERT_EQ(tags.GetSize(), 2u);
  EXPECT_EQ(Text(tags[0]), "dub");
  EXPECT_TRUE(tags[1].Empty());
  EXPECT_EQ(Tags(*RecordToMetaData(row), Vantor::Key32("Genre")), (std::vector<std::string>{"dub"}));
}

TEST_F(MetaDataRecordTest, AccessListsGrantTheirLevelAndEveryLowerOne) {
  const auto description = Testing::ReadSchema(R"(<S read="" write="12;34" admin="7"/>)");
  Vantor::Data::Dynamic& element = Detail::GetSchemaRoot(*description);
  // User 7 stands in the admin list alone, so its write grant has to come from the higher level.
  // User 34 shows the other direction: listed for write, refused for manage.
  const struct {
    std::uint32_t user;
    AccessLevel level;
    bool granted;
  } cases[] = {
      {56, AccessLevel::kRead, true},  // an empty read list grants reading to anyone
      {34, AccessLevel::kWrite, true}, {56, AccessLevel::kWrite, false}, {34, AccessLevel::kManage, false},
      {7, AccessLevel::kRead, true},   {7, AccessLevel::kWrite, true},   {7, AccessLevel::kManage, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CheckAccess(element, c.user, c.level), c.granted) << c.user << " level " << static_cast<int>(c.level);
  const auto closed = Testing::ReadSchema(R"(<S read="12"/>)");
  EXPECT_FALSE(CheckAccess(Detail::GetSchemaRoot(*closed), 56, AccessLevel::kRead));
  EXPECT_FALSE(CheckAccess(Detail::GetSchemaRoot(*closed), 56, AccessLevel::kWrite)) << "no write list: nobody writes";
}

TEST_F(MetaDataRecordTest, TagEditsAddWhatIsMissingAndRemoveWhatIsThere) {
  const Database& database = OpenWith(6, kSchema);
  const Vantor::Key32 genre("Genre");
  Vantor::Data::Dynamic target, set, remove, none;
  SetTags(target, genre, {Vantor::CStringView("b", 1), Vantor::CStringView("c", 1)});
  SetTags(set, genre, {Vantor::CStringView("a", 1), Vantor::CStringView("b", 1)});
  SetMetaData(set, DataType::kCString, Vantor::Key32("Unknown"), Vantor::CStringView("x", 1), false);
  // The target holds b and c and the set asks for a and b: b is already there and is not doubled,
  // a goes to the end, giving b, c, a.
  EXPECT_TRUE(ApplyChanges(database, set, none, target));
  EXPECT_EQ(Tags(target, genre), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(FieldOf(target, Vantor::Key32("Unknown")), "absent") << "a field naming no column is ignored";

  // x is not in the target and is passed over; c and a go, which leaves b. One tag removed is
  // enough for a true result.
  SetTags(remove, genre, {Vantor::CStringView("c", 1), Vantor::CStringView("x", 1), Vantor::CStringView("a", 1)});
  EXPECT_TRUE(ApplyChanges(database, none, remove, target));
  EXPECT_EQ(Tags(target, genre), (std::vector<std::string>{"b"}));
  EXPECT_FALSE(ApplyChanges(database, none, remove, target)) << "nothing left to remove";
  SetTags(remove, genre, {Vantor::CStringView("b", 1)});
  EXPECT_TRUE(ApplyChanges(database, none, remove, target));
  EXPECT_EQ(FieldOf(target, genre), "absent") << "the last tag gone, the field goes";

  Vantor::Data::Dynamic same;
  SetMetaData(same, DataType::kCString, Vantor::Key32("Name"), Vantor::CStringView("n", 1), false);
  SetMetaData(target, DataType::kCString, Vantor::Key32("Name"), Vantor::CStringView("n", 1), false);
  EXPECT_TRUE(ApplyChanges(database, same, none, target)) << "a set value counts as a change, equal or not";
}

TEST_F(MetaDataRecordTest, ChainHeadsAreTheColumnsOfTheTypesAskedWithTheirAliases) {
  const Database& database = OpenWith(7, kSchema);
  const auto describe = [](const ChainLabels& chains) {
    std::vector<std::string> lines;
    for (const auto& chain : chains) {
      const auto& data = static_cast<const ColumnData&>(chain.key->GetClientData());
      lines.push_back(Text(data.name.GetView()) + "=" + Testing::Narrow(chain.value.GetView()));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  const DataType filterable[] = {DataType::kEnum, DataType::kTags, DataType::kUInt32, DataType::kDate32};
  EXPECT_EQ(describe(GetChains(database, {filterable, 4})),
            (std::vector<std::string>{"Count=Count", "Genre=Genre", "Mood=Feeling", "UniqueID=UniqueID"}))
      << "Sub continues a chain; a piece without '=' or naming no head changes nothing";
  // An empty type list asks for all types. The table has seven columns, the six of the schema plus
  // UniqueID, and Sub is left out as a continuation, hence 6.
  const auto all = describe(GetChains(database, {}));
  EXPECT_NE(std::find(all.begin(), all.end(), "Level="), all.end()) << "nothing after '=': an empty label";
  EXPECT_EQ(all.size(), 6u);
}

}  // namespace
}  // namespace Quarry
