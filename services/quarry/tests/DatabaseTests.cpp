/*
 * Opens databases from short XML schemas, mostly through the fixture's OpenWith, and judges them
 * by what they leave behind. The calls list shows which edits reached the back end, Told() shows
 * the messages given to the user, and the refresh counters show who reloaded. Where a test runs
 * several cases, each takes a class key of its own, so that no case meets the database of another.
 * The last test goes without the fixture and its session, in a scratch working folder.
 */
#include "services/quarry/ColumnData.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/SessionImpl.h"
#include "services/quarry/TableData.h"
#include "services/quarry/tests/QuarryTesting.h"

#include "framework/core/Library.h"
#include "framework/core/file/Library.h"
#include "framework/system/Platform.h"
#include "framework/system/linux/App.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// A record database on its table-store file: its folders, the lists its
// schema names, the access rules of its edits and the installing of a
// rebuilt table.

namespace Quarry {
namespace {

using Testing::SchemaDatabase;
using Table = ORV::Database::Table;

// The domain the fixture's databases belong to; it is also the "local" in the paths expected
// below.
constexpr Vantor::Key32 kDomain{"local"};

using Testing::Bytes;
using Testing::Narrow;
using DatabaseTest = Testing::StoreTest;

TEST_F(DatabaseTest, EachBuildOpensItsOwnFileAndAllShareOneContentFolder) {
  const struct {
    unsigned char build;
    const char* file;
  } builds[] = {{0, "64bit.dat"}, {1, "64bitVst.dat"}, {2, "64bitAU.dat"}};
  std::vector<std::string> contents;
  for (const auto& build : builds) {
    // Has to be set before Open, since the build decides which file the database opens.
    Vantor::System::kApplicationType = build.build;
    const Vantor::Reference<Database> database(&Open(0x100u));
    contents.push_back(Narrow(database->GetChunkPath(1, Vantor::Key32(256u)).GetView()));
    // The listeners and the session are let go before Wake, so that the next round opens its
    // database through a fresh session.
    mListeners.clear();
    session = nullptr;  // closes the file
    Wake();
  }
  for (const auto& build : builds) {
    // Class key 0x100 is spelled lowest byte first, which makes its folder 00010000.
    const std::filesystem::path file = std::filesystem::path(mRoot) / "local/db/00010000" / build.file;
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
  }
  EXPECT_EQ(contents[1], contents[0]);
  EXPECT_EQ(contents[2], contents[0]);
  // Only the end of the path is compared, as the part before it depends on the user data folder.
  // Its last three parts are class 0x100, record 1 and chunk 256.
  const std::string tail = "/Quarry/local/content/00010000/01000000/00010000";
  EXPECT_EQ(contents[0].substr(contents[0].size() - tail.size()), tail);
}

TEST_F(DatabaseTest, TheRequiredChunksAlwaysEndInTheMetadataChunkOnce) {
  const struct {
    // Null stands for a schema with no Properties element at all, not for an empty list.
    const char* required;
    std::vector<Vantor::Key32> chunks;
  } cases[] = {
      {nullptr, {kMetaData}},
      {"a;;b;", {Vantor::Key32("a"), Vantor::Key32(), Vantor::Key32("b"), kMetaData}},
      {"metadata;metadata", {kMetaData}},
      {"metadata;a", {Vantor::Key32("a"), kMetaData}},
  };
  std::uint32_t cls = 1;
  for (const auto& c : cases) {
    const std::string properties = c.required ? std::string("<Properties required=\"") + c.required + "\"/>" : "";
    const Database& database = OpenWith(cls++, "<S>" + properties + "</S>");
    const auto& chunks = database.GetRequiredChunks();
    EXPECT_EQ(std::vector<Vantor::Key32>(chunks.begin(), chunks.end()), c.chunks) << (c.required ? c.required : "none");
  }
}

TEST_F(DatabaseTest, DependenciesAreOpenedInTheDomainAndMissingExtensionsAreNamed) {
  int made = 0;
  // Registered before the database is opened, because opening already reads the extension list and
  // would not find it otherwise.
  session->RegisterExtension(Vantor::Key32("known"),
                             [&made](Database&, Vantor::ArrayViewOfType<const unsigned char>) -> Extension& {
                               ++made;
                               return *new (Vantor::Heap{}) Extension();
                             },
                             {});
  const Database& database = OpenWith(20, R"(<S><Properties dependencies="21;22" extensions="lost;known"/></S>)");
  ASSERT_EQ(database.GetDependencies().GetSize(), 2u);
  // The dependency must be the same object the session finds under that key, not a second database
  // of the same class.
  EXPECT_EQ(database.GetDependencies()[0].Get(), session->Search(kDomain, Vantor::Key32(21u)));
  EXPECT_EQ(database.GetDependencies()[1]->GetClassKey(), Vantor::Key32(22u));
  // The unknown name is skipped without stopping the list: "lost" comes first and "known" is still
  // made.
  EXPECT_EQ(database.GetExtensions().GetSize(), 1u);
  EXPECT_EQ(made, 1);
  // Initalise refreshed, which read the lists; the message came then.
  database.Refresh();
  EXPECT_EQ(made, 2) << "every reading makes the extensions anew";
  // The message carries the key in hex, not the word from the schema, and is expected once
  // although the lists have been read twice by now.
  EXPECT_EQ(Told(), (std::vector<std::string>{"Extension not found " +
                                              Narrow(UidToWString(Vantor::Key32("lost").GetValue()).GetView())}));
}

TEST_F(DatabaseTest, EditsFollowTheAccessLevelsAndOwnership) {
  const struct {
    const char* what;
    // Bit n grants access level n, so 0b101 is levels 0 and 2 without 1. Adding needs level 1.
    // Updating and removing need level 2, or level 1 together with ownership of the record;
    // ownership alone is not enough, as the first case shows.
    unsigned int levels;
    bool owner;
    std::vector<std::string> calls;
    unsigned int denials;
  } cases[] = {
      {"read only", 0b001, true, {}, 3},
      {"level 1, the owner", 0b011, true, {"add 1", "update 5", "remove 5"}, 0},
      {"level 1, another's record", 0b011, false, {"add 1"}, 2},
      {"level 2, another's record", 0b111, false, {"add 1", "update 5", "remove 5"}, 0},
      {"level 2 without level 1", 0b101, false, {"update 5", "remove 5"}, 1},
  };
  std::uint32_t cls = 30;
  for (const auto& c : cases) {
    SchemaDatabase& database = OpenWith(cls++, "<S/>");
    database.levels = c.levels;
    // The edits below concern record 5, so 5 makes the user its owner and 6 makes it somebody
    // else's.
    database.owned = c.owner ? 5 : 6;
    // Drops what opening the database recorded, leaving only the edits to compare.
    database.calls.clear();
    Database::Fields fields;
    // The metadata chunk is required of every new record, so without it AddItem would be refused
    // for a reason other than access.
    fields.Insert(kMetaData, Bytes("m"));
    EXPECT_EQ(database.AddItem(fields), (c.levels & 0b010) != 0) << c.what << ": the answer says whether it was taken";
    database.UpdateItem(5, fields);
    database.RemoveItem(5);
    // The number after "add" is the count of fields, whereas after "update" and "remove" it is the
    // record's id.
    EXPECT_EQ(database.calls, c.calls) << c.what;
    EXPECT_EQ(Told(), std::vector<std::string>(c.denials, "Access Denied")) << c.what;
    // Otherwise the denials of this case would be counted again in the next.
    messages.clear();
  }
}

TEST_F(DatabaseTest, ANewRecordWithoutARequiredChunkIsRefused) {
  SchemaDatabase& database = OpenWith(40, R"(<S><Properties required="preview"/></S>)");
  Database::Fields fields;
  fields.Insert(kMetaData, Bytes("m"));
  // Level and ownership are not the obstacle here: the same call succeeds once the preview is
  // added, with two fields reaching the back end.
  EXPECT_FALSE(database.AddItem(fields));
  EXPECT_EQ(Told(), (std::vector<std::string>{"Missing chunk"}));
  fields.Insert(Vantor::Key32("preview"), Bytes("p"));
  EXPECT_TRUE(database.AddItem(fields));
  EXPECT_EQ(database.calls, (std::vector<std::string>{"add 2"}));
}

TEST_F(DatabaseTest, ClearingNeedsLevelTwo) {
  SchemaDatabase& database = OpenWith(41, "<S/>");
  // Put straight into the table, past AddItem and its checks, so there is a record whose survival
  // can be tested.
  database.GetTable().AddRecord();
  database.levels = 0b011;
  database.Clear();
  EXPECT_EQ(Told(), (std::vector<std::string>{"Access Denied"}));
  EXPECT_EQ(database.GetTable().GetRecordCount(), 1u);
  database.levels = 0b111;
  database.Clear();
  EXPECT_EQ(database.calls, (std::vector<std::string>{"clear"}));
  EXPECT_EQ(database.GetTable().GetRecordCount(), 0u);
}

TEST_F(DatabaseTest, AnUpdateDeletesExactlyTheChunkFilesOfItsFieldsFirst) {
  SchemaDatabase& database = OpenWith(42, "<S/>");
  const Vantor::Key32 keys[] = {Vantor::Key32("A"), Vantor::Key32("B"), Vantor::Key32("C")};
  // The folder must exist first, or the streams below would fail silently and leave no files to
  // delete.
  std::filesystem::create_directories(Narrow(database.GetItemFolder(3).GetView()));
  for (const Vantor::Key32 key : keys) std::ofstream(Narrow(database.GetChunkPath(3, key).GetView())) << "chunk";
  Database::Fields fields;
  fields.Insert(keys[0], Bytes("a"));
  fields.Insert(keys[1], Bytes("b"));
  database.UpdateItem(3, fields);
  EXPECT_EQ(database.calls, (std::vector<std::string>{"update 3"}));
  EXPECT_FALSE(std::filesystem::exists(Narrow(database.GetChunkPath(3, keys[0]).GetView())));
  EXPECT_FALSE(std::filesystem::exists(Narrow(database.GetChunkPath(3, keys[1]).GetView())));
  // The update carries no field for the third key, so its file is still valid and has to stay.
  EXPECT_TRUE(std::filesystem::exists(Narrow(database.GetChunkPath(3, keys[2]).GetView())));
}

TEST_F(DatabaseTest, AValueLongerThanAHeapBlockIsRefusedByName) {
  // A heap block's 16-bit count cannot say more than 65535 bytes; such a
  // value used to be cut to its low 16 bits' worth and the record garbled.
  SchemaDatabase& database = OpenWith(43, R"(<S><Structure><CString id="Notes"/><UInt8 id="Level"/></Structure></S>)");
  Database::Fields fields;
  // Metadata is a chunk and not a column of the schema, so its 70000 bytes are not bound by the
  // limit that applies to Notes.
  fields.Insert(kMetaData, Vantor::Array<unsigned char>(Vantor::ArrayViewOfType<const unsigned char>(
                               std::vector<unsigned char>(70000).data(), 70000)));
  fields.Insert(Vantor::Key32("Notes"), Bytes(std::string(65535, 'n')));
  EXPECT_TRUE(database.AddItem(fields));
  EXPECT_EQ(database.calls, (std::vector<std::string>{"add 2"})) << "a chunk may be larger; 65535 bytes fit";
  // One byte more than the 16-bit maximum of 65535; a count cut to 16 bits would read 0.
  fields.Retrieve(Vantor::Key32("Notes")) = Bytes(std::string(65536, 'n'));
  EXPECT_FALSE(database.AddItem(fields));
  database.UpdateItem(0, fields);
  // One message comes from the add and one from the update, and the single call recorded earlier
  // stays the only one.
  EXPECT_EQ(Told(), (std::vector<std::string>{"Value too long for Notes", "Value too long for Notes"}));
  EXPECT_EQ(database.calls.size(), 1u);
}

TEST_F(DatabaseTest, ASwappedInTableIsSortedByItsTextColumnAndItsDependentsRefresh) {
  // Name is the second column, so sorting by whichever column comes first would not pass.
  SchemaDatabase& base = OpenWith(50, R"(<S><Structure><UInt8 id="Level"/><CString id="Name"/></Structure></S>)");
  const Vantor::Reference<Database> dependent(&OpenWith(51, R"(<S><Properties dependencies="50"/></S>)"));
  // A control without dependencies: its refresh count must not move when the base changes.
  const Vantor::Reference<Database> other(&OpenWith(52, "<S/>"));
  ASSERT_EQ(dependent->GetDependencies().GetSize(), 1u);
  ASSERT_EQ(dependent->GetDependencies()[0].Get(), &base);
  const Vantor::Reference<Table> rebuilt = base.GetTable().CreateTemporary(false);
  // Added out of order and in mixed case, so the order found afterwards must come from the swap.
  for (const char* text : {"b", "A", "a"}) {
    Vantor::Data::Dynamic record;
    SetMetaData(record, DataType::kCString, Vantor::Key32("Name"), Vantor::CStringView(text, 1), false);
    Table::RecordType row = rebuilt->AddRecord();
    MetaDataToRecord(record, row);
  }
  // Opening has already refreshed both databases, so the counts are compared with these values and
  // not with zero.
  const unsigned int dependentRefreshes = dependent->GetRefreshCount();
  const unsigned int otherRefreshes = other->GetRefreshCount();
  base.SwapContent(*rebuilt);
  EXPECT_EQ(dependent->GetRefreshCount(), dependentRefreshes + 1);
  EXPECT_EQ(other->GetRefreshCount(), otherRefreshes);
  Table& table = base.GetTable();
  ASSERT_EQ(table.GetRecordCount(), 3u);
  std::string order;
  for (unsigned int row = 0; row < 3; ++row) {
    const auto record = RecordToMetaData(table.GetRecord(row));
    order += static_cast<char>((*FindField(*record, Vantor::Key32("Name")))[0]);
  }
  // Only the place of "b" is fixed; either order of "A" and "a" is accepted.
  EXPECT_TRUE(order == "Aab" || order == "aAb") << order;
}

TEST_F(DatabaseTest, TheSortColumnChangesOnlyToAnotherKnownColumn) {
  SchemaDatabase& database =
      OpenWith(53, R"(<S><Structure><UInt8 id="Level"/><WString id="Title"/><CString id="Name"/></Structure></S>)");
  ASSERT_NE(database.GetSortColumn(), nullptr);
  EXPECT_EQ(database.GetSortColumn()->GetKey(), Vantor::Key32("Title")) << "no column named: the first text column";
  const unsigned int refreshes = database.GetRefreshCount();
  // An id that names no column is ignored outright, without a refresh.
  database.SetSortColumnID(Vantor::Key32("Unknown"));
  EXPECT_EQ(database.GetRefreshCount(), refreshes);
  database.SetSortColumnID(Vantor::Key32("Name"));
  EXPECT_EQ(database.GetRefreshCount(), refreshes + 1);
  EXPECT_EQ(database.GetSortColumn()->GetKey(), Vantor::Key32("Name"));
  database.SetSortColumnID(Vantor::Key32("Name"));
  EXPECT_EQ(database.GetRefreshCount(), refreshes + 1) << "the id already stored";
  // Level exists but is a number, so the choice falls back to the first text column, the same as
  // when no column is named.
  database.SetSortColumnID(Vantor::Key32("Level"));
  EXPECT_EQ(database.GetSortColumn()->GetKey(), Vantor::Key32("Title")) << "a column that holds no text";
}

TEST_F(DatabaseTest, ASchemaInstalledStoresItsChecksumAndEndsNoActivityByItself) {
  // Opened without a schema, which leaves the database in its initial activity until the test
  // installs one.
  SchemaDatabase& database = Open(54);
  ASSERT_NE(database.GetActivity(), nullptr);
  EXPECT_EQ(Narrow(database.GetActivity()->GetText()), "Initalising");
  EXPECT_TRUE(database.GetActivity()->GetFlag());
  database.Initalise(*Testing::ReadSchema(R"(<S><Structure><UInt8 id="Level"/></Structure></S>)"), 1234);
  EXPECT_EQ(database.GetSchemaHash(), 1234u);
  EXPECT_NE(Database::GetColumnByID(database.GetTable(), Vantor::Key32("Level")), nullptr);
  // The activity is ended by this call, and its empty text arrives as the last message.
  database.EndActivity(Vantor::WStringView());
  EXPECT_EQ(database.GetActivity(), nullptr);
  EXPECT_EQ(messages.back(), "");

  database.levels = 0b011;
  database.SetSchema(*Testing::ReadSchema("<S/>"));
  // The empty text recorded just above does not show up in Told(), so the expected list is empty.
  EXPECT_EQ(Told(), std::vector<std::string>()) << "a schema change without level 2 says nothing";
  database.levels = 0b111;
  database.calls.clear();
  database.SetSchema(*Testing::ReadSchema("<S/>"));
  // The order counts: the new schema reaches the back end before the synchronising starts.
  EXPECT_EQ(database.calls, (std::vector<std::string>{"schema", "synchronise"}));
  EXPECT_EQ(database.GetSchemaHash(), SessionImpl::kNullSchemaHash)
      << "rebuilt without a schema until the back end installs it";
}

/// A database made without a session that lets anybody change anything.
class OpenDatabase final : public Database {
 public:
  OpenDatabase() : Database(kDomain, Vantor::Key32(1u)) {}
  bool CheckAccess(AccessLevel) const override { return true; }
  Vantor::Reference<Request> OnGetChunks(UIDs, Keys, const Callback&, const Callback& failed) const override {
    // Reports failure at once, inside the call, so there is no pending request to return.
    failed();
    return Vantor::Reference<Request>();
  }
};

TEST(SessionlessDatabase, ClearingItsCacheOrUpdatingARecordDeletesNothing) {
  // Without a session a database has no content folder; its chunk paths
  // used to be relative, naming files of the working folder.
  const Vantor::Reference<Vantor::Library, false> core(&Vantor::AquireLibrary());
  const Vantor::Reference<Vantor::Object> files(&Vantor::File::AquireLibrary(*core));
  char pattern[] = "/tmp/kerf-quarry-sessionless-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path folder(pattern);
  const std::filesystem::path before = std::filesystem::current_path();
  // Makes the scratch folder the working folder, so that a relative path would hit the files
  // planted here instead of real ones.
  std::filesystem::current_path(folder);
  // These names are what record 1 and chunk key 10 turn into, the very pair updated below; "keep"
  // stands for an unrelated file that clearing the cache could reach.
  std::filesystem::create_directories(folder / "01000000");
  std::ofstream(folder / "keep") << "kept";
  std::ofstream(folder / "01000000" / "0a000000") << "kept";
  {
    // Lives in a block of its own, so the files are checked after the database has ended as well.
    const Vantor::Reference<Database> database(new (Vantor::Heap{}) OpenDatabase());
    database->ClearCache();
    Database::Fields fields;
    fields.Insert(Vantor::Key32(10u), Bytes("x"));
    database->UpdateItem(1, fields);
  }
  EXPECT_TRUE(std::filesystem::exists(folder / "keep"));
  EXPECT_TRUE(std::filesystem::exists(folder / "01000000" / "0a000000"));
  // The working folder belongs to the whole process, so it is put back before the scratch folder
  // goes and before other tests run.
  std::filesystem::current_path(before);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace Quarry
