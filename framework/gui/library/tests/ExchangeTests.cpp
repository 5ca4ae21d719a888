/*
 * Checks the animated exchange of a container's content, the completion that ends it, and the
 * swapping of two objects in the tree. An exchange takes the old child out, puts the new one in
 * hidden, and lays a snapshot of each around it; the snapshots slide and fade as the player ticks,
 * and the completion then removes them and shows the new child. The completion is also tested
 * alone, on a tree built by hand in the same shape, because it has to cope with objects that died
 * in the meantime.
 */
#include "framework/core/Dynamic.h"
#include "framework/gui/library/Exchange.h"
#include "framework/gui/library/ExchangeCompletion.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/ObjectRefObject.h"
#include "framework/gui/library/WeakObject.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/tree/ObjectInternal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

/// Whether the child is back in its own style: no empty-key modifier left.
// The render mode the exchange hid the child with used to count as one of
// its own settings, so every exchanged child kept a modifier of the exchange's.
::testing::AssertionResult Unmodified(const Object& child) {
  // A failed search answers a shared null instance instead of a null pointer, so the test for "no
  // modifier" compares addresses.
  const Detail::CStyle& mod = child.SearchMod(Key32());
  if (&mod == Vantor::Detail::NullInstance<Detail::CStyle>::instance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "a modifier of opacity " << mod.GetBlock().opacity << ", render "
                                       << int(mod.GetBlock().render) << ", presence " << mod.GetBlock().present;
}

// Fast at first, then slowing: half way through the time, 1 - 0.5³ = 0.875 of the distance is
// covered.
float EaseOut(float x) { return 1 - (1 - x) * (1 - x) * (1 - x); }

/// The children of parent, oldest first.
std::vector<Core::Object*> Children(const Core::Object& parent) {
  std::vector<Core::Object*> children;
  // Despite its name, GetLast answers the child added first, and GetPrevious leads on to newer
  // ones.
  for (Core::Object* child = parent.GetLast(); child; child = child->GetPrevious()) children.push_back(child);
  return children;
}

// The distances are given, not computed: a side of 600 slides 192 units and one of 100 slides 50.
// The outgoing snapshot drifts only about an eighth of that, 24 and 6.
struct Slide {
  unsigned int axis;
  bool forward;
  float side;
  /// What follows from the side: the slide and the drift, in units.
  float d;
  float a;
};

// Google Test accepts only letters, digits and underscores in such names, and they must be unique;
// the first case becomes "YForward600".
std::string SlideName(const ::testing::TestParamInfo<Slide>& info) {
  return std::string(info.param.axis ? "Y" : "X") + (info.param.forward ? "Forward" : "Back") +
         std::to_string(static_cast<int>(info.param.side));
}

/// A container whose content child is exchanged, clocked by the library's
/// player in steps of an eighth of the exchange's duration.
class ExchangeTest : public HeldLibraryTest, public ::testing::WithParamInterface<Slide> {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    const Slide& slide = GetParam();
    container = new (Heap{}) Object();
    container->SetFlow(slide.axis ? kFlowY : kFlowX);
    container->SetSize(slide.axis ? Size{300, slide.side} : Size{slide.side, 300});
    oldChild = new (Heap{}) Object();
    oldChild->SetRect({10, 20, 80, 40});
    oldChild->SetParent(*container);
    // The new child gets no parent here; entering the container is part of the exchange.
    newChild = new (Heap{}) Object();
    newChild->SetRect({12, 24, 60, 30});
  }
  // The objects go before the base class releases the library they were made under.
  void TearDown() override {
    newChild = nullptr;
    oldChild = nullptr;
    container = nullptr;
    HeldLibraryTest::TearDown();
  }

  void Exchange(Object& from, Object& to) {
    // The axis is a template argument, so the runtime parameter has to choose between two
    // instantiations.
    if (GetParam().axis)
      Detail::Exchange<Detail::YAxis>(*container, from, to, GetParam().forward);
    else
      Detail::Exchange<Detail::XAxis>(*container, from, to, GetParam().forward);
  }
  // An exchange lasts d / 768 seconds: 192 / 768 = 0.25 s gives steps of 0.03125 s, and the
  // shorter slide of 50 takes proportionally smaller steps. Every case therefore needs about the
  // same number of ticks.
  float Step() const { return GetParam().d / 768 / 8; }
  // Along is the coordinate on the sliding axis and Across the other one, which must not change;
  // the same expectations thus serve both axes.
  float Along(const Core::Object& object) const {
    return GetParam().axis ? object.GetPosition().y : object.GetPosition().x;
  }
  float Across(const Core::Object& object) const {
    return GetParam().axis ? object.GetPosition().x : object.GetPosition().y;
  }
  // Going forward, the incoming snapshot starts on the positive side of its place and the outgoing
  // one drifts to the negative side; going back mirrors both.
  float Sign() const { return GetParam().forward ? 1.0f : -1.0f; }

  Reference<Object, false> container;
  Reference<Object, false> oldChild;
  Reference<Object, false> newChild;
};

TEST_P(ExchangeTest, SnapshotsSlideAndFadeOverTheHiddenNewChildThenGo) {
  const Slide& slide = GetParam();
  // Read before the exchange, since each exchange advances this counter by one.
  const unsigned int key = Detail::g_setcontentid;
  Exchange(*oldChild, *newChild);
  EXPECT_EQ(Detail::g_setcontentid, key + 1);
  EXPECT_EQ(&oldChild->GetParent(), Vantor::Detail::NullInstance<Core::Object>::instance) << "the old child left";
  const std::vector<Core::Object*> during = Children(*container);
  ASSERT_EQ(during.size(), 3u) << "the outgoing snapshot, the new child, the incoming snapshot";
  EXPECT_EQ(during[1], newChild.Get());
  // Only the tree keeps the two snapshots alive, so these references are valid until the exchange
  // removes them.
  Object& outgoing = static_cast<Object&>(*during[0]);
  Object& incoming = static_cast<Object&>(*during[2]);
  EXPECT_EQ(outgoing.GetPosition(), oldChild->GetPosition());
  EXPECT_EQ(outgoing.GetSize(), oldChild->GetSize());
  EXPECT_EQ(Along(incoming), Along(*newChild) + Sign() * slide.d) << "the incoming snapshot starts a slide away";
  EXPECT_EQ(GetOpacity(*newChild, Key32()), 0) << "hidden under its snapshot";
  EXPECT_EQ(newChild->SearchMod(Key32()).GetBlock().render, Detail::CStyle::kRenderFalse);
  // The record sits on the container under the empty key and names the content it now shows, apart
  // from the child list.
  auto* record = Data::Detail::Setter<Detail::ObjectRefObject<true>>::Get(*container, Key32());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(&record->Get(), newChild.Get()) << "the new content is recorded";

  int ticks = 0;
  // The limit of 40 ticks ends the loop even if the snapshots never leave.
  while (Children(*container).size() > 1 && ticks < 40) {
    mLibrary->GetPlayer().Tick(Step());
    ++ticks;
    // The tick that finishes the exchange removes the snapshots, so their references must not be
    // read below this point.
    if (Children(*container).size() == 1) break;
    // The outgoing opacity falls linearly and so serves as the clock. At p = 0.5 the incoming
    // snapshot has opacity 0.125; with d = 192 it still has 192 × 0.125 = 24 units to go, while
    // the outgoing one has drifted 24 × 0.875 = 21.
    const float p = 1 - GetOpacity(outgoing, Key32());
    EXPECT_NEAR(GetOpacity(incoming, Key32()), p * p * p, 1e-4f) << ticks;
    EXPECT_NEAR(Along(outgoing), Along(*oldChild) - Sign() * slide.a * EaseOut(p), 1.0f) << ticks;
    EXPECT_NEAR(Along(incoming), Along(*newChild) + Sign() * slide.d * (1 - EaseOut(p)), 1.0f) << ticks;
    EXPECT_EQ(Across(outgoing), Across(*oldChild)) << ticks;
    EXPECT_EQ(Across(incoming), Across(*newChild)) << ticks;
    EXPECT_EQ(GetOpacity(*newChild, Key32()), 0) << ticks;
  }
  // Eight steps make up the duration; the upper limit leaves room for two more ticks.
  EXPECT_GE(ticks, 8) << "the exchange lasts d / 768 s";
  EXPECT_LE(ticks, 10);
  EXPECT_EQ(Children(*container), (std::vector<Core::Object*>{newChild.Get()}));
  EXPECT_TRUE(Unmodified(*newChild));
  EXPECT_TRUE(container->GetDirtyBits() & Core::Object::kDirtyAccommodate) << "the container measures again";
}

TEST_P(ExchangeTest, TheNewChildsOwnModifierComesBackOpaque) {
  // The scale is a setting of the child's own, so the completion may not simply drop the modifier:
  // it has to keep the 2 and undo only the hiding.
  SetMagnification(*newChild, Key32(), 2, Detail::CStyle::kRenderAuto);
  Exchange(*oldChild, *newChild);
  EXPECT_EQ(GetOpacity(*newChild, Key32()), 0);
  EXPECT_EQ(GetMagnification(*newChild, Key32()), 2) << "hidden at the same scale";
  // Twenty steps are two and a half durations, so the exchange is over.
  for (int tick = 0; tick < 20; ++tick) mLibrary->GetPlayer().Tick(Step());
  EXPECT_EQ(GetMagnification(*newChild, Key32()), 2);
  EXPECT_EQ(GetOpacity(*newChild, Key32()), 1);
  EXPECT_EQ(newChild->SearchMod(Key32()).GetBlock().render, Detail::CStyle::kRenderAuto);
}

TEST_P(ExchangeTest, ANewChildAlreadyTransparentIsNotTouchedAtTheStart) {
  SetOpacity(*newChild, Key32(), 0, Detail::CStyle::kRenderAuto);
  // Comparing the address shows more than comparing values would: the exchange set no new modifier
  // in place of the one already at opacity 0.
  const Detail::CStyle* transparent = &newChild->SearchMod(Key32());
  Exchange(*oldChild, *newChild);
  EXPECT_EQ(&newChild->SearchMod(Key32()), transparent);
  for (int tick = 0; tick < 20; ++tick) mLibrary->GetPlayer().Tick(Step());
  EXPECT_TRUE(Unmodified(*newChild)) << "and cleared at the end all the same";
}

TEST_P(ExchangeTest, OverlappingExchangesEachRemoveTheirOwnSnapshots) {
  const Reference<Object> third(new (Heap{}) Object());
  third->SetRect({0, 0, 50, 50});
  const unsigned int key = Detail::g_setcontentid;
  Exchange(*oldChild, *newChild);
  // The first exchange is under way but far from done when the second begins.
  mLibrary->GetPlayer().Tick(Step());
  Exchange(*newChild, *third);
  EXPECT_EQ(Detail::g_setcontentid, key + 2) << "two keys, so both animations run";
  // The first new child has left the container as the old child of the second exchange, while its
  // two snapshots remain until their own animation ends.
  EXPECT_EQ(Children(*container).size(), 5u) << "two pairs of snapshots and the newest child";
  for (int tick = 0; tick < 40 && Children(*container).size() > 1; ++tick) mLibrary->GetPlayer().Tick(Step());
  EXPECT_EQ(Children(*container), (std::vector<Core::Object*>{third.Get()}));
  EXPECT_TRUE(Unmodified(*third));
  EXPECT_TRUE(Unmodified(*newChild)) << "the first callback restored the detached child too";
}

TEST_P(ExchangeTest, ACallbackAfterItsObjectsDiedWritesNothing) {
  Exchange(*oldChild, *newChild);
  // Children answers a separate list, so detaching does not disturb the walk, and no pointer is
  // used again after its object was detached.
  for (Core::Object* child : Children(*container)) child->Detach();
  newChild = nullptr;
  for (int tick = 0; tick < 20; ++tick) mLibrary->GetPlayer().Tick(Step());
  // Dead objects may resolve to this shared null object; a callback that put a child back without
  // checking would leave it here.
  const Core::Object& null = *Vantor::Detail::NullInstance<Core::Object>::instance;
  EXPECT_EQ(null.GetLast(), nullptr) << "the shared null object got no children";
  EXPECT_EQ(Children(*container).size(), 0u);
}

TEST_P(ExchangeTest, TheNextExchangeReleasesTheContentRecordOfTheLast) {
  const Reference<Object> third(new (Heap{}) Object());
  third->SetRect({0, 0, 50, 50});
  const Detail::WeakObject first(*newChild);
  Exchange(*oldChild, *newChild);
  newChild = nullptr;
  mLibrary->GetPlayer().Tick(Step());
  ASSERT_NE(first.Get(), nullptr) << "the record and the tree hold the first new content";
  // The record still holds the first content as the call begins. Inside, the child leaves the tree
  // and the record changes to the third object, which together drop the last two holds.
  Exchange(*first.Get(), *third);
  EXPECT_EQ(first.Get(), nullptr) << "out of the tree and no longer recorded, nothing holds it";
  auto* record = Data::Detail::Setter<Detail::ObjectRefObject<true>>::Get(*container, Key32());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(&record->Get(), third.Get());
  for (int tick = 0; tick < 40 && Children(*container).size() > 1; ++tick) mLibrary->GetPlayer().Tick(Step());
  EXPECT_EQ(Children(*container), (std::vector<Core::Object*>{third.Get()}))
      << "the first completion skipped its dead content";
  EXPECT_TRUE(Unmodified(*third));
}

// Two axes, two directions and two sides make eight cases, and each test above runs for all of
// them.
INSTANTIATE_TEST_SUITE_P(AxesDirectionsAndSides, ExchangeTest,
                         ::testing::Values(Slide{1, true, 600, 192, 24}, Slide{1, false, 600, 192, 24},
                                           Slide{1, true, 100, 50, 6}, Slide{1, false, 100, 50, 6},
                                           Slide{0, true, 600, 192, 24}, Slide{0, false, 600, 192, 24},
                                           Slide{0, true, 100, 50, 6}, Slide{0, false, 100, 50, 6}),
                         SlideName);

/// A container holding two snapshots around a content hidden as an exchange
/// hides it, and the completion of that exchange.
class ExchangeCompletionTest : public HeldLibraryTest {
 protected:
  // The loop's order matters: children line up in the order they are added, so the content ends up
  // between the snapshots, as after a real exchange.
  void SetUp() override {
    HeldLibraryTest::SetUp();
    container = new (Heap{}) Object();
    for (Reference<Object, false>* child : {&outgoing, &content, &incoming}) {
      *child = new (Heap{}) Object();
      (*child)->SetParent(*container);
    }
  }
  void TearDown() override {
    for (Reference<Object, false>* held : {&outgoing, &content, &incoming, &container}) *held = nullptr;
    HeldLibraryTest::TearDown();
  }
  // The same opacity and render mode that the exchange itself leaves on the new child.
  void Hide() { SetOpacity(*content, Key32(), 0, Detail::CStyle::kRenderFalse); }
  Detail::ExchangeCompletion Completion() { return Detail::ExchangeCompletion(*outgoing, *incoming, *content); }
  /// The completion run with the container's layout up to date before.
  void Complete(const Detail::ExchangeCompletion& completion) {
    // Clears the measuring mark first, so that finding it afterwards proves the completion set it.
    Core::Object::Internal::Refresh(*container);
    ASSERT_FALSE(container->GetDirtyBits() & Core::Object::kDirtyAccommodate);
    completion();
  }

  Reference<Object, false> container, outgoing, content, incoming;
};

TEST_F(ExchangeCompletionTest, TheContentShowsInItsOwnStyleAndBothSnapshotsLeave) {
  Hide();
  Complete(Completion());
  EXPECT_TRUE(Unmodified(*content));
  EXPECT_EQ(Children(*container), (std::vector<Core::Object*>{content.Get()}));
  EXPECT_TRUE(container->GetDirtyBits() & Core::Object::kDirtyAccommodate);
}

TEST_F(ExchangeCompletionTest, AModifierWithSettingsOfItsOwnStaysOpaqueAndDrawnAsUsual) {
  // The render mode given here does not survive: hiding overwrites it and the completion sets
  // kRenderAuto, while scale and bounds come through unchanged.
  SetMagnification(*content, Key32(), 2, Detail::CStyle::kRenderX4);
  SetBounds(*content, Key32(), {10, 10}, {90, 90});
  Hide();
  Complete(Completion());
  const Detail::CStyle::Block& mod = content->SearchMod(Key32()).GetBlock();
  EXPECT_EQ(mod.scale, 2);
  EXPECT_EQ(mod.opacity, 1);
  EXPECT_EQ(mod.render, Detail::CStyle::kRenderAuto);
  EXPECT_EQ(mod.minimum, (Size{10, 10}));
  EXPECT_EQ(mod.maximum, (Size{90, 90}));
  // The opacity reads 1 because it is no longer set at all, not because 1 was stored.
  EXPECT_EQ(mod.present & Detail::CStyle::kPresentOpacity, 0);
}

TEST_F(ExchangeCompletionTest, ACopyHoldsWeakReferencesOfItsOwn) {
  Hide();
  // The optional lets the original be destroyed while its copy lives on. If copies shared one
  // link, the reset or the end of the short-lived copy below would leave the survivor with a
  // broken one.
  std::optional<Detail::ExchangeCompletion> original(Completion());
  const Detail::ExchangeCompletion copy(*original);
  { const Detail::ExchangeCompletion dropped(*original); }
  original.reset();
  outgoing->Detach();
  outgoing = nullptr;  // dies with the dropped copies' references already unlinked
  Complete(copy);
  EXPECT_TRUE(Unmodified(*content));
  EXPECT_EQ(Children(*container), (std::vector<Core::Object*>{content.Get()}));
}

TEST_F(ExchangeCompletionTest, DeadObjectsAreSkipped) {
  Hide();
  // Made while all three objects are alive; they die before it runs, leaving it nothing to remove
  // or to show.
  const Detail::ExchangeCompletion completion = Completion();
  for (Reference<Object, false>* held : {&outgoing, &content, &incoming}) {
    (*held)->Detach();
    *held = nullptr;
  }
  Complete(completion);
  EXPECT_EQ(Children(*container).size(), 0u);
  EXPECT_FALSE(container->GetDirtyBits() & Core::Object::kDirtyAccommodate) << "no parent was left to mark";
}

/// A tree as text: each parent's name and its children's, oldest first.
struct SwapCase {
  const char* name;
  const char* a;
  const char* b;
  const char* expected;
};

// Each test starts from "P: a0 a1 a2 a3 | Q: b0 b1 b2 | R: c0", the tree SetUp builds, and swaps
// two of its objects by name.
class SwapTest : public HeldLibraryTest, public ::testing::WithParamInterface<SwapCase> {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    for (const char* parent : {"P", "Q", "R"}) Add(parent, nullptr);
    for (const char* child : {"a0", "a1", "a2", "a3"}) Add(child, "P");
    for (const char* child : {"b0", "b1", "b2"}) Add(child, "Q");
    Add("c0", "R");
  }
  // The list holds a reference to each object, so it has to be emptied before the library goes.
  void TearDown() override {
    mObjects.clear();
    HeldLibraryTest::TearDown();
  }
  void Add(const char* name, const char* parent) {
    Object* object = new (Heap{}) Object();
    object->SetID(Key32(name));
    // The list takes its hold before the object gets a parent, and it keeps swapped objects alive
    // while they are between parents.
    mObjects.emplace_back(name, Reference<Object>(*object));
    if (parent) object->SetParent(Named(parent));
  }
  // An unknown name throws, which fails the test at once; a parent must therefore be added before
  // its children.
  Object& Named(const std::string& name) {
    for (auto& [objectName, object] : mObjects)
      if (objectName == name) return *object;
    throw std::logic_error("no " + name);
  }
  std::string Tree() {
    std::string text;
    for (const char* parent : {"P", "Q", "R"}) {
      text += text.empty() ? "" : " | ";
      text += parent;
      text += ":";
      // Objects are recognised by address. A child that is not in the list would be left out of
      // the text without a sign.
      for (Core::Object* child : Children(Named(parent)))
        for (auto& [name, object] : mObjects)
          if (object.Get() == child) text += " " + name;
    }
    return text;
  }

  std::vector<std::pair<std::string, Reference<Object>>> mObjects;
};

// For a2 and b1, a2 lands between b0 and b2 and b1 between a1 and a3: each takes the other's
// position as well as its parent, and no other object moves.
TEST_P(SwapTest, EachTakesTheOthersPlace) {
  Detail::Swap(Named(GetParam().a), Named(GetParam().b));
  EXPECT_EQ(Tree(), GetParam().expected);
}

// Adjacent siblings used to insert one after itself, and a partner that was
// its parent's first child used to land last.
INSTANTIATE_TEST_SUITE_P(
    Places, SwapTest,
    ::testing::Values(
        SwapCase{"OtherParentsNeitherFirst", "a2", "b1", "P: a0 a1 b1 a3 | Q: b0 a2 b2 | R: c0"},
        SwapCase{"AdjacentOlderFirst", "a1", "a2", "P: a0 a2 a1 a3 | Q: b0 b1 b2 | R: c0"},
        SwapCase{"AdjacentNewerFirst", "a2", "a1", "P: a0 a2 a1 a3 | Q: b0 b1 b2 | R: c0"},
        SwapCase{"AdjacentFirstChildren", "a0", "a1", "P: a1 a0 a2 a3 | Q: b0 b1 b2 | R: c0"},
        SwapCase{"FirstChildrenOfOtherParents", "a0", "b0", "P: b0 a1 a2 a3 | Q: a0 b1 b2 | R: c0"},
        SwapCase{"FirstAndNewestOfOneParent", "a0", "a3", "P: a3 a1 a2 a0 | Q: b0 b1 b2 | R: c0"},
        SwapCase{"NewestWithAFirstChild", "a3", "b0", "P: a0 a1 a2 b0 | Q: a3 b1 b2 | R: c0"},
        SwapCase{"AnOnlyChild", "c0", "a1", "P: a0 c0 a2 a3 | Q: b0 b1 b2 | R: a1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Vantor::GLX::Testing
