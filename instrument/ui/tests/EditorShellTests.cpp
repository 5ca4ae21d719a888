/*
 * Opens paths on a page and reads the recent list back from the saved settings, then compares the
 * style a header separator holds with the one in the style sheet. The base fixture builds the
 * shell, module and page anew for each test, and neither test places the page in a window.
 */
#include "instrument/ui/tests/EditorTesting.h"

#include "framework/gui/library/tests/MessageBoxCounter.h"
#include "instrument/ui/EditorHeader.h"
#include "instrument/ui/Styles.h"
#include "instrument/ui/tests/RecentFilesTesting.h"
#include "shell/Product.h"
#include "shell/tests/ShellFixture.h"

#include <gtest/gtest.h>

// The editor inside a running shell: its recent files go to the product's
// settings file, its header takes the framework's styles.

namespace Plexa::Testing {
namespace {

class EditorShellTest : public EditorShellTestBase {
 protected:
  EditorShellTest() : EditorShellTestBase(kPresetClass) {}

  Vantor::GLX::Testing::MessageBoxCounter mBoxes;
};

TEST_F(EditorShellTest, OpenedPresetsReachTheSettingsFileNewestLast) {
  page->handlesOpen = true;
  // Opening a.kf again moves it to the end instead of listing it twice: a, b, a leaves b, a.
  for (const wchar_t* path : {L"/p/a.kf", L"/p/b.kf", L"/p/a.kf"}) ASSERT_TRUE(page->Open(path));
  static_cast<ORV::Product&>(ORV::global->GetProduct()).Save();
  EXPECT_EQ(ReadRecentWithPython(PrefsPath(), "PageEngine", mHome), "/p/b.kf\n/p/a.kf\n");
}

TEST_F(EditorShellTest, TheHeadersSeparatorsTakeTheHeaderSeparatorStyle) {
  Editor::Header& header = page->EnableHeader();
  Vantor::GLX::Object& separator = static_cast<Vantor::GLX::Object&>(*header.GetRightGroup().GetLast());
  const Vantor::GLX::Style& expected = styles->Get(StyleID::kHeaderSeparator);
  // Rules out the shared null instance first, as two missing styles could otherwise compare equal.
  ASSERT_NE(&expected, Vantor::Detail::NullInstance<Vantor::GLX::Style>::instance) << "the sheet has it";
  // Compares addresses, so an equal copy of the style would not pass.
  EXPECT_EQ(&separator.GetBaseStyle(), &expected);
}

}  // namespace
}  // namespace Plexa::Testing
