/*
 * Checks that a script's view window opens on the tick after the page gets a window and goes when
 * the page is detached. The fixture copies the tremolo example into a fresh folder and names its
 * program in the environment before the base set-up runs. The test then puts the page in a window
 * and counts its script views around each tick.
 */
#include "product/editor/tests/PageTesting.h"

#include "framework/core/NullInstance.h"
#include "framework/gui/widgets/Window.h"
#include "framework/system/Library.h"
#include "framework/system/Window.h"
#include "product/editor/Script.h"
#include "product/editor/ScriptView.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// The page with the tremolo example as the user's script: its view's
// window comes and goes with the page's own window.

namespace Kerf::Editor::Testing {
namespace {

class ScriptPageTest : public PageTest {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's final name over the six X's, so this is a writable array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/kerf-script-page-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mFolder = pattern;
    for (const auto& file : std::filesystem::directory_iterator(KERF_SCRIPT_EXAMPLES "/tremolo"))
      std::filesystem::copy_file(file.path(), mFolder + "/" + file.path().filename().string());
    setenv(kScriptVariable, (mFolder + "/program.txt").c_str(), 1);
    PageTest::SetUp();
  }
  void TearDown() override {
    // The GUI window was built on the platform window, so it is let go first, and both before the
    // base class tears down.
    mWindow = nullptr;
    mPlatform = nullptr;
    PageTest::TearDown();
    unsetenv(kScriptVariable);
    std::error_code ignored;
    // The name stays empty when mkdtemp failed, and the error code overload keeps a failed removal
    // from throwing.
    if (!mFolder.empty()) std::filesystem::remove_all(mFolder, ignored);
  }

  /// page shown as the content of a window of its own.
  void Show(OpenPage& page) {
    mPlatform = Vantor::System::Window::Create(Vantor::System::kWindowStyleTitled | Vantor::System::kWindowStyleResizable,
                                               false)
                    .Get();
    mWindow = new (Vantor::Heap{})
        Vantor::GLX::Window(*mPlatform, *Vantor::Detail::NullInstance<Vantor::System::Window>::instance);
    mWindow->SetContent(page);
  }

  std::string mFolder;
  Vantor::Reference<Vantor::System::Window, false> mPlatform;
  Vantor::Reference<Vantor::GLX::Window, false> mWindow;
};

TEST_F(ScriptPageTest, ThePagesWindowOpensTheViewsWindowAndTakesItAlong) {
  OpenPage& page = NewPage();
  Vantor::System::TickMainTimer();
  ASSERT_NE(GetScript(page.GetEngine()), nullptr) << "from the first tick on";
  EXPECT_EQ(page.GetScriptViews().GetSize(), 0u) << "no window, no view";
  Show(page);
  EXPECT_EQ(page.GetScriptViews().GetSize(), 0u) << "the page's window shows first";
  Vantor::System::TickMainTimer();
  ASSERT_EQ(page.GetScriptViews().GetSize(), 1u);
  const ScriptView& view = *page.GetScriptViews()[0];
  EXPECT_EQ(Narrow(view.GetTitle()), "Tremolo");
  EXPECT_NE(view.GetWindow(), nullptr);
  page.Detach();
  EXPECT_EQ(page.GetScriptViews().GetSize(), 0u) << "the view's window goes with the page's";
}

}  // namespace
}  // namespace Kerf::Editor::Testing
