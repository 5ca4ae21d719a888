#pragma once

#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/widgets/Vector.h"
#include "framework/system/linux/View.h"
#include "framework/system/tests/PrivateServer.h"
#include "instrument/ui/FileBrowser.h"
#include "product/app/tests/MainViewTesting.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace Kerf::Testing {

namespace GLX = Vantor::GLX;

inline std::wstring Str(const Vantor::WString& text) { return std::wstring(text.GetData(), text.GetSize()); }

/// The product on an X server of the test's own: keys go to the focused window
/// and a pointer moved beside it would hover over the editor, so copies of the
/// test beside it touch nothing of it. Skips without Xvfb.
class MainViewOnOwnServerTest : public MainViewTest {
 protected:
  void SetUp() override {
    mServer = std::make_unique<Vantor::System::Linux::PrivateServer>();
    MainViewTest::SetUp();
    if (IsSkipped()) return;
    if (!mServer->IsRunning()) GTEST_SKIP() << "no Xvfb to run a server of the test's own";
  }

  void TearDown() override {
    MainViewTest::TearDown();
    mServer.reset();
  }

  /// Kerf and its editor window, laid out.
  void OpenEditorWindow() {
    mKerf = &OpenKerf();
    mView = &OpenEditor();
    // The application's first start shows Setup over the window, which would take the clicks.
    mView->GetPrefsDialog().Hide();
    ASSERT_TRUE(FrameUntil([&] { return mView->GetSize().width > 0; }));
  }

  std::unique_ptr<Vantor::System::Linux::PrivateServer> mServer;
  Plexa::Instance* mKerf = nullptr;
  Plexa::MainViewImpl* mView = nullptr;
};

/// The product's editor window on an X server of the test's own, played by
/// xdotool. Skips without Xvfb or xdotool.
class MainViewOnXServerTest : public MainViewOnOwnServerTest {
 protected:
  void SetUp() override {
    MainViewOnOwnServerTest::SetUp();
    if (IsSkipped()) return;
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    OpenEditorWindow();
  }

  std::string WindowId() {
    auto& window = static_cast<GLX::Window&>(mView->GetWindow());
    return std::to_string(
        static_cast<Vantor::System::Linux::View*>(window.GetPlatformWindow().GetSystemWindow())->GetXWindow());
  }
  /// Runs xdotool on the focused editor window, then a few frames.
  void XDoTool(const std::string& arguments) {
    const std::string id = WindowId();
    ORV::Testing::RunTool("xdotool windowfocus --sync " + id + " " + arguments);
    for (int i = 0; i < 10; ++i) Frame();
  }
  /// Holds keys (xdotool's names) for seconds with the server's auto-repeat on.
  void Hold(const std::string& keys, double seconds) {
    ORV::Testing::RunTool("xset r on; xset r rate 150 40");
    XDoTool("keydown " + keys + " sleep " + std::to_string(seconds) + " keyup " + keys);
  }

  /// The browser on folder, its rows laid out.
  void Browse(const std::string& folder) {
    const GLX::AnimationScope still;
    mView->SelectSidePane(1);
    mView->GetFileBrowser().Open(Wide(folder).GetView(), false);
    ASSERT_TRUE(FrameUntil([&] { return mView->GetFileBrowser().GetDirectory().GetPosition().x == 0; }));
  }
  /// The browser's row object of index while it shows; null otherwise.
  GLX::Object* RowObject(unsigned int index) { return RowOf(mView->GetFileBrowser().GetDirectory().GetList(), index); }
  /// The row object of index in list while it shows; null otherwise.
  static GLX::Object* RowOf(GLX::Vector& list, unsigned int index) {
    for (GLX::Core::Object* child = list.GetFirst(); child; child = child->GetNext())
      if (list.OnGetIndex(static_cast<GLX::Object&>(*child)) == index) return static_cast<GLX::Object*>(child);
    return nullptr;
  }
  /// Double-clicks row index where it is in the window.
  void DoubleClickRow(unsigned int index) {
    GLX::Object* row = nullptr;
    ASSERT_TRUE(FrameUntil([&] { return (row = RowObject(index)) != nullptr; }));
    ClickOn(*row, 2);
  }
  /// Clicks object count times (80 ms apart) where PointAt puts the
  /// pointer, then runs a few frames.
  void ClickOn(GLX::Object& object, int count = 1, GLX::Point at = {0.5f, 0.5f}) {
    PointAt(object, at);
    ORV::Testing::RunTool("xdotool click --repeat " + std::to_string(count) + " --delay 80 1");
    for (int i = 0; i < 20; ++i) Frame();
  }
  /// Moves the pointer over object, at the fraction at of its width and
  /// height, and waits for the window to see it there.
  void PointAt(GLX::Object& object, GLX::Point at = {0.5f, 0.5f}) {
    const GLX::Rect rect = GLX::GetAbsRect(object);
    MoveTo(static_cast<int>(rect.x + rect.width * at.x), static_cast<int>(rect.y + rect.height * at.y));
  }
  /// Moves the pointer to (x, y) of the window and waits for the window to see it there.
  void MoveTo(int x, int y) {
    ORV::Testing::RunTool("xdotool mousemove --window " + WindowId() + " " + std::to_string(x) + " " +
                          std::to_string(y));
    ASSERT_TRUE(FrameUntil([&] {
      const GLX::Point& mouse = mView->GetWindow().GetMousePosition();
      return mouse.x == x && mouse.y == y;
    })) << x
        << ", " << y;
  }
  std::vector<std::wstring> Rows() const {
    std::vector<std::wstring> rows;
    for (const Plexa::FileBrowser::Item& item : mView->GetFileBrowser().GetDirectory().GetItems())
      rows.push_back(Str(item.name));
    return rows;
  }
};

}  // namespace Kerf::Testing
