/*
 * Checks how a styled object picks the style it shows from its base style and the states set on
 * it, and how it keeps layout bits, a layout provider, modifiers and delegates. The fixture builds
 * one tree of nested state styles and gives its base to an object that counts style changes. The
 * state cases then set and clear states and compare the style reached with a member of the
 * fixture. States are kept sorted by an order number, and the walk down from the base follows that
 * list, not the sequence of the calls.
 */
#include "framework/core/ObjectOf.h"
#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Transition.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"

#include <functional>
#include <vector>

namespace Vantor::GLX {
namespace {

using Testing::AddState;

/// Counts the styles it is told of.
class CountingObject final : public Object {
 public:
  // Keeps a bare pointer, which is good for comparing while the test holds the style.
  void OnSetStyle(const Style& style) override {
    ++calls;
    last = &style;
  }
  int calls = 0;
  const Style* last = nullptr;
};

/// base with "@State hover" holding "@State selected", "@State selected",
/// and "@State disabled" holding "@State hover".
class StyledObjectTest : public Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    // The library has to be held before any style or object is made.
    HeldLibraryTest::SetUp();
    // The temporary reference lives to the end of the statement, so base has its own hold on the
    // style before the temporary lets go.
    base = Testing::MakeStyle().Get();
    // Bare pointers are enough for the states: each parent holds its children, and base holds the
    // whole tree until TearDown.
    hover = &AddState(*base, kHover);
    hoverSelected = &AddState(*hover, kSelected);
    selected = &AddState(*base, kSelected);
    disabled = &AddState(*base, kDisabled);
    disabledHover = &AddState(*disabled, kHover);
    object = new (Vantor::Heap{}) CountingObject();
    // This already calls OnSetStyle once, so a test that counts calls starts from the number it
    // finds.
    object->SetStyle(*base);
  }
  void TearDown() override {
    // Undone in the reverse of SetUp: the object before the styles it uses, and both before the
    // library.
    object = nullptr;
    base = nullptr;
    HeldLibraryTest::TearDown();
  }
  std::vector<int> Orders() const {
    std::vector<int> orders;
    // The list may be null while no state has been set; that reads the same as a list emptied
    // again.
    if (const Object::States* states = object->GetStates())
      for (const auto& entry : states->GetValue()) orders.push_back(entry.key);
    return orders;
  }

 public:
  // The state cases name the styles by member.
  Reference<Style, false> base;
  Style* hover = nullptr;
  Style* hoverSelected = nullptr;
  Style* selected = nullptr;
  Style* disabled = nullptr;
  Style* disabledHover = nullptr;
  Reference<CountingObject, false> object;
};

TEST_F(StyledObjectTest, AFreshObjectHasTheNullStylesAndTheDefaultLayout) {
  // Other live objects may be in the count, so it is compared with its value beforehand and not
  // with a fixed number.
  const unsigned int before = Library::st_num_objects;
  Reference<Object> fresh(new (Vantor::Heap{}) Object());
  EXPECT_EQ(Library::st_num_objects, before + 1);
  Style* null = Vantor::Detail::NullInstance<Style>::instance;
  EXPECT_EQ(&fresh->GetBaseStyle(), null);
  EXPECT_EQ(&fresh->GetStateStyle(), null);
  EXPECT_EQ(&fresh->GetAppliedStyle(), null);
  EXPECT_FALSE(fresh->CheckState(kHover));
  EXPECT_EQ(&fresh->SearchMod(Key32("any")), Vantor::Detail::NullInstance<Detail::CStyle>::instance);
  EXPECT_EQ(fresh->GetLayoutData().layout_flags, 0x30);
  EXPECT_EQ(fresh->GetLayoutData().align_flags, 0x30);
  EXPECT_EQ(fresh->OnMouseOver(Core::MouseOver{}, 0), Core::kReturnTake);
  EXPECT_EQ(fresh->GetDirtyBits() & 0x0C, 0x0C) << "a new object asks for its layout";
  // Drops the one reference, which destroys the object and has to bring the count back.
  fresh = nullptr;
  EXPECT_EQ(Library::st_num_objects, before);
}

// One run of state changes and what has to come of it. A null expected stands for the base style:
// base is a Reference, which a pointer to a Style* member cannot name.
struct StateCase {
  const char* what;
  std::function<void(Object&)> act;
  /// The style reached, by the fixture's member.
  Style* StyledObjectTest::*expected;
  // The orders left in the list, lowest first.
  std::vector<int> orders;
};

// In the disabled case hover is set first, but -1 sorts before 1000, so the walk goes from base to
// disabled and on to its hover. Clearing hover leaves 3000 alone, so the walk restarts at base and
// reaches the outer selected, not the one inside hover.
const StateCase kStateCases[] = {
    {"hover then selected nest", [](Object& o) { o.SetState(kHoverState), o.SetState(kSelectedState); },
     &StyledObjectTest::hoverSelected, {1000, 3000}},
    {"clearing hover falls back to the base level's selected",
     [](Object& o) { o.SetState(kHoverState), o.SetState(kSelectedState), o.ClearState(kHover); },
     &StyledObjectTest::selected, {3000}},
    {"disabled is looked up first", [](Object& o) { o.SetState(kHoverState), o.SetState(kDisabledState); },
     &StyledObjectTest::disabledHover, {-1, 1000}},
    {"a state set twice keeps its first order",
     [](Object& o) { o.SetState(kHover, 5), o.SetState(kHover, 7); }, &StyledObjectTest::hover, {5}},
    {"Activate(false) then Activate(true) leaves no state",
     [](Object& o) { o.Activate(false), o.Activate(true), o.Activate(true); }, nullptr, {}},
    {"Select sets selected at 3000", [](Object& o) { o.Select(true); }, &StyledObjectTest::selected, {3000}},
    {"clearing an absent state does nothing", [](Object& o) { o.ClearState(kHover); }, nullptr, {}},
};

class StateList : public StyledObjectTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(StateList, DerivesTheStateStyleInOrder) {
  const StateCase& c = GetParam();
  c.act(*object);
  // The table exists before any fixture does, so it names a member, which is resolved here on this
  // test's own styles.
  Style* expected = c.expected ? this->*c.expected : base.Get();
  EXPECT_EQ(&object->GetStateStyle(), expected) << c.what;
  EXPECT_EQ(&object->GetAppliedStyle(), expected) << c.what;
  EXPECT_EQ(Orders(), c.orders) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, StateList, ::testing::ValuesIn(kStateCases));

TEST_F(StyledObjectTest, EqualOrdersPutTheNewestFirstAndDescendIntoItFirst) {
  // The tree gains a: [b] and b: [a]. With both orders at 10, the later b goes to the front of the
  // list, so the walk goes base, b, a. Oldest first would end at the b inside a instead.
  Style& a = AddState(*base, Key32("a"));
  AddState(a, Key32("b"));
  Style& b = AddState(*base, Key32("b"));
  Style& ba = AddState(b, Key32("a"));
  object->SetState(Key32("a"), 10);
  object->SetState(Key32("b"), 10);
  EXPECT_EQ(&object->GetStateStyle(), &ba);
  EXPECT_TRUE(object->CheckState(Key32("a")));
}

TEST_F(StyledObjectTest, SetStyleWithTheCurrentBaseOrTheSameStateStyleChangesNothing) {
  const int calls = object->calls;
  object->SetStyle(*base);
  EXPECT_EQ(object->calls, calls);
  EXPECT_EQ(object->last, base.Get());
  Reference<Style> other = Testing::MakeStyle();
  object->SetStyle(*other);
  EXPECT_EQ(object->calls, calls + 1);
  EXPECT_EQ(&object->GetAppliedStyle(), other.Get());
}

TEST_F(StyledObjectTest, WithAnimationsOffATransitionTimeSwitchesAtOnce) {
  Testing::PutNumbers(*hover, "transition", {0.5f});
  // In force until the test ends. It has to be there before SetState, which is where the choice
  // between a gradual change and an immediate one falls.
  const AnimationScope still;
  object->SetState(kHoverState);
  EXPECT_EQ(&object->GetAppliedStyle(), hover);
  EXPECT_EQ(Data::Detail::Setter<Detail::Transition>::Get(*object, Detail::Transition::kKey), nullptr);
}

TEST_F(StyledObjectTest, LayoutSettersKeepTheirNeighbouringBits) {
  object->EnableAutoFit(false, false);
  EXPECT_EQ(object->GetLayoutData().layout_flags, 0x00);
  EXPECT_FALSE(object->AutoFitEnabled());
  object->EnableAutoFit(true, true);
  object->SetFlow(1);
  EXPECT_EQ(object->GetLayoutData().layout_flags, 0x31);
  // The low bits go from the 1 that SetFlow wrote to 6, for the second and third axis flags, while
  // the 0x30 from EnableAutoFit stays.
  object->SetAxis(false, true, true, false);
  EXPECT_EQ(object->GetLayoutData().layout_flags, 0x36);
  object->SetAlignFlags(0xC0);
  // Positioning goes in from bit 0, the two orientations from bits 2 and 4: 1, 4 and 0x20 together
  // with the kept 0xC0 make 0xE5.
  object->SetAlignment(kPositioningFloat, kOrientationCenter, kOrientationFar);
  EXPECT_EQ(object->GetLayoutData().align_flags, 0xC0 | 1 | 1 << 2 | 2 << 4) << "SetAlignment keeps bits 6-7";
  object->SetAlignFlags(0x01);
  EXPECT_EQ(object->GetLayoutData().align_flags, 0x01) << "SetAlignFlags writes all eight";
}

TEST_F(StyledObjectTest, TheRoundingSettingChoosesTheLayoutProvider) {
  ObjectOf<Key32> unrounded(kUnroundedLayout);
  ObjectOf<Key32> rounded(Key32("other"));
  // The same number as in unrounded, but boxed as an unsigned int and not as a key; the provider
  // chosen before has to stay.
  ObjectOf<unsigned int> wrongType(kUnroundedLayout.GetValue());
  Vantor::Object& none = Vantor::Detail::gNullObject;
  EXPECT_EQ(&(*object)(kLayoutRounding, unrounded), &none);
  EXPECT_EQ(object->GetLayoutProvider(), &Detail::GetStandardLayoutNonQuantized);
  (*object)(kLayoutRounding, wrongType);
  EXPECT_EQ(object->GetLayoutProvider(), &Detail::GetStandardLayoutNonQuantized) << "not a boxed key";
  (*object)(kLayoutRounding, rounded);
  EXPECT_EQ(object->GetLayoutProvider(), &Detail::GetStandardLayout);
}

TEST_F(StyledObjectTest, ModifiersAndDelegatesAreKeptByKey) {
  Reference<const Detail::CStyle> mod = Testing::Compile(*hover);
  object->SetMod(Key32("m"), *mod);
  EXPECT_EQ(&object->SearchMod(Key32("m")), mod.Get());
  object->ClearMod(Key32("m"));
  // The second call finds nothing under the key and has to pass quietly.
  object->ClearMod(Key32("m"));
  // A missing modifier reads as the null compiled style, so callers can use the answer unchecked.
  // A missing delegate is a null pointer, which they have to test for.
  EXPECT_EQ(&object->SearchMod(Key32("m")), Vantor::Detail::NullInstance<Detail::CStyle>::instance);

  int called = 0;
  object->SetDelegate(Key32("d"), [&called](Object&, Msg&) { return ++called > 0; });
  ASSERT_NE(object->SearchDelegate(Key32("d")), nullptr);
  EXPECT_EQ(object->SearchDelegate(Key32("e")), nullptr);
  object->ClearDelegate(Key32("d"));
  EXPECT_EQ(object->SearchDelegate(Key32("d")), nullptr);
}

TEST_F(StyledObjectTest, OnSetLayoutCompilesTheAppliedStyleAndReturnsItsLayoutIndex) {
  Testing::PutNumbers(*hover, "padding", {2});
  object->SetState(kHoverState);
  // The mask keeps the low byte, in which the padding bit from the compiled style joins 0x30, the
  // value that a new object's layout flags have.
  EXPECT_EQ(object->ApplyStyle() & 0xFFu, 0x30u | Detail::CStyle::kLayoutPadding);
  // Equal addresses mean that asking the style again gives the object's own compiled style and
  // does not compile a second one.
  EXPECT_EQ(object->GetLayoutData().cstyle.Get(), &Detail::CompiledStyleOf(*hover)) << "cached in the style";
}

}  // namespace
}  // namespace Vantor::GLX
