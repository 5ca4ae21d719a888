/*
 * Exercises a list that makes objects just for the items around the view: which indices it asks
 * for, where it puts the objects, when it drops a window and makes a new one, and how selection,
 * focus and scrolling treat items that have no object. The fixture's create callback notes each
 * index in created, which is emptied after the first layout so that a test sees what it caused
 * itself. A new window is made at the next layout, so tests change something, lay out and then
 * read the children. Tests that need a special view or parent build their own list.
 */
#include "framework/gui/widgets/Vector.h"

#include "framework/core/NullInstance.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ScrollTo.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/RecordingView.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/ScrollerType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

// A million items 20 long in a scroller 300 × 200, laid out by the standard
// layout: the view shows ten items, so twelve objects exist at a time.

namespace Vantor::GLX {
namespace {

using Data::Detail::Setter;
using ScrollY = ViewPort::Private::ScrollTo<Detail::YAxis>;

// At 20 long the items reach 20000000, beyond 2^24, where neighbouring floats are 2 apart.
// Multiples of 20 and 32 are still exact there, so the tests can compare lengths for equality.
constexpr unsigned int kMillion = 1000000;

/// Lays out nothing, so what it holds stays where the test puts it.
class Holder final : public Object {
 public:
  void OnSetLayout(Vantor::Object&, LayoutFn&, LayoutFn&) override {}
};

// An empty list leaves item-size out of the style altogether instead of storing an empty value.
Reference<Style> ListStyle(std::initializer_list<float> itemSize) {
  Reference<Style> style = Testing::MakeStyle();
  if (itemSize.size() > 0) Testing::PutNumbers(*style, "item-size", itemSize);
  return style;
}

Rect RectOf(const Core::Object& node) {
  return {node.GetPosition().x, node.GetPosition().y, node.GetSize().width, node.GetSize().height};
}

class VectorTest : public Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    // The temporary lives until the end of the statement, so the member has taken its own
    // reference before the temporary lets go.
    style = ListStyle({20}).Get();
    scroller = new (Vantor::Heap{}) ScrollerType<Vector>();
    List().SetStyle(*style);
    // The callback captures the fixture, so the list must not call it after the fixture's members
    // are gone; TearDown drops the scroller first.
    List().SetCreateCallback([this](unsigned int index) -> Object& {
      created.push_back(index);
      return *new (Vantor::Heap{}) Object();
    });
    List().SetNumItem(kMillion);
    scroller->SetSize({300, 200});
    Layout();
    // Forgets the indices of the first window, 0 to 11, so created starts empty in each test.
    created.clear();
  }
  void TearDown() override {
    scroller = nullptr;
    style = nullptr;
    HeldLibraryTest::TearDown();
  }

  Vector& List() const { return scroller->GetScrolled(); }
  // Runs the layout at once, so results can be read on the next line.
  void Layout() { Core::Object::Internal::Refresh(*scroller); }
  void ScrollTo(float y) {
    // Sets the offset directly, without the animation that ScrollTarget looks at, so it is in
    // place when the layout runs.
    scroller->GetView().SetOffset({0, y});
    Layout();
  }
  /// The children oldest first.
  static std::vector<Object*> Children(const Core::Object& parent) {
    std::vector<Object*> children;
    // The oldest child is the last one, and GetPrevious leads to the newer ones. Objects are
    // attached in index order, so place i in the result shows the window's first index plus i.
    for (Core::Object* child = parent.GetLast(); child; child = child->GetPrevious())
      children.push_back(static_cast<Object*>(child));
    return children;
  }
  /// The indices the children show, by their place.
  std::vector<unsigned int> ShownIndices() const {
    std::vector<unsigned int> indices;
    for (Object* child : Children(List())) indices.push_back(List().OnGetIndex(*child));
    return indices;
  }
  static std::vector<unsigned int> Span(unsigned int first, unsigned int count) {
    std::vector<unsigned int> span;
    for (unsigned int i = 0; i < count; ++i) span.push_back(first + i);
    return span;
  }
  /// The target of the running smooth scroll along y, -1 when none runs.
  float ScrollTarget() const {
    Animation* playing = Setter<Animation>::Get(*scroller, Key32("y"));
    // The cast is unchecked: it relies on the scroller filing nothing but this kind of scroll
    // animation under "y".
    return playing ? static_cast<ScrollY*>(playing)->GetTarget() : -1;
  }
  std::vector<unsigned int> Selected() {
    AbstractList::Selection selection;
    List().OnGetSelection(selection);
    std::vector<unsigned int> indices;
    for (const auto& item : selection) indices.push_back(item.key);
    return indices;
  }

  Reference<Style, false> style;
  Reference<ScrollerType<Vector>, false> scroller;
  std::vector<unsigned int> created;
};

TEST_F(VectorTest, AViewOfTenItemsMakesTwelveObjectsInIndexOrder) {
  // The length is the count times the item size, so it includes the items that have no object.
  EXPECT_EQ(List().GetLayoutData().measured_size, (Size{0, kMillion * 20.0f}));
  ASSERT_EQ(Children(List()).size(), 12u);
  EXPECT_EQ(ShownIndices(), Span(0, 12));
  const std::vector<Object*> children = Children(List());
  for (unsigned int i = 0; i < children.size(); ++i)
    EXPECT_EQ(RectOf(*children[i]), (Rect{0, i * 20.0f, 300, 20})) << i;
  EXPECT_EQ(List().GetCachedFirst(), 0);
  EXPECT_EQ(List().GetCachedCount(), 12);
}

TEST_F(VectorTest, ScrollingWithinAnItemMovesTheObjectsAndAcrossOneMakesTheWindowAgain) {
  // Kept as pointers, to show below that the very same objects are moved and not replaced by equal
  // ones.
  const std::vector<Object*> before = Children(List());
  ScrollTo(10);
  EXPECT_TRUE(created.empty()) << "half an item: no callback";
  EXPECT_EQ(Children(List()), before) << "the same objects";
  // Scrolling moves the list itself, by the negated offset; the items keep their places inside it.
  EXPECT_EQ(List().GetPosition().y, -10);
  ScrollTo(20);
  // At offset 10 the first index is still 10 / 20 = 0; at 20 it becomes 1. Items 1 to 11 were in
  // the old window too, yet they are created again.
  EXPECT_EQ(created, Span(1, 12)) << "one item on: the whole window again";
  EXPECT_EQ(ShownIndices(), Span(1, 12));
  // Item 1 sits at 1 × 20 in the list's own coordinates, whatever the scroll offset is.
  EXPECT_EQ(RectOf(*Children(List()).front()), (Rect{0, 20, 300, 20}));
}

TEST_F(VectorTest, ScrollingOnItemByItemKeepsTwelveObjectsAlive) {
  // Taken while one window is alive, so an equal count at the end means that one window is alive
  // again.
  const unsigned int living = Object::st_tokens.GetCount();
  for (unsigned int item = 1; item <= 50; ++item) ScrollTo(item * 20.0f);
  EXPECT_EQ(created.size(), 50u * 12u);
  EXPECT_EQ(Object::st_tokens.GetCount(), living) << "each dropped window was freed";
}

TEST_F(VectorTest, TheLastWindowHoldsOnlyTheItemsThereAre) {
  // Asks for the very end of the items. The expected first index 999990 belongs to the offset
  // 20000000 - 200 = 19999800, the farthest that still fills the view, and from there ten items
  // are left instead of twelve.
  ScrollTo(kMillion * 20.0f);
  EXPECT_EQ(ShownIndices(), Span(kMillion - 10, 10));
}

TEST_F(VectorTest, SetNumItemKeepsTheSelectionBelowTheCountAndMakesTheWindowAgain) {
  // Toggling lets 3 and 15 be selected together, one on each side of the new count.
  List().SetSelectionMode(AbstractList::kToggle);
  ASSERT_TRUE(List().Select(3));
  ASSERT_TRUE(List().Select(15));
  List().SetNumItem(10);
  // Checked before a layout: index 15 leaves the selection as soon as the count is set.
  EXPECT_EQ(Selected(), (std::vector<unsigned int>{3}));
  // -1 means that there is no window, as opposed to a window of no items.
  EXPECT_EQ(List().GetCachedCount(), -1);
  Layout();
  EXPECT_EQ(created, Span(0, 10));
  EXPECT_EQ(List().GetLayoutData().measured_size, (Size{0, 200}));
}

TEST_F(VectorTest, AfterClearThePopulateCallbackGetsCountZeroAndTheCreateCallbackIsNotCalled) {
  List().Clear();
  Layout();
  EXPECT_TRUE(created.empty());
  EXPECT_TRUE(Children(List()).empty()) << "the old window went";
  std::vector<std::pair<int, int>> populated;
  List().SetPopulateCallback([&populated](int first, int count, Object**) { populated.emplace_back(first, count); });
  // Five items are fewer than the view has room for, so the callback is asked for 5 and not for
  // 12.
  List().SetNumItem(5);
  Layout();
  List().Clear();
  Layout();
  EXPECT_EQ(populated, (std::vector<std::pair<int, int>>{{0, 5}, {0, 0}}));
}

TEST_F(VectorTest, APopulateCallbackFillsTheWholeWindowAtOnceWithObjectsItMayKeep) {
  std::vector<Reference<Object>> kept;
  // The test keeps a reference to each object, so they survive the first window being dropped and
  // can be handed out again for the second.
  for (unsigned int i = 0; i < 12; ++i) kept.emplace_back(new (Vantor::Heap{}) Object());
  std::vector<std::pair<int, int>> populated;
  List().SetPopulateCallback([&](int first, int count, Object** items) {
    populated.emplace_back(first, count);
    for (int i = 0; i < count; ++i) items[i] = kept[static_cast<unsigned int>(i)].Get();
  });
  Layout();
  // 40 / 20 = 2, so the second window starts at item 2 and the kept objects now stand for items 2
  // to 13.
  ScrollTo(40);
  EXPECT_EQ(populated, (std::vector<std::pair<int, int>>{{0, 12}, {2, 12}}));
  EXPECT_TRUE(created.empty());
  const std::vector<Object*> children = Children(List());
  ASSERT_EQ(children.size(), 12u);
  for (unsigned int i = 0; i < 12; ++i) EXPECT_EQ(children[i], kept[i].Get()) << i;
  EXPECT_EQ(RectOf(*children[0]), (Rect{0, 40, 300, 20}));
}

// Used to attach whatever the entries held: an entry the callback left
// unfilled, or the shared null object a failed creator answers, became a
// child of the list.
TEST_F(VectorTest, AnEntryLeftEmptyOrHoldingTheNullObjectGetsAPlainStandIn) {
  Object& null = *Vantor::Detail::NullInstance<Object>::instance;
  Reference<Object> one(new (Vantor::Heap{}) Object());
  List().SetPopulateCallback([&](int, int count, Object** items) {
    // Guards the writes below against a shorter array; a failure leaves the callback, not the
    // test.
    ASSERT_GE(count, 3);
    items[0] = one.Get();
    items[1] = &null;  // items[2] and on stay unfilled
  });
  Layout();
  const std::vector<Object*> children = Children(List());
  ASSERT_EQ(children.size(), 12u);
  EXPECT_EQ(children[0], one.Get());
  // Starts at 1 because entry 0 was filled. The null object and the unfilled entries must come out
  // alike: a distinct object at the item's normal place.
  for (unsigned int i = 1; i < 12; ++i) {
    EXPECT_NE(children[i], &null) << i;
    EXPECT_EQ(RectOf(*children[i]), (Rect{0, i * 20.0f, 300, 20})) << i;
  }
  EXPECT_EQ(&null.GetParent(), &null) << "the null object stays its own root";
}

TEST_F(VectorTest, TheItemSizeIsTheFirstValueOfItemSizeAndTwentyWhenThatIsNotAboveZero) {
  // 0 and below used to reach the division of the view by the item size.
  const std::pair<std::vector<float>, float> cases[] = {
      {{}, 20}, {{35, 5}, 35}, {{0}, 20}, {{-5}, 20}, {{0.5f}, 0.5f}, {{INFINITY}, 20}, {{NAN}, 20}};
  for (const auto& [values, expected] : cases) {
    Reference<Style> given = Testing::MakeStyle();
    // The first case has no values and leaves item-size out of the style, so it checks the default
    // and not an empty entry.
    if (!values.empty()) {
      Array<float> numbers;
      for (float value : values) numbers.Append(value);
      Testing::Put(*given, "item-size", std::move(numbers));
    }
    Reference<Vector> list(new (Vantor::Heap{}) Vector());
    list->SetStyle(*given);
    Core::Object::Internal::Refresh(*list);
    // The label for the case without values is -1, because front() must not be called on an empty
    // vector.
    EXPECT_EQ(list->GetItemSize(), expected) << (values.empty() ? -1 : values.front());
  }
}

TEST_F(VectorTest, ASheetsItemSizeGivesTheLengthOfTheItems) {
  // sizeof counts the closing zero of the literal, so the read below is given one byte less.
  static constexpr char kSheet[] = "Rows: { item-size: 32, 8; };\nBroken: { item-size: -4; };\n";
  const Reference<StyleSheet> sheet =
      Testing::HeadlessLibrary::Read({reinterpret_cast<const unsigned char*>(kSheet), sizeof kSheet - 1}, L"list.txt");
  // Stops the test before the dereference below if the sheet was not read.
  ASSERT_NE(sheet->FindChild(Key32("Rows")), nullptr);
  List().SetStyle(*sheet->FindChild(Key32("Rows")));
  Layout();
  EXPECT_EQ(List().GetItemSize(), 32);
  EXPECT_EQ(List().GetLayoutData().measured_size.height, kMillion * 32.0f);
  List().SetStyle(*sheet->FindChild(Key32("Broken")));
  Layout();
  EXPECT_EQ(List().GetItemSize(), 20);
}

TEST_F(VectorTest, AZeroItemSizeLaysOutItemsTwentyLongInAView) {
  Reference<Style> zero = ListStyle({0});
  List().SetStyle(*zero);
  Layout();
  EXPECT_EQ(ShownIndices(), Span(0, 12));
  // The last of the twelve is item 11, which starts at 11 × 20 = 220.
  EXPECT_EQ(RectOf(*Children(List()).back()), (Rect{0, 220, 300, 20}));
}

// Outside a view port the view is the null view, whose unbounded range
// used to make an object for every item.
TEST_F(VectorTest, AListOutsideAnyViewPortMakesNoObject) {
  Reference<Holder> holder(new (Vantor::Heap{}) Holder());
  Reference<Vector> list(new (Vantor::Heap{}) Vector([this](unsigned int index) -> Object& {
    created.push_back(index);
    return *new (Vantor::Heap{}) Object();
  }));
  list->SetParent(*holder);
  list->SetNumItem(100);
  // The qualified call goes straight to the base class's SetRect and past any override, and the
  // holder's empty layout leaves the rectangle as it is set here.
  list->Core::Object::SetRect({0, 0, 300, 200});
  Core::Object::Internal::Refresh(*holder);
  EXPECT_TRUE(created.empty());
  EXPECT_TRUE(Children(*list).empty());
  // 100 items of 20 make 2000, measured without an object being created.
  EXPECT_EQ(list->GetLayoutData().measured_size, (Size{0, 2000})) << "it still measures";
}

TEST_F(VectorTest, AViewRangeBelowOneLaysOutNothing) {
  Reference<Testing::RecordingView> view(new (Vantor::Heap{}) Testing::RecordingView());
  view->range = {300, 0.5f};
  Reference<ViewPort> port(new (Vantor::Heap{}) ViewPort(*view));
  Reference<Vector> list(new (Vantor::Heap{}) Vector([this](unsigned int index) -> Object& {
    created.push_back(index);
    return *new (Vantor::Heap{}) Object();
  }));
  list->SetNumItem(100);
  // Only the list is laid out: the view port's own align would set the range.
  port->SetContent(*list);
  Core::Object::Internal::Refresh(*list);
  EXPECT_TRUE(created.empty());
  EXPECT_EQ(list->GetCachedCount(), -1) << "no window was made";
  view->range = {300, 40};
  // The range is written straight into the view, which tells the list nothing, so the list has to
  // be asked for a new layout.
  list->Realign();
  Core::Object::Internal::Refresh(*list);
  // 40 / 20 = 2 items are visible, and two more are made as usual.
  EXPECT_EQ(created, Span(0, 4));
}

// The list below a header in its view port's content sits at a positive
// offset; the index at the view's top used to come out negative and reach
// the callback as an index beyond the count.
TEST_F(VectorTest, AListBelowAHeaderStartsAtItsFirstItem) {
  Reference<Testing::RecordingView> view(new (Vantor::Heap{}) Testing::RecordingView());
  view->range = {300, 200};
  Reference<ViewPort> port(new (Vantor::Heap{}) ViewPort(*view));
  Reference<Holder> content(new (Vantor::Heap{}) Holder());
  Reference<Vector> list(new (Vantor::Heap{}) Vector([this](unsigned int index) -> Object& {
    created.push_back(index);
    return *new (Vantor::Heap{}) Object();
  }));
  list->SetNumItem(100);
  list->SetParent(*content);
  // The list starts 50 below the content's top, so the view's top lies at -50 in the list, which
  // would be index -2.5. The window has to start at 0 and still hold 200 / 20 + 2 = 12 items.
  list->Core::Object::SetRect({0, 50, 300, 2000});
  port->SetContent(*content);
  Core::Object::Internal::Refresh(*list);
  EXPECT_EQ(created, Span(0, 12));
}

TEST_F(VectorTest, PaddingInsetsTheItemsAndTheMinimumSizeBoundsTheMeasure) {
  Reference<Style> padded = ListStyle({20});
  // The values are left, top, right and bottom, as the rectangle at the end of the test shows.
  Testing::PutNumbers(*padded, "padding", {5, 3, 7, 2});
  Testing::PutNumbers(*padded, "size", {50, 1000});
  List().SetStyle(*padded);
  List().SetNumItem(3);
  Layout();
  // The padding gives 5 + 7 = 12 across and 3 × 20 + 3 + 2 = 65 down; the minimum size wins on
  // both axes.
  EXPECT_EQ(List().GetLayoutData().measured_size, (Size{50, 1000})) << "(12, 65) at least the minimum";
  List().SetNumItem(100);
  Layout();
  // Now 100 × 20 + 5 = 2005 exceeds the minimum height, while the width of 12 still does not reach
  // 50. Each axis is bounded by itself.
  EXPECT_EQ(List().GetLayoutData().measured_size, (Size{50, 2005}));
  const std::vector<Object*> children = Children(List());
  ASSERT_FALSE(children.empty());
  // Item 1 starts at 3 + 20 = 23 and is 300 - 5 - 7 = 288 wide.
  EXPECT_EQ(RectOf(*children[1]), (Rect{5, 23, 288, 20}));
}

TEST_F(VectorTest, AListFlowingAlongXLaysItsItemsOutSideBySide) {
  Reference<Testing::RecordingView> view(new (Vantor::Heap{}) Testing::RecordingView());
  view->range = {100, 200};
  Reference<ViewPort> port(new (Vantor::Heap{}) ViewPort(*view));
  Reference<Vector> list(new (Vantor::Heap{}) Vector());
  list->SetFlow(kFlowX);
  list->SetNumItem(100);
  port->SetContent(*list);
  // A position of -30 means the list is scrolled by one and a half items, so index 1 is the first
  // that is partly visible. Object 0 therefore shows item 1, at x = 20, and takes its height of 50
  // from this rectangle.
  list->Core::Object::SetRect({-30, 0, 2000, 50});
  Core::Object::Internal::Refresh(*list);
  EXPECT_EQ(list->GetLayoutData().measured_size, (Size{2000, 0}));
  const std::vector<Object*> children = Children(*list);
  ASSERT_EQ(children.size(), 7u) << "5 visible from index 1, and two more";
  EXPECT_EQ(RectOf(*children[0]), (Rect{20, 0, 20, 50}));
}

// A reset leaves the old objects shown until the next layout; a press on
// one used to select the index its place gives from 0, not the one it shows.
TEST_F(VectorTest, APressOnAnObjectLeftFromBeforeAResetSelectsNothing) {
  // Offset 2000 puts item 100 first, so the object in place 3 shows item 103.
  ScrollTo(100 * 20.0f);
  List().Rebuild();
  Object& stale = *Children(List())[3];
  // The value that stands for no index: without a window, an object's place says nothing about its
  // item.
  EXPECT_EQ(List().OnGetIndex(stale), 0xFFFFFFFFu);
  // A click and a release together make up a press, here and on the fresh object below.
  stale.OnMouseClick(0);
  stale.OnMouseRelease();
  EXPECT_TRUE(Selected().empty());
  Layout();
  // Fetched again because the layout has dropped the old objects; stale must not be used from here
  // on.
  Object& fresh = *Children(List())[3];
  EXPECT_EQ(List().OnGetIndex(fresh), 103u);
  fresh.OnMouseClick(0);
  fresh.OnMouseRelease();
  EXPECT_EQ(Selected(), (std::vector<unsigned int>{103}));
}

TEST_F(VectorTest, TheSelectionShowsOnTheObjectsAsTheyComeAndGo) {
  List().SetSelectionMode(AbstractList::kToggle);
  ASSERT_TRUE(List().Select(2));
  // The window holds 0 to 11, so item 13 has no object yet. Its state can show only when one is
  // made for it.
  ASSERT_TRUE(List().Select(13));
  EXPECT_TRUE(Children(List())[2]->CheckState(kSelected));
  // The window is now 2 to 13, which puts the two selected items at its ends, places 0 and 11.
  ScrollTo(40);
  std::vector<Object*> children = Children(List());
  for (unsigned int i = 0; i < children.size(); ++i)
    EXPECT_EQ(children[i]->CheckState(kSelected), i + 2 == 2 || i + 2 == 13) << i + 2;
  // No layout follows, so the state has to be taken off the existing object directly.
  List().Deselect(13);
  EXPECT_FALSE(children[11]->CheckState(kSelected));
  EXPECT_EQ(Selected(), (std::vector<unsigned int>{2}));
}

TEST_F(VectorTest, AnItemSelectedOutOfViewKeepsTheFocusOnTheListAndShowsSelectedOnceInView) {
  Core::desktop->SetFocus(List());
  ASSERT_TRUE(List().Select(500));
  EXPECT_EQ(&Core::desktop->GetFocus(), &List());
  EXPECT_TRUE(List().OnIsSelected(500));
  ScrollTo(500 * 20.0f);
  const std::vector<Object*> children = Children(List());
  ASSERT_FALSE(children.empty());
  EXPECT_EQ(List().OnGetIndex(*children[0]), 500u);
  EXPECT_TRUE(children[0]->CheckState(kSelected));
  EXPECT_FALSE(children[1]->CheckState(kSelected));
  // Moves the focus off the list before the fixture lets the list go.
  Core::desktop->SetFocus(Null());
}

TEST_F(VectorTest, ASelectionPullsAFocusHeldAroundTheListOntoTheListAndLeavesOneElsewhere) {
  Reference<Holder> elsewhere(new (Vantor::Heap{}) Holder());
  struct Case {
    const char* name;
    Core::Object* focus;
    unsigned int index;
    Core::Object* expected;
  };
  // Item 3 has an object in the window 0 to 11 and item 300 has none, so each focus position is
  // tried both ways. The scroller counts as around the list because it contains it.
  const Case cases[] = {
      {"the scroller, an item in view", scroller.Get(), 3, &List()},
      {"the scroller, an item out of view", scroller.Get(), 300, &List()},
      {"elsewhere, an item in view", elsewhere.Get(), 3, elsewhere.Get()},
      {"elsewhere, an item out of view", elsewhere.Get(), 300, elsewhere.Get()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Core::desktop->SetFocus(*c.focus);
    ASSERT_TRUE(List().Select(c.index));
    EXPECT_EQ(&Core::desktop->GetFocus(), c.expected);
  }
  Core::desktop->SetFocus(Null());
}

TEST_F(VectorTest, AFocusAnItemTakesIsHandedToTheList) {
  // Place 3 is an item's object, not the list, yet the focus must end on the list: objects go with
  // their window, and the list stays.
  Object& item = *Children(List())[3];
  Core::desktop->SetFocus(item);
  EXPECT_EQ(&Core::desktop->GetFocus(), &List());
  EXPECT_FALSE(item.CheckState(kFocused));
  Event fromList(MsgID::kFocus);
  EXPECT_NE(&List().Emit(fromList), &List()) << "the list's own focus goes on";
  Core::desktop->SetFocus(Null());
}

TEST_F(VectorTest, SteppingTheSelectionScrollsToTheItemWithOneItemToSpare) {
  ASSERT_TRUE(List().Select(10));
  ASSERT_TRUE(List().SelectNext(false));
  // Item 11 ends at 240; with one item of 20 to spare the view has to reach 260, so the target is
  // 260 - 200 = 60. It is read from the running animation, so no time needs to pass.
  EXPECT_EQ(ScrollTarget(), 12 * 20.0f + 20 - 200) << "item 11 ends 20 inside the far edge";
}

TEST_F(VectorTest, AListThatIsNotItsViewPortsContentScrollsNothing) {
  Reference<ViewPort> port(new (Vantor::Heap{}) ViewPort(false, false, false));
  Reference<Holder> content(new (Vantor::Heap{}) Holder());
  Reference<Vector> list(new (Vantor::Heap{}) Vector());
  list->SetNumItem(100);
  // The list is a child of the content and not the content itself, so its item positions are not
  // offsets of the view port.
  list->SetParent(*content);
  port->SetContent(*content);
  ASSERT_TRUE(list->Select(50));
  ASSERT_TRUE(list->SelectNext(false));
  // The animation slot that ScrollTarget reads on the scroller stays empty here, although the
  // selection did move.
  EXPECT_EQ(Setter<Animation>::Get(*port, Key32("y")), nullptr);
}

TEST_F(VectorTest, TheSelectionSetIsInTheListsBagAndACallbackChangeRebuilds) {
  ASSERT_NE(Setter<Vector::SelectionSet>::Get(List(), Key32()), nullptr);
  ASSERT_TRUE(List().Select(4));
  // The bag holds the live set: looked up again, it already contains the item just selected.
  EXPECT_EQ(Setter<Vector::SelectionSet>::Get(List(), Key32())->GetValue().GetSize(), 1u);
  std::vector<unsigned int> second;
  List().SetCreateCallback([&second](unsigned int index) -> Object& {
    second.push_back(index);
    return *new (Vantor::Heap{}) Object();
  });
  Layout();
  // Nothing was scrolled and the count is the same, so the new callback alone makes the list ask
  // for the whole window again. The selection is kept and is shown on the new object of item 4.
  EXPECT_EQ(second, Span(0, 12));
  EXPECT_TRUE(Children(List())[4]->CheckState(kSelected));
}

TEST_F(VectorTest, TheScrollerGivesTheListItsContentStyle) {
  Reference<Style> port = Testing::MakeStyle();
  Reference<Vantor::Object> content(*ListStyle({25}));
  // The child style is filed under the class Style with the key "content", and the list is the
  // scroller's content.
  port->OnStoreObject(Address::Of<Style>(Key32("content")), content);
  scroller->SetStyle(*port);
  Layout();
  // The 25 replaces the 20 that SetUp gave the list directly, so the scroller's content style
  // overrides a style set earlier.
  EXPECT_EQ(List().GetItemSize(), 25);
  EXPECT_EQ(&scroller->GetContent(), &List());
}

}  // namespace
}  // namespace Vantor::GLX
