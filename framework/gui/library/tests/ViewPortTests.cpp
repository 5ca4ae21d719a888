/*
 * Checks how a view port is found and what it stores, without laying out or scrolling anything.
 * Each port is built around a RecordingView handed in from outside, and the lookups walk from an
 * object up through its parents to the nearest port. Views and auto-scroll records live in an
 * object's data under their type and a default key, so the tests read them back there. A lookup
 * that finds nothing ends at shared null instances, which are compared by address.
 */
#include "framework/gui/library/ViewPort.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/library/AutoScroll.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/RecordingView.h"

#include <gtest/gtest.h>

namespace Vantor::GLX::Testing {
namespace {

class ViewPortTest : public HeldLibraryTest {
 protected:
  // The lookups return references, so "no view" is this one shared instance and not a null
  // pointer. Compare addresses, not values.
  static ViewPort::View& NullView() { return *Vantor::Detail::NullInstance<ViewPort::View>::instance; }

  // Built anew with the fixture for each test. It outlives the ports in a test body, because
  // locals go before fixture members.
  Reference<RecordingView> mView{new (Heap{}) RecordingView()};
};

TEST_F(ViewPortTest, TheClassRecordIsAStyledObjects) {
  EXPECT_STREQ(ViewPort::kObjectType.GetName(), "GLX::ViewPort");
  EXPECT_TRUE(ViewPort::kObjectType.Is(Object::kObjectType));
  EXPECT_STREQ(ViewPort::View::kObjectType.GetName(), "GLX::ViewPort::View");
}

TEST_F(ViewPortTest, AViewPortKeepsItsViewInItsOwnData) {
  Reference<ViewPort> port(new (Heap{}) ViewPort(*mView));
  EXPECT_EQ(&port->GetView(), mView.Get());
  EXPECT_EQ(Data::Detail::Setter<ViewPort::View>::Get(*port, Key32()), mView.Get());
}

TEST_F(ViewPortTest, TheContainingViewIsTheNearestViewPortsFromTheObjectUp) {
  Reference<ViewPort> outer(new (Heap{}) ViewPort(*mView));
  Reference<RecordingView> innerView(new (Heap{}) RecordingView());
  Reference<ViewPort> inner(new (Heap{}) ViewPort(*innerView));
  Reference<Object> middle(new (Heap{}) Object());
  Reference<Object> leaf(new (Heap{}) Object());
  Reference<Object> outside(new (Heap{}) Object());
  // The chain from the bottom up is leaf, inner, middle, outer; outside has no parent. From leaf
  // the search stops at inner, while middle sits above inner and so gets outer's view.
  middle->SetParent(*outer);
  inner->SetParent(*middle);
  leaf->SetParent(*inner);

  EXPECT_EQ(&GetContainingView(*middle), mView.Get());
  EXPECT_EQ(&GetContainingView(*outer), mView.Get()) << "a view port contains itself";
  EXPECT_EQ(&GetContainingView(*leaf), innerView.Get());
  EXPECT_EQ(&GetContainingView(*outside), &NullView());
  EXPECT_EQ(&GetContainingView(Null()), &NullView());

  // A view that looks like a view port's but is only in the bag of a plain object does not count.
  Data::Detail::Setter<ViewPort::View>::Set(*outside, Key32(), *innerView);
  EXPECT_EQ(&GetContainingView(*outside), &NullView());
  leaf->Detach();
  inner->Detach();
  middle->Detach();
}

TEST_F(ViewPortTest, TheNullViewIsUnboundedAtTheOriginOnePixelAUnit) {
  const ViewPort::View& view = NullView();
  EXPECT_EQ(view.GetOffset(), kOrigin);
  EXPECT_EQ(view.GetViewSize(), kLarge);
  EXPECT_EQ(view.GetViewRange(), kLarge);
  EXPECT_EQ(view.GetPixelSize(), kNormal);
  EXPECT_FALSE(view.GetInversion().x);
  EXPECT_FALSE(view.GetInversion().y);
}

TEST_F(ViewPortTest, TheContainingViewPortIsTheObjectOrItsNearestAncestorElseTheNullOne) {
  Reference<ViewPort> port(new (Heap{}) ViewPort(*mView));
  Reference<Object> inside(new (Heap{}) Object());
  Reference<Object> outside(new (Heap{}) Object());
  inside->SetParent(*port);
  EXPECT_EQ(&GetContainingViewPort(*port), port.Get());
  EXPECT_EQ(&GetContainingViewPort(*inside), port.Get());
  // The null view port answers with the null view, so both lookups agree for an object outside any
  // port.
  ViewPort& none = GetContainingViewPort(*outside);
  EXPECT_EQ(&none, Vantor::Detail::NullInstance<ViewPort>::instance);
  EXPECT_EQ(&none.GetView(), &NullView());
  inside->Detach();
}

using AutoScroll = ViewPort::Private::AutoScroll;

// Gives a null pointer when no record is stored under the default key, which is how the tests tell
// that auto-scroll is off.
AutoScroll* StoredAutoScroll(ViewPort& port) { return Data::Detail::Setter<AutoScroll>::Get(port, Key32()); }

TEST_F(ViewPortTest, StartAutoScrollKeepsItsSettingsUntilStoppedOrReplaced) {
  Reference<ViewPort> port(new (Heap{}) ViewPort(*mView));
  port->StartAutoScroll(0.25f, false);
  AutoScroll* first = StoredAutoScroll(*port);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(&first->viewPort, port.Get());
  EXPECT_FLOAT_EQ(first->step, 0.25f);
  EXPECT_FALSE(first->always);
  EXPECT_EQ(first->zone, AutoScroll::kNoZone);
  // The record behind first is not read after this call, which puts another one under the same
  // key.
  port->StartAutoScroll(0.5f, true);
  AutoScroll* second = StoredAutoScroll(*port);
  ASSERT_NE(second, nullptr);
  EXPECT_FLOAT_EQ(second->step, 0.5f);
  EXPECT_TRUE(second->always);
  port->StopAutoScroll();
  EXPECT_EQ(StoredAutoScroll(*port), nullptr);
}

// Shared by every object outside a view port, the null one would otherwise
// carry one list's auto-scroll into the next test and the next list.
TEST_F(ViewPortTest, TheNullViewPortKeepsNoAutoScroll) {
  ViewPort& none = *Vantor::Detail::NullInstance<ViewPort>::instance;
  none.StartAutoScroll(0.25f, false);
  EXPECT_EQ(StoredAutoScroll(none), nullptr);
  // Stopping with nothing stored must work too; the test asks only that the call returns.
  none.StopAutoScroll();
}

}  // namespace
}  // namespace Vantor::GLX::Testing
