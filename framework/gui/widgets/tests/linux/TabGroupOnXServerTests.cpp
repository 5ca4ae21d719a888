#include "framework/core/ArrayView.h"
#include "framework/gui/widgets/TabGroup.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"

// The Tab key stepping a tab group's pages in a window of the X11 layer on a
// virtual X server of the test's own: xdotool types Tab and Shift+Tab, so the
// held Shift comes from the platform's modifier state.

namespace Vantor::GLX {
namespace {

struct StepCase {
  const char* name;
  const char* keys;
  unsigned int from;
  unsigned int to;
};

class TabGroupOnXServerTest : public Testing::GuiWindowTest, public ::testing::WithParamInterface<StepCase> {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    mGroup = new (Heap{}) TabGroup();
    for (const wchar_t* label : {L"a", L"b", L"c"})
      mGroup->AddItem_(mGroup->GetTabStyle(), WStringView(label, 1), *new (Heap{}) Object());
    Show(*mGroup);
    mGroup->Focus();
  }

  void TearDown() override {
    mGroup = nullptr;
    GuiWindowTest::TearDown();
  }

  Reference<TabGroup, false> mGroup;
};

TEST_P(TabGroupOnXServerTest, TheTabKeyStepsThePagesBothWaysAndWraps) {
  const StepCase& c = GetParam();
  Selector& pages = mGroup->GetPages();
  pages.SetIndex(c.from);
  ASSERT_TRUE(Key(c.keys, [&] { return pages.GetIndex() != c.from; }));
  EXPECT_EQ(pages.GetIndex(), c.to);
}

INSTANTIATE_TEST_SUITE_P(Keys, TabGroupOnXServerTest,
                         ::testing::Values(StepCase{"TabFromTheLastWrapsToTheFirst", "Tab", 2, 0},
                                           StepCase{"TabFromTheFirst", "Tab", 0, 1},
                                           StepCase{"ShiftTabFromTheFirstWrapsToTheLast", "shift+Tab", 0, 2},
                                           StepCase{"ShiftTabFromTheMiddle", "shift+Tab", 1, 0}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace Vantor::GLX
