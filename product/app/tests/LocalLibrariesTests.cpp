#include "instrument/ui/Local.h"
#include "instrument/ui/tests/ViewManagerTesting.h"
#include "product/app/tests/MainViewTesting.h"
#include "product/editor/LocalLibraries.h"
#include "services/nimbus/Client.h"
#include "services/quarry/DatabaseView.h"
#include "services/quarry/DatabaseViewImpl.h"
#include "services/quarry/LocalDatabase.h"
#include "services/quarry/MetaData.h"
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

class LocalLibrariesTest : public MainViewTest {
 protected:
  std::string SchemaPath(Vantor::Key32 library) const {
    char folder[16];
    const std::uint32_t key = library.GetValue();
    std::snprintf(folder, sizeof folder, "%02x%02x%02x%02x", key & 0xFF, key >> 8 & 0xFF, key >> 16 & 0xFF, key >> 24);
    return mShared + "/Orvane/Kerf/local/schema/" + folder + "/schema.xml";
  }
  /// The local repositories relevant to the product, by key, with their names.
  std::map<std::uint32_t, std::string> Repositories() {
    std::map<std::uint32_t, std::string> names;
    Quarry::session->GetRepositories(
        Vantor::Key32(Quarry::Local::kNamespace), Quarry::AccessLevel::kRead,
        [&](Vantor::ArrayViewOfType<const Quarry::Repository> repositories) {
          for (const Quarry::Repository& repository : repositories) {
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
  for (const Vantor::Key32 library : {kSamplesLibrary, kPresetsLibrary}) ASSERT_FALSE(fs::exists(SchemaPath(library)));
  OpenKerf();
  OpenEditor();
  for (const Vantor::Key32 library : {kSamplesLibrary, kPresetsLibrary})
    EXPECT_TRUE(fs::exists(SchemaPath(library))) << SchemaPath(library);
  ASSERT_TRUE(Quarry::Session::IsAwake());
  EXPECT_EQ(Repositories(), (std::map<std::uint32_t, std::string>{{1u, "Samples"}, {2u, "Presets"}}));

  // A schema there is the user's: the next editor keeps it.
  std::ofstream(SchemaPath(kPresetsLibrary)) << R"(<Schema><Properties name="Mine" relevance="Kerf"/></Schema>)";
  CloseEditor();
  OpenEditor();
  std::ifstream kept(SchemaPath(kPresetsLibrary));
  const std::string text{std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()};
  EXPECT_NE(text.find("Mine"), std::string::npos);
}

TEST_F(LocalLibrariesTest, TheNimbusPaneListsTheSamplesOfAnAddedFolder) {
  OpenKerf();
  Plexa::MainViewImpl& view = OpenEditor();
  Plexa::Nimbus::Testing::SignInLocally(77);
  Quarry::View& pane = view.GetDatabaseView();
  ASSERT_TRUE(FrameUntil([&] { return pane.GetDatabaseView().GetDatabase().IsA<Quarry::Local::Database>(); }));
  Quarry::DatabaseView& library = pane.GetDatabaseView();
  auto& database = static_cast<Quarry::Local::Database&>(library.GetDatabase());
  EXPECT_EQ(database.GetClassKey(), kSamplesLibrary);
  ASSERT_TRUE(FrameUntil([&] { return !database.IsSynchronising(); }));

  const std::string folder = mShared + "/My Samples/";
  fs::create_directories(folder);
  for (const char* name : {"Kick.wav", "Pad.aif", "Notes.txt", "Song.kf"}) std::ofstream(folder + name) << "x";
  Quarry::Local::AddPath(database, Wide(folder).GetView());
  ASSERT_TRUE(FrameUntil([&] { return database.GetTable().GetRecordCount() == 2 && !database.IsSynchronising(); }));
  std::vector<std::string> names;
  ORV::Database::Table& table = database.GetTable();
  for (const unsigned int row : table.GetContent().GetIndices()) {
    const Vantor::Reference<Vantor::Data::Dynamic> record =
        Quarry::RecordToMetaData(ORV::Database::Table::RecordType(table, row));
    const Vantor::Array<unsigned char>* name = Quarry::FindField(*record, Vantor::Key32("Name"));
    names.emplace_back(name ? std::string(name->begin(), name->end()) : "?");
  }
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
  EXPECT_EQ(std::string(shown.begin(), shown.end()), folder);
}

}  // namespace
}  // namespace Kerf::Testing
