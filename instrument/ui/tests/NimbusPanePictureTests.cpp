#include "instrument/ui/Local.h"

#include "audio/dsp/Library.h"
#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/gui/tree/Window.h"
#include "framework/gui/tree/tests/QuietWindow.h"
#include "framework/testing/picture/PictureRenderer.h"
#include "instrument/engine/tests/EngineTesting.h"
#include "instrument/engine/tests/HostedNetwork.h"
#include "instrument/ui/MainView.h"
#include "instrument/ui/Styles.h"
#include "instrument/ui/tests/ModuleView.h"
#include "instrument/ui/tests/ViewManagerTesting.h"
#include "services/quarry/LocalDatabase.h"
#include "services/quarry/Session.h"
#include "services/quarry/View.h"
#include "shell/GlobalSettings.h"
#include "shell/InterfaceSettings.h"
#include "shell/tests/ShellFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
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
using Vantor::System::Common::Testing::Picture;

constexpr int kWidth = 240, kHeight = 320;
/// Text edges may round a level either way on llvmpipe.
constexpr int kTolerance = 3;
constexpr Vantor::Key32 kPack{"Pack"};

constexpr char kSchema[] = R"(<Schema><Properties name="Samples" types="wav;kf;txt" extensions="local"
relevance="PaneTest"/><Structure><CString id="Name"/><CString id="Path" flags="internal"/><Enum id="FileType"/>
<CString id="Category"/><Tags id="Tags"/></Structure></Schema>)";

using GLX::Testing::QuietWindow;
using Plexa::Testing::ModuleView;

class NimbusPanePictureTest : public ORV::Testing::ShellTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    char pattern[] = "/tmp/kerf-pane-shared-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mShared = pattern;
    setenv("KERF_FOLDER_SHARED_DATA", (mShared + "/").c_str(), 1);
    ShellTest::SetUp();
    mDrawing.emplace(GetParam());
    if (!mDrawing->Started()) GTEST_SKIP() << "no OpenGL renderer on that path";
    Open();
    GLX::Core::Desktop::Aquire(ORV::global->GetResourcePool(), mDrawing->Get());
    mGui = &GLX::AquireLibrary(ORV::global->GetResourcePool(), {});
    if (mGui->GetMaxDensityFactor() != 1) GTEST_SKIP() << "the pictures are drawn at display scale 1";
    // The views' sheet at scale 1, as the framework's own host shows it.
    unsigned char scale[4];
    const float one = 1.0f;
    std::memcpy(scale, &one, 4);
    ORV::StoreSetting(ORV::global->GetSettings(), ORV::StyleSheetScaleKey(mClass.GetID()),
                      Vantor::Array<unsigned char>({scale, 4u}));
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
    mGui = nullptr;
    CloseAll();
    mDrawing.reset();
    ShellTest::TearDown();
    unsetenv("KERF_FOLDER_SHARED_DATA");
    std::error_code ignored;
    if (!mShared.empty()) std::filesystem::remove_all(mShared, ignored);
  }

  void Visit() {
    const GLX::Core::Context access;
    for (int pass = 0; pass < 3; ++pass) {
      mMain->SetRect({0, 0, kWidth, kHeight});
      GLX::Core::Object::Internal::Visit(*mMain);
    }
  }
  Picture Draw() {
    Visit();
    return mDrawing->Draw(kWidth, kHeight, {0, 0, 0, 1}, [&](Vantor::System::Canvas& canvas) {
      GLX::Core::Matrix matrix;
      matrix.canvas = &canvas;
      matrix.clip[2] = kWidth;
      matrix.clip[3] = kHeight;
      mMain->GetRenderer().OnDraw(matrix, *mMain, true);
    });
  }
  void Compare(const Picture& drawn, const std::string& name) {
    using namespace Vantor::System::Common::Testing;
    ASSERT_EQ(drawn.width, kWidth) << "the canvas could not be read";
    const std::string path =
        std::string(PLEXA_UI_TEST_DATA) + "/" + name + (GetParam() ? "-shaders.ppm" : "-fixed.ppm");
    if (const char* update = std::getenv("KERF_UPDATE_REFERENCES"); update && std::string(update) == "1") {
      std::ofstream out(path, std::ios::binary);
      out << "P6\n" << drawn.width << " " << drawn.height << "\n255\n";
      out.write(reinterpret_cast<const char*>(drawn.bytes.data()), static_cast<std::streamsize>(drawn.bytes.size()));
    }
    const Picture reference = ReadPPM(path);
    ASSERT_GT(reference.width, 0) << "no reference " << path << ": run with KERF_UPDATE_REFERENCES=1";
    const std::vector<std::string> differences = Differences(drawn, reference, kTolerance);
    std::string lines;
    for (const std::string& line : differences) lines += line + "\n";
    EXPECT_TRUE(differences.empty()) << differences.size() << " pixels differ\n" << lines;
  }
  /// The local view manager the extension put into the database view.
  Local::ViewManager* FindManager(Quarry::DatabaseView& view) {
    for (GLX::Object* child : Testing::ChildrenOf(view.GetClientArea(Quarry::DatabaseView::kHeaderArea)))
      if (child->IsA<Local::ViewManager>()) return static_cast<Local::ViewManager*>(child);
    return nullptr;
  }

  std::string mShared;
  std::optional<Vantor::System::Common::Testing::PictureRenderer> mDrawing;
  Vantor::Reference<GLX::Library, false> mGui;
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

  Engine::Module& module = mNetwork->Attach(new (Vantor::Heap{}) Engine::Testing::TestEngine(*mNetwork->network));
  mMain = new (Vantor::Heap{}) ModuleView(module);
  mMain->SetAxis(true, false, false, false);
  mMain->GetLayoutData().measured_size = {kWidth, kHeight};
  mStore =
      Quarry::View::Create(Vantor::Key32("PaneTest"), {Vantor::Key32(Quarry::Local::kNamespace), Vantor::Key32(1u)},
                           mStyles->Get(StyleID::kNimbus))
          .Get();
  mStore->SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  mStore->SetParent(*mMain);
  mWindow = new (Vantor::Heap{}) QuietWindow();
  mWindow->SetContent(*mMain);
  Visit();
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

INSTANTIATE_TEST_SUITE_P(BothPaths, NimbusPanePictureTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& path) {
                           return std::string(path.param ? "Shaders" : "FixedFunction");
                         });

}  // namespace
}  // namespace Plexa::Nimbus
