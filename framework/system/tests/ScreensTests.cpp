/*
 * Checks how the scale and rectangles of the screens follow the X server's resources and monitors.
 * The first test feeds resource strings straight to the parser; the others change a live server
 * with xrdb and xrandr, then run the App until the change arrives. Since server settings and
 * global flags outlast a test, the fixture saves or notes what is changed and undoes it in
 * TearDown.
 */
#include "framework/system/linux/Screens.h"

#include "framework/system/Renderer.h"
#include "framework/system/Services.h"
#include "framework/system/tests/DesktopPrograms.h"
#include "framework/system/tests/WindowFixture.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <string>

namespace Vantor::System {

// GoogleTest looks for a PrintTo by argument type, so a failed comparison shows position and size
// instead of raw bytes.
inline void PrintTo(const Rect<int>& rect, std::ostream* out) {
  *out << "(" << rect.x << ", " << rect.y << ", " << rect.width << " x " << rect.height << ")";
}

}  // namespace Vantor::System

namespace Vantor::System::Linux {
namespace {

// 144 / 96 gives 1.5, and 72 gives 0.75, so scales below 1 are kept. Zero, negative, malformed or
// missing values fall back to 1, as does a null string; "1,5e2" is refused whole rather than read
// as 1.
TEST(ResourceScale, IsXftDpiOverNinetySix) {
  struct Case {
    const char* resources;
    double scale;
  };
  const Case cases[] = {
      {"Xft.dpi:\t192\n", 2},
      {"Xft.antialias: 1\nXft.dpi: 144\nXft.hinting: 1\n", 1.5},
      {"Xft.dpi: 96.0", 1},
      {"Xft.dpi:    120  ", 1.25},
      {"*dpi: 240\n", 2.5},  // a wildcard entry answers the lookup too
      {"Xft.dpi: 72\n", 0.75},
      {"Xft.dpi: 0\n", 1},
      {"Xft.dpi: -192\n", 1},
      {"Xft.dpi: 1,5e2\n", 1},
      {"Xft.dpi: big\n", 1},
      {"Xft.antialias: 1\n", 1},
      {"", 1},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(GetResourceScale(c.resources), c.scale) << c.resources;
  EXPECT_EQ(GetResourceScale(nullptr), 1);
}

/// The screens of the virtual server the tests run on, whose resources and
/// monitors each test changes and puts back.
class ScreensTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped()) return;
    mSavedResources = ReadResources(mHadResources);
    // Without the property no Xft.dpi is set, so each test starts from a scale of 1. The sync
    // makes the server carry this out before the App's connection is taken.
    XDeleteProperty(mPeer, mRoot, XA_RESOURCE_MANAGER);
    XSync(mPeer, False);
    // Held open, so that the server's change reports reach the App.
    mConnection = &Connection::Aquire();
    mWidth = DisplayWidth(mPeer, DefaultScreen(mPeer));
    mHeight = DisplayHeight(mPeer, DefaultScreen(mPeer));
  }

  // Runs even when SetUp skipped the test, hence the check of mPeer; the lists and flags are then
  // still empty and nothing else is undone on the server.
  void TearDown() override {
    if (mPeer) {
      if (mHadResources)
        XChangeProperty(mPeer, mRoot, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(mSavedResources.data()),
                        static_cast<int>(mSavedResources.size()));
      else
        XDeleteProperty(mPeer, mRoot, XA_RESOURCE_MANAGER);
      XSync(mPeer, False);
    }
    for (const char* monitor : mMadeMonitors) DesktopProgram::Run({"xrandr", "--delmonitor", monitor});
    if (mMadePrimary) DesktopProgram::Run({"xrandr", "--noprimary"});
    // These flags are globals and would otherwise carry over into the next test.
    g_enableretina = false;
    g_truefullscreen = true;
    mConnection = nullptr;
    WindowTest::TearDown();
  }

  std::string ReadResources(bool& present) const {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    // The length is counted in 32-bit units, so up to 4 MiB is read in one call. A missing
    // property leaves data null, which is how absent is told from empty.
    XGetWindowProperty(mPeer, mRoot, XA_RESOURCE_MANAGER, 0, 1 << 20, False, XA_STRING, &type, &format, &count, &left,
                       &data);
    present = data != nullptr;
    std::string text = data ? std::string(reinterpret_cast<const char*>(data), count) : std::string();
    if (data) XFree(data);
    return text;
  }

  int CountMonitors() const {
    int count = 0;
    if (XRRMonitorInfo* monitors = XRRGetMonitors(mPeer, mRoot, True, &count)) XRRFreeMonitors(monitors);
    return count;
  }

  /// Adds a monitor with xrandr; millimetres do not matter here.
  bool AddMonitor(const char* name, int x, int y, int width, int height) {
    // The form is pixels/millimetres for each side, then the offset: 1280 by 300 at the origin
    // becomes "1280/100x300/100+0+0". The "none" below ties the monitor to no output.
    const std::string geometry = std::to_string(width) + "/100x" + std::to_string(height) + "/100+" +
                                 std::to_string(x) + "+" + std::to_string(y);
    if (!DesktopProgram::Run({"xrandr", "--setmonitor", name, geometry, "none"})) return false;
    // Noted only after xrandr succeeded, so TearDown deletes just what exists. The pointer is
    // stored, not the text, so name must last until then; string literals do.
    mMadeMonitors.push_back(name);
    return true;
  }

  // Zero while no screens are known, a value no test waits for, so RunUntil keeps going instead of
  // failing on an empty list.
  double FirstScale() const { return mApp->GetScreens().Empty() ? 0 : mApp->GetScreens()[0].scale; }

  Reference<Connection, false> mConnection;
  int mWidth = 0;
  int mHeight = 0;
  std::string mSavedResources;
  // Tells a property that was absent, to be deleted again, from one that was present, to be
  // written back.
  bool mHadResources = false;
  std::vector<const char*> mMadeMonitors;
  bool mMadePrimary = false;
};

TEST_F(ScreensTest, OneScreenOfTheServerAtItsOwnSize) {
  if (CountMonitors() != 1) GTEST_SKIP() << "the server shows more than one monitor";
  EXPECT_EQ(GetNumScreen(), 1u);
  EXPECT_EQ(GetScreen(0), (Rect<int>{0, 0, mWidth, mHeight}));
  // An index out of range yields an empty rectangle rather than an error.
  EXPECT_EQ(GetScreen(1), Rect<int>()) << "past the last screen";
  EXPECT_EQ(FirstScale(), 1);
  EXPECT_EQ(GetMaxDpiFactor(), 1u);
}

TEST_F(ScreensTest, XftDpiSetsTheScaleAndHighDensityOutputCountsInPoints) {
  if (CountMonitors() != 1) GTEST_SKIP() << "the server shows more than one monitor";
  ASSERT_EQ(GetNumScreen(), 1u);
  if (!DesktopProgram::Run({"xrdb", "-nocpp", "-merge"}, "Xft.dpi: 192\n")) GTEST_SKIP() << "no xrdb";
  // xrdb changes the property from another process, so the App learns of it only by handling
  // events; checking at once would race with the report.
  ASSERT_TRUE(RunUntil([&] { return FirstScale() == 2; })) << "the resource change reached the App";
  EXPECT_EQ(mApp->GetDisplayScaleFactor(), 2);
  EXPECT_EQ(GetMaxDpiFactor(), 1u) << "until a renderer asks for high density";
  EXPECT_EQ(GetScreen(0), (Rect<int>{0, 0, mWidth, mHeight})) << "windows are placed in pixels meanwhile";
  Renderer::Create(Renderer::Configuration());
  EXPECT_EQ(GetMaxDpiFactor(), 2u);
  // With a factor of 2, a server of 1280 x 800 pixels measures 640 x 400 points.
  EXPECT_EQ(GetScreen(0), (Rect<int>{0, 0, mWidth / 2, mHeight / 2}));

  ASSERT_TRUE(DesktopProgram::Run({"xrdb", "-nocpp", "-merge"}, "Xft.dpi: 144\n"));
  ASSERT_TRUE(RunUntil([&] { return FirstScale() == 1.5; }));
  // The renderer's request still stands here, but 144 / 96 = 1.5 is cut to the whole factor 1, so
  // rectangles are back in pixels while FirstScale keeps the exact 1.5.
  EXPECT_EQ(GetMaxDpiFactor(), 1u) << "a scale of 1.5 counts as 1";
  EXPECT_EQ(GetScreen(0), (Rect<int>{0, 0, mWidth, mHeight}));
}

TEST_F(ScreensTest, MonitorsAreMeasuredUpFromTheBottomOfThePrimaryOne) {
  if (CountMonitors() != 1) GTEST_SKIP() << "the server shows more than one monitor";
  ASSERT_EQ(GetNumScreen(), 1u);
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(mPeer, mRoot);
  ASSERT_NE(resources, nullptr);
  ASSERT_GE(resources->noutput, 1);
  XRROutputInfo* output = XRRGetOutputInfo(mPeer, resources, resources->outputs[0]);
  // Copied out because the output info that owns the name is freed on the next line.
  const std::string name(output->name, static_cast<std::size_t>(output->nameLen));
  XRRFreeOutputInfo(output);
  XRRFreeScreenResources(resources);
  // Stored before the assertion, so that TearDown removes the primary mark even if a later step
  // fails.
  mMadePrimary = DesktopProgram::Run({"xrandr", "--output", name, "--primary"});
  ASSERT_TRUE(mMadePrimary);
  // A strip along the top, and a narrower one below it reaching the bottom.
  const int topHeight = mHeight * 3 / 8;
  ASSERT_TRUE(AddMonitor("kerf-top", 0, 0, mWidth, topHeight));
  ASSERT_TRUE(AddMonitor("kerf-low", mWidth / 4, topHeight, mWidth / 2, mHeight - topHeight));
  ASSERT_TRUE(RunUntil([] { return GetNumScreen() == 3; })) << "the monitor change reached the App";
  EXPECT_EQ(GetScreen(0), (Rect<int>{0, 0, mWidth, mHeight})) << "the primary monitor is the main screen";
  // X counts y down from the top, GetScreen up from the primary monitor's bottom. On an 800 pixel
  // high server topHeight is 300: the top strip lies at 800 - 0 - 300 = 500, the lower one at 800
  // - 300 - 500 = 0. x stays as it is.
  EXPECT_EQ(GetScreen(1), (Rect<int>{0, mHeight - topHeight, mWidth, topHeight}));
  EXPECT_EQ(GetScreen(2), (Rect<int>{mWidth / 4, 0, mWidth / 2, mHeight - topHeight}));
}

}  // namespace
}  // namespace Vantor::System::Linux
