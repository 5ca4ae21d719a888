/*
 * Rewrites a style sheet's file and ticks the main timer until the sheet reloads, with and without
 * a reload function on the client. SetUp links file, sheet, window, content and panel; Rewrite
 * changes the file, and Opacity reads the outcome through the panel. The tests wait on no clock:
 * 33 ticks are taken to cover one pass interval.
 */
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/library/tests/StyleSheetFixture.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Window.h"
#include "framework/ide/client/GUIAccess.h"
#include "framework/gui/tree/tests/QuietWindow.h"
#include "framework/system/Library.h"
#include "framework/system/Window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace Vantor::IDE {
namespace {

using GLX::Testing::QuietWindow;

/// The IDE on with the GUI library's desktop, a sheet held by the test's
/// client and a panel in a window styled by it.
class LiveReloadTest : public GLX::Testing::StyleSheetIdeTest {
 protected:
  void SetUp() override {
    StyleSheetIdeTest::SetUp();
    // The fitter is a global function pointer: it is replaced by one that does nothing and put
    // back in TearDown, or later tests in the same process would run with the empty one.
    mSavedFitter = GLX::Detail::st_fitwindow;
    GLX::Detail::st_fitwindow = [](GLX::Core::Window&) {};
    mPath = Write("styles.txt", "Panel: { opacity: 0.5; };\n");
    mSheet = GLX::Detail::RetrieveStyleSheet(*mPool, mPath.GetView(), 1.0f, *mClient).Get();
    mWindow = new (Heap{}) QuietWindow();
    Reference<GLX::Object> content(new (Heap{}) GLX::Object());
    mWindow->SetContent(*content);
    mPanel = new (Heap{}) GLX::Object();
    mPanel->SetParent(*content);
    mPanel->SetStyle(mSheet->QueryChildByID(Key32("Panel"), *mSheet));
    // The pass the client's creation and its file asked for.
    System::TickMainTimer();
  }
  void TearDown() override {
    // The test's references go before the base fixture is torn down, from the panel up to the
    // sheet.
    mPanel = nullptr;
    mWindow = nullptr;
    mSheet = nullptr;
    GLX::Detail::st_fitwindow = mSavedFitter;
    StyleSheetIdeTest::TearDown();
  }

  float Opacity() const {
    // Refreshed first, so that the compiled style read next belongs to the panel's current style.
    GLX::Core::Object::Internal::Refresh(*mPanel);
    return mPanel->GetLayoutData().cstyle->GetBlock().opacity;
  }
  /// Rewrites the sheet with its file time whole seconds ahead, as file
  /// times count whole seconds.
  void Rewrite(const std::string& text) {
    const std::filesystem::path path = mFolder + "/styles.txt";
    // Taken before the write: a file stamped at second 10 ends up at 12, even if the rewrite
    // happens within second 10.
    const auto time = std::filesystem::last_write_time(path);
    Write("styles.txt", text);
    std::filesystem::last_write_time(path, time + std::chrono::seconds(2));
  }

  WString mPath;
  Reference<GLX::StyleSheet, false> mSheet;
  Reference<GLX::Core::Window, false> mWindow;
  Reference<GLX::Object, false> mPanel;
  GLX::Detail::WindowFitter mSavedFitter = nullptr;
};

TEST_F(LiveReloadTest, ARewrittenSheetReloadsWithinOnePassInterval) {
  ASSERT_EQ(Opacity(), 0.5f);
  int reloads = 0;
  float seen = 0.0f;
  mClient->SetOnReload([&] {
    ++reloads;
    // Read inside the callback, to record what the panel shows at the moment the client is told.
    seen = Opacity();
  });
  Rewrite("Panel: { opacity: 0.75; };\n");
  int ticks = 0;
  while (reloads == 0 && ticks < 33) {
    System::TickMainTimer();
    ++ticks;
  }
  EXPECT_EQ(reloads, 1) << "after " << ticks << " ticks";
  EXPECT_EQ(seen, 0.75f) << "the sheet reloaded itself before the client was called";
  EXPECT_EQ(Opacity(), 0.75f);
  for (int i = 0; i < 33; ++i) System::TickMainTimer();
  EXPECT_EQ(reloads, 1) << "an unchanged file reloads nothing";
}

TEST_F(LiveReloadTest, ASheetHeldWithoutAReloadFunctionStillReloadsItself) {
  Rewrite("Panel: { opacity: 0.25; };\n");
  // No callback can end this loop early, so it runs the whole interval.
  for (int i = 0; i < 33; ++i) System::TickMainTimer();
  EXPECT_EQ(Opacity(), 0.25f);
}

TEST_F(LiveReloadTest, TheGUILibraryTakesItsSheetsForStyleSheetsAlongTheClassChain) {
  const GUIAccess& gui = GUIAccess::Get();
  EXPECT_TRUE(gui.HasDesktop());
  EXPECT_TRUE(gui.IsStyleSheet(*mSheet));
  EXPECT_FALSE(gui.IsStyleSheet(*mPanel));
  // The sheet is the fallback, so a missing Panel would fail this check instead of passing it.
  EXPECT_FALSE(gui.IsStyleSheet(mSheet->QueryChildByID(Key32("Panel"), *mSheet))) << "a style inside it is none";
}

}  // namespace
}  // namespace Vantor::IDE
