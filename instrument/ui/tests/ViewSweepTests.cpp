#include "instrument/ui/tests/ViewSweep.h"

#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/widgets/Popup.h"

#include <gtest/gtest.h>

// The sweep runs the caller's frames inside the step of one object, and a frame may end that object: a view
// rebuilds its forms when a library's rescan completes. The sweep held the popup and its object by plain
// reference across those frames, and a slow run, whose rescan completed inside them, read them after their
// end: EveryViewStyledTest died of a segmentation fault in ViewSweep::Popups under load.

namespace Plexa::Testing {
namespace {

namespace GLX = Vantor::GLX;

class ViewSweepTest : public GLX::Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    root = new (Vantor::Heap{}) GLX::Object();
    for (GLX::Popup*& popup : popups) {
      popup = new (Vantor::Heap{}) GLX::Popup();  // held by the root
      popup->SetParent(*root);
    }
  }
  void TearDown() override {
    root = nullptr;
    HeldLibraryTest::TearDown();
  }

  Vantor::Reference<GLX::Object, false> root;
  GLX::Popup* popups[2] = {};
};

TEST_F(ViewSweepTest, APopupThatAFrameOfItsStepEndsIsLeftAndTheSweepGoesOn) {
  // Below lists the newest child first: the popup made last is swept first.
  const ViewSweep::Weak first(popups[1]);
  int frames = 0;
  ViewSweep sweep([&] {
    if (++frames == 1) popups[1]->Detach();
  });
  sweep.Popups(*root);
  EXPECT_TRUE(GLX::Core::IsNull(*first.Get())) << "the first frame ended it";
  EXPECT_EQ(sweep.popups, 2) << "the other popup is swept after it";
  EXPECT_EQ(frames, 4) << "two for each popup";
}

}  // namespace
}  // namespace Plexa::Testing
