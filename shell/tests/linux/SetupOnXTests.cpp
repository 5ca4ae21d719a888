#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/system/linux/View.h"
#include "framework/system/tests/PrivateServer.h"
#include "shell/GraphicsDialog.h"
#include "shell/InterfaceSettings.h"
#include "shell/PrefsDialog.h"
#include "shell/tests/EditorFixture.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

// The Setup dialog in an editor on an X server of the test's own: xdotool
// clicks through its interface size, xwininfo sees the editor come back, and
// Python reads what reached the settings file.

namespace ORV {
namespace {

using namespace Vantor;

class SetupOnXTest : public Testing::EditorTest {
 protected:
  void SetUp() override {
    mServer = std::make_unique<System::Linux::PrivateServer>();
    EditorTest::SetUp();
    if (!mServer->IsRunning()) GTEST_SKIP() << "no Xvfb to run a server of the test's own";
  }
  void TearDown() override {
    mDialog = nullptr;
    EditorTest::TearDown();
    mServer.reset();
  }

  static System::Linux::View& ViewOf(Window& window) {
    return *static_cast<System::Linux::View*>(window.GetPlatformWindow().GetSystemWindow());
  }
  static std::string Id(Window& window) { return std::to_string(ViewOf(window).GetXWindow()); }

  /// Setup with the interface page over the open editor, shown by its first frame.
  PrefsDialog& OpenSetup(Testing::TestInstance& instance) {
    mDialog = new (Heap{}) PrefsDialog(Editor().GetForeground(), instance);
    AddGraphicsDialog(*mDialog, false);
    Tick(3);
    return *mDialog;
  }
  /// A click of button (1 left, 3 right) at the centre of object, through the X server.
  void Click(GLX::Object& object, int button = 1) {
    const GLX::Rect rect = GLX::GetAbsRect(object);
    const auto window = Editor().GetRect();
    const int x = window.x + static_cast<int>(std::lround(rect.x + rect.width / 2));
    const int y = window.y + static_cast<int>(std::lround(rect.y + rect.height / 2));
    XSync(ViewOf(Editor()).GetDisplay(), False);
    Testing::RunTool("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click " +
                     std::to_string(button));
  }
  /// The 16 bytes after the little-endian key in the settings file, as hex;
  /// "absent" without the key.
  std::string StoredAfterKey(std::uint32_t key) {
    return Testing::RunPython(
        "import struct, sys\n"
        "data = open(sys.argv[1], 'rb').read()\n"
        "at = data.find(struct.pack('<I', int(sys.argv[2])))\n"
        "print('absent' if at < 0 else data[at + 4:at + 20].hex(' '))\n",
        PrefsPath() + " " + std::to_string(key));
  }

  Reference<PrefsDialog, false> mDialog;

 private:
  std::unique_ptr<System::Linux::PrivateServer> mServer;
};

TEST_F(SetupOnXTest, SetupOpensAloneAtAFirstStandaloneStartAndOnlyALeftClickOnOKClosesIt) {
  Testing::TestInstance& instance = StartHost({600, 500});
  OpenEditor();
  PrefsDialog& dialog = OpenSetup(instance);
  EXPECT_TRUE(dialog.IsVisible());
  ASSERT_TRUE(TickUntil([&] { return dialog.GetOKButton().GetSize().width > 0; }));
  Click(dialog.GetOKButton(), 3);
  Tick(10);
  EXPECT_TRUE(dialog.IsVisible()) << "a right click does nothing";
  Click(dialog.GetOKButton());
  EXPECT_TRUE(TickUntil([&] { return !dialog.IsVisible(); }));
}

TEST_F(SetupOnXTest, ChoosingLargeStoresItForTheApplicationAndRestartsTheEditorOnce) {
  Testing::TestInstance& instance = StartHost({600, 500});
  OpenEditor();
  PrefsDialog& dialog = OpenSetup(instance);
  auto& page = static_cast<GraphicsDialog&>(dialog.GetTabs().GetPages().GetItem(0));
  EXPECT_EQ(GLX::GetText(page.GetSizeRow().value, Key32()), WString(L"Medium")) << "nothing stored";
  ASSERT_TRUE(TickUntil([&] { return page.GetSizeRow().GetSize().width > 0; }));
  const unsigned int openings = instance.viewsMade;
  Click(page.GetSizeRow());
  GLX::Object* menu = nullptr;
  ASSERT_TRUE(TickUntil([&] {
    menu = Data::Detail::Setter<GLX::Object>::Get(page.GetSizeRow(), GLX::Property::kMenu);
    return menu && menu->HasWindow();
  })) << "the sizes open";
  // The third entry, "Large", found by its text.
  GLX::Object* large = nullptr;
  std::function<void(GLX::Object&)> find = [&](GLX::Object& object) {
    for (GLX::Core::Object* child = object.GetLast(); child; child = child->GetPrevious()) {
      auto& entry = static_cast<GLX::Object&>(*child);
      if (GLX::GetText(entry, Key32()) == WString(L"Large")) large = &entry;
      find(entry);
    }
  };
  find(*menu);
  ASSERT_NE(large, nullptr);
  ASSERT_TRUE(TickUntil([&] { return large->GetSize().height > 0; }));
  // The restart ends this GUI library, and the dialog with it.
  mDialog = nullptr;
  Click(*large);
  ASSERT_TRUE(TickUntil([&] { return instance.viewsMade == openings + 1; })) << "the editor came back";
  Tick(5);
  EXPECT_EQ(instance.viewsMade, openings + 1) << "once";
  CloseEditor();
  ASSERT_TRUE(TickUntil([&] { return std::filesystem::exists(PrefsPath()); }));
  const std::uint32_t key = StyleSheetScaleKey(Testing::TestInstance::kProductID).GetValue();
  const std::string stored = StoredAfterKey(key);
  EXPECT_NE(stored.find("00 00 a0 3f"), std::string::npos) << stored;
  System::kApplicationType = System::kApplicationVST;
  EXPECT_EQ(StoredAfterKey(StyleSheetScaleKey(Testing::TestInstance::kProductID).GetValue()), "absent\n");
  System::kApplicationType = System::kApplicationStandalone;
}

}  // namespace
}  // namespace ORV
