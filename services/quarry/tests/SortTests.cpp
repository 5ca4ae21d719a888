/*
 * Sorts small tables by one text column and checks the row order that results. AddRow stores the
 * same text twice, as narrow "Name" bytes and as 16-bit "Wide" units, so whichever column was
 * sorted by, the order can be read back from "Name" through Texts. Sort reorders the table in
 * place, and each test sorts by "Name" first and "Wide" second, so the second sort starts from the
 * order the first one left.
 */
#include "framework/core/ByteTables.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/Sort.h"
#include "services/quarry/tests/QuarryTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Quarry {
namespace {

using SortTest = Testing::StoreTest;
using Table = ORV::Database::Table;

/// The texts of column id of table's rows, in row order (WString units narrowed).
std::vector<std::string> Texts(Table& table, Vantor::Key32 id) {
  std::vector<std::string> texts;
  for (unsigned int row = 0; row < table.GetRecordCount(); ++row) {
    const auto record = RecordToMetaData(table.GetRecord(row));
    const Vantor::Array<unsigned char>* field = FindField(*record, id);
    std::string text;
    // A row without the field still adds an empty text, so index n of the result is row n. For
    // "Wide" the step of 2 keeps the first byte of each unit, the low one on a little-endian
    // machine; AddRow leaves the high byte zero, so nothing is lost.
    if (field)
      for (unsigned int i = 0; i < field->GetSize(); i += (id == Vantor::Key32("Wide") ? 2 : 1))
        text += static_cast<char>((*field)[i]);
    texts.push_back(text);
  }
  return texts;
}

/// Adds a row holding text as its "Name" bytes and as its "Wide" 16-bit units, one unit a byte.
void AddRow(Table& table, const std::string& text) {
  Vantor::Data::Dynamic record;
  SetMetaData(record, DataType::kCString, Vantor::Key32("Name"), Vantor::CStringView(text.data(), text.size()), false);
  std::vector<unsigned short> units(text.begin(), text.end());
  // Where char is signed, 0xE9 widens to 0xFFE9; the mask brings it back to 0x00E9.
  for (unsigned short& unit : units) unit &= 0xFF;
  SetMetaData(record, DataType::kWString, Vantor::Key32("Wide"),
              Vantor::ArrayViewOfType<const unsigned short>(units.data(), units.size()), false);
  Table::RecordType row = table.AddRecord();
  MetaDataToRecord(record, row);
}

TEST_F(SortTest, RowsAreOrderedByTheirTextIgnoringCaseShorterFirst) {
  Table& table = OpenWith(1, R"(<S><Structure><CString id="Name"/><WString id="Wide"/></Structure></S>)").GetTable();
  // Covers an empty text, a prefix ("alp" of "alpha"), a pair differing only in case and a letter
  // outside ASCII.
  const std::vector<std::string> texts = {"delta", "Alpha", "",          "alp", "Charlie",
                                          "bravo", "alpha", "\xE9t\xE9", "Zulu"};
  for (const std::string& text : texts) AddRow(table, text);
  // "Alpha" and "alpha" compare equal, so either may come first; folding both lists keeps the
  // check independent of that. The lists are taken by value, so the folding changes copies only.
  // The cast to unsigned char keeps bytes from 0x80 up from becoming negative indices.
  const auto equalIgnoringCase = [](std::vector<std::string> got, std::vector<std::string> expected) {
    for (std::vector<std::string>* list : {&got, &expected})
      for (std::string& text : *list)
        for (char& c : text) c = static_cast<char>(Vantor::Detail::kLowerCase[static_cast<unsigned char>(c)]);
    return got == expected;
  };
  // As a signed char 0xE9 is -23, below 'a' at 97; only the empty text comes before it.
  Sort(table, *Database::GetColumnByID(table, Vantor::Key32("Name")));
  // Narrow bytes compare signed: é (0xE9) comes before every ASCII letter.
  EXPECT_TRUE(equalIgnoringCase(Texts(table, Vantor::Key32("Name")),
                                {"", "\xE9t\xE9", "alp", "alpha", "alpha", "bravo", "charlie", "delta", "zulu"}));
  // As a unit 0x00E9 is 233, above 'z' at 122, so the same row moves from second to last.
  Sort(table, *Database::GetColumnByID(table, Vantor::Key32("Wide")));
  // 16-bit units compare unsigned: é comes after them.
  EXPECT_TRUE(equalIgnoringCase(Texts(table, Vantor::Key32("Name")),
                                {"", "alp", "alpha", "alpha", "bravo", "charlie", "delta", "zulu", "\xE9t\xE9"}));
}

TEST_F(SortTest, NarrowTextFoldsOnlyAsciiLettersWhileWideUnitsFoldTheWesternTable) {
  Table& table = OpenWith(2, R"(<S><Structure><CString id="Name"/><WString id="Wide"/></Structure></S>)").GetTable();
  // U+00DA and U+00CA in UTF-8: their second bytes are the Western table's
  // capital and small S caron, which fold together as 16-bit units only.
  for (const std::string text : {"\xC3\x9A"
                                 "b",
                                 "\xC3\x8A"
                                 "c",
                                 "\xC3\x9A"
                                 "a",
                                 "B", "a"})
    AddRow(table, text);
  Sort(table, *Database::GetColumnByID(table, Vantor::Key32("Name")));
  // Signed, 0x8A is -118 and 0x9A is -102, so the "c" row leads although its last letter is the
  // highest. The lead byte 0xC3 is negative too, which puts all three rows before "a".
  EXPECT_EQ(Texts(table, Vantor::Key32("Name")), (std::vector<std::string>{"\xC3\x8A"
                                                                           "c",
                                                                           "\xC3\x9A"
                                                                           "a",
                                                                           "\xC3\x9A"
                                                                           "b",
                                                                           "a", "B"}));
  // Now 0x8A and 0x9A fold to one value, so the third unit decides: a, b, c. The lead unit 0x00C3
  // is above the ASCII letters, so "a" and "B" move to the front.
  Sort(table, *Database::GetColumnByID(table, Vantor::Key32("Wide")));
  EXPECT_EQ(Texts(table, Vantor::Key32("Name")), (std::vector<std::string>{"a", "B",
                                                                           "\xC3\x9A"
                                                                           "a",
                                                                           "\xC3\x9A"
                                                                           "b",
                                                                           "\xC3\x8A"
                                                                           "c"}));
}

TEST_F(SortTest, CapitalsAndSmallLettersSortTogether) {
  Table& table = OpenWith(3, R"(<S><Structure><CString id="Name"/><WString id="Wide"/></Structure></S>)").GetTable();
  for (const std::string text : {"b", "A", "a"}) AddRow(table, text);
  for (const char* id : {"Name", "Wide"}) {
    Sort(table, *Database::GetColumnByID(table, Vantor::Key32(id)));
    std::vector<std::string> texts = Texts(table, Vantor::Key32("Name"));
    EXPECT_EQ(texts[2], "b") << id;
    // Byte order puts 'A' (65) before 'a' (97), which gives the tied pair one fixed order. "b" was
    // checked at index 2 beforehand and stays out of this sort.
    std::sort(texts.begin(), texts.begin() + 2);
    EXPECT_EQ(texts, (std::vector<std::string>{"A", "a", "b"})) << id << ": A and a first, in either order";
  }
}

}  // namespace
}  // namespace Quarry
