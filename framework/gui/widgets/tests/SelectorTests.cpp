/*
 * Checks a container that holds several pages and attaches only the selected one as its child.
 * SelectorTest puts a selector with three pages under a SelectRecorder, so a test can compare the
 * index, the attached children and the Select messages that reached the parent. Tables cover
 * removal, sliding between pages and automatic sizing. The fixture saves the global
 * render-to-texture switch and restores it, because the animation tests change it.
 */
#include "framework/gui/widgets/Selector.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/core/ObjectOf.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/ObjectRefObject.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/NaturalObject.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/ObjectInternal.h"

#include <gtest/gtest.h>

#include <vector>

namespace Vantor::GLX::Testing {
namespace {

// Walks from the last child back to the first, so the vector is in reverse sibling order. Tests
// that index into it depend on that.
std::vector<Core::Object*> Children(const Core::Object& parent) {
  std::vector<Core::Object*> children;
  for (Core::Object* child = parent.GetLast(); child; child = child->GetPrevious()) children.push_back(child);
  return children;
}


/// A parent that records every Select reaching it.
class SelectRecorder final : public Object {
 public:
  // Holds plain pointers and compares them by identity, so equal entries mean the very same
  // selector and page.
  struct Seen {
    Object* source;
    unsigned int index;
    Object* item;
    bool operator==(const Seen&) const = default;
  };
  // Taking the message with true ends it here. Anything other than Select is declined and leaves
  // no trace in seen.
  bool OnMessage(Object& source, Msg& msg) override {
    if (msg.GetID() != MsgID::kSelect) return false;
    seen.push_back({&source, GetEventIndex(msg, MsgID::kSelect), GetEventItem(msg)});
    return true;
  }
  std::vector<Seen> seen;
};

/// A selector of three plain pages under a recording parent.
class SelectorTest : public HeldLibraryTest {
 protected:
  // Pages are added but none is selected, so every test starts with nothing shown. The selector
  // gets its parent first, so that later messages have somewhere to go.
  void SetUp() override {
    HeldLibraryTest::SetUp();
    owner = new (Heap{}) SelectRecorder();
    selector = new (Heap{}) Selector();
    selector->SetParent(*owner);
    selector->SetSize({100, 100});
    for (auto& page : pages) {
      page = new (Heap{}) Object();
      selector->AddItem(*page);
    }
  }
  // The references are dropped before the base TearDown, so the pages, selector and owner do not
  // outlive the library on their account.
  void TearDown() override {
    g_canrendertotexture = mCouldRenderToTexture;
    for (auto& page : pages) page = nullptr;
    selector = nullptr;
    owner = nullptr;
    HeldLibraryTest::TearDown();
  }

  // Reads the page reference the selector stores in its own data, or null when it has stored none.
  // The animation tests use it to see which page the selector noted.
  Object* Recorded() {
    auto* record = Data::Detail::Setter<Detail::ObjectRefObject<true>>::Get(*selector, Key32());
    return record ? &record->Get() : nullptr;
  }

  // Read when the fixture is constructed, before a test body can change the global, so TearDown
  // restores the true starting value.
  bool mCouldRenderToTexture = g_canrendertotexture;
  // Made in SetUp, once the library is there.
  Reference<SelectRecorder, false> owner;
  Reference<Selector, false> selector;
  Reference<Object, false> pages[3];
};

// Adding pages selects nothing, so the index begins at kNone. Each change swaps the single child
// and sends one Select carrying the new index and page.
TEST_F(SelectorTest, SetIndexShowsThePageAloneAfloatOverTheWholeBoxAndSaysSo) {
  EXPECT_EQ(selector->GetIndex(), Selector::kNone);
  EXPECT_EQ(&selector->SetIndex(1), pages[1].Get());
  EXPECT_EQ(Children(*selector), (std::vector<Core::Object*>{pages[1].Get()}));
  // The low six bits hold three fields of two bits: the positioning, then the orientation for each
  // axis at shifts 2 and 4. Floating with fit on both axes lets the page cover the whole box.
  EXPECT_EQ(pages[1]->GetLayoutData().align_flags & 0x3Fu, kPositioningFloat | kOrientationFit << 2 | kOrientationFit << 4);
  EXPECT_EQ(&selector->SetIndex(2), pages[2].Get());
  EXPECT_EQ(Children(*selector), (std::vector<Core::Object*>{pages[2].Get()}));
  EXPECT_EQ(owner->seen, (std::vector<SelectRecorder::Seen>{{selector.Get(), 1, pages[1].Get()},
                                                            {selector.Get(), 2, pages[2].Get()}}));
}

// Choosing the shown index again still returns its page but sends nothing. A position past the
// end, kNone or an object that is not a page returns the null object and leaves the selection
// alone.
TEST_F(SelectorTest, TheShownIndexAndPositionsPastThePagesChangeNothing) {
  selector->SetIndex(0);
  owner->seen.clear();
  EXPECT_EQ(&selector->SetIndex(0), pages[0].Get()) << "the shown page answers";
  EXPECT_EQ(&selector->SetIndex(3), &Null());
  EXPECT_EQ(&selector->SetIndex(Selector::kNone), &Null());
  const Reference<Object> stranger(*new (Heap{}) Object());
  EXPECT_EQ(&selector->Show(*stranger), &Null());
  EXPECT_EQ(selector->GetIndex(), 0u);
  EXPECT_EQ(Children(*selector), (std::vector<Core::Object*>{pages[0].Get()}));
  EXPECT_TRUE(owner->seen.empty());
}

// One removal made while page 1 is shown, and the state expected after it.
struct RemoveCase {
  const char* name;
  unsigned int position;
  unsigned int index;    ///< afterwards
  int shown;             ///< the original page still attached, -1 none
  unsigned int size;
};

class SelectorRemoveTest : public SelectorTest, public ::testing::WithParamInterface<RemoveCase> {};

// Removing position 0 or 1 lowers the index from 1 to 0, but only the first case keeps page 1
// attached; in the second nothing is shown although the index says 0. Position 2 leaves the index,
// and position 3 removes nothing.
TEST_P(SelectorRemoveTest, RemovingAPageMovesTheIndexDownWhenItWasAtOrAfterIt) {
  const RemoveCase& c = GetParam();
  selector->SetIndex(1);
  owner->seen.clear();
  selector->RemoveItem(c.position);
  EXPECT_EQ(selector->GetIndex(), c.index);
  EXPECT_EQ(selector->GetItemCount(), c.size);
  const std::vector<Core::Object*> expected =
      c.shown < 0 ? std::vector<Core::Object*>{} : std::vector<Core::Object*>{pages[c.shown].Get()};
  EXPECT_EQ(Children(*selector), expected);
  EXPECT_TRUE(owner->seen.empty()) << "no event";
}

INSTANTIATE_TEST_SUITE_P(Positions, SelectorRemoveTest,
                         ::testing::Values(RemoveCase{"Before", 0, 0, 1, 2}, RemoveCase{"Shown", 1, 0, -1, 2},
                                           RemoveCase{"After", 2, 1, 1, 2}, RemoveCase{"PastTheEnd", 3, 1, 1, 3}),
                         [](const auto& info) { return info.param.name; });

// Removing the shown page leaves index 0 with no child. Selecting 0 then counts as no change: it
// returns page 0 without attaching it. Index 1 now names the original third page, which moved
// down, and selecting it attaches it.
TEST_F(SelectorTest, AfterTheShownPageGoesItsIndexDoesNothingAndAnotherShows) {
  selector->SetIndex(1);
  selector->RemoveItem(1);
  EXPECT_EQ(&selector->SetIndex(0), pages[0].Get());
  EXPECT_TRUE(Children(*selector).empty()) << "the index names page 0 already";
  EXPECT_EQ(&selector->SetIndex(1), pages[2].Get());
  EXPECT_EQ(Children(*selector), (std::vector<Core::Object*>{pages[2].Get()}));
}

// There is no lower position to fall back to, so the index becomes kNone instead of wrapping
// round.
TEST_F(SelectorTest, RemovingTheFirstShownPageLeavesNoIndex) {
  selector->SetIndex(0);
  selector->RemoveItem(0);
  EXPECT_EQ(selector->GetIndex(), Selector::kNone);
}

// The weak references watch the pages without keeping them alive. Once the test drops its own
// references, only the selector holds them, so a shown page must be both detached and released,
// and a hidden one released by Clear.
TEST_F(SelectorTest, APageTheSelectorAloneHeldDiesWhenRemovedOrCleared) {
  Vantor::Detail::WeakReference<Core::Object> shown(*pages[2]);
  Vantor::Detail::WeakReference<Core::Object> hidden(*pages[0]);
  selector->SetIndex(2);
  pages[2] = nullptr;
  pages[0] = nullptr;
  selector->RemoveItem(2);
  EXPECT_EQ(shown.Get(), &static_cast<Core::Object&>(Null())) << "detached and let go";
  selector->Clear();
  EXPECT_EQ(hidden.Get(), &static_cast<Core::Object&>(Null()));
  EXPECT_EQ(selector->GetItemCount(), 0u);
  EXPECT_EQ(selector->GetIndex(), Selector::kNone);
}

// The test still holds page 1, so the page survives Clear and its parent can be examined: it must
// be the null object, not the selector.
TEST_F(SelectorTest, ClearDetachesTheShownPageAndSaysNothing) {
  selector->SetIndex(1);
  owner->seen.clear();
  selector->Clear();
  EXPECT_TRUE(Children(*selector).empty());
  EXPECT_EQ(&pages[1]->GetParent(), &static_cast<Core::Object&>(Null()));
  EXPECT_TRUE(owner->seen.empty());
}

// A slide needs both render-to-texture and an "animate" value of true; either one alone gives a
// plain swap.
struct AnimateCase {
  const char* name;
  bool renderToTexture;
  const char* animate;  ///< null: no "animate" in the style
  unsigned char flow;
  bool slides;
};

class SelectorAnimateTest : public SelectorTest, public ::testing::WithParamInterface<AnimateCase> {};

TEST_P(SelectorAnimateTest, TheFirstPageIsPlacedLaterOnesSlideForwardOrBackOnlyWhenAnimated) {
  const AnimateCase& c = GetParam();
  // This is a global, so the change would leak into other tests if the fixture's TearDown did not
  // undo it.
  g_canrendertotexture = c.renderToTexture;
  // A style of the test's own: the selector's reading of it is kept in it.
  const Reference<Style> style = MakeStyle();
  if (c.animate) Put(*style, "animate", Key32(c.animate));
  selector->SetStyle(*style);
  selector->SetFlow(c.flow);

  // There is no earlier page to slide out, so even an animated selector places the first one
  // directly. It does note the page, though, ready for the next exchange.
  selector->SetIndex(0);
  EXPECT_EQ(Children(*selector), (std::vector<Core::Object*>{pages[0].Get()})) << "placed at once";
  EXPECT_EQ(Recorded(), c.slides ? pages[0].Get() : nullptr);

  // Going from 0 to 2 runs forward and from 2 to 1 runs back, so one pass covers both directions.
  for (const unsigned int next : {2u, 1u}) {
    selector->SetIndex(next);
    const std::vector<Core::Object*> children = Children(*selector);
    if (!c.slides) {
      EXPECT_EQ(children, (std::vector<Core::Object*>{pages[next].Get()}));
      continue;
    }
    // Each exchange leaves two snapshots until its slide has played; no frame runs here.
    ASSERT_EQ(children.size(), next == 2 ? 3u : 5u) << "the page between two sliding snapshots";
    // The list runs from last child to first, so this is the second child in the tree and the
    // entry after it, the incoming snapshot, is the first.
    const std::size_t page = children.size() - 2;
    EXPECT_EQ(children[page], pages[next].Get());
    EXPECT_EQ(Recorded(), pages[next].Get());
    // The incoming snapshot starts half the side of 100 ahead (forward, to 2) or behind (back, to 1).
    const float along = next == 2 ? 50.0f : -50.0f;
    const Point place = pages[next]->GetPosition();
    // The shift applies only along the flow's axis; the other coordinate must equal the page's
    // own.
    const Point expected = c.flow == kFlowY ? Point{place.x, place.y + along} : Point{place.x + along, place.y};
    EXPECT_EQ(children[page + 1]->GetPosition(), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Styles, SelectorAnimateTest,
    ::testing::Values(AnimateCase{"AnimatedAlongX", true, "true", kFlowX, true},
                      AnimateCase{"AnimatedAlongY", true, "true", kFlowY, true},
                      AnimateCase{"WithoutRenderToTexture", false, "true", kFlowX, false},
                      AnimateCase{"AnimateFalse", true, "false", kFlowX, false},
                      AnimateCase{"AnimateMissing", true, nullptr, kFlowX, false}),
    [](const auto& info) { return info.param.name; });

struct AutoSizeCase {
  const char* name;
  bool measure;
  std::vector<Size> pages;  ///< natural sizes with measure, style minimum sizes without
  // For pages of 30 x 10 and 12 x 40 the largest sides are 30 and 40; margins add 4 and padding
  // 10, giving 44 x 54. A page 90 wide would need 104 and is held at 70. Without pages only the
  // padding of 10 remains, which the minimum raises to 20 x 16.
  Size expected;
};

class SelectorAutoSizeTest : public HeldLibraryTest, public ::testing::WithParamInterface<AutoSizeCase> {};

TEST_P(SelectorAutoSizeTest, AnAutoSizedSelectorTakesItsLargestPagePlusPaddingWithinItsLimits) {
  const AutoSizeCase& c = GetParam();
  const Reference<Style> style = MakeStyle();
  PutNumbers(*style, "padding", {5});
  PutNumbers(*style, "size", {20, 16});
  // Only the width is limited in practice; the huge height never comes into play.
  PutNumbers(*style, "max", {70, 1e9f});
  const Reference<Selector> selector(*new (Heap{}) Selector());
  selector->SetStyle(*style);
  std::vector<Reference<Style>> styles;
  std::vector<Reference<Object>> pages;
  for (const Size& size : c.pages) {
    styles.push_back(MakeStyle());
    PutNumbers(*styles.back(), "margin", {2});
    // Without measuring, the page is a plain object and its size can come only from its style.
    // With measuring, the style gives just the margin and the object supplies its natural size.
    if (!c.measure) PutNumbers(*styles.back(), "size", {size.width, size.height});
    pages.push_back(c.measure ? Reference<Object>(*new (Heap{}) NaturalObject(size))
                              : Reference<Object>(*new (Heap{}) Object()));
    pages.back()->SetStyle(*styles.back());
    selector->AddItem(*pages.back());
  }
  selector->EnableAutoSize(true, c.measure);
  // Only the first page is attached, yet the others must still count towards the size.
  if (!pages.empty()) selector->SetIndex(0);
  Core::Object::Internal::Refresh(*selector);
  EXPECT_EQ(selector->GetLayoutData().measured_size, c.expected);
  // Sizing has to consult the hidden pages where they are; attaching them, even for a moment, is
  // not expected to leave a parent behind.
  for (unsigned int i = 1; i < pages.size(); ++i)
    EXPECT_EQ(&pages[i]->GetParent(), Vantor::Detail::NullInstance<Core::Object>::instance) << "never attached";
}

// Each page adds its margins of 2 a side; the selector its padding of 5, then
// at least 20 x 16 and at most 70 wide.
INSTANTIATE_TEST_SUITE_P(
    Pages, SelectorAutoSizeTest,
    ::testing::Values(AutoSizeCase{"NoPagesMeasuresToPaddingWithinLimits", true, {}, {20, 16}},
                      AutoSizeCase{"MeasuredPagesTheLargestPerAxis", true, {{30, 10}, {12, 40}}, {44, 54}},
                      AutoSizeCase{"MeasuredPagesClampedToTheMaximum", true, {{90, 10}}, {70, 24}},
                      AutoSizeCase{"StyleSizesTheLargestPerAxis", false, {{30, 10}, {12, 40}}, {44, 54}},
                      AutoSizeCase{"StyleSizesWithoutPagesNone", false, {}, {20, 16}}),
    [](const auto& info) { return info.param.name; });

// Select accepts either a number, taken as a position, or a page, matched by identity. A position
// past the end answers with the null object, whereas an object that is no page is handed back
// unchanged, unlike Show, which answers null. AddItem and Clear return their argument, and Clear
// makes no other use of it here.
TEST_F(SelectorTest, KeysSelectClearAndAddPages) {
  ObjectOf<int> position(2);
  EXPECT_EQ(&(*selector)(Key32("Select"), position), pages[2].Get());
  EXPECT_EQ(&(*selector)(Key32("Select"), *pages[1]), pages[1].Get());
  EXPECT_EQ(selector->GetIndex(), 1u);
  const Reference<Object> stranger(*new (Heap{}) Object());
  EXPECT_EQ(&(*selector)(Key32("Select"), *stranger), stranger.Get()) << "answered, nothing changed";
  EXPECT_EQ(selector->GetIndex(), 1u);
  ObjectOf<int> past(7);
  EXPECT_EQ(&(*selector)(Key32("Select"), past), &static_cast<Vantor::Object&>(Null()));
  EXPECT_EQ(&(*selector)(Key32("AddItem"), *stranger), stranger.Get());
  EXPECT_EQ(selector->GetItemCount(), 4u);
  EXPECT_EQ(&(*selector)(Key32("Clear"), *stranger), stranger.Get());
  EXPECT_EQ(selector->GetItemCount(), 0u);
  EXPECT_EQ(selector->GetIndex(), Selector::kNone);
}

}  // namespace
}  // namespace Vantor::GLX::Testing
