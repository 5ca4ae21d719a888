/*
 * Exercises both instantiations of CoordinatesImpl over one shared content object, checking how
 * content size, view size and view range determine the offset, the pixel scale and the pixel size.
 * The tests write the content's measured size straight into its layout data, so the view learns of
 * a new size only when one of its own methods is called next. The other half of the tests counts
 * the view's signal: how often a change announces itself, and what a listener may do while it is
 * being told.
 */
#include "framework/gui/library/CoordinatesImpl.h"

#include "framework/core/Signal.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/tree/ObjectInternal.h"

#include <cmath>

#include <gtest/gtest.h>

namespace Vantor::GLX::Testing {
namespace {

using Zoomable = CoordinatesImpl<true>;

/// Opens a node's dirty bits to the test.
struct DirtyBits : Core::Object {
  using Core::Object::mDirty;
};
using Plain = CoordinatesImpl<false>;

/// A content object inside a body, whose measured size the test sets, and
/// a count of the view's notifications.
class CoordinatesTest : public HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    mBody = new (Heap{}) Object();
    mContent = new (Heap{}) Object();
    mContent->SetParent(*mBody);
    // Starts each test from a tree that is up to date, with the content already in place under the
    // body.
    Core::Object::Internal::Refresh(*mBody);
  }
  // The content leaves the body before either hold is dropped, and both go before the base class
  // lets the library go.
  void TearDown() override {
    mContent->Detach();
    mContent = nullptr;
    mBody = nullptr;
    HeldLibraryTest::TearDown();
  }

  // Writes the size without telling the view; the difference surfaces at the view's next call,
  // which is what several tests below wait for.
  void Measure(const Size& size) { mContent->GetLayoutData().measured_size = size; }

  /// A view of the content with its view size and range set.
  template <class View>
  Reference<View> MakeView(const Size& max, const Size& size, const Size& range) {
    // The content is measured before the range is set, because the range is limited by the
    // content's size: a range of 250 set against an unmeasured content would not survive as 250.
    Reference<View> view(new (Heap{}) View(false, false));
    Measure(max);
    view->SetContent(*mContent);
    view->SetViewSize(size);
    view->SetViewRange(range);
    return view;
  }

  int CountNotifications(ViewPortView& view, const FnOfType<void()>& change) {
    int count = 0;
    // The listener lives only as long as this call, so notifications from building the view or
    // from earlier changes are not counted.
    const SignalListener<> listener(view, [&count] { ++count; });
    change();
    return count;
  }

  // The using-declaration in DirtyBits makes the protected member nameable, yet the pointer to
  // member still has the type of a member of Core::Object. It therefore applies to the body
  // directly, without casting the body to DirtyBits.
  bool BodyMarkedToRealign() const { return ((*mBody).*(&DirtyBits::mDirty) & Core::Object::kDirtyRealign) != 0; }

  // Styled objects are made once the library runs.
  Reference<Object, false> mBody;
  Reference<Object, false> mContent;
};

TEST_F(CoordinatesTest, ANewViewIsOneUnitEverywhereAtTheOrigin) {
  Reference<Zoomable> zoomable(new (Heap{}) Zoomable(true, false));
  Reference<Plain> plain(new (Heap{}) Plain(false, false));
  // The casts give both list elements one type; a braced list of two different pointer types would
  // not deduce.
  for (ViewPortView* view : {static_cast<ViewPortView*>(zoomable.Get()), static_cast<ViewPortView*>(plain.Get())}) {
    EXPECT_EQ(view->GetMaxRange(), kNormal);
    EXPECT_EQ(view->GetMinRange(), kNormal);
    EXPECT_EQ(view->GetViewRange(), kNormal);
    EXPECT_EQ(view->GetViewSize(), kNormal);
    EXPECT_EQ(view->GetOffset(), kOrigin);
    EXPECT_EQ(view->GetOrigin(), kOrigin);
    EXPECT_EQ(view->GetPixelScale(), kNormal);
    EXPECT_EQ(view->GetPixelSize(), kNormal);
  }
  // The two constructor flags come back as the inversion of x and of y.
  EXPECT_TRUE(zoomable->GetInversion().x);
  EXPECT_FALSE(zoomable->GetInversion().y);
}

struct OffsetCase {
  const char* name;
  bool zoomable;
  Point requested;
  Point stored;
};

// Content 1000 × 1000 on 100 × 100 pixels; the zoomable view shows 50 × 50
// units (a pixel is 0.5 units), the plain one 100 × 100.
const OffsetCase kOffsetCases[] = {
    {"plain: whole units", false, {10.3f, 10.5f}, {10, 10}},
    {"plain: below zero", false, {-5, -0.2f}, {0, 0}},
    {"plain: beyond the far bound", false, {2000, 900.4f}, {900, 900}},
    {"zoomable: halves of a unit, ties to even", true, {10.3f, 10.25f}, {10.5f, 10.0f}},
    {"zoomable: the far bound need not be a multiple", true, {951, 1e12f}, {950, 950}},
    {"zoomable: not a number", true, {NAN, -INFINITY}, {0, 0}},
};

// Snapping divides by the pixel size, rounds ties to even and multiplies back: with 0.5 units per
// pixel, 10.25 is 20.5 pixels, rounds to 20 and is stored as 10, while 10.3 is 20.6 pixels and is
// stored as 10.5. The far bound is content minus range, 1000 - 50 = 950 for the zoomable view and
// 1000 - 100 = 900 for the plain one. A value that is not a number ends at 0.
TEST_F(CoordinatesTest, SetOffsetSnapsToThePixelSizeThenClamps) {
  for (const OffsetCase& c : kOffsetCases) {
    SCOPED_TRACE(c.name);
    // Each arm is converted to the base reference, since the conditional operator needs one common
    // type.
    Reference<ViewPortView> view =
        c.zoomable ? Reference<ViewPortView>(MakeView<Zoomable>({1000, 1000}, {100, 100}, {50, 50}))
                   : Reference<ViewPortView>(MakeView<Plain>({1000, 1000}, {100, 100}, {100, 100}));
    view->SetOffset(c.requested);
    EXPECT_EQ(view->GetOffset(), c.stored);
  }
}

TEST_F(CoordinatesTest, AZoomableRangeStaysBetweenTheMinimumAndTheContent) {
  Reference<Zoomable> view = MakeView<Zoomable>({1000, 1000}, {400, 200}, {1000, 1000});
  view->SetMinRange({100, 100});
  view->SetViewRange({10, 5000});
  // On x the request of 10 is raised to the minimum of 100; on y the request of 5000 is cut to the
  // content's 1000.
  EXPECT_EQ(view->GetViewRange(), (Size{100, 1000}));
  // The scale is view size over range, 400 / 100 = 4 and 200 / 1000 = 0.2; the pixel size is its
  // inverse, 0.25 and 5.
  EXPECT_EQ(view->GetPixelScale(), (Size{4, 0.2f}));
  EXPECT_EQ(view->GetPixelSize(), (Size{0.25f, 5}));
  // A minimum above the content's size makes the two bounds contradict each other: 10 is raised to
  // 2000, then cut to 1000.
  view->SetMinRange({2000, 2000});
  view->SetViewRange({10, 10});
  EXPECT_EQ(view->GetViewRange(), (Size{1000, 1000})) << "the upper bound wins";
}

TEST_F(CoordinatesTest, AZoomableRangeKeepsItsShareAsTheContentGrows) {
  Reference<Zoomable> view = MakeView<Zoomable>({1000, 400}, {100, 100}, {250, 400});
  view->SetOffset({700, 0});
  Measure({2000, 400});
  EXPECT_EQ(view->GetMaxRange(), (Size{2000, 400}));
  // The range showed 250 of 1000, a quarter, so it becomes a quarter of 2000. The offset of 700
  // stays, being a multiple of the new pixel size of 5 and below the new far bound of 1500.
  EXPECT_EQ(view->GetViewRange(), (Size{500, 400}));
  EXPECT_EQ(view->GetOffset(), (Point{700, 0}));
}

// With a content width of 0 there is no share to preserve, so the first real width becomes the
// range as a whole; the 250 requested earlier is not brought back.
TEST_F(CoordinatesTest, AZoomableAxisWithoutExtentShowsTheWholeContentOnceItHasOne) {
  Reference<Zoomable> view = MakeView<Zoomable>({0, 400}, {100, 100}, {250, 400});
  Measure({600, 400});
  EXPECT_EQ(view->GetMaxRange(), (Size{600, 400}));
  EXPECT_EQ(view->GetViewRange().width, 600);
}

// Content shrinking to nothing left a zero pixel size, and the offset's
// snapping divided by it into a value that was not a number.
TEST_F(CoordinatesTest, AZoomableContentShrinkingToNothingKeepsAFiniteOffset) {
  Reference<Zoomable> view = MakeView<Zoomable>({1000, 1000}, {100, 100}, {250, 250});
  view->SetOffset({300, 300});
  Measure({0, 1000});
  view->SetOffset({12.5f, 40});
  // Without width the only offset on x is 0. On y the pixel size is 250 / 100 = 2.5, and 40 is 16
  // of those, so it is stored unchanged.
  EXPECT_EQ(view->GetOffset(), (Point{0, 40}));
  EXPECT_TRUE(std::isfinite(view->GetOffset().x));
}

// On x the range falls from 300 to the content's 120, which leaves a far bound of 120 - 120 = 0
// and pulls the offset from 50 to 0. The y axis still fits and keeps both values. The pixel size
// stays at one unit even where the range is now smaller than the view.
TEST_F(CoordinatesTest, APlainRangeFollowsTheContentDownAndHasNoMinimum) {
  Reference<Plain> view = MakeView<Plain>({1000, 1000}, {300, 200}, {300, 200});
  view->SetMinRange({500, 500});
  EXPECT_EQ(view->GetMinRange(), kNormal);
  view->SetOffset({50, 60});
  Measure({120, 1000});
  EXPECT_EQ(view->GetMaxRange(), (Size{120, 1000}));
  EXPECT_EQ(view->GetViewRange(), (Size{120, 200}));
  EXPECT_EQ(view->GetOffset(), (Point{0, 60}));
  EXPECT_EQ(view->GetPixelSize(), kNormal);
}

// A component of zero or one that is not a number means "leave this axis alone", while the other
// component still takes effect and changes the scale to 300 / 100 = 3.
TEST_F(CoordinatesTest, AViewSizeComponentOfZeroKeepsItsValue) {
  Reference<Zoomable> view = MakeView<Zoomable>({1000, 1000}, {400, 200}, {100, 100});
  view->SetViewSize({0, 300});
  EXPECT_EQ(view->GetViewSize(), (Size{400, 300}));
  EXPECT_EQ(view->GetPixelScale(), (Size{4, 3}));
  view->SetViewSize({NAN, 100});
  EXPECT_EQ(view->GetViewSize(), (Size{400, 100}));
}

TEST_F(CoordinatesTest, OneNotificationPerOutermostChangeAndNoneWithoutOne) {
  Reference<Zoomable> view = MakeView<Zoomable>({1000, 1000}, {100, 100}, {500, 500});
  view->SetOffset({100, 100});
  // Clears the marks left by building the view and by the first offset, so that the mark found
  // below can only come from SetView.
  Core::Object::Internal::Refresh(*mBody);
  ASSERT_FALSE(BodyMarkedToRealign());

  EXPECT_EQ(CountNotifications(*view, [&] { view->SetView({300, 200}, {200, 250}); }), 1);
  EXPECT_TRUE(BodyMarkedToRealign()) << "the body places the content again";
  EXPECT_EQ(view->GetViewRange(), (Size{200, 250}));
  EXPECT_EQ(view->GetOffset(), (Point{300, 200}));

  EXPECT_EQ(CountNotifications(*view, [&] { view->SetView({300, 200}, {200, 250}); }), 0);
  // The range of 200 on 100 pixels makes a pixel 2 units: 300.1 is 150.05 pixels, rounds to 150
  // and gives 300 again.
  EXPECT_EQ(CountNotifications(*view, [&] { view->SetOffset({300.1f, 200}); }), 0) << "snaps to the same offset";
  EXPECT_EQ(CountNotifications(*view, [&] { view->SetViewSize({100, 100}); }), 0);
  EXPECT_EQ(CountNotifications(*view, [&] { view->SetOrigin({5, 5}); }), 0);
  EXPECT_EQ(CountNotifications(*view, [&] { view->SetViewRange({100, 100}); }), 1);
  Measure({2000, 1000});
  // Even a getter can notify, because it is here that the view notices the new content size.
  EXPECT_EQ(CountNotifications(*view, [&] { view->GetMaxRange(); }), 1) << "the content grew";
}

TEST_F(CoordinatesTest, AListenerMayCallBackIntoTheView) {
  Reference<Plain> view = MakeView<Plain>({1000, 1000}, {100, 100}, {100, 100});
  int calls = 0;
  const SignalListener<> listener(*view, [&] {
    // The nested SetOffset runs while the outer one is still notifying: the first call reports 20,
    // the second 40. Setting only on the first call keeps the expected count at exactly two.
    if (++calls == 1) view->SetOffset({0, 40});
  });
  view->SetOffset({0, 20});
  EXPECT_EQ(calls, 2) << "the listener's own change announces on its own";
  EXPECT_EQ(view->GetOffset(), (Point{0, 40}));
}

// The changes are plain function pointers, which lambdas convert to only without captures; the
// view and the content therefore come in as parameters.
struct LastReferenceCase {
  const char* name;
  void (*change)(ViewPortView& view, Object& content);
};

// Each change notifies once; the listener lets the test's reference, the
// last one, go while it is told.
const LastReferenceCase kLastReferenceCases[] = {
    {"SetOffset",
     [](ViewPortView& view, Object&) {
       view.SetOffset({30, 40});
     }},
    {"SetViewRange",
     [](ViewPortView& view, Object&) {
       view.SetViewRange({50, 60});
     }},
    {"SetView",
     [](ViewPortView& view, Object&) {
       view.SetView({30, 40}, {50, 60});
     }},
    {"SetViewSize",
     [](ViewPortView& view, Object&) {
       view.SetViewSize({200, 300});
     }},
    {"GetMaxRange after the content grew",
     [](ViewPortView& view, Object& content) {
       content.GetLayoutData().measured_size = {2000, 1000};
       view.GetMaxRange();
     }},
};

// A listener dropping the view's last reference used to free it while the
// operation still had its pending flag and depth to write.
TEST_F(CoordinatesTest, TheViewOutlivesAListenerThatLetsItsLastReferenceGo) {
  for (const LastReferenceCase& c : kLastReferenceCases) {
    SCOPED_TRACE(c.name);
    // The reference MakeView returns is a temporary that ends with this statement, which leaves
    // this variable as the test's only hold.
    Reference<Plain, false> view(MakeView<Plain>({1000, 1000}, {100, 100}, {100, 100}).Get());
    int calls = 0;
    const SignalListener<> listener(*view, [&] {
      ++calls;
      view = nullptr;
    });
    // Names the view without holding it. Once the change has returned the view may be gone, so the
    // checks below look only at the count and at the emptied reference.
    ViewPortView& target = *view;
    c.change(target, *mContent);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(view.Get(), nullptr);
  }
}

}  // namespace
}  // namespace Vantor::GLX::Testing
