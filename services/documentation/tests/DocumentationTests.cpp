/*
 * Runs the documentation extension against a record server on this machine and checks what it
 * lists, names, filters, imports and exports. A database test passes fixtures to Open, which
 * writes them and waits for them to come back, then works through Extension() and checks the
 * result in the table's content, the records' tags or the count of writes the server stored. Each
 * grouped Open takes the next repository, so a test may call it repeatedly and start from
 * untouched records. The view tests add MakeView and Frame on top, and the last one lets the
 * console start the documentation server.
 */
#include "services/documentation/tests/DocumentationTesting.h"

#include "services/documentation/InfoPanel.h"

#include "framework/core/NullInstance.h"
#include "framework/core/file/WholeFile.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/ide/Console.h"
#include "services/quarry/DatabaseViewImpl.h"
#include "services/quarry/Session.h"
#include "shell/Library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Creator::Testing {
namespace {

/// The names in order, as the server's synchronisation may bring rows in another order than they were written.
std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// The order matters: the server numbers records from 1 as they are added, so kLeft has id 3, and
// tests change print and kLeft through indices 0 and 2. With Core, GLX and File listed, four of
// the six rows pass: opEqual fails on its flag 0 and Module on its namespace.
const std::vector<Fixture> kRecords = {
    {"Core", "", "print", 1, "function", {}}, {"GLX", "Core", "Object", 1, "type", {"ui"}},
    {"GLX", "", "kLeft", 1, "define", {}},    {"Core", "", "opEqual", 0, "function", {}},
    {"Nodal", "", "Module", 1, "type", {}},   {"File", "", "", 1, "function", {}},
};

// The two Core cases differ: print has Core as its first level, Object as its second, and neither
// path shows it. The File record has an empty name, which leaves "File::" with nothing after the
// separator.
TEST_F(DocumentationTest, ThePreFilterListsFlaggedRowsOfListedNamespacesWithTheirFullNames) {
  Open(kRecords);
  EXPECT_EQ(Sorted(Listed()), Sorted({"print", "GLX::Object", "GLX::kLeft", "File::"}))
      << "Core drops out of the path; a listed second level Core does not show; unflagged and unlisted rows go";
}

// Filtering a row out of the list must not take it out of the index: opEqual and Module are both
// unlisted yet keep their full names. Only a symbol without a record gives "{noinfo}".
TEST_F(DocumentationTest, HiddenSymbolsStillResolveAndUnknownOnesShowNoInfo) {
  Open(kRecords);
  Listed();
  EXPECT_EQ(Narrow(Extension().GetFullSymbol(Symbol("Core", "opEqual")).GetView()), "opEqual");
  EXPECT_EQ(Narrow(Extension().GetFullSymbol(Symbol("Nodal", "Module")).GetView()), "Nodal::Module");
  EXPECT_EQ(Narrow(Extension().GetFullSymbol(Symbol("GLX", "Missing")).GetView()), "{noinfo}");
  const Documentation::SymbolInfo info = Extension().GetSymbolInfo(Symbol("GLX", "kLeft"));
  EXPECT_EQ(info.uid, 3u) << "the server's id";
  EXPECT_EQ(Narrow(info.shortName.GetView()), "kLeft");
}

TEST_F(DocumentationTest, TheKeyOfCoreHasAnEmptyFullNameEvenWhenARecordCarriesIt) {
  std::vector<Fixture> records = kRecords;
  // The explicit symbol replaces the one MetaDataOf would make from space and name. Its high half
  // is 0 and its low half is the key of Core, so it is a symbol in Core with no name key. Added
  // last, it gets id 7 and raises the listed rows from four to five.
  records.push_back({"GLX", "", "Core", 1, "type", {}, Key("Core")});
  Open(records);
  const std::vector<std::string> listed = Listed();
  ASSERT_EQ(listed.size(), 5u);
  EXPECT_EQ(Sorted(listed), Sorted({"", "print", "GLX::Object", "GLX::kLeft", "File::"}))
      << "the record is listed, its name emptied";
  const Documentation::SymbolInfo info = Extension().GetSymbolInfo(Key("Core"));
  EXPECT_EQ(Narrow(info.shortName.GetView()), "Core") << "the short name stays";
  EXPECT_EQ(info.uid, 7u);
}

TEST_F(DocumentationTest, WithoutAGroupColumnEveryRowIsListed) {
  std::vector<Fixture> records = kRecords;
  // This repository's schema has no Group column, so the fixtures carry no tags either.
  for (Fixture& record : records) record.tags.clear();
  Open(records, false);
  // All six rows appear, even the unflagged opEqual and the Nodal type, because the filter does
  // not apply without the column.
  EXPECT_EQ(Listed().size(), records.size());
  EXPECT_EQ(Narrow(Extension().GetFullSymbol(Symbol("GLX", "Object")).GetView()), "{noinfo}")
      << "nothing is indexed then";
}

TEST_F(DocumentationTest, FilterNoGroupListsUntaggedRowsOnly) {
  Open(kRecords);
  // The refresh makes the database's extensions anew from the stored flags; the held one shows the filter.
  Vantor::Reference<Documentation> held(&Extension());
  const unsigned int refreshes = mDatabase->GetRefreshCount();
  held->ToggleNoGroup();
  // One toggle must cause exactly one refresh of the database.
  EXPECT_EQ(mDatabase->GetRefreshCount(), refreshes + 1);
  EXPECT_EQ(held->GetFilterFlags(), Documentation::kNoGroupFlag);
  Table& table = GetTable();
  ORV::Database::Table::Results results(table);
  // OnFilter narrows the positions it is given, so the results start with every record, 0 to 5.
  // The usual filter leaves four, and the no-group flag then removes GLX::Object, the one tagged
  // "ui".
  for (unsigned int i = 0; i < table.GetRecordCount(); ++i) results.GetIndices().Append(i);
  held->OnFilter(results);
  std::vector<std::string> names;
  for (const unsigned int position : results.GetIndices()) {
    const Row row(table, position);
    std::uint64_t key = 0;
    std::memcpy(&key, row.GetField(*Quarry::Database::GetColumnByID(table, Vantor::Key32("Symbol"))), sizeof key);
    names.push_back(Narrow(held->GetFullSymbol(key).GetView()));
  }
  EXPECT_EQ(Sorted(names), Sorted({"print", "GLX::kLeft", "File::"})) << "GLX::Object is tagged";
}

// Releasing the shell library and acquiring it again plays the part of a restart. The second Open
// uses another repository than the first, so the flag read there cannot have come from the records
// or their database.
TEST_F(DocumentationTest, TheNoGroupFlagIsStoredAndReadByTheNextExtension) {
  for (const char* name : {"KERF_SERVICE_SERVER", "KERF_SERVICE_PATH", "KERF_SERVICE_CERTIFICATES"}) unsetenv(name);
  {
    Vantor::Reference<ORV::Library, false> shell(
        &ORV::Library::Aquire(7, Vantor::WStringView(L"Orvane", 6), Vantor::WStringView(L"Kerf", 4)));
    ASSERT_TRUE(SignIn("admin@example.com", "secret09")) << "as the shell's product";
    Open(kRecords);
    EXPECT_EQ(Extension().GetFilterFlags(), 0u) << "no setting: 0";
    Extension().ToggleNoGroup();
    EXPECT_EQ(Extension().GetFilterFlags(), Documentation::kNoGroupFlag) << "the refreshed extension reads it";
    EXPECT_EQ(Sorted(Listed()), Sorted({"print", "GLX::kLeft", "File::"}));
    // The fixture's reference would outlive the block, so it is dropped before shell is released
    // at the closing brace.
    mDatabase = nullptr;
  }
  Vantor::Reference<ORV::Library, false> restarted(
      &ORV::Library::Aquire(7, Vantor::WStringView(L"Orvane", 6), Vantor::WStringView(L"Kerf", 4)));
  ASSERT_TRUE(SignIn("admin@example.com", "secret09"));
  Open(kRecords);
  EXPECT_EQ(Extension().GetFilterFlags(), Documentation::kNoGroupFlag) << "after a restart";
  // The second toggle clears the flag, which brings GLX::Object back as the fourth row.
  Extension().ToggleNoGroup();
  EXPECT_EQ(Listed().size(), 4u);
  mDatabase = nullptr;
}

TEST_F(DocumentationTest, ImportSplitsTagsAtCommasAndMatchesTheSymbol) {
  // The first string is the tags text in the file, the second what TagsOf returns afterwards, with
  // "|" between tags. "x,,y" gives the pieces x, empty and y, hence "x||y". TagsOf returns an
  // empty string for no tags and also for a single empty tag.
  struct Case {
    std::string tags;
    std::string stored;
  } const cases[] = {
      {"x,,y", "x||y"},  // an empty piece between two commas is a tag
      {"x,", "x"},       // nothing follows a final comma
      {"", ""},          // no tags: the field goes
      {",", ""},
  };
  for (const Case& each : cases) {
    Open(kRecords);
    // Taken after Open, whose own records are also written to the server and must not count as the
    // import's write.
    const std::size_t before = Stored();
    Import("$00000001: { id: \"" + Hex(Symbol("GLX", "Object")) + "\"; tags: \"" + each.tags + "\"; };");
    ASSERT_TRUE(StoredAfter(before)) << each.tags;
    EXPECT_EQ(TagsOf(Symbol("GLX", "Object")), each.stored) << each.tags;
    EXPECT_EQ(Stored(), before + 1) << each.tags;
  }
}

TEST_F(DocumentationTest, ImportOfAShortUnknownOrHiddenIDChangesNothing) {
  // In order: 14 digits, which make only 7 of the 8 bytes; a symbol with no record; a record in an
  // unlisted namespace; and an id of full length that starts with two characters that are not hex
  // digits.
  const std::string ids[] = {Hex(Symbol("GLX", "Object")).substr(0, 14), Hex(Symbol("GLX", "Nothing")),
                             Hex(Symbol("Nodal", "Module")), "zz" + Hex(Symbol("GLX", "Object")).substr(2)};
  for (const std::string& id : ids) {
    Open(kRecords);
    const std::size_t before = Stored();
    Import("$00000001: { id: \"" + id + "\"; tags: \"a\"; };");
    // Nothing is sent: a while of ticks brings no write.
    TickFor(300);
    EXPECT_TRUE(Synchronised());
    EXPECT_EQ(Stored(), before) << id;
    EXPECT_EQ(TagsOf(Symbol("GLX", "Object")), "ui") << id;
  }
}

// Exports the tags, overwrites them through a different import, then imports the exported file and
// compares. GLX::Object keeps the "ui" of kRecords, so all three rows compared have tags to lose.
TEST_F(DocumentationTest, ExportThenImportRestoresEveryRowsTags) {
  std::vector<Fixture> records = kRecords;
  records[0].tags = {"a", "", "b"};
  records[2].tags = {"c"};
  Open(records);
  const std::string path = mRoot + "/tags.txt";
  const Vantor::WString wide(
      Vantor::WStringView(std::wstring(path.begin(), path.end()).c_str(), static_cast<unsigned int>(path.size())));
  Extension().ExportTagsTo(wide.GetView());
  const std::string before[] = {TagsOf(Symbol("Core", "print")), TagsOf(Symbol("GLX", "Object")),
                                TagsOf(Symbol("GLX", "kLeft"))};
  const std::size_t writes = Stored();
  // Clears the tags of print and kLeft and replaces those of Object, so that the exported file has
  // something to restore in each row.
  Import("$00000001: { id: \"" + Hex(Symbol("Core", "print")) + "\"; tags: \"\"; };" + "$00000002: { id: \"" +
         Hex(Symbol("GLX", "Object")) + "\"; tags: \"q\"; };" + "$00000003: { id: \"" + Hex(Symbol("GLX", "kLeft")) +
         "\"; tags: \"\"; };");
  ASSERT_TRUE(StoredAfter(writes));
  // Without these two checks the test would also pass if neither import did anything.
  ASSERT_NE(TagsOf(Symbol("GLX", "Object")), before[1]);
  ASSERT_EQ(TagsOf(Symbol("Core", "print")), "");
  Extension().ImportTagsFrom(wide.GetView());
  // The first import has already brought the count to at least writes + 1, so this waits for
  // writes + 2.
  ASSERT_TRUE(StoredAfter(writes + 1));
  EXPECT_EQ(TagsOf(Symbol("Core", "print")), before[0]);
  EXPECT_EQ(TagsOf(Symbol("GLX", "Object")), before[1]);
  EXPECT_EQ(TagsOf(Symbol("GLX", "kLeft")), before[2]);
  // Confirms that the empty middle tag was there from the start, so the round trip covers it and
  // not just plain tags.
  EXPECT_EQ(before[0], "a||b");
}

TEST_F(DocumentationTest, ASecondServerStartWithOtherKeysChangesNothing) {
  // The fixture started the server with Core, GLX and File.
  const Vantor::Key32 other[] = {Vantor::Key32("Nodal")};
  Vantor::Reference<Quarry::Session> again = Creator::StartDocumentationServer({other, 1});
  EXPECT_EQ(again.Get(), mSession.Get());
  EXPECT_NE(again->GetNamespaces().SearchValue(Vantor::Key32("documentation"), nullptr), nullptr);
  const Quarry::Session::ExtensionEntry* entry =
      again->GetExtensions().SearchValue(Vantor::Key32("Documentation"), nullptr);
  ASSERT_NE(entry, nullptr);
  // The extension's data is the raw key array, 4 bytes for each of three keys. Replacing them with
  // Nodal would leave 4 bytes, appending it 16.
  ASSERT_EQ(entry->Get<1>().GetSize(), 12u);
  std::uint32_t keys[3];
  std::memcpy(keys, entry->Get<1>().GetData(), sizeof keys);
  EXPECT_EQ(keys[0], Key("Core"));
  EXPECT_EQ(keys[1], Key("GLX"));
  EXPECT_EQ(keys[2], Key("File"));
  Open(kRecords);
  EXPECT_EQ(Listed().size(), 4u) << "Nodal stays unlisted";
}

// Needs no server, so it uses no fixture. "a,,b," gives a, an empty tag and b: the final comma
// ends b and starts nothing.
TEST(DocumentationTags, SplitAndIDsAreBounded) {
  EXPECT_EQ(Creator::SplitTags(Vantor::CStringView("a,,b,")).GetSize(), 3u);
  EXPECT_EQ(Creator::SplitTags(Vantor::CStringView("")).GetSize(), 0u);
  std::uint64_t symbol = 0;
  EXPECT_FALSE(Creator::ParseSymbolID(Vantor::CStringView("01020304050607"), symbol));
  // Eighteen digits: the first sixteen fill the 8 bytes and "ff" is left over. The first pair, 01,
  // becomes the lowest byte of the value.
  ASSERT_TRUE(Creator::ParseSymbolID(Vantor::CStringView("0102030405060708ff"), symbol));
  EXPECT_EQ(symbol, 0x0807060504030201ull) << "memory order, extra bytes ignored";
}

using ItemFactory = Vantor::FnOfType<Vantor::GLX::Object&(unsigned int index)>;

TEST_F(DocumentationViewTest, ResultsItemsShowTheFullNameAndTheKind) {
  Open(kRecords);
  Vantor::Reference<Quarry::DatabaseView> view = MakeView();
  // The view holds the function that makes its results items. Calling it with each result index
  // gives the items directly, without relying on what the list has laid out.
  const auto* factory = Vantor::Data::Detail::Setter<Vantor::ObjectOf<ItemFactory>>::Get(*view, Vantor::Key32());
  ASSERT_NE(factory, nullptr);
  ASSERT_EQ(view->GetQuery().GetResults()->GetIndices().GetSize(), 4u);
  std::vector<std::string> shown;
  for (unsigned int i = 0; i < 4; ++i) {
    Vantor::Reference<Vantor::GLX::Object> item(&factory->GetValue()(i));
    shown.push_back(Narrow(Vantor::GLX::GetText(*item, Vantor::Key32()).GetView()) + " " +
                    Narrow(Vantor::GLX::GetText(*item, Vantor::Key32("type")).GetView()));
  }
  EXPECT_EQ(Sorted(shown), Sorted({"print function", "GLX::Object type", "GLX::kLeft define", "File:: function"}));
  Vantor::GLX::Core::Object* info = view->GetClientArea(Quarry::DatabaseView::kInfoBar).GetFirst();
  ASSERT_NE(info, nullptr) << "the info panel";
  EXPECT_TRUE(info->IsA<Documentation::InfoPanel>());
  EXPECT_EQ(info->GetNext(), nullptr) << "one per layout";
}

TEST_F(DocumentationViewTest, EveryItemEventIsTakenSoNoEditorOpens) {
  Open(kRecords);
  Vantor::Reference<Quarry::DatabaseView> view = MakeView();
  const Row row(mDatabase->GetTable(), 0);
  // Emit returns true when a handler takes the event, and each of the three kinds must be taken.
  for (const auto kind :
       {Quarry::DatabaseView::kItemSelected, Quarry::DatabaseView::kItemActivated, Quarry::DatabaseView::kItemDragged})
    EXPECT_TRUE(Quarry::DatabaseView::ItemEvent::Emit(*view, kind, Quarry::DatabaseView::ItemRecord(row),
                                                      *Vantor::Detail::NullInstance<Vantor::GLX::Object>::instance))
        << kind;
}

TEST_F(DocumentationViewTest, TheViewsMenusStartWithTheFilterOptionAndTheTagCommands) {
  Open(kRecords);
  Vantor::Reference<Quarry::DatabaseView> view = MakeView();
  Vantor::Reference<Vantor::GLX::Menu> menu = Vantor::GLX::Menu::Create();
  Quarry::DatabaseViewImpl::PopulateMenu(static_cast<Quarry::DatabaseViewImpl&>(*view), *menu, Vantor::Key32("any"));
  std::vector<std::string> entries;
  // The menu's first entry is the last child of its content, so walking backwards gives the order
  // shown. The comparison covers the whole menu, including the entry without text after the filter
  // option, so an entry added anywhere fails it.
  for (Vantor::GLX::Core::Object* at = menu->GetContent().GetLast(); at; at = at->GetPrevious())
    entries.push_back(Narrow(Vantor::GLX::GetText(static_cast<Vantor::GLX::Object&>(*at), Vantor::Key32()).GetView()));
  EXPECT_EQ(entries, (std::vector<std::string>{"Filter no group", "", "Export Tags", "Import Tags"}));
}

TEST_F(DocumentationViewTest, FilterNoGroupFromTheMenuListsUntaggedRowsItsCheckFollowingTheStoredByte) {
  for (const char* name : {"KERF_SERVICE_SERVER", "KERF_SERVICE_PATH", "KERF_SERVICE_CERTIFICATES"}) unsetenv(name);
  // The menu's first entry, the option, held past its menu.
  const auto option = [](Quarry::DatabaseView& view) {
    Vantor::Reference<Vantor::GLX::Menu> menu = Vantor::GLX::Menu::Create();
    Quarry::DatabaseViewImpl::PopulateMenu(static_cast<Quarry::DatabaseViewImpl&>(view), *menu, Vantor::Key32());
    Vantor::Reference<Vantor::GLX::Object> first(static_cast<Vantor::GLX::Object*>(menu->GetContent().GetLast()));
    return first;
  };
  {
    Vantor::Reference<ORV::Library, false> shell(
        &ORV::Library::Aquire(7, Vantor::WStringView(L"Orvane", 6), Vantor::WStringView(L"Kerf", 4)));
    ASSERT_TRUE(SignIn("admin@example.com", "secret09")) << "as the shell's product";
    Open(kRecords);
    Vantor::Reference<Quarry::DatabaseView> view = MakeView();
    Vantor::Reference<Vantor::GLX::Object> unchecked = option(*view);
    EXPECT_FALSE(unchecked->CheckState(Vantor::GLX::kSelected));
    Vantor::GLX::Event press(Vantor::GLX::MsgID::kMouseDown);
    unchecked->Emit(press);
    // The press changes the stored flag and refreshes the database; the frame lets the view catch
    // up before its results are counted.
    Frame();
    EXPECT_EQ(Sorted(Listed()), Sorted({"print", "GLX::kLeft", "File::"})) << "GLX::Object is tagged";
    EXPECT_EQ(view->GetQuery().GetResults()->GetIndices().GetSize(), 3u) << "the view lists them";
    // Takes the option from a newly filled menu, as its check must come from the stored flag and
    // not from the entry that was pressed.
    Vantor::Reference<Vantor::GLX::Object> checked = option(*view);
    EXPECT_TRUE(checked->CheckState(Vantor::GLX::kSelected));
    // The root in mTree outlives this block and would keep the view, and with it the database,
    // past the release of shell.
    view->Detach();
    view = nullptr;
    mDatabase = nullptr;
  }
  Vantor::Reference<ORV::Library, false> restarted(
      &ORV::Library::Aquire(7, Vantor::WStringView(L"Orvane", 6), Vantor::WStringView(L"Kerf", 4)));
  ASSERT_TRUE(SignIn("admin@example.com", "secret09"));
  Open(kRecords);
  Vantor::Reference<Quarry::DatabaseView> view = MakeView();
  Vantor::Reference<Vantor::GLX::Object> after = option(*view);
  EXPECT_TRUE(after->CheckState(Vantor::GLX::kSelected)) << "after a restart";
  EXPECT_EQ(Listed().size(), 3u);
  view->Detach();
  view = nullptr;
  mDatabase = nullptr;
}

/// The console's panel starts the server itself, with the console's namespaces.
class DocumentationConsoleTest : public DocumentationViewTest {
 protected:
  // Set in the constructor because SetUp reads it. If the fixture started the server first, its
  // three keys would stay and the console's five would be ignored.
  DocumentationConsoleTest() { mStartsServer = false; }
};

TEST_F(DocumentationConsoleTest, CreateConsoleMakesAViewOfTheDocumentationDatabaseStyledByItsSheet) {
  Vantor::Data::Dynamic settings;
  Vantor::Reference<Vantor::GLX::Object> panel =
      Documentation::CreateConsole(settings, *Vantor::Detail::NullInstance<Vantor::GLX::StyleSheet>::instance);
  ASSERT_TRUE(panel->IsA<Quarry::DatabaseView>());
  auto& view = static_cast<Quarry::DatabaseView&>(*panel);
  // Lets Synchronised and TearDown work on the console's database, as this test never calls Open.
  mDatabase = &view.GetDatabase();
  Quarry::Session* session = Vantor::Data::Detail::Setter<Quarry::Session>::Get(view, Vantor::Key32());
  ASSERT_NE(session, nullptr) << "the view keeps the session";
  EXPECT_EQ(&view.GetDatabase(), &GetDocumentationDatabase(*session));
  EXPECT_TRUE(view.GetDatabase().IsA<Quarry::Cloud::Database>()) << "documentation is a cloud namespace";
  const Quarry::Session::ExtensionEntry* entry =
      session->GetExtensions().SearchValue(Vantor::Key32("Documentation"), nullptr);
  ASSERT_NE(entry, nullptr);
  std::vector<std::uint32_t> keys(entry->Get<1>().GetSize() / 4);
  std::memcpy(keys.data(), entry->Get<1>().GetData(), keys.size() * 4);
  EXPECT_EQ(keys, (std::vector<std::uint32_t>{Key("Core"), Key("System"), Key("File"), Key("Data"), Key("GLX")}));

  const auto* sheet = Vantor::Data::Detail::Setter<Vantor::GLX::StyleSheet>::Get(view, Vantor::Key32());
  ASSERT_NE(sheet, nullptr) << "the view keeps the sheet";
  // QueryChildByID returns this fallback when there is no such child, so comparing addresses shows
  // whether a style was found.
  Vantor::GLX::Style& null = *Vantor::Detail::NullInstance<Vantor::GLX::Style>::instance;
  Vantor::GLX::Style& style = const_cast<Vantor::GLX::StyleSheet&>(*sheet).QueryChildByID(Vantor::Key32("Panel"), null);
  ASSERT_NE(&style, &null) << "documentation-styles.txt was found and holds Panel";
  EXPECT_EQ(&view.GetBaseStyle(), &style);
  Vantor::GLX::Style& item = style.QueryChildByID(Vantor::Key32("Results"), null)
                                 .QueryChildByID(Vantor::Key32("List"), null)
                                 .QueryChildByID(Vantor::Key32("Item"), null);
  EXPECT_NE(&item, &null) << "the results items' style";
  for (const char* name : {"Title", "Body", "Button", "Bold", "Text", "Group"})
    EXPECT_NE(&style.QueryChildByID(Vantor::Key32("Info"), null)
                   .QueryChildByID(Vantor::Key32(Vantor::CStringView(name)), null),
              &null)
        << name;
  const auto* icon = Vantor::Data::Detail::Setter<Vantor::GLX::Style>::Get(view, Vantor::Key32());
  EXPECT_EQ(icon, &Vantor::IDE::Detail::AquireStylesheet()->QueryChildByID(Vantor::Key32("Documentation"), null))
      << "the IDE's tab icon";
  mTree = new (Vantor::Heap{}) Vantor::GLX::Object();
  view.SetParent(*mTree);
  Frame();
  EXPECT_TRUE(Synchronised());
  view.Detach();
}

}  // namespace
}  // namespace Creator::Testing
