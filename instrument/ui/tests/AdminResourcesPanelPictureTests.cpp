/*
 * Draws one resources panel by itself, without the frame around it, and compares the picture with
 * a stored one. The frame is still needed behind it: SetUp builds the shop, hangs the frame in a
 * holder, selects the product there and then creates a separate panel on that frame. A test writes
 * a file, registers it with the frame through SetLocal, and Draw updates and lays out the panel
 * before rendering. TearDown drops the objects from the window inwards, users before what they
 * use.
 */
#include "instrument/ui/AdminResourcesPanel.h"

#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Window.h"
#include "framework/gui/tree/tests/QuietWindow.h"
#include "instrument/ui/Shop.h"
#include "instrument/ui/tests/AdminPanelTesting.h"
#include "instrument/ui/tests/ShellPictureTest.h"
#include "services/quarry/Session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The resources panel as the admin sheet draws it, by the OpenGL renderer
// under Xvfb on both paths: previewing a cover image, then a description's
// markup. Compared with tests/data/admin-resources-*.ppm;
// KERF_UPDATE_REFERENCES=1 writes those instead.

namespace Plexa::Nimbus {
namespace {

namespace GLX = Vantor::GLX;

constexpr int kWidth = 500, kHeight = 300;

class ResourcesPanelPictureTest : public Plexa::Testing::ShellPictureTest {
 protected:
  ResourcesPanelPictureTest() : ShellPictureTest(kWidth, kHeight) {}
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    OpenDrawing();
    // Returning from OpenDrawing does not end SetUp, so a skip raised there is checked for before
    // anything is built.
    if (IsSkipped()) return;
    mSession = &Quarry::Session::Aquire(false);
    mProducts = new (Vantor::Heap{}) Testing::RecordingCloud(Testing::kAdminPanelProducts, 11);
    mContent = new (Vantor::Heap{}) Testing::RecordingCloud(Testing::kAdminPanelContent, 12);
    Testing::AddProduct(*mProducts, {1, "Foo", "FooVol", Testing::Entries({77})});
    mShop = new (Vantor::Heap{})
        Shop(*mProducts, *mContent, *Quarry::Database::GetColumnByID(mContent->GetTable(), kVolume));
    mFrame = &static_cast<Admin&>(mShop->CreateBuilder());
    mHolder = new (Vantor::Heap{}) GLX::Testing::Holder();
    mFrame->SetParent(*mHolder);
    {
      // The context has to live while the tree is visited; the braces end it before the selection
      // is sent.
      const GLX::Core::Context access;
      GLX::Core::Object::Internal::Visit(*mHolder);
    }
    auto& view = static_cast<Quarry::DatabaseViewImpl&>(mFrame->GetDatabaseView());
    GLX::Event select(GLX::MsgID::kListSelect);
    Vantor::Data::Detail::Setter<unsigned int>::Set(select, GLX::Property::kIndex, 0);
    Vantor::Data::Detail::Setter<bool>::Set(select, GLX::Property::kState, true);
    view.GetResultsPane().GetList().Emit(select);
    // The product added with 1 has the ID 1001, and SetLocal stores its paths under that number.
    // Another selection would leave the panel without the test's files.
    ASSERT_EQ(mFrame->GetSelectedProduct(), 1001u);
    // The panel alone, at the size of the picture, in the frame's panel style.
    mPanel = new (Vantor::Heap{}) Admin::ResourcesPanel(*mFrame);
    mPanel->SetStyle(mFrame->GetPanelStyle());
    // The size is set by hand so that the panel fills the picture exactly.
    mPanel->GetLayoutData().measured_size = {kWidth, kHeight};
    mWindow = new (Vantor::Heap{}) GLX::Testing::QuietWindow();
    mWindow->SetContent(*mPanel);
  }
  void TearDown() override {
    mWindow = nullptr;
    // The panel was built on the frame, so it goes first; the frame then leaves its holder before
    // the holder is dropped.
    mPanel = nullptr;
    // Null when SetUp was skipped, since TearDown runs then too.
    if (mFrame.Get()) mFrame->Detach();
    mFrame = nullptr;
    mHolder = nullptr;
    mShop = nullptr;
    mContent = nullptr;
    mProducts = nullptr;
    mSession = nullptr;
    CloseDrawing();
    ShellTest::TearDown();
  }

  void Visit() { Lay(*mPanel); }
  Picture Draw() {
    // The test has changed the frame's local path since the panel was built, so the panel reads
    // its bytes again before the layout.
    mPanel->Update();
    Visit();
    return DrawRoot(*mPanel);
  }
  void Compare(const Picture& drawn, const std::string& name) { ComparePPM(drawn, name); }
  /// A local file of the test for resource.
  void SetLocal(const Descriptor& resource, const std::string& name, const std::string& bytes) {
    const std::string path = mHome + "/" + name;
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the path is registered.
    std::ofstream(path, std::ios::binary) << bytes;
    mFrame->SetLocal(1001, resource.GetKey(), Testing::Wide(path).GetView());
  }
  // A file that cannot be opened reads as an empty string; the failure then shows in the picture.
  static std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  Vantor::Reference<Quarry::Session, false> mSession;
  Vantor::Reference<Testing::RecordingCloud, false> mProducts;
  Vantor::Reference<Testing::RecordingCloud, false> mContent;
  Vantor::Reference<Shop, false> mShop;
  Vantor::Reference<GLX::Object, false> mHolder;
  Vantor::Reference<Admin, false> mFrame;
  Vantor::Reference<Admin::ResourcesPanel, false> mPanel;
  Vantor::Reference<GLX::Core::Window, false> mWindow;
};

TEST_P(ResourcesPanelPictureTest, ACoverPreviewsAsItsImage) {
  const GLX::AnimationScope still;
  // A new panel starts on the cover's local side, so no button has to be pressed first.
  SetLocal(kCoverArt, "cover.png", ReadFile(std::string(PLEXA_RESOURCE_DIR) + "/images.png"));
  Compare(Draw(), "admin-resources-cover");
}

TEST_P(ResourcesPanelPictureTest, ADescriptionPreviewsAsItsMarkup) {
  const GLX::AnimationScope still;
  SetLocal(kDescription, "description.txt",
           "#Strong Foo Drums\n#Emphasis Every loop comes sliced, at its own tempo.\n");
  GLX::Event press(GLX::MsgID::kMouseDown);
  // Index 3 is the description, after cover, background and summary.
  mPanel->GetResourceButton(3).Emit(press);
  Compare(Draw(), "admin-resources-description");
}

// Both tests run once for each drawing path, and the path's name ends the test's name.
INSTANTIATE_TEST_SUITE_P(BothPaths, ResourcesPanelPictureTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& path) {
                           return std::string(path.param ? "Shaders" : "FixedFunction");
                         });

}  // namespace
}  // namespace Plexa::Nimbus
