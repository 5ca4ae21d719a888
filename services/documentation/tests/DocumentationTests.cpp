#include "services/documentation/Documentation.h"

#include "framework/core/Library.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/core/file/WholeFile.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/render/tests/RecordingRenderer.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/system/linux/App.h"
#include "services/quarry/DataType.h"
#include "services/quarry/DatabaseView.h"
#include "services/quarry/DatabaseViewImpl.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/Session.h"
#include "services/quarry/tests/QuarryTesting.h"
#include "shell/Library.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using Creator::Documentation;
using Table = ORV::Database::Table;
using Row = ORV::Database::Table::RecordType;

constexpr Vantor::Key32 kDomain{"docs-local"};

const char* const kSchema = Creator::kDocumentationSchema;

std::uint32_t Key(const char* name) { return Vantor::Key32(Vantor::CStringView(name)).GetValue(); }
std::uint64_t Symbol(const char* space, const char* name) {
  return static_cast<std::uint64_t>(Key(name)) << 32 | Key(space);
}

std::string Narrow(Vantor::WStringView text) { return std::string(text.begin(), text.end()); }

/// A writable back end whose updates land in its own table, as a server's would come back.
class DocsDatabase final : public Quarry::Database {
  VANTOR_OBJECT_CLASS(DocsDatabase, Quarry::Database, "Creator::Testing::DocsDatabase")
 public:
  DocsDatabase(Quarry::Session& session, Vantor::Key32 domain, Vantor::Key32 classKey)
      : Database(session, domain, classKey, true) {}

  bool CheckAccess(Quarry::AccessLevel level) const override { return level != Quarry::AccessLevel::kManage; }
  bool IsItemOwner(std::uint32_t) const override { return true; }
  void OnUpdateItem(std::uint32_t uid, const Fields& fields) override {
    ++updates;
    Row row = Quarry::GetRecordByUniqueID(GetTable(), uid);
    const Vantor::Array<unsigned char>* metadata = fields.SearchValue(Quarry::kMetaData, nullptr);
    if (!row.IsValid() || !metadata) return;
    Quarry::MetaDataToRecord(metadata->GetView(), row);
  }
  Vantor::Reference<Quarry::Request> OnGetChunks(UIDs, Keys, const Callback&, const Callback& failed) const override {
    failed();
    return Vantor::Reference<Quarry::Request>();
  }

  int updates = 0;
};

/// One record as the documentation writer lays it out.
struct Fixture {
  const char* space;   // first path level, "" for none
  const char* second;  // second path level, "" for none
  const char* name;
  unsigned char flags;
  const char* kind;
  std::vector<std::string> tags;
  std::uint64_t symbol = 0;  // 0: made from space and name
};

class DocumentationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kerf-documentation-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mRoot = pattern;
    setenv("KERF_FOLDER_USER_DATA", mRoot.c_str(), 1);
    mApp = &Vantor::System::Linux::App::Aquire();
    mSession = &Quarry::Session::Aquire(false);
    mSession->RegisterNamespace(
        Vantor::CStringView("docs-local", 10),
        [](Quarry::Session& owner, Vantor::Key32 domain, Vantor::Key32 cls) -> Quarry::Database* {
          return new (Vantor::Heap{}) DocsDatabase(owner, domain, cls);
        });
    const std::uint32_t keys[] = {Key("Core"), Key("GLX"), Key("File")};
    mSession->RegisterExtension(Vantor::Key32("Documentation"), &Documentation::Create,
                                {reinterpret_cast<const unsigned char*>(keys), sizeof keys});
  }
  void TearDown() override {
    mDatabase = nullptr;
    mSession = nullptr;
    mApp = nullptr;
    unsetenv("KERF_FOLDER_USER_DATA");
    std::filesystem::remove_all(mRoot);
  }

  DocsDatabase& Open(const std::vector<Fixture>& records, const char* schema = Creator::kDocumentationSchema) {
    auto& database = static_cast<DocsDatabase&>(mSession->Retrieve(kDomain, Vantor::Key32(++mClass)));
    mDatabase = &database;
    database.Initalise(*Quarry::Testing::ReadSchema(schema), 7);
    Table& table = database.GetTable();
    std::uint32_t uid = 100;
    for (const Fixture& fixture : records) {
      Vantor::Data::Dynamic record;
      const std::uint64_t symbol =
          fixture.symbol ? fixture.symbol : Symbol(*fixture.space ? fixture.space : "Core", fixture.name);
      Quarry::SetMetaData(record, Quarry::DataType::kUInt64, Vantor::Key32("Symbol"), symbol, false);
      Quarry::SetMetaData(record, Quarry::DataType::kUInt8, Vantor::Key32("IndexFlags"), fixture.flags, false);
      SetText(record, Quarry::DataType::kCString, "Name", fixture.name);
      SetText(record, Quarry::DataType::kEnum, "Namespace", fixture.space);
      SetText(record, Quarry::DataType::kEnum, "SubNamespace", fixture.second);
      SetText(record, Quarry::DataType::kEnum, "Type", fixture.kind);
      Vantor::Array<Vantor::CStringView> tags;
      for (const std::string& tag : fixture.tags)
        tags.Append(Vantor::CStringView(tag.data(), static_cast<unsigned int>(tag.size())));
      Quarry::SetMetaData(record, Quarry::DataType::kTags, Vantor::Key32("Group"), tags, false);
      Row row = table.AddRecord();
      Quarry::MetaDataToRecord(record, row);
      ++uid;
      row.Write(*table.GetLast(), &uid);
    }
    return database;
  }

  static void SetText(Vantor::Data::Dynamic& record, Quarry::DataType type, const char* key, const char* text) {
    const Vantor::CStringView view(text);
    Quarry::SetMetaData(record, type, Vantor::Key32(Vantor::CStringView(key)), view, false);
  }

  Documentation& Extension() { return static_cast<Documentation&>(*mDatabase->GetExtensions()[0]); }

  /// The listed rows' full names, in content order.
  std::vector<std::string> Listed() {
    std::vector<std::string> names;
    Table& table = mDatabase->GetTable();
    const ORV::Database::Column& symbol = *Quarry::Database::GetColumnByID(table, Vantor::Key32("Symbol"));
    for (const unsigned int position : table.GetContent().GetIndices()) {
      const Row row(table, position);
      std::uint64_t key = 0;
      std::memcpy(&key, row.GetField(symbol), sizeof key);
      names.push_back(Narrow(Extension().GetFullSymbol(key).GetView()));
    }
    return names;
  }

  /// The tags of the record of symbol, joined by "|"; "none" without the record.
  std::string TagsOf(std::uint64_t symbol) {
    Table& table = mDatabase->GetTable();
    const ORV::Database::Column& key = *Quarry::Database::GetColumnByID(table, Vantor::Key32("Symbol"));
    const ORV::Database::Column& group = *Quarry::Database::GetColumnByID(table, Vantor::Key32("Group"));
    for (unsigned int i = 0; i < table.GetRecordCount(); ++i) {
      const Row row(table, i);
      std::uint64_t value = 0;
      std::memcpy(&value, row.GetField(key), sizeof value);
      if (value != symbol) continue;
      std::string joined;
      const auto tags = Quarry::GetTags(row, group);
      for (unsigned int t = 0; t < tags.GetSize(); ++t)
        joined += (t ? "|" : "") + std::string(tags[t].GetData(), tags[t].GetSize());
      return joined;
    }
    return "none";
  }

  void Import(const std::string& text) {
    Extension().ImportTagBytes(
        {reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size())});
  }

  static std::string Hex(std::uint64_t symbol) {
    std::string hex;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&symbol);
    for (unsigned int i = 0; i < 8; ++i) {
      char pair[3];
      std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
      hex += pair;
    }
    return hex;
  }

  Vantor::Reference<Vantor::Library, false> mCore{&Vantor::AquireLibrary()};
  Vantor::Reference<Vantor::Object> mFiles{&Vantor::File::AquireLibrary(*mCore)};
  std::string mRoot;
  Vantor::Reference<Vantor::Object> mApp;
  Vantor::Reference<Quarry::Session> mSession;
  Vantor::Reference<DocsDatabase> mDatabase;
  std::uint32_t mClass = 0;
};

const std::vector<Fixture> kRecords = {
    {"Core", "", "print", 1, "function", {}}, {"GLX", "Core", "Object", 1, "type", {"ui"}},
    {"GLX", "", "kLeft", 1, "define", {}},    {"Core", "", "opEqual", 0, "function", {}},
    {"Nodal", "", "Module", 1, "type", {}},   {"File", "", "", 1, "function", {}},
};

TEST_F(DocumentationTest, ThePreFilterListsFlaggedRowsOfListedNamespacesWithTheirFullNames) {
  Open(kRecords);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"print", "GLX::Object", "GLX::kLeft", "File::"}))
      << "Core drops out of the path; a listed second level Core does not show; unflagged and unlisted rows go";
}

TEST_F(DocumentationTest, HiddenSymbolsStillResolveAndUnknownOnesShowNoInfo) {
  Open(kRecords);
  Listed();
  EXPECT_EQ(Narrow(Extension().GetFullSymbol(Symbol("Core", "opEqual")).GetView()), "opEqual");
  EXPECT_EQ(Narrow(Extension().GetFullSymbol(Symbol("Nodal", "Module")).GetView()), "Nodal::Module");
  EXPECT_EQ(Narrow(Extension().GetFullSymbol(Symbol("GLX", "Missing")).GetView()), "{noinfo}");
  const Documentation::SymbolInfo info = Extension().GetSymbolInfo(Symbol("GLX", "kLeft"));
  EXPECT_EQ(info.uid, 103u);
  EXPECT_EQ(Narrow(info.shortName.GetView()), "kLeft");
}

TEST_F(DocumentationTest, TheKeyOfCoreHasAnEmptyFullNameEvenWhenARecordCarriesIt) {
  std::vector<Fixture> records = kRecords;
  records.push_back({"GLX", "", "Core", 1, "type", {}, Key("Core")});
  Open(records);
  const std::vector<std::string> listed = Listed();
  ASSERT_EQ(listed.size(), 5u);
  EXPECT_EQ(listed.back(), "") << "the record is listed, its name emptied";
  const Documentation::SymbolInfo info = Extension().GetSymbolInfo(Key("Core"));
  EXPECT_EQ(Narrow(info.shortName.GetView()), "Core") << "the short name stays";
  EXPECT_EQ(info.uid, 107u);
}

TEST_F(DocumentationTest, WithoutAGroupColumnEveryRowIsListed) {
  std::string schema(kSchema);
  schema.erase(schema.find("<Tags id=\"Group\"/>"), std::strlen("<Tags id=\"Group\"/>"));
  std::vector<Fixture> records = kRecords;
  for (Fixture& record : records) record.tags.clear();
  Open(records, schema.c_str());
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
  EXPECT_EQ(mDatabase->GetRefreshCount(), refreshes + 1);
  EXPECT_EQ(held->GetFilterFlags(), Documentation::kNoGroupFlag);
  Table& table = mDatabase->GetTable();
  ORV::Database::Table::Results results(table);
  for (unsigned int i = 0; i < table.GetRecordCount(); ++i) results.GetIndices().Append(i);
  held->OnFilter(results);
  std::vector<std::string> names;
  for (const unsigned int position : results.GetIndices()) {
    const Row row(table, position);
    std::uint64_t key = 0;
    std::memcpy(&key, row.GetField(*Quarry::Database::GetColumnByID(table, Vantor::Key32("Symbol"))), sizeof key);
    names.push_back(Narrow(held->GetFullSymbol(key).GetView()));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"print", "GLX::kLeft", "File::"})) << "GLX::Object is tagged";
}

TEST_F(DocumentationTest, TheNoGroupFlagIsStoredAndReadByTheNextExtension) {
  for (const char* name : {"KERF_SERVICE_SERVER", "KERF_SERVICE_PATH", "KERF_SERVICE_CERTIFICATES"}) unsetenv(name);
  {
    Vantor::Reference<ORV::Library, false> shell(
        &ORV::Library::Aquire(7, Vantor::WStringView(L"Orvane", 6), Vantor::WStringView(L"Kerf", 4)));
    Open(kRecords);
    EXPECT_EQ(Extension().GetFilterFlags(), 0u) << "no setting: 0";
    Extension().ToggleNoGroup();
    EXPECT_EQ(Extension().GetFilterFlags(), Documentation::kNoGroupFlag) << "the refreshed extension reads it";
    EXPECT_EQ(Listed(), (std::vector<std::string>{"print", "GLX::kLeft", "File::"}));
    mDatabase = nullptr;
  }
  Vantor::Reference<ORV::Library, false> restarted(
      &ORV::Library::Aquire(7, Vantor::WStringView(L"Orvane", 6), Vantor::WStringView(L"Kerf", 4)));
  Open(kRecords);
  EXPECT_EQ(Extension().GetFilterFlags(), Documentation::kNoGroupFlag) << "after a restart";
  Extension().ToggleNoGroup();
  EXPECT_EQ(Listed().size(), 4u);
  mDatabase = nullptr;
}

TEST_F(DocumentationTest, ImportSplitsTagsAtCommasAndMatchesTheSymbol) {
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
    Import("$00000001: { id: \"" + Hex(Symbol("GLX", "Object")) + "\"; tags: \"" + each.tags + "\"; };");
    EXPECT_EQ(TagsOf(Symbol("GLX", "Object")), each.stored) << each.tags;
    EXPECT_EQ(mDatabase->updates, 1) << each.tags;
  }
}

TEST_F(DocumentationTest, ImportOfAShortUnknownOrHiddenIDChangesNothing) {
  const std::string ids[] = {Hex(Symbol("GLX", "Object")).substr(0, 14), Hex(Symbol("GLX", "Nothing")),
                             Hex(Symbol("Nodal", "Module")), "zz" + Hex(Symbol("GLX", "Object")).substr(2)};
  for (const std::string& id : ids) {
    Open(kRecords);
    Import("$00000001: { id: \"" + id + "\"; tags: \"a\"; };");
    EXPECT_EQ(mDatabase->updates, 0) << id;
    EXPECT_EQ(TagsOf(Symbol("GLX", "Object")), "ui") << id;
  }
}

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
  Import("$00000001: { id: \"" + Hex(Symbol("Core", "print")) + "\"; tags: \"\"; };" + "$00000002: { id: \"" +
         Hex(Symbol("GLX", "Object")) + "\"; tags: \"q\"; };" + "$00000003: { id: \"" + Hex(Symbol("GLX", "kLeft")) +
         "\"; tags: \"\"; };");
  ASSERT_NE(TagsOf(Symbol("GLX", "Object")), before[1]);
  Extension().ImportTagsFrom(wide.GetView());
  EXPECT_EQ(TagsOf(Symbol("Core", "print")), before[0]);
  EXPECT_EQ(TagsOf(Symbol("GLX", "Object")), before[1]);
  EXPECT_EQ(TagsOf(Symbol("GLX", "kLeft")), before[2]);
  EXPECT_EQ(before[0], "a||b");
}

TEST_F(DocumentationTest, ASecondServerStartWithOtherKeysChangesNothing) {
  const Vantor::Key32 first[] = {Vantor::Key32("Core"), Vantor::Key32("GLX")};
  const Vantor::Key32 second[] = {Vantor::Key32("Nodal")};
  Vantor::Reference<Quarry::Session> a = Creator::StartDocumentationServer({first, 2});
  Vantor::Reference<Quarry::Session> b = Creator::StartDocumentationServer({second, 1});
  EXPECT_EQ(a.Get(), b.Get());
  EXPECT_NE(a->GetNamespaces().SearchValue(Vantor::Key32("documentation"), nullptr), nullptr);
  const Quarry::Session::ExtensionEntry* entry =
      a->GetExtensions().SearchValue(Vantor::Key32("Documentation"), nullptr);
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->Get<1>().GetSize(), 8u);
  std::uint32_t keys[2];
  std::memcpy(keys, entry->Get<1>().GetData(), sizeof keys);
  EXPECT_EQ(keys[0], Key("Core"));
  EXPECT_EQ(keys[1], Key("GLX"));
}

TEST(DocumentationTags, SplitAndIDsAreBounded) {
  EXPECT_EQ(Creator::SplitTags(Vantor::CStringView("a,,b,")).GetSize(), 3u);
  EXPECT_EQ(Creator::SplitTags(Vantor::CStringView("")).GetSize(), 0u);
  std::uint64_t symbol = 0;
  EXPECT_FALSE(Creator::ParseSymbolID(Vantor::CStringView("01020304050607"), symbol));
  ASSERT_TRUE(Creator::ParseSymbolID(Vantor::CStringView("0102030405060708ff"), symbol));
  EXPECT_EQ(symbol, 0x0807060504030201ull) << "memory order, extra bytes ignored";
}

/// The same records under the GUI library over a recording renderer, for views of them.
class DocumentationViewTest : public DocumentationTest {
 protected:
  void SetUp() override {
    DocumentationTest::SetUp();
    mPool = Vantor::File::ResourcePool::Create("Documentation view tests", *Vantor::File::FileSystem::Create(true));
    Vantor::GLX::Core::Desktop::Aquire(*mPool, mRenderer);
    mLibrary = &Vantor::GLX::AquireLibrary(*mPool, Vantor::System::Renderer::Configuration());
  }
  void TearDown() override {
    Vantor::GLX::Core::desktop->ResetFocus();
    mRoot = nullptr;
    mLibrary = nullptr;
    mPool = nullptr;
    DocumentationTest::TearDown();
  }

  /// A view of the database under a root, laid out by one frame's passes.
  Vantor::Reference<Quarry::DatabaseView> MakeView() {
    Vantor::Reference<Quarry::DatabaseView> view = Quarry::DatabaseView::Create(*mDatabase);
    mRoot = new (Vantor::Heap{}) Vantor::GLX::Object();
    view->SetParent(*mRoot);
    const Vantor::GLX::Core::Context access;
    Vantor::GLX::Core::Object::Internal::Visit(*mRoot);
    return view;
  }

  Vantor::Reference<Vantor::File::ResourcePool> mPool;
  Vantor::GLX::Testing::RecordingRenderer mRenderer;
  Vantor::Reference<Vantor::GLX::Object, false> mRoot;
  Vantor::Reference<Vantor::GLX::Library, false> mLibrary;
};

using ItemFactory = Vantor::FnOfType<Vantor::GLX::Object&(unsigned int index)>;

TEST_F(DocumentationViewTest, ResultsItemsShowTheFullNameAndTheKind) {
  Open(kRecords);
  Vantor::Reference<Quarry::DatabaseView> view = MakeView();
  const auto* factory = Vantor::Data::Detail::Setter<Vantor::ObjectOf<ItemFactory>>::Get(*view, Vantor::Key32());
  ASSERT_NE(factory, nullptr);
  ASSERT_EQ(view->GetQuery().GetResults()->GetIndices().GetSize(), 4u);
  std::vector<std::string> shown;
  for (unsigned int i = 0; i < 4; ++i) {
    Vantor::Reference<Vantor::GLX::Object> item(&factory->GetValue()(i));
    shown.push_back(Narrow(Vantor::GLX::GetText(*item, Vantor::Key32()).GetView()) + " " +
                    Narrow(Vantor::GLX::GetText(*item, Vantor::Key32("type")).GetView()));
  }
  EXPECT_EQ(shown,
            (std::vector<std::string>{"print function", "GLX::Object type", "GLX::kLeft define", "File:: function"}));
  Vantor::GLX::Core::Object* info = view->GetClientArea(Quarry::DatabaseView::kInfoBar).GetFirst();
  ASSERT_NE(info, nullptr) << "the info panel's place";
  EXPECT_EQ(static_cast<Vantor::GLX::Object*>(info)->GetID(), Vantor::Key32("DocumentationInfo"));
  EXPECT_EQ(info->GetNext(), nullptr) << "one per layout";
}

TEST_F(DocumentationViewTest, EveryItemEventIsTakenSoNoEditorOpens) {
  Open(kRecords);
  Vantor::Reference<Quarry::DatabaseView> view = MakeView();
  const Row row(mDatabase->GetTable(), 0);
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
  for (Vantor::GLX::Core::Object* at = menu->GetContent().GetLast(); at; at = at->GetPrevious())
    entries.push_back(Narrow(Vantor::GLX::GetText(static_cast<Vantor::GLX::Object&>(*at), Vantor::Key32()).GetView()));
  EXPECT_EQ(entries, (std::vector<std::string>{"Filter no group", "", "Export Tags", "Import Tags"}));
}

}  // namespace
