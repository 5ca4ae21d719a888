#include "audio/sampler/ParamIDs.h"
#include "framework/core/Dynamic.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/StyleMisses.h"
#include "framework/gui/widgets/Window.h"
#include "framework/system/Platform.h"
#include "instrument/ui/Local.h"
#include "instrument/ui/MatrixView.h"
#include "instrument/ui/ModulationEdits.h"
#include "instrument/ui/tests/ViewManagerTesting.h"
#include "instrument/ui/tests/ViewSweep.h"
#include "product/app/tests/MainViewTesting.h"
#include "product/editor/BatchImportDialog.h"
#include "product/editor/Editor.h"
#include "product/editor/PageState.h"
#include "product/editor/Script.h"
#include "product/engine/Engine.h"
#include "services/quarry/DatabaseViewImpl.h"
#include "services/quarry/LocalDatabase.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/View.h"
#include "services/quarry/tests/CloudTesting.h"
#include "services/nimbus/RecordKeys.h"
#include "shell/Library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

// Every window, page, pane, form, dialog, menu and popup the application and the plug-ins open, opened as a
// user would reach it: no lookup of a named style or of a value a style names finds nothing, but for the
// style table's rows that no view takes (ViewSweep.h). A view given the null style draws nothing and works on, so
// the sheets lacked styles the code asked for (the "Nimbus" pane's record editor, its footer's menu) and
// nobody saw it.

namespace Kerf::Testing {
namespace {

namespace GLX = Vantor::GLX;

class EveryViewStyledTest : public MainViewTest {
 protected:
  void TearDown() override {
    MainViewTest::TearDown();
    Vantor::System::kApplicationType = Vantor::System::kApplicationStandalone;
    unsetenv(Editor::kScriptVariable);
    std::error_code ignored;
    if (!mScripts.empty()) std::filesystem::remove_all(mScripts, ignored);
  }

  /// The user's script is the tremolo example, whose view opens a window of its own.
  void UseTheTremoloScript() {
    char pattern[] = "/tmp/kerf-every-view-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mScripts = pattern;
    for (const auto& file : std::filesystem::directory_iterator(KERF_TREMOLO_EXAMPLE))
      std::filesystem::copy_file(file.path(), mScripts + "/" + file.path().filename().string());
    setenv(Editor::kScriptVariable, (mScripts + "/program.txt").c_str(), 1);
  }

  /// The editor of a new instance with a loop of eight slices loaded.
  Plexa::MainViewImpl& OpenWithALoop() {
    OpenKerf();
    Plexa::MainViewImpl& view = OpenEditor();
    const std::string loop = mHome + "/loop.wav";
    EXPECT_EQ(std::system(("sox -q -n -r 44100 -c 1 -b 16 '" + loop + "' synth 1.0 sine 440").c_str()), 0);
    EXPECT_TRUE(view.GetEditor().Open(Wide(loop).GetView()));
    Settle();
    return view;
  }
  void Settle() {
    for (int i = 0; i < 4; ++i) Frame();
  }
  static GLX::Window& WindowOf(Plexa::MainViewImpl& view) { return static_cast<GLX::Window&>(view.GetWindow()); }

  /// Setup on each of its pages, with their popups.
  void SweepSetup(Plexa::MainViewImpl& view) {
    ORV::PrefsDialog& prefs = view.GetPrefsDialog();
    prefs.Show();
    for (unsigned int page = 0; page < prefs.GetTabs().GetPages().GetItemCount(); ++page) {
      prefs.SetIndex(page);
      Settle();
      mSweep.Popups(prefs);
    }
    prefs.Hide();
    Frame();
  }
  /// Each side pane, and in it and the editor every tab, popup and context menu.
  void SweepPanes(Plexa::MainViewImpl& view) {
    for (unsigned int pane = 0; pane < view.GetPaneSelector().GetItemCount(); ++pane) {
      view.SelectSidePane(pane);
      Settle();
      mSweep.All(WindowOf(view).GetContent());
    }
  }
  /// The editor's targets, each changing the property rows.
  void SweepTargets(Plexa::MainViewImpl& view) {
    auto& page = static_cast<Editor::Editor&>(view.GetEditor());
    for (const Editor::PageState::Target target :
         {Editor::PageState::kTrim, Editor::PageState::kMarker, Editor::PageState::kLoop}) {
      page.SetTarget(target);
      Settle();
      mSweep.All(page);
    }
  }
  /// The "Nimbus" pane on the samples library of a folder of two files: its menus, the record editor of a
  /// selected record, the add form and the metadata editor of the local library.
  void SweepLocalLibrary(Plexa::MainViewImpl& view) {
    Plexa::Nimbus::Testing::SignInLocally(77);
    view.SelectSidePane(0);
    Quarry::View& pane = view.GetDatabaseView();
    ASSERT_TRUE(FrameUntil([&] { return pane.GetDatabaseView().GetDatabase().IsA<Quarry::Local::Database>(); }));
    auto& database = static_cast<Quarry::Local::Database&>(pane.GetDatabaseView().GetDatabase());
    ASSERT_TRUE(FrameUntil([&] { return !database.IsSynchronising(); }));
    const std::string folder = mShared + "/My Samples/";
    std::filesystem::create_directories(folder);
    for (const char* name : {"Kick.wav", "Pad.aif"}) std::ofstream(folder + name) << "x";
    Quarry::Local::AddPath(database, Wide(folder).GetView());
    ASSERT_TRUE(FrameUntil([&] { return database.GetTable().GetRecordCount() == 2 && !database.IsSynchronising(); }));
    Settle();
    mSweep.All(pane);
    auto& impl = static_cast<Quarry::DatabaseViewImpl&>(pane.GetDatabaseView());
    impl.GetResultsPane().GetSelection().Retrieve(0u);
    Frame();
    GLX::Object& foreground = WindowOf(view).GetForeground();
    Quarry::DatabaseViewImpl::EditSelection(impl);
    Settle();
    mSweep.Popups(foreground);
    impl.ShowAddRecordForm(Vantor::Data::Dynamic());
    Settle();
    mSweep.Popups(foreground);
    Vantor::Data::Dynamic record;
    Quarry::SetMetaData(record, Quarry::DataType::kCString, Vantor::Key32("Name"), Vantor::CStringView("Kick", 4),
                        false);
    const Vantor::Key32 fields[] = {Vantor::Key32("Name")};
    Plexa::Nimbus::ShowMetaDataEditor(WindowOf(view), database, Vantor::ArrayViewOfType<const Vantor::Key32>(fields, 1),
                                      record, [](const Vantor::Data::Dynamic&) {});
    Settle();
    mSweep.Popups(foreground);
  }
  /// A modulator row of the footer: its popups and its context menu.
  void SweepModulatorRows(Plexa::MainViewImpl& view) {
    auto& page = static_cast<Editor::Editor&>(view.GetEditor());
    Sampler::AddModulator(page.GetSelection(), Sampler::kSrcVelocity, {});
    Settle();
    mSweep.All(page.GetMatrixView());
  }
  /// Both batch imports' wizards.
  void SweepImports(Plexa::MainViewImpl& view) {
    for (const BatchImport kind : {kImportREX, kImportLoopSuite}) {
      ShowBatchImportDialog(view, static_cast<Engine&>(view.GetModule()), kind);
      Settle();
      mSweep.Popups(WindowOf(view).GetForeground());
    }
  }
  /// Every window but the editor's: the script view's, the IDE console's.
  void SweepOtherWindows(Plexa::MainViewImpl& view) {
    for (unsigned int i = 0; i < GLX::Core::Desktop::GetNumWindow(); ++i) {
      GLX::Core::Window& window = GLX::Core::Desktop::GetWindow(i);
      if (&window == &view.GetWindow()) continue;
      ++otherWindows;
      mSweep.All(window.GetContent());
    }
  }

  /// Takes the misses noted since the last call, before the library that holds them may go.
  void Collect() {
    for (const std::string& miss : Plexa::Testing::ViewSweep::TakeMisses(Plexa::Testing::kUnusedStyleRows)) mMisses.insert(miss);
  }

  Plexa::Testing::ViewSweep mSweep{[this] { Frame(); }};
  std::set<std::string> mMisses;
  int otherWindows = 0;
  std::string mScripts;
};

TEST_F(EveryViewStyledTest, NoViewOfTheApplicationMissesAStyle) {
  UseTheTremoloScript();
  Plexa::MainViewImpl& view = OpenWithALoop();
  SweepSetup(view);
  SweepTargets(view);
  SweepPanes(view);
  SweepModulatorRows(view);
  SweepLocalLibrary(view);
  SweepImports(view);
  SweepOtherWindows(view);
  EXPECT_EQ(otherWindows, 1) << "the script view's";
  Collect();
  // The console comes with a restart of the editors, which ends the library and its record.
  ORV::global->EnableIDE(true);
  Plexa::MainViewImpl* restarted = nullptr;
  ASSERT_TRUE(FrameUntil([&] { return (restarted = FindView(0)) != nullptr; }));
  Settle();
  SweepOtherWindows(*restarted);
  Collect();
  // The restart that takes the console away runs before the test ends, which would leave it pending.
  const unsigned int withConsole = GLX::Core::Desktop::GetNumWindow();
  ORV::global->EnableIDE(false);
  ASSERT_TRUE(FrameUntil([&] { return GLX::Core::Desktop::GetNumWindow() < withConsole && FindView(0); }));
  EXPECT_GT(otherWindows, 2) << "the console's";
  EXPECT_GT(mSweep.popups, 40);
  EXPECT_GT(mSweep.contextMenus, 20);
  EXPECT_GT(mSweep.tabs, 5);
  EXPECT_EQ(std::vector<std::string>(mMisses.begin(), mMisses.end()), std::vector<std::string>());
}

TEST_F(EveryViewStyledTest, NoViewOfThePlugInMissesAStyle) {
  Vantor::System::kApplicationType = Vantor::System::kApplicationVST;
  Plexa::MainViewImpl& view = OpenWithALoop();
  SweepSetup(view);
  SweepPanes(view);
  Collect();
  EXPECT_GT(mSweep.popups, 40);
  EXPECT_EQ(std::vector<std::string>(mMisses.begin(), mMisses.end()), std::vector<std::string>());
}

/// The product's editors signed in to quarry-server, whose "Nimbus" namespace holds repositories for the
/// product: one outside any group, one in "Loops".
class SignedInViewStyledTest : public EveryViewStyledTest {
 protected:
  static constexpr std::uint32_t kDrums = 0x0A0B0F01u;

  static void SetUpTestSuite() {
    sServer = new Quarry::Testing::QuarryServer(
        {{kDrums, R"(<Schema><Properties name="Drums" relevance="Kerf" admin="9"/><Structure/></Schema>)"},
         {0x0A0B0F02u, R"(<Schema><Properties name="Bass" group="Loops" relevance="Kerf" admin="9"/><Structure/></Schema>)"}},
        "Nimbus");
  }
  static void TearDownTestSuite() {
    delete sServer;
    sServer = nullptr;
  }
  void SetUp() override {
    EveryViewStyledTest::SetUp();
    ASSERT_FALSE(sServer->GetHost().empty()) << "quarry-server and openssl run the tests' server";
    // Read by the shell library the first instance starts.
    setenv("KERF_SERVICE_SERVER", sServer->GetHost().c_str(), 1);
    setenv("KERF_SERVICE_PATH", "quarry/api.php", 1);
    setenv("KERF_SERVICE_CERTIFICATES", sServer->GetCertificate().c_str(), 1);
  }
  void TearDown() override {
    EveryViewStyledTest::TearDown();
    for (const char* name : {"KERF_SERVICE_SERVER", "KERF_SERVICE_PATH", "KERF_SERVICE_CERTIFICATES"}) unsetenv(name);
  }

  static inline Quarry::Testing::QuarryServer* sServer = nullptr;
};

TEST_F(SignedInViewStyledTest, NoViewOfThePaneSignedInToTheServerMissesAStyle) {
  Plexa::MainViewImpl& view = OpenWithALoop();
  ASSERT_TRUE(Quarry::Testing::SignInAs("admin@example.com", "secret09"));
  view.SelectSidePane(0);
  Quarry::View& pane = view.GetDatabaseView();
  pane.Open({Vantor::Key32(Plexa::Nimbus::kNamespace), Vantor::Key32(kDrums)});
  ASSERT_TRUE(FrameUntil([&] { return pane.GetRepository().second == Vantor::Key32(kDrums); }));
  ASSERT_TRUE(FrameUntil([&] { return !pane.GetDatabaseView().GetDatabase().IsSynchronising(); }));
  Settle();
  SweepPanes(view);
  Collect();
  EXPECT_GT(mSweep.popups, 40);
  EXPECT_EQ(std::vector<std::string>(mMisses.begin(), mMisses.end()), std::vector<std::string>());
}

}  // namespace
}  // namespace Kerf::Testing
