/*
 * Checks how a display and its content work together: the display takes its range from the
 * content's width, and aligning the content has it draw a curve for the current view and store the
 * result. The drawing goes to a renderer that records its calls, so a test can tell whether the
 * stored graphic is the one made last. Grid and graphic both sit in the content's bag under the
 * default key and are told apart by their type. Changes to a placed content show only after a
 * refresh of the display.
 */
#include "instrument/ui/Display.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/library/tests/ViewPortFixture.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Geometry.h"

#include <gtest/gtest.h>

namespace Plexa {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Key32;
using Vantor::Reference;
using Vantor::Data::Detail::Setter;

/// A curve that notes the view it was refreshed for and draws one triangle.
class NotingCurve final : public Display::Content {
 public:
  explicit NotingCurve(int tag) : tag(tag) {}

  // The raised tag shows which function made the copy. The width is not passed on here, so a clone
  // that has it got it from Clone.
  Reference<Display::Content> OnClone() const override {
    return Reference<Display::Content>(new (Vantor::Heap{}) NotingCurve(tag + 1));
  }
  Reference<Vantor::System::Graphic> OnRefresh(const GLX::ViewPort::View& view) override {
    ++refreshes;
    seenSize = view.GetViewSize();
    const GLX::Point points[3] = {{0, 0}, {1, 1}, {1, 0}};
    return Reference<Vantor::System::Graphic>(&GLX::Core::desktop->GetRenderer().CreatePrimitives(
        Vantor::System::kPrimitiveTriangles, Vantor::ArrayViewOfType<const GLX::Point>(points, 3), 1, 1.0f));
  }

  int tag;
  int refreshes = 0;
  GLX::Size seenSize{};
};

class DisplayTest : public GLX::Testing::ViewPortTestBase {
 protected:
  void SetUp() override {
    ViewPortTestBase::SetUp();
    mCurve = new (Vantor::Heap{}) NotingCurve(1);
  }
  void TearDown() override {
    // Curve and display go before the base fixture takes down what they were drawn with.
    mCurve = nullptr;
    mDisplay = nullptr;
    ViewPortTestBase::TearDown();
  }
  /// The curve inside a display of size, laid out.
  void Place(const GLX::Size& size) {
    mDisplay = new (Vantor::Heap{}) Display();
    // The content is in place before the first layout, so that this layout already draws the
    // curve.
    mDisplay->SetContent(*mCurve);
    mDisplay->SetSize(size);
    Layout(*mDisplay);
  }
  // Null when no curve has been stored yet.
  Vantor::System::Graphic* Stored() const { return Setter<Vantor::System::Graphic>::Get(*mCurve, Key32(), nullptr); }

  Reference<NotingCurve, false> mCurve;
  Reference<Display, false> mDisplay;
};

TEST_F(DisplayTest, ADisplayZoomsWithYUpAndShowsNoBars) {
  Reference<Display> display(new (Vantor::Heap{}) Display());
  EXPECT_TRUE(display->IsZoomable());
  EXPECT_FALSE(display->GetView().GetInversion().x);
  EXPECT_TRUE(display->GetView().GetInversion().y);
  EXPECT_EQ(display->ViewBarsEnabled(), std::make_pair(false, false));
}

TEST_F(DisplayTest, AContentStartsOneUnitWideWithATenthGridInItsBag) {
  EXPECT_EQ(Display::Content::kNull, 0.0f);
  EXPECT_EQ(mCurve->GetContentSize(), 1.0f);
  EXPECT_EQ(Key32().GetValue(), 5381u);
  GLX::Grid* grid = Setter<GLX::Grid>::Get(*mCurve, Key32(), nullptr);
  ASSERT_EQ(grid, &mCurve->GetGrid());
  EXPECT_FALSE(grid->GetAxis());
  EXPECT_FLOAT_EQ(grid->GetUnit(), 0.1f);
  // Must reach the grid already in the bag, not a new one. 0.125 is exact in binary, so it is
  // compared exactly, unlike 0.1 above.
  mCurve->SetGridStep(0.125f);
  EXPECT_EQ(grid->GetUnit(), 0.125f);
}

TEST_F(DisplayTest, TheContentMeasuresItsWidthByOneUnit) {
  mCurve->SetContentSize(250.0f);
  Place({200, 100});
  EXPECT_EQ(mDisplay->GetView().GetMaxRange(), (GLX::Size{250.0f, 1.0f}));
  mCurve->SetContentSize(40.0f);
  Refresh(*mDisplay);
  EXPECT_EQ(mDisplay->GetView().GetMaxRange(), (GLX::Size{40.0f, 1.0f}));
}

TEST_F(DisplayTest, AlignInsideAViewPortStoresTheCurveDrawnForItsView) {
  Place({200, 100});
  // At least one, since a layout may align the content more than once.
  ASSERT_GE(mCurve->refreshes, 1);
  EXPECT_EQ(mCurve->seenSize, mDisplay->GetView().GetViewSize());
  // The curve must have been drawn for the placed view, not for the kLarge size.
  EXPECT_LT(mCurve->seenSize.width, GLX::kLarge.width);
  Vantor::System::Graphic* first = Stored();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, renderer.calls.back().graphic);
  mCurve->Realign();
  Refresh(*mDisplay);
  EXPECT_NE(Stored(), first) << "each align replaces the curve";
  EXPECT_EQ(Stored(), renderer.calls.back().graphic);
}

TEST_F(DisplayTest, OutsideAViewPortNoCurveIsBuilt) {
  Reference<GLX::Object> parent(new (Vantor::Heap{}) GLX::Object());
  mCurve->SetParent(*parent);
  parent->SetSize({200, 100});
  Refresh(*parent);
  // The same realign and refresh that replace the curve inside a display; under a plain object
  // they must not reach OnRefresh at all.
  mCurve->Realign();
  Refresh(*parent);
  EXPECT_EQ(mCurve->refreshes, 0);
  EXPECT_EQ(Stored(), nullptr);
}

TEST_F(DisplayTest, ACloneIsAsWideAsItsSource) {
  mCurve->SetContentSize(12.5f);
  Reference<Display::Content> clone = mCurve->Clone();
  ASSERT_NE(clone.Get(), mCurve.Get());
  EXPECT_EQ(static_cast<NotingCurve&>(*clone).tag, 2) << "made by the kind's own clone";
  EXPECT_EQ(clone->GetContentSize(), 12.5f);
}

}  // namespace
}  // namespace Plexa
