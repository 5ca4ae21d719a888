#include "instrument/ui/Local.h"

#include "audio/dsp/Library.h"
#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/tree/Window.h"
#include "framework/gui/tree/tests/QuietWindow.h"
#include "instrument/engine/tests/EngineTesting.h"
#include "instrument/engine/tests/HostedNetwork.h"
#include "instrument/ui/MainView.h"
#include "instrument/ui/Styles.h"
#include "instrument/ui/tests/ModuleView.h"
#include "instrument/ui/tests/ShellPictureTest.h"
#include "instrument/ui/tests/ViewManagerTesting.h"
#include "services/quarry/Cloud.h"
#include "services/quarry/LocalDatabase.h"
#include "services/quarry/Session.h"
#include "services/quarry/View.h"
#include "shell/tether/Account.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

// The "Nimbus" pane as the framework's sheet draws it, by the OpenGL
// renderer under Xvfb on both paths: the local library of a folder of the
// user's, listed after its rescan, with a start bar and the bar of a paused
// download in its info bar. Compared with tests/data/nimbus-pane-*.ppm;
// KERF_UPDATE_REFERENCES=1 writes those instead.

namespace Plexa::Nimbus {
namespace {

namespace GLX = Vantor::GLX;

constexpr int kWidth = 240, kHeight = 320;
constexpr Vantor::Key32 kPack{"Pack"};

constexpr char kSchema[] = R"(<Schema><Properties name="Samples" types="wav;kf;txt" extensions="local"
relevance="PaneTest"/><Structure><CString id="Name"/><CString id="Path" flags="internal"/><Enum id="FileType"/>
<CString id="Category"/><Tags id="Tags"/></Structure></Schema>)";

using GLX::Testing::QuietWindow;
using Plexa::Testing::ModuleView;

class NimbusPanePictureTest : public Plexa::Testing::ShellPictureTest {
 protected:
  NimbusPanePictureTest() : ShellPictureTest(kWidth, kHeight) {}
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    char pattern[] = "/tmp/kerf-pane-shared-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mShared = pattern;
    setenv("KERF_FOLDER_SHARED_DATA", (mShared + "/").c_str(), 1);
    OpenDrawing();
    if (IsSkipped()) return;
    StoreSheetScaleOne(mClass);
    mStyles = &Styles::Aquire(mClass);
    mNetwork.emplace();
    mSession = &Quarry::Session::Aquire(false);
    RegisterLocal({Vantor::WString(L"wav"), Vantor::WString(L"kf")});
    const std::string schema(kSchema);
    ASSERT_TRUE(InstallSchema(Vantor::Key32(1u), {reinterpret_cast<const unsigned char*>(schema.data()),
                                                  static_cast<unsigned int>(schema.size())}));
    Testing::SignInLocally(77);
  }
  void TearDown() override {
    mWindow = nullptr;
    mStore = nullptr;
    mMain = nullptr;
    mSession = nullptr;
    mNetwork.reset();
    mStyles = nullptr;
    CloseDrawing();
    ShellTest::TearDown();
    unsetenv("KERF_FOLDER_SHARED_DATA");
    std::error_code ignored;
    if (!mShared.empty()) std::filesystem::remove_all(mShared, ignored);
  }

  void Visit() { Lay(*mMain); }
  Picture Draw() {
    Visit();
    return DrawRoot(*mMain);
  }
  void Compare(const Picture& drawn, const std::string& name) { ComparePPM(drawn, name); }
  /// The pane on the local repository in a window, laid out once.
  void ShowPane() {
    Engine::Module& module = mNetwork->Attach(new (Vantor::Heap{}) Engine::Testing::TestEngine(*mNetwork->network));
    mMain = new (Vantor::Heap{}) ModuleView(module);
    mMain->SetAxis(true, false, false, false);
    mMain->GetLayoutData().measured_size = {kWidth, kHeight};
    mStore = Quarry::View::Create(Vantor::Key32("PaneTest"),
                                  {Vantor::Key32(Quarry::Local::kNamespace), Vantor::Key32(1u)},
                                  mStyles->Get(StyleID::kNimbus))
                 .Get();
    mStore->SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
    mStore->SetParent(*mMain);
    mWindow = new (Vantor::Heap{}) QuietWindow();
    mWindow->SetContent(*mMain);
    Visit();
  }
  /// The local view manager the extension put into the database view.
  Local::ViewManager* FindManager(Quarry::DatabaseView& view) {
    for (GLX::Object* child : Testing::ChildrenOf(view.GetClientArea(Quarry::DatabaseView::kHeaderArea)))
      if (child->IsA<Local::ViewManager>()) return static_cast<Local::ViewManager*>(child);
    return nullptr;
  }

  std::string mShared;
  Engine::Class mClass{0x5A5Au, L"PaneTest", Vantor::Key32("PaneTest"), 1u, 1u, L"pnt"};
  Vantor::Reference<Styles, false> mStyles;
  std::optional<Engine::Testing::HostedNetwork> mNetwork;
  Vantor::Reference<Quarry::Session, false> mSession;
  Vantor::Reference<MainView, false> mMain;
  Vantor::Reference<Quarry::View, false> mStore;
  Vantor::Reference<GLX::Core::Window, false> mWindow;
};

TEST_P(NimbusPanePictureTest, TheLocalLibraryListsTheFolderUnderAStartBarAndADownloadBar) {
  const GLX::AnimationScope still;
  const std::string folder = mHome + "/Samples/";
  std::filesystem::create_directories(folder);
  for (const char* name : {"Kick.wav", "Loop 120.wav", "Snare.wav", "notes.txt"}) std::ofstream(folder + name) << "x";
  Testing::WritePausedDownload(ProductFolder() + "downloads/", "127.0.0.1:9/packs/drums.sndpak", kPack.GetValue());

  ShowPane();
  Quarry::Database& database = mStore->GetDatabaseView().GetDatabase();
  ASSERT_TRUE(database.IsA<Quarry::Local::Database>());
  ASSERT_TRUE(TickUntil([&] { return !database.IsSynchronising(); }));
  Quarry::Local::AddPath(static_cast<Quarry::Local::Database&>(database), Wide(folder).GetView());
  ASSERT_TRUE(TickUntil([&] { return database.GetTable().GetRecordCount() == 4 && !database.IsSynchronising(); }))
      << database.GetTable().GetRecordCount() << " rows, folders "
      << static_cast<Quarry::Local::Database&>(database).GetPaths().GetSize() << " sync " << database.IsSynchronising()
      << " same " << (&database == &mSession->Retrieve(Vantor::Key32(Quarry::Local::kNamespace), Vantor::Key32(1u)));
  Visit();

  Quarry::DatabaseView& view = mStore->GetDatabaseView();
  Local::ViewManager* manager = FindManager(view);
  ASSERT_NE(manager, nullptr);
  manager->RegisterDownloadClass(
      kPack, [](Vantor::Key32, Vantor::CStringView, Vantor::Array<unsigned char>&) { return true; },
      [](ORV::DownloadManager::Item&, const Vantor::WString&, float&) { return true; },
      [](ORV::DownloadManager::Item&) {});
  manager->QueueDownload("127.0.0.1:9/packs/keys.sndpak", kPack, {});
  manager->OnClock(0);
  EXPECT_EQ(database.GetTable().GetContent().GetIndices().GetSize(), 3u) << "notes.txt is not listed";
  Compare(Draw(), "nimbus-pane");
}

// Signed out, the pane's grey, the Login button and one line above it: what
// signing in gives, or that the server ended the sign-in. The sheet's own
// line used to stay under the second, and neither could be read. The test
// of the second path, run in the first's process, used to find the first's
// ended sign-in still remembered, and its signed-out picture was written so.
TEST_P(NimbusPanePictureTest, SignedOutOneLineStandsAboveTheLoginButton) {
  const GLX::AnimationScope still;
  std::vector<Picture> drawn;
  for (const bool ended : {false, true}) {
    SCOPED_TRACE(ended ? "the sign-in ended" : "signed out");
    tether::Detail::ForgetSignIn();
    if (ended) Quarry::Cloud::EndSignIn();
    ShowPane();
    ASSERT_EQ(mStore->GetDatabaseView().GetDatabase().GetTable().GetRecordCount(), 0u) << "the null database";
    drawn.push_back(Draw());
    Compare(drawn.back(), ended ? "nimbus-pane-sign-in-ended" : "nimbus-pane-signed-out");
  }
  EXPECT_NE(drawn[0].bytes, drawn[1].bytes) << "the two lines are drawn alike";
}

INSTANTIATE_TEST_SUITE_P(BothPaths, NimbusPanePictureTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& path) {
                           return std::string(path.param ? "Shaders" : "FixedFunction");
                         });

}  // namespace
}  // namespace Plexa::Nimbus
