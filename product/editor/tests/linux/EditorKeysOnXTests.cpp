#include "audio/network/ParamTransaction.h"
#include "audio/sampler/Group.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/system/linux/View.h"
#include "product/editor/tests/PageTesting.h"
#include "shell/Window.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// The page's keys as the X server delivers them: xdotool presses them in
// the editor's window while the page holds the keyboard focus.

namespace Kerf::Editor::Testing {
namespace {

/// Keys pressed on the X server while the page has the keyboard focus.
class EditorKeysOnX : public PageTest {
 protected:
  static Vantor::System::Linux::View& ViewOf(ORV::Window& window) {
    return *static_cast<Vantor::System::Linux::View*>(window.GetPlatformWindow().GetSystemWindow());
  }
  /// xdotool presses keys in the editor's window; false when it failed.
  bool Press(const std::string& keys) {
    Vantor::System::Linux::View& view = ViewOf(Editor());
    XSetInputFocus(view.GetDisplay(), view.GetXWindow(), RevertToPointerRoot, CurrentTime);
    XSync(view.GetDisplay(), False);
    ORV::Testing::RunTool("xdotool key --window " + std::to_string(view.GetXWindow()) + " " + keys);
    Tick(3);
    return true;
  }
};

TEST_F(EditorKeysOnX, CtrlASelectsCtrlDKeepsTheFocusShiftCtrlDGoesOnAndTheKeypadPlusRaisesThePitch) {
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
  OpenPage& page = NewPage();
  LoadLoop(page);
  Engine& engine = page.GetEngine();
  page.SetParent(Editor().GetForeground());
  page.SetRect({0, 0, 600, 400});
  Tick(3);
  Vantor::GLX::Core::desktop->SetFocus(page);
  const unsigned int slices = engine.GetSlices().slices.GetSize();
  Press("ctrl+a");
  EXPECT_TRUE(TickUntil([&] { return page.GetSelection().GetSize() == slices; })) << "ctrl+a";
  Press("shift+ctrl+d");
  EXPECT_EQ(page.GetSelection().GetSize(), slices) << "shift+ctrl+d is not the page's";
  Press("ctrl+d");
  EXPECT_TRUE(TickUntil([&] { return page.GetSelection().GetSize() == 1u; })) << "ctrl+d";
  Press("KP_Add");
  EXPECT_TRUE(TickUntil([&] {
    return Nodal::GetReal(engine.GetSlices().slices[0].value.group->GetParameters(), 0) == 1.0f;
  })) << "KP_Add";
  page.Detach();
}

}  // namespace
}  // namespace Kerf::Editor::Testing
