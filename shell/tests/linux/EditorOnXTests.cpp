#include "framework/system/linux/View.h"
#include "framework/system/tests/PrivateServer.h"
#include "shell/tests/EditorFixture.h"

// The editor's window on a virtual X server of the test's own, as the user
// and the window system see it: xwininfo and xprop read it, xdotool moves it.
#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace ORV {
namespace {

using namespace Vantor;
using Testing::WindowStateRecord;

/// A window's place on the screen as xwininfo tells it.
struct Geometry {
  int x = -1;
  int y = -1;
  int width = -1;
  int height = -1;

  bool operator==(const Geometry&) const = default;
};

void PrintTo(const Geometry& geometry, std::ostream* out) {
  *out << geometry.width << "x" << geometry.height << "+" << geometry.x << "+" << geometry.y;
}

/// The number after "name:" in xwininfo's text; -1 without one.
int Field(const std::string& text, const std::string& name) {
  const std::size_t at = text.find(name + ":");
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + name.size() + 1);
}

class EditorOnXTest : public Testing::EditorTest {
 protected:
  void SetUp() override {
    // Before the application connects, so that every window of the test is on it.
    mServer = std::make_unique<System::Linux::PrivateServer>();
    EditorTest::SetUp();
    if (!mServer->IsRunning()) GTEST_SKIP() << "no Xvfb to run a server of the test's own";
  }
  void TearDown() override {
    EditorTest::TearDown();
    mServer.reset();
  }

  static System::Linux::View& ViewOf(Window& window) {
    return *static_cast<System::Linux::View*>(window.GetPlatformWindow().GetSystemWindow());
  }
  static std::string Id(Window& window) { return std::to_string(ViewOf(window).GetXWindow()); }

  /// Where the editor's window is, once the server has seen every request of ours.
  static Geometry Place(Window& window) {
    XSync(ViewOf(window).GetDisplay(), False);
    const std::string info = Testing::RunTool("xwininfo -id " + Id(window));
    return {Field(info, "Absolute upper-left X"), Field(info, "Absolute upper-left Y"), Field(info, "Width"),
            Field(info, "Height")};
  }

  /// The stored state record decoded by Python's struct module.
  static std::string DecodedState(Testing::TestInstance& instance) {
    const Bytes* stored = FindSetting(instance.GetSettings(), Window::kWindowState);
    if (!stored) return "(absent)";
    std::string hex;
    for (unsigned char byte : stored->GetValue()) {
      static constexpr char kDigits[] = "0123456789abcdef";
      hex += kDigits[byte >> 4];
      hex += kDigits[byte & 15];
    }
    return Testing::RunPython("import struct, sys\nprint(struct.unpack('<Bffff', bytes.fromhex(sys.argv[1])))\n", hex);
  }

 private:
  std::unique_ptr<System::Linux::PrivateServer> mServer;
};

TEST_F(EditorOnXTest, TheEditorOpensTitledAtTheDefaultPlaceAndReopensWhereTheUserMovedIt) {
  Testing::TestInstance& instance = StartHost();
  OpenEditor();
  EXPECT_EQ(Place(Editor()), (Geometry{128, 64, 300, 200}));
  const std::string name = Testing::RunTool("xprop -id " + Id(Editor()) + " _NET_WM_NAME");
  EXPECT_NE(name.find("= \"Kerf\""), std::string::npos) << name;
  CloseEditor();
  EXPECT_EQ(DecodedState(instance), "(1, 128.0, 64.0, 300.0, 200.0)\n");

  OpenEditor();
  Testing::RunTool("xdotool windowmove " + Id(Editor()) + " 200 150");
  ASSERT_TRUE(TickUntil([] { return Editor().GetRect().x == 200 && Editor().GetRect().y == 150; }));
  CloseEditor();
  OpenEditor();
  EXPECT_EQ(Place(Editor()), (Geometry{200, 150, 300, 200}));
}

TEST_F(EditorOnXTest, AResizableWindowReturnsToFullScreenAndLeavingItRestoresTheWindowedPlace) {
  Testing::TestInstance& instance = StartHost({300, 200}, {{GLX::kResizeX, true}});
  OpenEditor();
  Editor().GetPlatformWindow().SetDisplayMode(System::kWindowFullScreen);
  EXPECT_EQ(Editor().GetDisplayMode(), System::kWindowFullScreen);
  CloseEditor();
  EXPECT_EQ(StoredState(instance), (WindowStateRecord{2, 128, 64, 300, 200})) << "the last windowed place";

  OpenEditor();
  EXPECT_EQ(Editor().GetDisplayMode(), System::kWindowFullScreen);
  EXPECT_EQ(Place(Editor()), (Geometry{0, 0, 1280, 800}));
  Editor().SetDisplayMode(System::kWindowNormal);
  EXPECT_EQ(Place(Editor()), (Geometry{128, 64, 300, 200}));
  CloseEditor();
  EXPECT_EQ(StoredState(instance), (WindowStateRecord{1, 128, 64, 300, 200}));
}

TEST_F(EditorOnXTest, WithoutTheResizeFlagTheViewsSizeAlwaysWins) {
  Testing::TestInstance& instance = StartHost();
  StoreState(instance, Testing::Encode({2, 40, 30, 800, 600}));
  OpenEditor();
  EXPECT_EQ(Editor().GetDisplayMode(), System::kWindowNormal);
  EXPECT_EQ(Place(Editor()), (Geometry{40, 30, 300, 200}));
}

}  // namespace
}  // namespace ORV
