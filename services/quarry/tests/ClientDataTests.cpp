/*
 * Installs schemas into databases kept in a temporary folder and checks the columns, labels and
 * flags that come out of them. The client data is then sent through its encoder and decoder, in a
 * copied table, in hand-made bytes and finally in a file on disk that a Python script reads on its
 * own. Most tests compare the text lines that Describe makes of a table. The fixture points the
 * user's data folder at the temporary one before it acquires the session, and lets the session go
 * before it deletes the folder.
 */
#include "services/quarry/ColumnData.h"
#include "services/quarry/SessionImpl.h"
#include "services/quarry/TableData.h"
#include "services/quarry/tests/QuarryTesting.h"

#include "framework/core/Library.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/PropertySheetFormat.h"
#include "framework/system/linux/App.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// A record table's columns come from its schema; the table's and columns'
// client data go to the table-store file and come back from it.

namespace Quarry {
namespace {

using Testing::SchemaDatabase;
using Column = ORV::Database::Column;
using Table = ORV::Database::Table;

constexpr Vantor::Key32 kDomain{"local"};

// Holds the odd cases on purpose: the label "sad" comes twice, Unknown is no known column type,
// and the flags have an empty piece between two semicolons. The tests expect three labels, no
// column for Skipped, and three flags.
const char kSchema[] = R"(<Schema>
  <Properties required="preview" dependencies="12"/>
  <Structure>
    <CString id="Name" flags="tags;;default"/>
    <Enum id="Mood"><label id="sad"/><label id="happy"/><label id="calm"/><label id="sad"/></Enum>
    <Unknown id="Skipped"/>
    <Tags id="Genre"/>
    <UInt16 id="Tempo"/>
  </Structure>
</Schema>)";

/// The same columns, listed the other way round.
const char kReversed[] = R"(<Schema><Structure>
    <UInt16 id="Tempo"/>
    <Tags id="Genre"/>
    <Enum id="Mood"><label id="calm"/><label id="happy"/><label id="sad"/></Enum>
    <CString id="Name" flags="tags;;default"/>
</Structure></Schema>)";

std::string Text(Vantor::CStringView text) { return std::string(text.GetData(), text.GetSize()); }

const ColumnData& DataOf(const Column& column) { return static_cast<const ColumnData&>(column.GetClientData()); }
// Gives a changeable reference even from a const table, which the tests use to set revision and
// checksum directly.
Database::TableData& DataOf(const Table& table) { return static_cast<Database::TableData&>(table.GetClientData()); }

/// The column at index in table order.
Column& ColumnAt(Table& table, unsigned int index) {
  unsigned int at = 0;
  for (Column& column : table)
    if (at++ == index) return column;
  // Records the failure and still returns a real column, so the caller's reference is valid. That
  // needs a table with at least one column, which the UniqueID column provides.
  ADD_FAILURE() << "no column " << index;
  return *table.begin();
}

/// One line per column: name, type, width, flag count, labels.
std::vector<std::string> Describe(const Table& table) {
  std::vector<std::string> lines;
  for (const Column& column : table) {
    const ColumnData& data = DataOf(column);
    // The type is printed as its number, so a text column Name with three flags and a 4-byte cell
    // reads "Name 10 w4 f3".
    std::string line = Text(data.name.GetView()) + " " + std::to_string(static_cast<unsigned int>(data.type)) + " w" +
                       std::to_string(column.GetWidth()) + " f" + std::to_string(data.flags.GetSize());
    // A column's key must be the key of its name; this is checked here for every table that is
    // described.
    EXPECT_EQ(column.GetKey(), Vantor::Key32(data.name.GetView())) << line;
    for (const auto& label : data.IterateTags()) line += " " + Text(label.value.GetView());
    lines.push_back(line);
  }
  return lines;
}

/// A schema-less record store in a folder of its own: the user's data folder
/// is a temporary one.
class ClientDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's name over the X's, so this has to be an array that can be
    // changed.
    char pattern[] = "/tmp/kerf-quarry-schema-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mRoot = pattern;
    // Set before the app and the session are acquired, so that they find the temporary folder if
    // they look the variable up.
    setenv("KERF_FOLDER_USER_DATA", mRoot.c_str(), 1);
    mApp = &Vantor::System::Linux::App::Aquire();
    session = &Session::Aquire(false);
    session->RegisterNamespace(Vantor::CStringView("local", 5),
                               [](Session& owner, Vantor::Key32 domain, Vantor::Key32 cls) {
                                 return new (Vantor::Heap{}) SchemaDatabase(owner, domain, cls);
                               });
  }
  void TearDown() override {
    // The session goes before the app, and the folder last, when the session no longer needs its
    // files. A test may have dropped the session already; setting it to null again does nothing.
    session = nullptr;
    mApp = nullptr;
    unsetenv("KERF_FOLDER_USER_DATA");
    std::filesystem::remove_all(mRoot);
  }

  SchemaDatabase& Open(std::uint32_t cls) {
    return static_cast<SchemaDatabase&>(session->Retrieve(kDomain, Vantor::Key32(cls)));
  }
  SchemaDatabase& OpenWith(std::uint32_t cls, const char* schema) {
    SchemaDatabase& database = Open(cls);
    database.Install(*Testing::ReadSchema(schema));
    return database;
  }

  // The order of these members matters: files is made from core, so core is declared first, and it
  // is destroyed after files.
  Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  Vantor::Reference<Vantor::Object> files{&Vantor::File::AquireLibrary(*core)};
  std::string mRoot;
  Vantor::Reference<Vantor::Object> mApp;
  Vantor::Reference<Session> session;
};

TEST_F(ClientDataTest, TheEmptySchemaGivesTheUidColumnAloneAndTheNullSchemaHash) {
  const Database& database = Open(3);
  EXPECT_EQ(SessionImpl::kNullSchemaHash, 0u);
  EXPECT_EQ(database.GetSchemaHash(), SessionImpl::kNullSchemaHash);
  const Table& table = database.GetTable();
  // The one column is a UInt32, type 2, four bytes wide, with the system and internal flags
  // checked below.
  EXPECT_EQ(Describe(table), (std::vector<std::string>{"UniqueID 2 w4 f2"}));
  const ColumnData& uid = DataOf(ColumnAt(const_cast<Table&>(table), 0));
  EXPECT_TRUE(uid.CheckFlag(kSystemFlag));
  EXPECT_TRUE(uid.CheckFlag(kInternalFlag));
  EXPECT_FALSE(uid.CheckFlag(Vantor::Key32("default")));
  EXPECT_EQ(DataOf(table).sortColumn, Vantor::Key32(0u));
}

TEST_F(ClientDataTest, TheSchemasColumnsFollowTheUidInDocumentOrderWithTheirLabelsByKey) {
  SchemaDatabase& database = OpenWith(4, kSchema);
  // The dictionary runs by key, whatever the document's order.
  std::vector<std::pair<std::uint32_t, std::string>> byKey;
  // The second "sad" of the schema has the same key as the first and adds no entry, so three
  // labels are expected. Sorting by key value gives the order in which the column lists them.
  for (const char* label : {"sad", "happy", "calm"}) byKey.emplace_back(Vantor::Key32(label).GetValue(), label);
  std::sort(byKey.begin(), byKey.end());
  std::string labels;
  for (const auto& entry : byKey) labels += " " + entry.second;
  // The numbers 10, 12, 13 and 1 are CString, Enum, Tags and UInt16. Skipped leaves no gap: Genre
  // follows Mood directly.
  EXPECT_EQ(Describe(database.GetTable()),
            (std::vector<std::string>{"UniqueID 2 w4 f2", "Name 10 w4 f3", "Mood 12 w4 f0" + labels, "Genre 13 w4 f0",
                                      "Tempo 1 w2 f0"}));
  // Four cells of 4 bytes and the UInt16's 2 make 18.
  EXPECT_EQ(database.GetTable().GetRowWidth(), 18u);
  const ColumnData& name = DataOf(ColumnAt(database.GetTable(), 1));
  ASSERT_EQ(name.flags.GetSize(), 3u);
  EXPECT_EQ(name.flags[1], Vantor::Key32()) << "an empty piece is the empty key";
  EXPECT_TRUE(name.CheckFlag(Vantor::Key32("default")));
  EXPECT_EQ(database.GetSchemaHash(), 0u) << "the installer stores the checksum afterwards";
  EXPECT_EQ(
      Text(Vantor::File::PropertySheet::Format::GetString(database.GetSchemaProperties(), Vantor::Key32("required"))),
      "preview");
}

TEST_F(ClientDataTest, ColumnsListedInAnotherOrderAreTheSameColumnsInThatOrder) {
  std::vector<std::string> forward = Describe(OpenWith(5, kSchema).GetTable());
  const std::vector<std::string> backward = Describe(OpenWith(6, kReversed).GetTable());
  ASSERT_EQ(forward.size(), 5u);
  // The UniqueID column leads in both tables, so the reversal starts behind it: Name, Mood, Genre,
  // Tempo becomes Tempo, Genre, Mood, Name. Mood's line matches although its labels are listed in
  // another order, because they are described by key.
  std::reverse(forward.begin() + 1, forward.end());
  EXPECT_EQ(backward, forward);
}

TEST_F(ClientDataTest, AKnownLabelKeepsItsKeyAndChangesNothingWhileANewOneIsAddedAndChangesTheTable) {
  Table& table = OpenWith(7, kSchema).GetTable();
  ColumnData& mood = const_cast<ColumnData&>(DataOf(ColumnAt(table, 2)));
  // Brings the content up to date first; otherwise it could be stale from the start, and the check
  // after the known label would say nothing.
  table.GetContent();
  const unsigned int changes = table.GetChangeCount();
  EXPECT_EQ(mood.AquireTag(Vantor::CStringView("happy", 5)), Vantor::Key32("happy"));
  EXPECT_EQ(mood.labels.GetSize(), 3u);
  EXPECT_EQ(table.GetChangeCount(), changes);
  EXPECT_FALSE(table.IsContentStale());
  EXPECT_EQ(mood.AquireTag(Vantor::CStringView("angry", 5)), Vantor::Key32("angry"));
  EXPECT_EQ(mood.labels.GetSize(), 4u);
  EXPECT_NE(table.GetChangeCount(), changes);
  EXPECT_TRUE(table.IsContentStale());
}

TEST_F(ClientDataTest, TheClientDataOfATableAndItsColumnsComesBackAsItWasWritten) {
  Table& table = OpenWith(8, kSchema).GetTable();
  Database::TableData& data = DataOf(table);
  // Checksum, revision and sort column get different values, so a coder that swapped two of them
  // would be caught.
  data.checksum = 0xC0FFEE01u;
  data.revision = 41;
  data.sortColumn = Vantor::Key32("Name");
  // A copy of the table's structure goes through both coders.
  const Vantor::Reference<Table> copy = table.CreateTemporary(false);
  const Database::TableData& back = DataOf(*copy);
  Vantor::Array<unsigned char> before, after;
  // Both schemas are packed to XML and compared as text.
  Vantor::File::kXML.OnPack(data.schema, before);
  Vantor::File::kXML.OnPack(const_cast<Vantor::Data::Dynamic&>(back.schema), after);
  EXPECT_EQ(std::string(after.begin(), after.end()), std::string(before.begin(), before.end()));
  // Two empty texts would be equal as well, so the original must have given some bytes.
  EXPECT_FALSE(before.Empty());
  EXPECT_EQ(back.checksum, 0xC0FFEE01u);
  EXPECT_EQ(back.revision, 41u);
  EXPECT_EQ(back.sortColumn, Vantor::Key32("Name"));
  // The encoded data holds the schema as text and no separate structure, so decoding has to find
  // this element again.
  EXPECT_EQ(Text(Vantor::File::XML::GetTag(*back.structure).GetValue().GetView()), "Structure");
  EXPECT_EQ(Describe(*copy), Describe(table));
}

TEST_F(ClientDataTest, OnlyEnumAndTagsColumnsCarryALabelBlockAndItMayBeEmpty) {
  std::string structure;
  // The names stand in the order of the type numbers, as the loop uses its index for both. Column
  // type + 1 is taken because UniqueID comes first.
  const char* names[] = {"UInt8",  "UInt16",      "UInt32",      "UInt64",  "Float32", "Float64", "Date32",
                         "Binary", "ArrayUInt32", "ArrayUInt64", "CString", "WString", "Enum",    "Tags"};
  for (const char* name : names) structure += std::string("<") + name + " id=\"" + name + "\"/>";
  Table& table = OpenWith(9, ("<S><Structure>" + structure + "</Structure></S>").c_str()).GetTable();
  for (unsigned int type = 0; type < kDataTypeCount; ++type) {
    const Column* column = &ColumnAt(table, type + 1);
    EXPECT_EQ(static_cast<unsigned int>(DataOf(*column).type), type);
    EXPECT_EQ(column->GetType(), SessionImpl::kRawDataTypes[type]) << names[type];
    Vantor::Array<unsigned char> bytes;
    Vantor::Data::Encoder encoder(bytes);
    Database::Private::EncodeClientData(*column, encoder);
    // Type key 4, name length 2, the name, and flag count 4: "UInt8" takes 4 + 2 + 5 + 4 = 15
    // bytes. Enum and Tags, types 12 and 13, add 4 for a label count of zero, so "Enum" takes 14 +
    // 4 = 18.
    const unsigned int plain = 4 + 2 + static_cast<unsigned int>(std::strlen(names[type])) + 4;
    EXPECT_EQ(bytes.GetSize(), plain + (type >= 12 ? 4u : 0u)) << names[type] << ": type, name, no flags, labels";
  }
}

TEST_F(ClientDataTest, AColumnOfAnUnknownTypeNameHasNoTypeAndNoLabelBlock) {
  Table& table = Open(10).GetTable();
  // The existing column is just a target here: decoding replaces its type and name.
  Column& uid = ColumnAt(table, 0);
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  // Type "Colour", name "Hue", one flag, then what a label block of one entry would be.
  Vantor::Data::Detail::EncodeArgumentsR(encoder, Vantor::Key32("Colour"), Vantor::CStringView("Hue", 3),
                                         std::uint32_t{1}, Vantor::Key32("system"), std::uint32_t{1});
  Vantor::Data::Decoder decoder(bytes.GetView());
  EXPECT_TRUE(Database::Private::DecodeClientData(uid, decoder));
  EXPECT_EQ(DataOf(uid).type, DataType::kNoType);
  EXPECT_EQ(Text(DataOf(uid).name.GetView()), "Hue");
  EXPECT_EQ(decoder.GetRemaining(), 4u) << "the bytes after the flags are not read as labels";

  // Eight bytes hold the type key, the name's length of 3 and two of its three letters.
  Vantor::Data::Decoder cut(Vantor::ArrayViewOfType<const unsigned char>(bytes.GetData(), 8));
  EXPECT_FALSE(Database::Private::DecodeClientData(uid, cut)) << "a name running past the end";
}

TEST_F(ClientDataTest, TableClientDataOfAnotherTagIsRefused) {
  Table& table = Open(11).GetTable();
  // Without a schema text the data needs 20 bytes: tag, text length, checksum, revision and sort
  // column, 4 each. The last case stops at 16, and the third claims a text of 9 bytes but holds
  // one.
  const struct {
    const char* what;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"another tag", {0x77, 0x33, 0x88, 0x0B, 0, 0, 0, 0}},
      {"too short for a tag", {0x76, 0x33}},
      {"a schema text past the end", {0x76, 0x33, 0x88, 0x0B, 9, 0, 0, 0, '<'}},
      {"cut before the sort column", {0x76, 0x33, 0x88, 0x0B, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    Vantor::Data::Decoder decoder(
        Vantor::ArrayViewOfType<const unsigned char>(c.bytes.data(), static_cast<unsigned int>(c.bytes.size())));
    EXPECT_FALSE(Database::Private::DecodeClientData(table, decoder)) << c.what;
  }
}

/// Reads the client data of table "Data" from a table-store file with
/// Python's struct module, independently of the store's own reader.
const char kReader[] = R"(import struct, sys
data = open(sys.argv[1], 'rb').read()
def key(name):
    h = 5381
    for c in name.encode():
        h = (h * 33 + c) & 0xFFFFFFFF
    return h
magic, version, revision, client, index, capacity = struct.unpack_from('<IHHQII', data, 0)
assert magic == 0xF4ADC56F
count, = struct.unpack_from('<I', data, index)
parts = dict((k, (o, s)) for k, o, s in (struct.unpack_from('<QII', data, index + 4 + 16 * i) for i in range(count)))
offset, size = parts[key('Data') << 32 | 0x340E7EC6]
s = data[offset:offset + size]
tag, n = struct.unpack_from('<II', s, 0)
checksum, rev, sort = struct.unpack_from('<III', s, 8 + n)
print('tag %08x schema %d checksum %d revision %d sort %d' % (tag, n > 0, checksum, rev, sort))
p = 20 + n
types = dict((key(t), t) for t in ['UInt8', 'UInt16', 'UInt32', 'UInt64', 'Float32', 'Float64', 'Date32', 'Binary',
    'ArrayUInt32', 'ArrayUInt64', 'CString', 'WString', 'Enum', 'Tags'])
while p < len(s):
    cid, width, tkey, m = struct.unpack_from('<IHIH', s, p); p += 12
    name = s[p:p + m].decode(); p += m
    f, = struct.unpack_from('<I', s, p); p += 4
    flags = struct.unpack_from('<%dI' % f, s, p); p += 4 * f
    line = '%s %s width %d id %d flags %d' % (name, types[tkey], width, cid == key(name), len(flags))
    if types[tkey] in ('Enum', 'Tags'):
        c, = struct.unpack_from('<I', s, p); p += 4
        for i in range(c):
            lkey, length = struct.unpack_from('<IH', s, p); p += 6
            label = s[p:p + length].decode(); p += length
            line += ' %s:%d' % (label, lkey == key(label))
    print(line)
)";

// The script computes the keys itself, from 5381 by h * 33 + c, and finds the table's part through
// the index in the file. Past the schema text and 20 fixed bytes, a column starts with 12 bytes:
// id 4, width 2, type key 4 and name length 2. Name, flags and, for Enum and Tags, labels follow.
// A wrong size anywhere would shift what comes after it, so the printed lines check the whole
// layout.
TEST_F(ClientDataTest, PythonReadsATwoColumnTablesClientDataFromItsFile) {
  // The labels are x elements here and label elements in the schemas above; their ids are what
  // counts.
  SchemaDatabase& database = OpenWith(12, R"(<S><Structure><Enum id="Mood" flags="a;b"><x id="up"/><x id="down"/></Enum>
      </Structure></S>)");
  DataOf(database.GetTable()).revision = 7;
  database.GetTable().Modify();
  database.GetTable().Commit();
  // From here on the database reference must not be used, since the session that gave it has been
  // let go.
  session = nullptr;  // the purge closes the file

  const std::string script = mRoot + "/reader.py";
  std::FILE* file = std::fopen(script.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs(kReader, file);
  std::fclose(file);
  std::string dat;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(mRoot))
    if (entry.path().filename() == "64bit.dat") dat = entry.path().string();
  // The folder is the class key in hex, lowest byte first: 12 is 0c000000. If no file was found,
  // dat is empty and the test stops here.
  ASSERT_EQ(std::filesystem::path(dat).parent_path().filename(), "0c000000");
  ASSERT_EQ(std::filesystem::path(dat).parent_path().parent_path().filename(), "db");
  // The script's error output joins its normal output, so a failed assertion in Python shows up in
  // the message below.
  std::FILE* pipe = popen(("/usr/bin/python3 '" + script + "' '" + dat + "' 2>&1").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  EXPECT_EQ(pclose(pipe), 0) << output;
  // Labels are stored by key, so the expected order is worked out from the two keys and not taken
  // from the schema.
  const bool downFirst = Vantor::Key32("down").GetValue() < Vantor::Key32("up").GetValue();
  // The ones after id and after the labels are the script's own comparisons of stored keys with
  // those it computed. The checksum is 0 because installing a schema does not set it.
  EXPECT_EQ(output, std::string("tag 0b883376 schema 1 checksum 0 revision 7 sort 0\n"
                                "UniqueID UInt32 width 4 id 1 flags 2\n"
                                "Mood Enum width 4 id 1 flags 2") +
                        (downFirst ? " down:1 up:1\n" : " up:1 down:1\n"));
}

}  // namespace
}  // namespace Quarry
