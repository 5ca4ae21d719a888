/*
 * Drives whole view ports, with content and sometimes bars, through styles, keyed calls and
 * emitted messages, then checks the resulting offset, range, clipping or focus. Most scrolling
 * tests build a laid-out port, store a value in an event and emit it from an object inside the
 * port, so that it travels up the parents until something takes it. Emit returns the taker, or the
 * null object when there is none, and the tests check this as well as the new offset. The content
 * is shared with the fixture as mContent.
 */
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/tests/ViewPortFixture.h"
#include "framework/gui/tree/Desktop.h"

#include <gtest/gtest.h>

namespace Vantor::GLX::Testing {
namespace {

using Byte = ObjectOf<unsigned char>;

class ViewPortWidgetTest : public ViewPortTestBase {
 protected:
  /// A plain view port 300 × 200 over content 1000 × 1000, laid out.
  Reference<ViewPort> MakeScrolling(bool zoomable = false, bool invertX = false, bool invertY = false) {
    // With these sizes the largest plain offset is 1000 - 300 = 700 in x and 1000 - 200 = 800 in
    // y. The layout has to run before a test relies on those limits.
    Reference<ViewPort> port = MakePort(zoomable, {1000, 1000}, {300, 200}, invertX, invertY);
    Layout(*port);
    return port;
  }
  static Reference<Event> Message(Key32 id) { return Reference<Event>(new (Heap{}) Event(id)); }
  static bool Wheel(Object& from, const Point& delta) {
    Reference<Event> msg = Message(MsgID::kMouseWheel);
    // The value goes into the event before Emit, since handlers look it up while the event is on
    // its way.
    Data::Detail::Setter<Point>::Set(*msg, Property::kDelta, delta);
    // True means that some object took the message, not that the view moved; the offset is checked
    // separately.
    return &from.Emit(*msg) != Vantor::Detail::NullInstance<Object>::instance;
  }
  // Returns the object that took the key, so a test can tell the port from the null object. Pass
  // kKeyUp as id for a release.
  static Object& KeyDown(Object& from, System::KeyCode key, Key32 id = MsgID::kKeyDown) {
    Reference<Event> msg = Message(id);
    Data::Detail::Setter<System::KeyCode>::Set(*msg, Property::kKeycode, key);
    return from.Emit(*msg);
  }
  static bool IsNullObject(const Object& object) { return &object == Vantor::Detail::NullInstance<Object>::instance; }
};

TEST_F(ViewPortWidgetTest, ANewViewPortHasNoContentBarsEnabledButNotMadeAndAClippingBody) {
  Reference<ViewPort> port(new (Heap{}) ViewPort(false, false, false));
  EXPECT_TRUE(IsNullObject(port->GetContent()));
  EXPECT_EQ(port->ViewBarsEnabled(), std::make_pair(true, true));
  EXPECT_EQ(&port->GetBar(false), Vantor::Detail::NullInstance<AbstractViewBar>::instance);
  EXPECT_EQ(&port->GetBar(true), Vantor::Detail::NullInstance<AbstractViewBar>::instance);
  EXPECT_EQ(&port->GetBody().GetParent(), port.Get());
  EXPECT_EQ(port->GetBody().ClipEnabled(), std::make_pair(true, true));
  EXPECT_EQ(Data::Detail::Setter<ViewPort::View>::Get(*port, Key32()), &port->GetView());
  // The first constructor argument picks the class of the view and the second inverts x. A view of
  // the wrong class makes the cast give null, so the comparison fails cleanly.
  EXPECT_EQ(dynamic_cast<CoordinatesImpl<false>*>(&port->GetView()), &port->GetView());
  Reference<ViewPort> zoomable(new (Heap{}) ViewPort(true, true, false));
  EXPECT_EQ(dynamic_cast<CoordinatesImpl<true>*>(&zoomable->GetView()), &zoomable->GetView());
  EXPECT_TRUE(zoomable->GetView().GetInversion().x);
}

TEST_F(ViewPortWidgetTest, ASecondContentReplacesTheFirstBehindTheFloatingBar) {
  // The content is as wide as the port but five times as tall, so it overflows in y alone. That is
  // the bar asserted below.
  Reference<ViewPort> port = MakePort(false, {300, 1000}, {300, 200});
  port->SetViewBarCtrs(&MakeRecordingBar, &MakeRecordingBar, false, false);
  Layout(*port);
  ASSERT_NE(BarOf(*port, true), nullptr);
  // Holds a reference of its own, so the old content can still be examined after the port has let
  // it go.
  Reference<SizedContent> first(mContent.Get());
  Reference<SizedContent> second(new (Heap{}) SizedContent({300, 2000}));
  port->SetContent(*second);
  EXPECT_TRUE(IsNullObject(static_cast<Object&>(first->GetParent())));
  EXPECT_EQ(Data::Detail::Setter<ViewPort::View>::Get(*first, Key32()), nullptr);
  EXPECT_EQ(Data::Detail::Setter<ViewPort::View>::Get(*second, Key32()), &port->GetView());
  EXPECT_EQ(port->GetBody().GetLast(), second.Get()) << "the bottom child";
  EXPECT_EQ(port->GetView().GetMaxRange(), (Size{300, 2000})) << "the view follows the new content";
  // The mask keeps the two low bits, so other alignment flags cannot affect the comparison.
  EXPECT_EQ(second->GetLayoutData().align_flags & 3u, kPositioningAbsolute);
}

TEST_F(ViewPortWidgetTest, AnObjectStoredUnderThePlainObjectKeyBecomesTheContent) {
  Reference<ViewPort> port(new (Heap{}) ViewPort(false, false, false));
  Reference<Object> content(new (Heap{}) Object());
  // Storing the object as data is enough to make it the content; SetContent is not called here.
  Data::Detail::Setter<Object>::Set(*port, Key32(), *content);
  EXPECT_EQ(&port->GetContent(), content.Get());
  Reference<Object> other(new (Heap{}) Object());
  EXPECT_EQ(&(*port)(ViewPort::kSetContent, *other), other.Get());
  EXPECT_EQ(&port->GetContent(), other.Get());
  // A byte object is not a GUI object, so the call below must leave the present content in place.
  Reference<Byte> notAnObject(new (Heap{}) Byte(1));
  (*port)(ViewPort::kSetContent, *notAnObject);
  EXPECT_EQ(&port->GetContent(), other.Get());
  other->Detach();
}

TEST_F(ViewPortWidgetTest, TheViewBarKeysEachSetOneAxis) {
  Reference<ViewPort> port(new (Heap{}) ViewPort(false, false, false));
  Reference<Byte> off(new (Heap{}) Byte(0));
  // 7 instead of 1 shows that the switch is not tied to the value 1.
  Reference<Byte> on(new (Heap{}) Byte(7));
  (*port)(ViewPort::kEnableViewBarX, *off);
  EXPECT_EQ(port->ViewBarsEnabled(), std::make_pair(false, true));
  (*port)(ViewPort::kEnableViewBarY, *off);
  EXPECT_EQ(port->ViewBarsEnabled(), std::make_pair(false, false));
  (*port)(ViewPort::kEnableViewBarX, *on);
  EXPECT_EQ(port->ViewBarsEnabled(), std::make_pair(true, false));
  // The x factory is null before both bars are enabled, so the request for x has no effect while y
  // comes on.
  port->SetViewBarCtrs(nullptr, ViewPort::kCreateScrollBar, false, false);
  port->EnableViewBars(true, true);
  EXPECT_EQ(port->ViewBarsEnabled(), std::make_pair(false, true)) << "no factory, no bar";
}

TEST_F(ViewPortWidgetTest, ClippingMovesToTheViewPortWhenBothBarsFloat) {
  Reference<ViewPort> port(new (Heap{}) ViewPort(false, false, false));
  Reference<Style> style = MakeStyle("Port");
  // Only the "x" child sets float, and that is enough here to move clipping from the body to the
  // port.
  SetKey(AddChild(*style, "x"), "float", "true");
  port->SetStyle(*style);
  EXPECT_EQ(port->ClipEnabled(), std::make_pair(true, true));
  EXPECT_EQ(port->GetBody().ClipEnabled(), std::make_pair(false, false));
  port->EnableClip(false, true);
  EXPECT_EQ(port->ClipEnabled(), std::make_pair(false, true));
  // The clip setting moves as it stands: the (false, true) set on the port turns up on the body,
  // and the port itself clips nothing.
  Reference<Style> plain = MakeStyle("Plain");
  port->SetStyle(*plain);
  EXPECT_EQ(port->ClipEnabled(), std::make_pair(false, false));
  EXPECT_EQ(port->GetBody().ClipEnabled(), std::make_pair(false, true));
}

TEST_F(ViewPortWidgetTest, TheWheelScrollsYTwentyAndXFortyPixelsAUnit) {
  Reference<ViewPort> port = MakeScrolling();
  mContent->SetFlow(kFlowY);
  // Starting at 100 on both axes leaves room for steps of 20 and 40 without reaching the limit at
  // 0.
  port->GetView().SetOffset({100, 100});
  EXPECT_TRUE(Wheel(*mContent, {0, 1}));
  // A positive delta lowers the offset: y goes from 100 to 100 - 1 × 20 = 80. Flipped, the same
  // delta moves x instead, 100 - 1 × 40 = 60.
  EXPECT_EQ(port->GetView().GetOffset(), (Point{100, 80}));
  port->FlipScrollAxis(true);
  EXPECT_TRUE(Wheel(*mContent, {0, 1}));
  EXPECT_EQ(port->GetView().GetOffset(), (Point{60, 80}));
  port->FlipScrollAxis(false);
  mContent->SetFlow(kFlowX);
  EXPECT_TRUE(Wheel(*mContent, {0, -1}));
  EXPECT_EQ(port->GetView().GetOffset(), (Point{100, 80})) << "content flowing in x scrolls x";
  // The scale is stored on the content under the wheel message's ID. Flow is still x, so its 0.5
  // counts: 100 - 0.5 × 40 = 80. The 3 for y plays no part.
  Data::Detail::Setter<Scale>::Set(*mContent, MsgID::kMouseWheel, Scale{0.5f, 3});
  EXPECT_TRUE(Wheel(*mContent, {0, 1}));
  EXPECT_EQ(port->GetView().GetOffset(), (Point{80, 80})) << "the content's own wheel scale";
}

TEST_F(ViewPortWidgetTest, AZoomableViewPortWithoutAnXBarLeavesTheWheelToItsParents) {
  Reference<ViewPort> port = MakeScrolling(true);
  EXPECT_FALSE(Wheel(*mContent, {0, 1}));
}

// Expected offsets start from 400. A plain page is 200 + 1 units, giving 199 and 601; a zoomable
// page is half of 200, giving 500, or 300 when y is inverted. End stops at 1000 - 200 = 800.
struct KeyCase {
  const char* name;
  bool zoomable, invertY;
  System::KeyCode key;
  float offset;  // y after the key, from 400
};

// A view of 200 units tall over 1000 (the zoomable one shows 200 units too).
const KeyCase kKeyCases[] = {
    {"Home", false, false, System::kKeyHome, 0},
    {"End", false, false, System::kKeyEnd, 800},
    {"Page Up: a page and one", false, false, System::kKeyPageUp, 199},
    {"Page Down", false, false, System::kKeyPageDown, 601},
    {"zoomable Page Down: half a page", true, false, System::kKeyPageDown, 500},
    {"zoomable, inverted: Home goes to larger offsets", true, true, System::kKeyHome, 800},
    {"zoomable, inverted: Page Down to smaller", true, true, System::kKeyPageDown, 300},
};

TEST_F(ViewPortWidgetTest, TheHomeEndAndPageKeysScrollTheFlowAxis) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.name);
    Reference<ViewPort> port = MakeScrolling(c.zoomable, false, c.invertY);
    mContent->SetFlow(kFlowY);
    // The range is set before the offset, so that the half page and the end limit both come from
    // 200 visible units.
    if (c.zoomable) port->GetView().SetViewRange({300, 200});
    port->GetView().SetOffset({0, 400});
    EXPECT_EQ(&KeyDown(*mContent, c.key), port.Get());
    EXPECT_EQ(port->GetView().GetOffset().y, c.offset);
  }
}

TEST_F(ViewPortWidgetTest, OtherKeysGoOnToTheContent) {
  Reference<ViewPort> port = MakeScrolling();
  int downs = 0, ups = 0;
  // The count is raised before the comparison, so the handler returns true each time and thereby
  // takes the message.
  mContent->SetHandler(MsgID::kKeyDown, [&](Object&, Msg&) { return ++downs > 0; });
  mContent->SetHandler(MsgID::kKeyUp, [&](Object&, Msg&) { return ++ups > 0; });
  // A sibling of the content is used because a key from it does not pass the content on its way
  // up. The content can hear it only if the port hands it on.
  Reference<Object> sibling(new (Heap{}) Object());
  sibling->SetParent(*port);
  EXPECT_EQ(&KeyDown(*sibling, System::KeyCode(5)), port.Get()) << "forwarded on from the view port";
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(&KeyDown(*sibling, System::KeyCode(5), MsgID::kKeyUp), port.Get());
  EXPECT_EQ(ups, 1);
  sibling->Detach();
}

TEST_F(ViewPortWidgetTest, JumpScrollsTheSourcesAxisToTheRoundedOffset) {
  Reference<ViewPort> port = MakeScrolling();
  Reference<Object> source(new (Heap{}) Object());
  source->SetParent(*port);
  source->SetFlow(kFlowY);
  Reference<Event> jump = Message(Key32("Jump"));
  // 123.6 rounds up to 124. The source flows in y, so x stays at 0.
  Data::Detail::Setter<float>::Set(*jump, Key32("offset"), 123.6f);
  EXPECT_EQ(&source->Emit(*jump), port.Get());
  EXPECT_EQ(port->GetView().GetOffset(), (Point{0, 124}));
  source->Detach();
}

TEST_F(ViewPortWidgetTest, ABarsTransactionSetsItsAxis) {
  for (bool zoomable : {false, true}) {
    SCOPED_TRACE(zoomable ? "zoomable" : "plain");
    Reference<ViewPort> port = MakeScrolling(zoomable);
    Reference<RecordingBar> bar(new (Heap{}) RecordingBar());
    bar->SetParent(*port);
    bar->SetFlow(kFlowX);
    Reference<Event> edit = Message(MsgID::kTransaction);
    // One event carries both values. The offset 250 fits either limit, 1000 - 500 = 500 when
    // zoomable and 700 when plain. The plain port takes the offset but keeps its width of 300.
    Data::Detail::Setter<float>::Set(*edit, Key32("offset"), 250);
    Data::Detail::Setter<float>::Set(*edit, Key32("range"), 500);
    EXPECT_EQ(&bar->Emit(*edit), port.Get());
    EXPECT_EQ(port->GetView().GetOffset().x, 250);
    EXPECT_EQ(port->GetView().GetViewRange().width, zoomable ? 500 : 300);
    Reference<Object> notABar(new (Heap{}) Object());
    notABar->SetParent(*port);
    EXPECT_TRUE(IsNullObject(notABar->Emit(*edit))) << "only bars edit the view";
    notABar->Detach();
    bar->Detach();
  }
}

TEST_F(ViewPortWidgetTest, TheFocusGoesOnToTheContent) {
  Reference<ViewPort> port = MakeScrolling();
  port->OnFocus();
  EXPECT_EQ(&Core::desktop->GetFocus(), mContent.Get());
  // The desktop is global, so the focus is cleared before the port and its content go away.
  Core::desktop->ResetFocus();
}

}  // namespace
}  // namespace Vantor::GLX::Testing
