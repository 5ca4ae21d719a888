#include "framework/core/NullInstance.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/Dialog.h"
#include "framework/gui/widgets/Window.h"
#include "framework/gui/widgets/tests/SplitPanes.h"
#include "framework/gui/widgets/tests/TransactionLog.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"

#include <cstdio>
#include <memory>
#include <string>

// A dialog in a platform window of its own on an X server: xwininfo reads
// where it went and what it is called.

namespace Vantor::GLX {
namespace {

/// A main screen of 1440 x 900 and a 400 x 300 dialog of its own.
class DialogOnXServerTest : public Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (std::system("command -v xwininfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xwininfo";
    mApp->SetScreenSource(OneScreen, nullptr);
    dialog = new (Vantor::Heap{}) Dialog(L"Preferences");
    dialog->SetSize({400, 300});
  }
  void TearDown() override {
    if (dialog.Get()) {
      // The window holds the dialog as its content: emptying the slot lets both go.
      static_cast<Window&>(dialog->GetWindow()).SetContent(*Vantor::Detail::NullInstance<Object>::instance);
      dialog = nullptr;
    }
    GuiWindowTest::TearDown();
  }

  static void OneScreen(void*, Array<System::Screen>& screens) { screens.Append({0, 0, 1440, 900, 1}); }

  System::Window& Platform() { return dialog->GetPlatformWindow(); }
  /// What xwininfo tells of the dialog's X window.
  std::string WindowInfo() {
    SyncServer();
    const std::string command = "xwininfo -id " + std::to_string(GetXWindow(Platform()));
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string text;
    char buffer[256];
    while (pipe && fgets(buffer, sizeof buffer, pipe.get())) text += buffer;
    return text;
  }
  static bool Says(const std::string& info, const std::string& line) {
    return info.find(line + "\n") != std::string::npos;
  }

  Reference<Dialog, false> dialog;
};

TEST_F(DialogOnXServerTest, ShowCentresItOnTheMainScreenAndFocusesIt) {
  EXPECT_FALSE(dialog->IsVisible());
  dialog->Show();
  ASSERT_TRUE(RunUntil([&] { return GetView(Platform()).IsMapped() && dialog->IsVisible(); }));
  const std::string info = WindowInfo();
  EXPECT_NE(info.find("\"Preferences\""), std::string::npos) << info;
  EXPECT_TRUE(Says(info, "  Absolute upper-left X:  520")) << info;
  EXPECT_TRUE(Says(info, "  Absolute upper-left Y:  300")) << info;
  EXPECT_TRUE(Says(info, "  Width: 400")) << info;
  EXPECT_TRUE(Says(info, "  Height: 300")) << info;
  EXPECT_EQ(&Core::desktop->GetFocus(), static_cast<Core::Object*>(dialog.Get()));
  EXPECT_EQ(&static_cast<Window&>(dialog->GetWindow()).GetContent(), dialog.Get()) << "the window's content";
}

TEST_F(DialogOnXServerTest, HideHidesThePlatformWindowAndShowCentresItAgain) {
  dialog->Show();
  ASSERT_TRUE(RunUntil([&] { return GetView(Platform()).IsMapped() && dialog->IsVisible(); }));
  Platform().SetRect(10, 20, 400, 300);
  dialog->Toggle();
  ASSERT_TRUE(RunUntil([&] { return !dialog->IsVisible(); })) << "the window's mode follows the platform";
  EXPECT_TRUE(Says(WindowInfo(), "  Map State: IsUnMapped"));
  dialog->Toggle();
  ASSERT_TRUE(RunUntil([&] { return GetView(Platform()).IsMapped() && dialog->IsVisible(); }));
  EXPECT_TRUE(Says(WindowInfo(), "  Absolute upper-left X:  520"));
}

TEST_F(DialogOnXServerTest, ShowLeavesTheFocusOnAnObjectInsideTheDialog) {
  Object& field = *new (Vantor::Heap{}) Object();
  field.SetParent(dialog->GetBody());
  dialog->Show();
  ASSERT_TRUE(RunUntil([&] { return GetView(Platform()).IsMapped() && dialog->IsVisible(); }));
  Core::desktop->SetFocus(field);
  dialog->Show();
  EXPECT_EQ(&Core::desktop->GetFocus(), static_cast<Core::Object*>(&field));
}

// The platform window used to go first, under the toolkit window that is its client.
TEST_F(DialogOnXServerTest, LettingTheDialogGoTakesItsWindowAndThenThePlatformWindow) {
  dialog->Show();
  ASSERT_TRUE(RunUntil([&] { return GetView(Platform()).IsMapped(); }));
  Vantor::Detail::WeakReference<System::Window> platform(Platform());
  Vantor::Detail::WeakReference<Core::Window> window(dialog->GetWindow());
  static_cast<Window&>(dialog->GetWindow()).SetContent(*Vantor::Detail::NullInstance<Object>::instance);
  dialog = nullptr;
  EXPECT_EQ(window.Get(), Vantor::Detail::NullInstance<Core::Window>::instance);
  EXPECT_EQ(platform.Get(), Vantor::Detail::NullInstance<System::Window>::instance);
}

/// A 120 x 80 overlay dialog with a header 24 high, over a host laid out by
/// the standard layout over the whole 300 x 200 window; the host logs the transactions.
class OverlayDialogOnXServerTest : public Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    owner = new (Vantor::Heap{}) Testing::Holder();
    Show(*owner);
    host = new (Vantor::Heap{}) Object();
    host->SetParent(*owner);
    host->SetRect({0, 0, 300, 200});
    dialog = new (Vantor::Heap{}) Dialog(*host, L"Find");
    dialog->SetSize({120, 80});
    SetBounds(dialog->GetHeader(), Key32("test"), {0, 24}, kLarge);
    Testing::LogTransactions(*host, log);
  }
  void TearDown() override {
    dialog = nullptr;
    host = nullptr;
    owner = nullptr;
    GuiWindowTest::TearDown();
  }

  Reference<Object, false> owner;
  Reference<Object, false> host;
  Reference<Dialog, false> dialog;
  std::string log;
};

TEST_F(OverlayDialogOnXServerTest, DraggingTheTitleMovesTheDialog) {
  dialog->Show();
  ASSERT_TRUE(RunUntil([&] { return dialog->GetPosition() == Point{90, 60}; })) << "placed at the centre";
  const std::string id = std::to_string(GetXWindow(*mPlatform));
  ASSERT_TRUE(XDoTool({"mousemove", "--window", id, "150", "75"}));
  ASSERT_TRUE(RunUntil([&] { return &Core::desktop->GetMouseOver() == dialog.Get(); }))
      << "the header lets the pointer through";
  ASSERT_TRUE(XDoTool({"mousedown", "1"}));
  ASSERT_TRUE(RunUntil([&] { return log.starts_with("0:4 "); })) << log;
  ASSERT_TRUE(XDoTool({"mousemove_relative", "--", "-30", "20"}));
  ASSERT_TRUE(RunUntil([&] { return dialog->GetPosition() == Point{60, 80}; }));
  ASSERT_TRUE(XDoTool({"mouseup", "1"}));
  ASSERT_TRUE(RunUntil([&] { return log.ends_with("2:4 "); })) << log;
  EXPECT_TRUE(log.starts_with("0:4 1:4 ")) << log;
}

}  // namespace
}  // namespace Vantor::GLX
