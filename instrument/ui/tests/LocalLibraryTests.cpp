/*
 * Runs the local library end to end: real files in a temporary folder, a schema on disk, a rescan
 * on a worker, and the view with its context menu on top. The fixture writes files and schema
 * before it retrieves the database, and then waits until the first rescan is over. Tests add the
 * folder with AddFolder, change the filter through the extension or the menu, and read the outcome
 * with Listed, ContextMenu or PromptButton. Work of the back end is awaited with TickUntil, so a
 * check made before that wait could see an old table. The last test stands apart and covers the
 * loading of pictures.
 */
#include "instrument/ui/Local.h"

#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Window.h"
#include "framework/gui/tree/tests/QuietWindow.h"
#include "framework/gui/widgets/ContextMenu.h"
#include "framework/gui/widgets/MenuImpl.h"
#include "framework/system/Services.h"
#include "framework/system/linux/App.h"
#include "instrument/engine/tests/EngineTesting.h"
#include "instrument/ui/MainView.h"
#include "instrument/ui/tests/AuditionRig.h"
#include "instrument/ui/tests/ModuleView.h"
#include "instrument/ui/tests/ViewManagerTesting.h"
#include "services/nimbus/Local.h"
#include "services/nimbus/MetaDataFile.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/DatabaseViewImpl.h"
#include "services/quarry/LocalDatabase.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/Session.h"
#include "services/quarry/View.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The local library on the record store's local back end: a repository of
// class 1 whose schema names the extension, in the shell tests' temporary
// home, its folder rescanned on the back end's worker.

namespace Plexa::Nimbus {
namespace {

namespace GLX = Vantor::GLX;
using Testing::ChildrenOf;
using Testing::TextOf;
using Record = ORV::Database::Table::RecordType;

// The schema below names its columns as text while the tests look them up by key, so the constants
// have to be the keys of those same names.
static_assert(kCategory == Vantor::Key32("Category") && kCompany == Vantor::Key32("Company"));

/// Its types name "txt" too: the product's table is what leaves it out.
constexpr char kSchema[] =
    R"(<S><Properties name="Samples" types="wav;kf;txt" extensions="local" relevance="LibraryTest"/><Structure>
<CString id="Path"/><CString id="Name"/><Enum id="FileType"/><CString id="Category"/><CString id="Company"/>
</Structure></S>)";

using GLX::Testing::QuietWindow;
using Plexa::Testing::ModuleView;

/// The shell test with the shared-data folder, where the schemas lie, in its home.
class SharedShellTest : public ORV::Testing::ShellTest {
 protected:
  // mkdtemp writes the final name into the buffer it is given, which is why the pattern is a
  // writable array and not a pointer to a literal. The variable is set before the base set-up, so
  // that code started there already finds the shared folder.
  void SetUp() override {
    char pattern[] = "/tmp/kerf-local-shared-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mShared = pattern;
    setenv("KERF_FOLDER_SHARED_DATA", (mShared + "/").c_str(), 1);
    ShellTest::SetUp();
  }
  // Undoes SetUp in reverse: the shell goes down while its folder and the variable still exist.
  // The error_code overload keeps a failed removal from throwing out of TearDown.
  void TearDown() override {
    ShellTest::TearDown();
    unsetenv("KERF_FOLDER_SHARED_DATA");
    std::error_code ignored;
    std::filesystem::remove_all(mShared, ignored);
  }
  std::string mShared;
};

// The members below run from the back end to the window, and TearDown clears the references the
// other way round. Each test starts with a synchronised database that has no folder yet; AddFolder
// brings in the files.
class LocalLibraryTest : public Plexa::Testing::AuditionViewTest<SharedShellTest> {
 protected:
  void SetUp() override {
    AuditionViewTest::SetUp();
    mFolder = mHome + "/library/";
    std::filesystem::create_directories(mFolder);
    // One file for each case: a.kf and b.wav are of registered types, while c.txt is a type only
    // the schema knows.
    for (const char* name : {"a.kf", "b.wav", "c.txt"}) std::ofstream(mFolder + name) << "content";
    session = &Quarry::Session::Aquire(false);
    // The product's types are registered before the database is retrieved.
    RegisterLocal({Vantor::WString(L"wav"), Vantor::WString(L"kf")});
    const Vantor::WString schema = Quarry::Detail::GetPath(false, false, Vantor::WStringView(L"local", 5),
                                                           Vantor::WStringView(L"schema", 6), Vantor::Key32(1u));
    std::filesystem::create_directories(Narrow(schema));
    // The schema has to be in place under the path GetPath gives before Retrieve below opens the
    // repository.
    std::ofstream(Narrow(schema) + "schema.xml") << kSchema;
    database = &session->Retrieve(Vantor::Key32(Quarry::Local::kNamespace), Vantor::Key32(1u));
    // Guards the unchecked casts in LocalDatabase().
    ASSERT_TRUE(database->IsA<Quarry::Local::Database>());
    // A folder added while the first rescan runs waits for the next one.
    ASSERT_TRUE(TickUntil([&] { return !database->IsSynchronising(); }));
  }
  void TearDown() override {
    Vantor::GLX::CloseContextMenu();
    // The application object is a singleton, so a Shift left set here would reach the next test's
    // context menu.
    Vantor::System::Linux::App::GetInstance().SetModifierKeys(0);
    // Outer objects are released before what they show: window, views, main view, then database
    // and session, all before the base class tears down the shell.
    window = nullptr;
    view = nullptr;
    store = nullptr;
    main = nullptr;
    database = nullptr;
    session = nullptr;
    AuditionViewTest::TearDown();
  }

  // Cuts each character down to one char, which is enough for the plain ASCII paths and names used
  // here.
  static std::string Narrow(const Vantor::WString& text) { return std::string(text.begin(), text.end()); }
  Quarry::Local::Database& LocalDatabase() { return static_cast<Quarry::Local::Database&>(*database); }
  // Searches the database's present extensions on every call. A refresh replaces them, so fetch
  // the extension again after a change, or hold a Reference as the test of the older extension
  // does.
  Local& Extension() {
    for (const Vantor::Reference<Quarry::Extension>& extension : database->GetExtensions())
      if (extension->IsA<Local>()) return static_cast<Local&>(*extension);
    ADD_FAILURE() << "the database has no local extension";
    // The function must return a reference, so after recording the failure there is nothing valid
    // to go on with.
    std::abort();
  }

  /// Adds the folder and waits for its rescan to list its files.
  void AddFolder(unsigned int files = 3) {
    // The count is of records in the table, not of listed rows, so c.txt is included in the
    // default of 3. Both conditions are needed: the count shows that the new table has arrived,
    // the flag that the rescan is over.
    Quarry::Local::AddPath(LocalDatabase(), Wide(mFolder).GetView());
    ASSERT_TRUE(
        TickUntil([&] { return database->GetTable().GetRecordCount() == files && !database->IsSynchronising(); }));
  }
  /// The Name of every row the database lists, sorted.
  std::vector<std::string> Listed() {
    std::vector<std::string> names;
    ORV::Database::Table& table = database->GetTable();
    // The indices are record numbers of the rows that passed the filters, so records left out,
    // such as c.txt, do not appear.
    for (const unsigned int row : table.GetContent().GetIndices()) {
      const Vantor::Reference<Vantor::Data::Dynamic> record = Quarry::RecordToMetaData(Record(table, row));
      const Vantor::Array<unsigned char>* name = Quarry::FindField(*record, kName);
      // A record without a Name field shows up as "?" and makes the comparison fail visibly
      // instead of being dropped.
      names.emplace_back(name ? std::string(name->begin(), name->end()) : "?");
    }
    // Sorted so that the expectations don't depend on the order in which the folder was read.
    std::sort(names.begin(), names.end());
    return names;
  }

  /// The database view inside a main view: alone, or in the store view
  /// (which gives it its header) attached to a window, as in the product.
  void ShowView(bool inStore = false) {
    module = &rig->Attach(new (Vantor::Heap{}) Engine::Testing::TestEngine(*rig->network));
    main = new (Vantor::Heap{}) ModuleView(*module);
    if (!inStore) {
      view = Quarry::DatabaseView::Create(*database).Get();
      view->SetParent(*main);
      Frame();
      return;
    }
    // Signing in makes the database synchronise again, so a test that adds a folder after this has
    // to wait for that to end first.
    Testing::SignInLocally(77);
    store = Quarry::View::Create(Vantor::Key32("LibraryTest"),
                                 {Vantor::Key32(Quarry::Local::kNamespace), Vantor::Key32(1u)},
                                 *Vantor::Detail::NullInstance<GLX::Style>::instance)
                .Get();
    store->SetParent(*main);
    window = new (Vantor::Heap{}) QuietWindow();
    window->SetContent(*main);
    Frame();
    // The store view is visited once before its database view is fetched, and the second Frame
    // visits the tree again with that view in place.
    view = &store->GetDatabaseView();
    Frame();
  }
  void Frame() {
    // Lives until the end of the function and so covers the whole visit.
    const GLX::Core::Context access;
    GLX::Core::Object::Internal::Visit(*main);
  }
  Quarry::DatabaseViewImpl& Impl() { return static_cast<Quarry::DatabaseViewImpl&>(*view); }

  /// A right click on the result list; the context menu's entries, "-" for
  /// separators, after the view's own (which end with "Select None" and a separator).
  std::vector<std::string> ContextMenu() {
    GLX::Event press(GLX::MsgID::kMouseDown);
    Vantor::Data::Detail::Setter<bool>::Set(press, GLX::Property::kRmb, true);
    // Emit returns the object that handled the press. It is sent to the list, but the database
    // view has to be the one that takes it.
    EXPECT_EQ(&Impl().GetResultsPane().GetList().Emit(press), view.Get());
    std::vector<std::string> entries;
    // No menu opened gives an empty list instead of a null dereference.
    if (!GLX::ContextMenu::st_self) return entries;
    for (GLX::Object* entry : ChildrenOf(GLX::ContextMenu::st_self->GetContent())) {
      const std::string text = TextOf(*entry);
      entries.push_back(text.empty() ? "-" : text);
    }
    const auto own = std::find(entries.begin(), entries.end(), "Select None");
    // Skips two entries, "Select None" and the separator after it: from "Select None", "-", "Add
    // Folder" the result starts at "Add Folder". Without "Select None" the whole menu is returned.
    return own == entries.end() ? entries : std::vector<std::string>(own + 2, entries.end());
  }
  /// The open context menu's "Filter" options: text, and "*" after a checked one.
  std::vector<std::string> FilterOptions() {
    // Needs an open menu, since st_self is dereferenced without a test; call ContextMenu first.
    std::vector<std::string> options;
    for (GLX::Object* entry : ChildrenOf(GLX::ContextMenu::st_self->GetContent())) {
      if (TextOf(*entry) != "Filter") continue;
      auto* submenu = Vantor::Data::Detail::Setter<GLX::MenuImpl>::Get(*entry, Vantor::Key32());
      if (!submenu) break;
      for (GLX::Object* option : ChildrenOf(submenu->GetContent())) {
        std::string text = TextOf(*option);
        // Separators have no text and are left out here, unlike in ContextMenu.
        if (text.empty()) continue;
        const GLX::Object::States* states = option->GetStates();
        bool checked = false;
        // An option without a state list counts as unchecked. One whose states include kSelected
        // gets the star, as in "No Category*".
        if (states)
          for (const auto& state : states->GetValue()) checked = checked || state.value == GLX::kSelected;
        options.push_back(checked ? text + "*" : text);
      }
    }
    return options;
  }
  /// The prompt's button while the view shows it, else null.
  GLX::Object* PromptButton() {
    for (GLX::Object* child : ChildrenOf(*view)) {
      // An overlay that has exited can still be among the children, so being present is not enough
      // to count as shown.
      if (child->GetID() != Local::kPromptOverlay || GLX::HasExited(*child)) continue;
      for (GLX::Object* button : ChildrenOf(*child))
        if (TextOf(*button) == "Drop Folders Here") return button;
    }
    return nullptr;
  }

  std::string mFolder;
  Vantor::Reference<Quarry::Session, false> session;
  Vantor::Reference<Quarry::Database, false> database;
  Engine::Module* module = nullptr;
  Vantor::Reference<MainView, false> main;
  Vantor::Reference<Quarry::View, false> store;
  Vantor::Reference<Quarry::DatabaseView, false> view;
  Vantor::Reference<GLX::Core::Window, false> window;
};

TEST_F(LocalLibraryTest, OnlyTheFileTypesTheProductOpensAreListed) {
  AddFolder();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"a", "b"})) << "c.txt is a record, but no type of the product";
  // The two types are the ones the fixture passed to RegisterLocal.
  EXPECT_EQ(GetLocalTypes().GetSize(), 2u) << "the ordered list is kept as well";
}

TEST_F(LocalLibraryTest, NoCategoryListsTheFilesWithoutOneAndShowAllListsThemAllAgain) {
  Vantor::Data::Dynamic record;
  const std::string drums = "Drums";
  Quarry::SetMetaData(record, Quarry::DataType::kCString, kCategory,
                      Vantor::CStringView(drums.data(), static_cast<unsigned int>(drums.size())), false);
  // Written before the folder is added, so that the rescan finds the category of b.wav along with
  // the file. Only a.kf is then left without one.
  ASSERT_TRUE(WriteFolderEntry(Wide(mFolder).GetView(), GetEntryKey(Vantor::WStringView(L"b.wav", 5)),
                               Quarry::EncodeMetaData(record).GetView()));
  AddFolder();
  ShowView();
  Extension().SetFilter(kCategory, 0);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"a"}));
  // Opened only so that FilterOptions has a menu to read.
  ContextMenu();
  EXPECT_EQ(FilterOptions(), (std::vector<std::string>{"Show All", "No Product", "No Type", "No Category*",
                                                       "No SubCategory", "No Tags"}));
  Vantor::GLX::CloseContextMenu();
  Extension().SetFilter(Vantor::Key32(), 0);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"a", "b"}));
  ContextMenu();
  EXPECT_EQ(FilterOptions()[0], "Show All*");
  // The setting lives on the database: a new extension of it starts with it.
  Extension().SetFilter(kCompany, 0);
  // Constructs a second extension on the same database and reads the filter from it, without
  // calling SetFilter on that object.
  EXPECT_EQ(Local(*database).GetFilter().Get<0>(), kCompany);
}

TEST_F(LocalLibraryTest, TheMenuOffersShowLocationWithASelectionAndDeleteOnlyWithShift) {
  AddFolder();
  ShowView();
  const std::vector<std::string> folders = {"Add Folder", "Manage Folders", "-", "Filter"};
  EXPECT_EQ(ContextMenu(), folders) << "no selection: neither Show Location nor Delete";
  Vantor::GLX::CloseContextMenu();
  // Retrieving the entry for row 0 is what selects that row.
  Impl().GetResultsPane().GetSelection().Retrieve(0u);
  std::vector<std::string> selected = {"Show Location", "-"};
  selected.insert(selected.end(), folders.begin(), folders.end());
  EXPECT_EQ(ContextMenu(), selected) << "a selection without Shift: no Delete";
  Vantor::GLX::CloseContextMenu();
  // Set before the right click, because the entries are decided when the menu opens.
  Vantor::System::Linux::App::GetInstance().SetModifierKeys(Vantor::System::kModifierShift);
  // Puts Delete between "Show Location" and the separator, giving "Show Location", "Delete", "-"
  // and then the four folder entries.
  selected.insert(selected.begin() + 1, "Delete");
  EXPECT_EQ(ContextMenu(), selected);
}

TEST_F(LocalLibraryTest, ALibraryWithoutFoldersPromptsForOneUntilAFolderIsAddedAndTheViewAttachedAgain) {
  const GLX::AnimationScope still;
  ShowView(true);
  // The sign-in synchronises again; a folder added meanwhile would wait for the next rescan.
  ASSERT_TRUE(TickUntil([&] { return !database->IsSynchronising(); }));
  GLX::Object* button = PromptButton();
  ASSERT_NE(button, nullptr) << "no folder yet";
  // The button asks for a folder; a chooser that answers one adds it.
  struct Chooser final : GLX::FilePanel {
    Vantor::WString ChooseSave(Vantor::WStringView, Vantor::WStringView, Vantor::WStringView,
                               Vantor::WStringView) override {
      return {};
    }
    Vantor::WString ChooseOpen(Vantor::WStringView, Vantor::ArrayViewOfType<const Vantor::WString>, Vantor::WStringView,
                               Vantor::WStringView) override {
      return {};
    }
    // The only chooser that answers with a path. It also records the title, so the test sees that
    // it was asked exactly once and for what.
    Vantor::WString ChooseFolder(Vantor::WStringView title, Vantor::WStringView) override {
      titles.emplace_back(title.begin(), title.end());
      return folder;
    }
    bool MayReplace(Vantor::WStringView, Vantor::WStringView) override { return false; }
    Vantor::WString folder;
    std::vector<std::wstring> titles;
  } chooser;
  chooser.folder = Wide(mFolder);
  Extension().AddFolder(*view, chooser);
  EXPECT_EQ(chooser.titles, (std::vector<std::wstring>{L"Add Folder"}));
  ASSERT_EQ(LocalDatabase().GetPaths().GetSize(), 1u);
  ASSERT_TRUE(TickUntil([&] { return database->GetTable().GetRecordCount() == 3; }));
  // The test expects the prompt to go once the view has been detached and attached again, not at
  // the moment the folder is added.
  store->Detach();
  store->SetParent(*main);
  Frame();
  EXPECT_EQ(PromptButton(), nullptr) << "the library has a folder now";
}

TEST_F(LocalLibraryTest, AnItemPathEndsWithTheDotAlsoForAnEmptyFileType) {
  AddFolder();
  ORV::Database::Table& table = database->GetTable();
  Record row(table, 0);
  Vantor::Data::Dynamic record;
  const std::string folder = "/x/", name = "README";
  Quarry::SetMetaData(record, Quarry::DataType::kCString, kPath,
                      Vantor::CStringView(folder.data(), static_cast<unsigned int>(folder.size())), false);
  Quarry::SetMetaData(record, Quarry::DataType::kCString, kName,
                      Vantor::CStringView(name.data(), static_cast<unsigned int>(name.size())), false);
  // Overwrites row 0 with a record that has a Path and a Name but no FileType. The path is folder,
  // name, dot and type, so "/x/" and "README" with an empty type give "/x/README.".
  Quarry::MetaDataToRecord(record, row);
  EXPECT_EQ(Narrow(Extension().GetItemPath(row)), "/x/README.");
  for (const unsigned int index : {1u, 2u}) {
    const std::string path = Narrow(Extension().GetItemPath(Record(table, index)));
    // Searching backwards from position 0 can only match at the start, so this is a test for the
    // folder as prefix. Rows 1 and 2 were not overwritten and must still lead to real files.
    EXPECT_EQ(path.rfind(mFolder, 0), 0u) << path;
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
  }
}

}  // namespace
}  // namespace Plexa::Nimbus
namespace Plexa::Nimbus {
namespace {

TEST_F(LocalLibraryTest, AnOlderExtensionReadsTheNewerSettingAndTheRescannedTable) {
  // The database makes its extensions again at every refresh, and a rescan
  // swaps in a table with columns of its own: the menu's and the view
  // manager's extension is then an older one, which used to keep the first
  // table's columns and its own setting.
  AddFolder();
  // The Reference keeps this extension alive after the database has replaced it.
  const Vantor::Reference<Local> older(&Extension());
  older->SetFilter(kCategory, 0);
  ASSERT_NE(&Extension(), older.Get()) << "the refresh made a new extension";
  // Set through the new extension and read through the old one, which shows that both use the
  // setting kept on the database.
  Extension().SetFilter(kTags, 0);
  EXPECT_EQ(older->GetFilter().Get<0>(), kTags);
  std::ofstream(mFolder + "d.wav") << "content";
  // Adding the parent folder starts another rescan, which also meets the new d.wav. The wait asks
  // for at least four records because the home folder may hold other files.
  Quarry::Local::AddPath(LocalDatabase(), Wide(mHome + "/").GetView());
  ASSERT_TRUE(TickUntil([&] { return database->GetTable().GetRecordCount() >= 4 && !database->IsSynchronising(); }));
  ORV::Database::Table& table = database->GetTable();
  for (unsigned int index = 0; index < table.GetRecordCount(); ++index) {
    // A path put together from the wrong columns would name no file, so checking that each one
    // exists tests the column lookup of the older extension.
    const std::string path = Narrow(older->GetItemPath(Record(table, index)));
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
  }
}

}  // namespace
}  // namespace Plexa::Nimbus

namespace Plexa::Nimbus {
namespace {

TEST_F(LocalLibraryTest, DuplicatesAreNamesOnTwoRowsComparedByteForByteOverEveryInputRow) {
  for (const char* name : {"Loop.wav", "Loop.kf", "kick.wav", "Kick.kf", "Loop.txt"})
    std::ofstream(mFolder + name) << "content";
  // Three files from the fixture and five from the loop above.
  AddFolder(8);
  // The second argument turns on the duplicates filter; the other tests pass 0.
  Extension().SetFilter(Vantor::Key32(), 1);
  // Loop.txt counts for the names although it is not listed itself.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Loop", "Loop"})) << "kick and Kick differ in case";
  // Both filters at once: rows must lack a category and share their name with another row.
  Extension().SetFilter(kCategory, 1);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Loop", "Loop"})) << "neither has a category";
  Extension().SetFilter(Vantor::Key32("Missing"), 0);
  // All eight records are expected, c.txt and Loop.txt included, so in this case the type table
  // removes nothing either.
  EXPECT_EQ(database->GetTable().GetContent().GetIndices().GetSize(), 8u)
      << "a filter on a column the table lacks leaves the results as they came";
}

}  // namespace
}  // namespace Plexa::Nimbus

namespace Plexa::Nimbus {
namespace {

TEST_F(LocalLibraryTest, DeleteOfTheShiftMenuRemovesTheFilesOfTheSelectedRecordsOnly) {
  AddFolder();
  ShowView();
  const Vantor::Array<unsigned int>& rows = view->GetQuery().GetResults()->GetIndices();
  // c.txt is a record but not a result, so two rows are left to choose from.
  ASSERT_EQ(rows.GetSize(), 2u);
  // Both paths are copied out before the deletion, so the checks at the end need neither the table
  // nor the rows.
  const std::string selected = Narrow(Extension().GetItemPath(Record(database->GetTable(), rows[0])));
  const std::string other = Narrow(Extension().GetItemPath(Record(database->GetTable(), rows[1])));
  ASSERT_TRUE(std::filesystem::exists(selected));
  Impl().GetResultsPane().GetSelection().Retrieve(0u);
  Vantor::System::Linux::App::GetInstance().SetModifierKeys(Vantor::System::kModifierShift);
  ContextMenu();
  GLX::Object* entry = nullptr;
  for (GLX::Object* child : ChildrenOf(GLX::ContextMenu::st_self->GetContent()))
    if (TextOf(*child) == "Delete") entry = child;
  ASSERT_NE(entry, nullptr);
  GLX::Event down(GLX::MsgID::kMouseDown);
  // The mouse-down alone triggers the entry; no release has to follow.
  entry->Emit(down);
  EXPECT_FALSE(std::filesystem::exists(selected)) << "no confirmation is asked";
  EXPECT_TRUE(std::filesystem::exists(other));
  EXPECT_TRUE(std::filesystem::exists(mFolder + "c.txt"));
}

// Needs no library, so it uses the plain shell set-up without the shared folder.
class CreateImageTest : public Plexa::Testing::AuditionViewTest<> {};

TEST_F(CreateImageTest, APictureFileGivesAnImageOfItsPixelSizeAndAnythingElseTheNullImage) {
  const std::string picture = std::string(PLEXA_RESOURCE_DIR) + "/images.png";
  std::ifstream png(picture, std::ios::binary);
  // The first 24 bytes of a PNG file hold the 8-byte signature, the length and type of the first
  // chunk, and then width and height at offsets 16 and 20. Both are four bytes with the highest
  // first, so 0, 0, 1, 0 means 256. Reading them here gives expected sizes that don't come from
  // the loader under test.
  unsigned char header[24] = {};
  png.read(reinterpret_cast<char*>(header), sizeof header);
  const float width = static_cast<float>(header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19]);
  const float height = static_cast<float>(header[20] << 24 | header[21] << 16 | header[22] << 8 | header[23]);
  const Vantor::Reference<GLX::Detail::Image> image = CreateImage(Wide(picture).GetView(), 1);
  EXPECT_EQ(image->GetSize().width, width);
  EXPECT_EQ(image->GetSize().height, height);
  // The null canvas is a shared object and not a null pointer, so it is recognised by its address.
  EXPECT_NE(&image->GetCanvas(), Vantor::Detail::NullInstance<Vantor::System::Canvas>::instance);
  EXPECT_EQ(image->GetCanvas().GetSize().width, static_cast<int>(width));

  std::ofstream(mHome + "/notes.png") << "not a picture";
  // One file exists but can't be decoded, the other was never created. Both must give an image
  // object that can be used, with the null canvas inside.
  for (const std::string& path : {mHome + "/notes.png", mHome + "/missing.png"}) {
    const Vantor::Reference<GLX::Detail::Image> none = CreateImage(Wide(path).GetView(), 1);
    EXPECT_EQ(&none->GetCanvas(), Vantor::Detail::NullInstance<Vantor::System::Canvas>::instance) << path;
  }
}

}  // namespace
}  // namespace Plexa::Nimbus
