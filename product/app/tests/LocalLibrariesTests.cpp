/*
 * Starts the product with its editor and checks that two local libraries get their schema files,
 * that the samples library follows a folder added to it, and that its commands reach the right
 * dialog, pane and style. The fixture's helpers find the window, objects, extension and schema
 * file the tests need. Tests first wait until the pane's database is the local one and has stopped
 * synchronising, because the casts and record counts that follow depend on both. Work that ends at
 * a later frame is polled with FrameUntil, and what has to be true before the next step is an
 * ASSERT.
 */
#include "instrument/ui/FolderDialog.h"
#include "instrument/ui/Local.h"
#include "instrument/ui/Styles.h"
#include "instrument/ui/tests/ViewManagerTesting.h"
#include "product/app/tests/MainViewTesting.h"
#include "product/editor/LocalLibraries.h"
#include "services/nimbus/Client.h"
#include "services/quarry/DatabaseView.h"
#include "services/quarry/DatabaseViewImpl.h"
#include "services/quarry/LocalDatabase.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/RecordEditor.h"
#include "services/quarry/Session.h"
#include "services/quarry/View.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

// The product's local libraries on its first start: the editor installs
// their factory schemas, and the "Nimbus" pane shows the samples library,
// which lists the files of a folder the user adds.

namespace Kerf::Testing {
namespace {

namespace fs = std::filesystem;

// Adds lookups to the main view fixture. The pointers they return are borrowed: no helper takes a
// reference or hands over ownership, so a result is of use only while the editor that holds the
// object is open.
class LocalLibrariesTest : public MainViewTest {
 protected:
  /// The window whose content view is.
  static Vantor::GLX::Window* WindowOf(Plexa::MainViewImpl& view) {
    for (unsigned int i = 0; i < Vantor::GLX::Core::Desktop::GetNumWindow(); ++i) {
      Vantor::GLX::Core::Window& window = Vantor::GLX::Core::Desktop::GetWindow(i);
      // The type is checked before the cast, since the desktop's list is of the base window class.
      // Content is compared by address, so with several windows open only the one holding this
      // very view matches.
      if (window.IsA<Vantor::GLX::Window>() && &static_cast<Vantor::GLX::Window&>(window).GetContent() == &view)
        return &static_cast<Vantor::GLX::Window&>(window);
    }
    return nullptr;
  }
  /// The first object at or below object that is a T, or null.
  template <class T>
  static T* Find(Vantor::GLX::Core::Object& object) {
    if (object.IsA<T>()) return static_cast<T*>(&object);
    // Depth first, from the last child back to the first: of two matching siblings the later one
    // is found, and a match deep inside a later sibling comes before an earlier sibling itself.
    for (Vantor::GLX::Core::Object* child = object.GetLast(); child; child = child->GetPrevious())
      if (T* found = Find<T>(*child)) return found;
    return nullptr;
  }
  /// The samples library's view in the editor's "Nimbus" pane, its database listing the folder's files.
  Quarry::DatabaseView& ShowSamplesLibrary(Plexa::MainViewImpl& view) {
    Plexa::Nimbus::Testing::SignInLocally(77);
    Quarry::View& pane = view.GetDatabaseView();
    // EXPECT rather than ASSERT, because an ASSERT can't return from a function that has a result.
    // A wait that fails is reported, and the caller still gets whatever view the pane has. The
    // pane is asked for its view anew at each poll, so no reference from before the switch to the
    // local database is kept.
    EXPECT_TRUE(FrameUntil([&] { return pane.GetDatabaseView().GetDatabase().IsA<Quarry::Local::Database>(); }));
    EXPECT_TRUE(FrameUntil([&] { return !pane.GetDatabaseView().GetDatabase().IsSynchronising(); }));
    return pane.GetDatabaseView();
  }
  // The database's Local extension, or null when it has none; callers assert on it before use.
  static Plexa::Nimbus::Local* LocalOf(Quarry::Database& database) {
    for (const Vantor::Reference<Quarry::Extension>& extension : database.GetExtensions())
      if (extension->IsA<Plexa::Nimbus::Local>()) return static_cast<Plexa::Nimbus::Local*>(extension.Get());
    return nullptr;
  }
  // The schema file of a library. Its folder is named by the key's four bytes in hex, lowest byte
  // first: key 1 gives "01000000", and 0x12345678 gives "78563412". Eight digits and the
  // terminator fit the buffer.
  std::string SchemaPath(Vantor::Key32 library) const {
    char folder[16];
    const std::uint32_t key = library.GetValue();
    std::snprintf(folder, sizeof folder, "%02x%02x%02x%02x", key & 0xFF, key >> 8 & 0xFF, key >> 16 & 0xFF, key >> 24);
    return mShared + "/Orvane/Kerf/local/schema/" + folder + "/schema.xml";
  }
  /// The local repositories relevant to the product, by key, with their names.
  std::map<std::uint32_t, std::string> Repositories() {
    // The callback fills this local by reference and the map is returned right after the call, so
    // the helper relies on GetRepositories delivering its results before it returns.
    std::map<std::uint32_t, std::string> names;
    Quarry::session->GetRepositories(
        Vantor::Key32(Quarry::Local::kNamespace), Quarry::AccessLevel::kRead,
        [&](Vantor::ArrayViewOfType<const Quarry::Repository> repositories) {
          for (const Quarry::Repository& repository : repositories) {
            // An entry without properties is passed over, as the next line dereferences them.
            if (!repository.Get<1>().Get()) continue;
            Vantor::Data::Dynamic& properties = *repository.Get<1>();
            if (!Quarry::CheckRelevance(properties, Plexa::Nimbus::GetClient())) continue;
            const Vantor::CString name =
                Vantor::Data::Detail::Setter<Vantor::CString>::Get(properties, Quarry::kName, Vantor::CString());
            names[repository.Get<0>().GetValue()] = std::string(name.GetData(), name.GetSize());
          }
        },
        [] {});
    return names;
  }
};

TEST_F(LocalLibrariesTest, TheFirstEditorInstallsTheSchemasOfTheSamplesAndPresetsLibraries) {
  // Neither file may exist beforehand, or finding them afterwards would not show that the editor
  // wrote them.
  for (const Vantor::Key32 library : {kSamplesLibrary, kPresetsLibrary}) ASSERT_FALSE(fs::exists(SchemaPath(library)));
  OpenKerf();
  OpenEditor();
  for (const Vantor::Key32 library : {kSamplesLibrary, kPresetsLibrary})
    EXPECT_TRUE(fs::exists(SchemaPath(library))) << SchemaPath(library);
  // Repositories() goes through the global session, so that has to be awake first.
  ASSERT_TRUE(Quarry::Session::IsAwake());
  // The whole map is compared, so one more relevant local repository fails the test just as a
  // missing one does.
  EXPECT_EQ(Repositories(), (std::map<std::uint32_t, std::string>{{1u, "Samples"}, {2u, "Presets"}}));

  // A schema there is the user's: the next editor keeps it.
  std::ofstream(SchemaPath(kPresetsLibrary)) << R"(<Schema><Properties name="Mine" relevance="Kerf"/></Schema>)";
  // Only the editor is closed and opened again, with the application still running, so the second
  // opening meets a schema file that is already there.
  CloseEditor();
  OpenEditor();
  std::ifstream kept(SchemaPath(kPresetsLibrary));
  const std::string text{std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()};
  // The name stands only in the text written above; a factory schema put over it would have lost
  // it.
  EXPECT_NE(text.find("Mine"), std::string::npos);
}

TEST_F(LocalLibrariesTest, TheNimbusPaneListsTheSamplesOfAnAddedFolder) {
  OpenKerf();
  Plexa::MainViewImpl& view = OpenEditor();
  Plexa::Nimbus::Testing::SignInLocally(77);
  Quarry::View& pane = view.GetDatabaseView();
  ASSERT_TRUE(FrameUntil([&] { return pane.GetDatabaseView().GetDatabase().IsA<Quarry::Local::Database>(); }));
  Quarry::DatabaseView& library = pane.GetDatabaseView();
  // The cast rests on the type the wait above has asserted.
  auto& database = static_cast<Quarry::Local::Database&>(library.GetDatabase());
  EXPECT_EQ(database.GetClassKey(), kSamplesLibrary);
  ASSERT_TRUE(FrameUntil([&] { return !database.IsSynchronising(); }));

  // The closing slash matters: the Files pane's path is compared with this same string at the end.
  const std::string folder = mShared + "/My Samples/";
  fs::create_directories(folder);
  // All four files hold the same single byte, so only their names can tell samples from the rest.
  for (const char* name : {"Kick.wav", "Pad.aif", "Notes.txt", "Song.kf"}) std::ofstream(folder + name) << "x";
  Quarry::Local::AddPath(database, Wide(folder).GetView());
  // Both conditions are needed: the database may be idle before it has begun on the new folder,
  // and the count may be right while it is still at work.
  ASSERT_TRUE(FrameUntil([&] { return database.GetTable().GetRecordCount() == 2 && !database.IsSynchronising(); }));
  std::vector<std::string> names;
  ORV::Database::Table& table = database.GetTable();
  for (const unsigned int row : table.GetContent().GetIndices()) {
    const Vantor::Reference<Vantor::Data::Dynamic> record =
        Quarry::RecordToMetaData(ORV::Database::Table::RecordType(table, row));
    const Vantor::Array<unsigned char>* name = Quarry::FindField(*record, Vantor::Key32("Name"));
    // The bytes are copied out because the field belongs to the record, which goes at the end of
    // each round. A record without the field shows up as "?" in the comparison.
    names.emplace_back(name ? std::string(name->begin(), name->end()) : "?");
  }
  // Sorted so that the order of the table's rows does not matter.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Kick", "Pad"})) << "the sample formats; presets are the other library";

  // The library's view manager made the audition bar of this editor's instance in the footer.
  Plexa::Nimbus::Local::ViewManager* manager = nullptr;
  for (Vantor::GLX::Object* child :
       Plexa::Nimbus::Testing::ChildrenOf(pane.GetDatabaseView().GetClientArea(Quarry::DatabaseView::kHeaderArea)))
    if (child->IsA<Plexa::Nimbus::Local::ViewManager>())
      manager = static_cast<Plexa::Nimbus::Local::ViewManager*>(child);
  ASSERT_NE(manager, nullptr);
  ASSERT_TRUE(FrameUntil([&] { return manager->GetAuditionBarWrapper().GetBar() != nullptr; }));
  EXPECT_EQ(&manager->GetAuditionBarWrapper().GetBar()->GetParent(), &manager->GetAuditionBarWrapper());

  // "Show Location" of the first selected record opens its folder in the Files pane.
  auto& impl = static_cast<Quarry::DatabaseViewImpl&>(pane.GetDatabaseView());
  impl.GetResultsPane().GetSelection().Retrieve(0u);
  Plexa::Nimbus::Local* local = nullptr;
  for (const Vantor::Reference<Quarry::Extension>& extension : database.GetExtensions())
    if (extension->IsA<Plexa::Nimbus::Local>()) local = static_cast<Plexa::Nimbus::Local*>(extension.Get());
  ASSERT_NE(local, nullptr);
  local->ShowLocation(impl);
  Frame();
  EXPECT_EQ(view.GetSelectedPane(), 1u) << "the Files pane";
  const Vantor::WString shown = view.GetFileBrowser().GetPath();
  // Both samples lie in the one folder, so the result is the same whichever of them is the first
  // record.
  EXPECT_EQ(std::string(shown.begin(), shown.end()), folder);
}

TEST_F(LocalLibrariesTest, ManageFoldersOpensSetupOnTheFolderPageAtTheLibrarysTab) {
  OpenKerf();
  Plexa::MainViewImpl& view = OpenEditor();
  Quarry::DatabaseView& library = ShowSamplesLibrary(view);
  Plexa::Nimbus::Local* local = LocalOf(library.GetDatabase());
  ASSERT_NE(local, nullptr);
  ORV::PrefsDialog& prefs = view.GetPrefsDialog();
  // Setup opens by itself at the application's first start.
  prefs.SetIndex(0);
  // With Setup on its first page and hidden, both its being visible and its page afterwards are
  // the doing of ManagePaths.
  prefs.Hide();
  Frame();
  ASSERT_FALSE(prefs.IsVisible());
  local->ManagePaths(library);
  Frame();
  EXPECT_TRUE(prefs.IsVisible());
  const Vantor::GLX::Selector& pages = prefs.GetTabs().GetPages();
  Plexa::FolderDialog* page = nullptr;
  unsigned int index = 0;
  for (; index < pages.GetItemCount() && !page; ++index)
    if (pages.GetItem(index).IsA<Plexa::FolderDialog>())
      page = static_cast<Plexa::FolderDialog*>(&pages.GetItem(index));
  ASSERT_NE(page, nullptr);
  // The loop steps index once more after the match, before it tests page: a page found at 3 leaves
  // index at 4. The assertion above has already ended the test if there was no match.
  --index;
  EXPECT_EQ(prefs.GetPageIndex(), index) << "the folder page";
  EXPECT_GT(index, 0u) << "it is not the first page, so the index is found, not assumed";
  ASSERT_TRUE(FrameUntil([&] { return page->GetTabs().GetSize() > 1; })) << "the repositories' tabs";
  // Guards the indexing in the next check.
  ASSERT_LT(page->GetCurrentTab(), page->GetTabs().GetSize());
  EXPECT_EQ(page->GetTabs()[page->GetCurrentTab()],
            (Plexa::FolderDialog::Tab{Plexa::FolderDialog::PathType::kRepository, kSamplesLibrary}));
}

TEST_F(LocalLibrariesTest, TheCurrentDatabaseIsTheOneTheWindowsMainViewShows) {
  OpenKerf();
  Plexa::MainViewImpl& view = OpenEditor();
  Quarry::DatabaseView& library = ShowSamplesLibrary(view);
  Vantor::GLX::Window* window = WindowOf(view);
  ASSERT_NE(window, nullptr);
  // Compared by address: the function gets only the window and must arrive at the very database
  // its view shows.
  EXPECT_EQ(Plexa::Nimbus::GetCurrentDatabase(*window), &library.GetDatabase());
}

TEST_F(LocalLibrariesTest, TheMetaDataEditorOpensOverTheWindowsForegroundInTheNimbusContentEditorStyle) {
  OpenKerf();
  Plexa::MainViewImpl& view = OpenEditor();
  Quarry::DatabaseView& library = ShowSamplesLibrary(view);
  Vantor::GLX::Window* window = WindowOf(view);
  ASSERT_NE(window, nullptr);
  Vantor::Data::Dynamic record;
  const std::string name = "Kick";
  Quarry::SetMetaData(record, Quarry::DataType::kCString, Vantor::Key32("Name"),
                      Vantor::CStringView(name.data(), static_cast<unsigned int>(name.size())), false);
  const Vantor::Key32 fields[] = {Vantor::Key32("Name")};
  // Gets one entry per call of the callback, so comparing it with a single "Kick" at the end also
  // shows that submitting called back exactly once.
  std::vector<std::string> submitted;
  Plexa::Nimbus::ShowMetaDataEditor(
      *window, library.GetDatabase(), Vantor::ArrayViewOfType<const Vantor::Key32>(fields, 1), record,
      [&](const Vantor::Data::Dynamic& edited) {
        // FindField wants a mutable record; the cast is only for that, and the record is just read
        // here.
        const Vantor::Array<unsigned char>* field =
            Quarry::FindField(const_cast<Vantor::Data::Dynamic&>(edited), Vantor::Key32("Name"));
        submitted.emplace_back(field ? std::string(field->begin(), field->end()) : "?");
      });
  Quarry::RecordEditor* editor = Find<Quarry::RecordEditor>(window->GetForeground());
  ASSERT_NE(editor, nullptr) << "in the foreground";
  // Looks up the "Content" style and then "Editor" within it, each with the null style as the
  // fallback.
  const Vantor::GLX::Style& content =
      const_cast<Vantor::GLX::Style&>(Plexa::StyleOrNull(Plexa::StyleID::kNimbus))
          .QueryChildByID(Vantor::Key32("Content"), *Vantor::Detail::NullInstance<Vantor::GLX::Style>::instance);
  const Vantor::GLX::Style& style = const_cast<Vantor::GLX::Style&>(content).QueryChildByID(
      Vantor::Key32("Editor"), *Vantor::Detail::NullInstance<Vantor::GLX::Style>::instance);
  EXPECT_EQ(&editor->GetForm().GetBaseStyle(), &style);
  // Without this check the one before could pass with both sides being the null style.
  EXPECT_NE(&style, Vantor::Detail::NullInstance<Vantor::GLX::Style>::instance) << "the sheet has the block";
  // The test edits nothing in the form, so it sets the flag itself before it submits, and expects
  // the name back as it went in.
  Vantor::Data::Detail::Setter<bool>::Set(*editor, Quarry::RecordEditor::kCanSubmit, true);
  editor->Submit();
  EXPECT_EQ(submitted, std::vector<std::string>{"Kick"});
}

}  // namespace
}  // namespace Kerf::Testing
