/*
 * Exercises the renderer that keeps one state object for each listing of a stateful layer, from
 * creation through measuring, aligning and drawing to teardown. Creation reserves room, calls
 * CreateState for the background list and then the foreground list, and binds each listed layer to
 * its state's slot or to the library's null state. The align pass must come before drawing and
 * also builds the z-order list. The layers append their calls to the shared gEvents, so tests
 * clear it when they want to see only the calls of a later step.
 */
#include "framework/gui/style/RendererWithState.h"

#include "framework/core/Allocator.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/style/StyleTables.h"
#include "framework/gui/style/tests/RendererRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>

namespace Vantor::GLX::Testing {
namespace {

using Detail::CStyle;
using Detail::RendererWithState;

// Uses the plain fixture, whose library cannot render to a texture, so stateful styles end up in
// RendererWithState and not in the cached class.
class RendererWithStateTest : public RendererTest {
 protected:
  /// object's renderer from style, installed as style application installs it.
  static Core::Renderer& Apply(const CStyle& style, GLX::Object& object) {
    Core::Renderer& renderer = style.CreateRenderer(object);
    object.SetRenderer(renderer, 0);
    return renderer;
  }
  // EXPECT is used because a fatal ASSERT returns without a value and so cannot stand in a
  // function that returns one.
  static const RendererWithState& Stateful(const Core::Renderer& renderer) {
    EXPECT_TRUE(renderer.IsA<RendererWithState>());
    return static_cast<const RendererWithState&>(renderer);
  }
  // The names follow the order in which the states were made, background list first.
  static std::vector<std::string> StateNames(const RendererWithState& renderer) {
    std::vector<std::string> names;
    for (const RendererWithState::Stateful& entry : renderer.GetStates()) names.push_back(NameOf(*entry.state));
    return names;
  }
  // Gives the address of the library's reference, not of the object in it, because a binding
  // stores a pointer to a reference and is compared by that address.
  static Reference<Vantor::Object>* NullState() { return &library->GetNullState(); }
};

TEST_F(RendererWithStateTest, TheSameStyleAgainKeepsTheRendererAndItsStates) {
  RecordingLayer& text = MakeLayer("text", true);
  Reference<Detail::CStyleImpl> style = MakeStyle({&text}, {});
  Reference<GLX::Object> object = MakeObject("O");
  Core::Renderer& first = Apply(*style, *object);
  const RendererWithState& stateful = Stateful(first);
  EXPECT_EQ(stateful.GetKind(), Key32(0x7E51D439u));
  // 0x39 is the visible bit 0x01, from opacity 1, plus 0x38 for the colour, background and
  // foreground bits MakeStyle sets. The state bit 0x40 is not part of the variant.
  EXPECT_EQ(stateful.GetVariant(), 0x39u);
  EXPECT_EQ(&Apply(*style, *object), &first);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"create text1"})) << "no second CreateState";
}

// Enabling the clip adds 0x06 to the variant, 0x39 becoming 0x3F, so the installed renderer no
// longer matches. States are not carried over: text2 is made while the old renderer is still
// installed, and text1 goes only when the new one replaces it.
TEST_F(RendererWithStateTest, OtherClipFlagsGiveANewRendererWithFreshStates) {
  RecordingLayer& text = MakeLayer("text", true);
  Reference<Detail::CStyleImpl> style = MakeStyle({&text}, {});
  Reference<GLX::Object> object = MakeObject("O");
  Core::Renderer& first = Apply(*style, *object);
  object->EnableClip(true);
  Core::Renderer& second = Apply(*style, *object);
  EXPECT_NE(&second, &first);
  EXPECT_EQ(Stateful(second).GetVariant(), 0x3Fu);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"create text1", "create text2", "release text1"}));
}

TEST_F(RendererWithStateTest, OnlyItsOwnKindVariantAndStylePassTheReuseTest) {
  RecordingLayer& text = MakeLayer("text", true);
  Reference<Detail::CStyleImpl> style = MakeStyle({&text}, {});
  // Built from the same layer with the same flags, so that nothing but the identity of the style
  // differs.
  Reference<Detail::CStyleImpl> other = MakeStyle({&text}, {});
  Reference<GLX::Object> object = MakeObject("O");
  EXPECT_TRUE(object->GetRenderer().GetBackgroundColour().colour.red == 1) << "the null renderer answers white";
  Core::Renderer& first = Apply(*style, *object);
  EXPECT_NE(&Apply(*other, *object), &first) << "another compiled style";
  // 0x39 is the variant the stateful renderer has too, and the style is the same, so only the kind
  // keeps this standard renderer from being reused.
  Reference<Core::Renderer> standard(Detail::kCreateRendererTable[0x39](*style, *object));
  object->SetRenderer(*standard, 0);
  Core::Renderer& afterStandard = Apply(*style, *object);
  EXPECT_NE(&afterStandard, standard.Get());
  EXPECT_TRUE(afterStandard.IsA<RendererWithState>());
}

// NaN clears the visible bit, 0x39 becoming 0x38, but the state bit still selects the stateful
// class.
TEST_F(RendererWithStateTest, ANaNOpacityGivesAnInvisibleMember) {
  RecordingLayer& text = MakeLayer("text", true);
  Reference<Detail::CStyleImpl> style = MakeStyle({&text}, {}, std::nanf(""));
  Reference<GLX::Object> object = MakeObject("O");
  EXPECT_EQ(Stateful(Apply(*style, *object)).GetVariant(), 0x38u);
}

TEST_F(RendererWithStateTest, StatelessLayersShareTheLibrarysNullState) {
  RecordingLayer& plain = MakeLayer("plain", false);
  RecordingLayer& text = MakeLayer("text", true);
  Reference<Detail::CStyleImpl> style = MakeStyle({&plain, &plain}, {&text});
  Reference<GLX::Object> object = MakeObject("O");
  const RendererWithState& renderer = Stateful(Apply(*style, *object));
  ASSERT_EQ(renderer.GetBackgroundBindings().GetSize(), 2u);
  for (const RendererWithState::LayerBinding& binding : renderer.GetBackgroundBindings())
    EXPECT_EQ(binding.state, NullState());
  EXPECT_EQ(NullState()->Get(), &Vantor::Detail::gNullObject);
  EXPECT_EQ(StateNames(renderer), (std::vector<std::string>{"text1"}));
  // The binding points into the renderer's own array of states. Such a pointer holds only as long
  // as the array does not move, which is why room is reserved before the first state is added.
  EXPECT_EQ(renderer.GetForegroundBindings()[0].state, &renderer.GetStates()[0].state);
}

// A state belongs to a place in a list, not to a layer: the same layer in both lists is asked
// twice. The count of 1 shows that only the array holds a state, while the binding is a bare
// pointer to it.
TEST_F(RendererWithStateTest, ALayerListedTwiceGetsTwoStates) {
  RecordingLayer& text = MakeLayer("text", true);
  Reference<Detail::CStyleImpl> style = MakeStyle({&text}, {&text});
  Reference<GLX::Object> object = MakeObject("O");
  const RendererWithState& renderer = Stateful(Apply(*style, *object));
  EXPECT_EQ(StateNames(renderer), (std::vector<std::string>{"text1", "text2"}));
  EXPECT_NE(renderer.GetBackgroundBindings()[0].state, renderer.GetForegroundBindings()[0].state);
  EXPECT_EQ(renderer.GetStates()[0].state->GetRetainCount(), 1u);
}

// Room for states is counted from both lists, 2 + 1 = 3, even when the index has no list bit.
// Bindings get room only for a list whose bit is set.
TEST_F(RendererWithStateTest, RoomForEveryLayerIsReservedWhateverTheListFlags) {
  RecordingLayer& text = MakeLayer("text", true);
  RecordingLayer& plain = MakeLayer("plain", false);
  Reference<Detail::CStyleImpl> style = MakeStyle({&text, &plain}, {&text});
  Reference<GLX::Object> object = MakeObject("O");
  // Visible and stateful, no list flag: no state, no binding, the room all the same.
  Reference<Core::Renderer> renderer(Detail::kCreateRendererTable[0x41](*style, *object));
  const RendererWithState& stateful = Stateful(*renderer);
  EXPECT_EQ(stateful.GetStates().GetSize(), 0u);
  EXPECT_EQ(stateful.GetStates().GetCapacity(), 3u);
  EXPECT_EQ(stateful.GetBackgroundBindings().GetCapacity(), 0u);
  EXPECT_TRUE(gEvents.empty());

  Reference<Detail::CStyleImpl> empty = MakeStyle({}, {});
  // 0x71 is 0x41 with both list bits added. With empty lists there is nothing to count, so the
  // capacities stay 0.
  Reference<Core::Renderer> bare(Detail::kCreateRendererTable[0x71](*empty, *object));
  EXPECT_EQ(Stateful(*bare).GetStates().GetCapacity(), 0u);
  EXPECT_EQ(Stateful(*bare).GetBackgroundBindings().GetCapacity(), 0u);
}

TEST_F(RendererWithStateTest, TeardownReleasesTheStatesLastMadeFirstThenTheStyle) {
  RecordingLayer& a = MakeLayer("a", true);
  RecordingLayer& b = MakeLayer("b", true);
  RecordingLayer& c = MakeLayer("c", true);
  Reference<Detail::CStyleImpl> style = MakeStyle({&a, &b}, {&c});
  const unsigned int holders = style->GetRetainCount();
  {
    Reference<GLX::Object> object = MakeObject("O");
    Apply(*style, *object);
    // The renderer holds the style once, however many layers and states it has.
    EXPECT_EQ(style->GetRetainCount(), holders + 1);
    // Drops the create events, so that the check after the block sees only the releases.
    gEvents.clear();
  }
  EXPECT_EQ(gEvents, (std::vector<std::string>{"release c1", "release b1", "release a1"}));
  EXPECT_EQ(style->GetRetainCount(), holders);
  EXPECT_EQ(&style->GetSharedRenderer(), Vantor::Detail::NullInstance<Core::Renderer>::instance);
}

// The failure comes in the second list, after both background states were made. They must be
// undone last made first, as in a normal teardown, and the half-built renderer must give back its
// hold on the style.
TEST_F(RendererWithStateTest, AThrowingCreateStateLeavesThePreviousRendererAndNoCounts) {
  RecordingLayer& a = MakeLayer("a", true);
  RecordingLayer& b = MakeLayer("b", true);
  RecordingLayer& c = MakeLayer("c", true);
  Reference<Detail::CStyleImpl> style = MakeStyle({&a, &b}, {&c});
  Reference<GLX::Object> object = MakeObject("O");
  Core::Renderer& before = object->GetRenderer();
  const unsigned int holders = style->GetRetainCount();
  c.throwOnCreate = true;
  EXPECT_THROW(Apply(*style, *object), Thrown);
  EXPECT_EQ(&object->GetRenderer(), &before);
  EXPECT_EQ(style->GetRetainCount(), holders);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"create a1", "create b1", "release b1", "release a1"}));
}

/// The standard allocator of the test, failing its second request: the
/// renderer is the first, the room for its states the second.
class SecondRequestFails final : public Vantor::Detail::Allocator {
 public:
  // mBase takes the current allocator before the global is overwritten. The destructor puts it
  // back, so an instance should live in a block around just the call under test.
  SecondRequestFails() : mBase(Vantor::Detail::kStandardAllocator) { Vantor::Detail::kStandardAllocator = this; }
  ~SecondRequestFails() override { Vantor::Detail::kStandardAllocator = mBase; }
  void* Allocate(std::uint64_t size, Vantor::Detail::AllocInfo info) override {
    // Counting starts at construction, so layers, style and object have to exist beforehand or
    // they would use up the first requests. Later requests succeed again.
    return ++mRequests == 2 ? nullptr : mBase->Allocate(size, info);
  }
  // Blocks come from the base allocator, including those made before this one was installed, so
  // they go back to it.
  void OnFree(void* block) override { mBase->OnFree(block); }

 private:
  Vantor::Detail::Allocator* mBase;
  unsigned int mRequests = 0;
};

// The reservation must fail before a layer is asked for a state. CreateRenderer is called directly
// because there is no renderer to install.
TEST_F(RendererWithStateTest, AFailedReservationRaisesBeforeTheFirstState) {
  RecordingLayer& text = MakeLayer("text", true);
  Reference<Detail::CStyleImpl> style = MakeStyle({&text}, {});
  Reference<GLX::Object> object = MakeObject("O");
  const unsigned int holders = style->GetRetainCount();
  {
    SecondRequestFails failing;
    EXPECT_THROW(style->CreateRenderer(*object), std::bad_alloc);
  }
  EXPECT_TRUE(gEvents.empty()) << "no CreateState";
  EXPECT_EQ(style->GetRetainCount(), holders);
}

// Width and height are raised separately: from 0x0, the needs 10x30 and 20x5 give 20x30, while
// 25x40 already covers both and stays. The stateless layer would ask for 500x500, so the result
// also shows that it is not consulted.
TEST_F(RendererWithStateTest, MeasuringRaisesTheContentToTheLargestNeed) {
  RecordingLayer& wide = MakeLayer("wide", true);
  RecordingLayer& tall = MakeLayer("tall", true);
  RecordingLayer& plain = MakeLayer("plain", false);
  wide.natural = {10, 30};
  tall.natural = {20, 5};
  tall.remeasure = true;
  plain.natural = {500, 500};
  Reference<Detail::CStyleImpl> style = MakeStyle({&wide, &plain}, {&tall});
  Reference<GLX::Object> object = MakeObject("O");
  Core::Renderer& renderer = Apply(*style, *object);
  const struct {
    Size content;
    Size expected;
  } cases[] = {{{0, 0}, {20, 30}}, {{25, 40}, {25, 40}}};
  for (const auto& test : cases) {
    Detail::LayoutData layout;
    layout.measured_size = test.content;
    renderer.OnAccommodate(*object, layout);
    EXPECT_EQ(layout.measured_size.width, test.expected.width);
    EXPECT_EQ(layout.measured_size.height, test.expected.height);
    EXPECT_TRUE(layout.reflow) << "one layer asks to be measured again";
  }
  // With no layer asking any more, a reflow flag set beforehand must survive: the pass may set it
  // but not reset it.
  wide.remeasure = tall.remeasure = false;
  Detail::LayoutData layout;
  layout.reflow = true;
  renderer.OnAccommodate(*object, layout);
  EXPECT_TRUE(layout.reflow) << "never cleared";
}

// A height of 25 against needs of 12 and 40 becomes 40, and 50 stays 50. A layer that writes
// nothing must not lower the height, and the width is left alone.
TEST_F(RendererWithStateTest, AligningRaisesTheHeightToTheLargestNeed) {
  RecordingLayer& low = MakeLayer("low", true);
  RecordingLayer& high = MakeLayer("high", true);
  RecordingLayer& silent = MakeLayer("silent", true);
  low.alignedHeight = 12;
  high.alignedHeight = 40;
  Reference<Detail::CStyleImpl> style = MakeStyle({&low, &silent}, {&high});
  Reference<GLX::Object> object = MakeObject("O");
  Core::Renderer& renderer = Apply(*style, *object);
  for (const auto& [height, expected] : {std::pair{25.0f, 40.0f}, std::pair{50.0f, 50.0f}}) {
    Detail::LayoutData layout;
    layout.measured_size = {7, height};
    // Cleared in each round, so the final comparison sees one pass: the background list in its
    // order, then the foreground list.
    gEvents.clear();
    renderer.OnAlign(*object, layout);
    EXPECT_EQ(layout.measured_size.height, expected);
    EXPECT_EQ(layout.measured_size.width, 7);
  }
  EXPECT_EQ(gEvents, (std::vector<std::string>{"align low low1", "align silent silent1", "align high high1"}));
}

TEST_F(RendererWithStateTest, NothingIsDrawnBeforeTheFirstAlignPass) {
  RecordingLayer& text = MakeLayer("text", true);
  Reference<Detail::CStyleImpl> style = MakeStyle({&text}, {});
  Reference<GLX::Object> object = MakeObject("O");
  AddChild(*object, "A");
  Core::Renderer& renderer = Apply(*style, *object);
  Core::Matrix matrix = MakeMatrix();
  // Creating the renderer has already logged the layer's state. Without this the emptiness check
  // below would fail.
  gEvents.clear();
  renderer.OnDraw(matrix, *object, true);
  EXPECT_TRUE(gEvents.empty());
  Detail::LayoutData layout;
  renderer.OnAlign(*object, layout);
  gEvents.clear();
  renderer.OnDraw(matrix, *object, true);
  EXPECT_EQ(gEvents.size(), 3u) << "square, layer, child";
}

// AddChild gives z index 0 by default. With no other value among the children, the align pass
// leaves no list, neither in the renderer nor on the object.
TEST_F(RendererWithStateTest, WithoutZIndicesNoListIsMade) {
  Reference<Detail::CStyleImpl> style = MakeStyle({&MakeLayer("text", true)}, {});
  Reference<GLX::Object> object = MakeObject("O");
  AddChild(*object, "A");
  Core::Renderer& renderer = Apply(*style, *object);
  Detail::LayoutData layout;
  renderer.OnAlign(*object, layout);
  EXPECT_EQ(Stateful(renderer).GetZOrder(), nullptr);
  EXPECT_EQ(Detail::FindZOrder(*object, RendererWithState::kZOrderKey), nullptr);
}

std::vector<std::string> Listed(const Detail::ZOrderList& list) {
  std::vector<std::string> names;
  for (const auto& entry : list) names.push_back(NameOf(*entry.value));
  return names;
}

TEST_F(RendererWithStateTest, TheAlignPassListsEveryChildOnceByZIndexThenSiblingOrder) {
  // In the first case A and D have 0, C has 1 and B has 2, hence A, D, C, B, with ties in sibling
  // order. In the second, D (0), E (1) and B (127) come first, then C (-128) and A (-1): negative
  // indices sort behind all others.
  const struct {
    std::vector<signed char> zIndices;
    std::vector<std::string> expected;
  } cases[] = {
      {{0, 2, 1, 0}, {"A", "D", "C", "B"}},
      {{-1, 127, -128, 0, 1}, {"D", "E", "B", "C", "A"}},
  };
  Reference<Detail::CStyleImpl> style = MakeStyle({&MakeLayer("text", true)}, {});
  for (const auto& test : cases) {
    Reference<GLX::Object> object = MakeObject("O");
    for (unsigned int i = 0; i < test.zIndices.size(); ++i)
      AddChild(*object, std::string(1, static_cast<char>('A' + i)), test.zIndices[i]);
    Core::Renderer& renderer = Apply(*style, *object);
    // The second pass must give the same list, with no child entered twice.
    for (unsigned int pass = 0; pass < 2; ++pass) {
      Detail::LayoutData layout;
      renderer.OnAlign(*object, layout);
      ASSERT_NE(Stateful(renderer).GetZOrder(), nullptr);
      EXPECT_EQ(Listed(*Stateful(renderer).GetZOrder()), test.expected) << "pass " << pass;
    }
    // The renderer's list is the very one stored with the object under kZOrderKey, not a copy.
    EXPECT_EQ(Stateful(renderer).GetZOrder(), Detail::FindZOrder(*object, RendererWithState::kZOrderKey));
    EXPECT_EQ(Detail::FindZOrder(*object, Key32()), nullptr) << "the standard renderer's list is another";
  }
}

// The z index is widened to sixteen bits with its sign and put in the upper half, the position in
// the lower. So -1 becomes 0xFFFF and -128 becomes 0xFF80, and compared as unsigned numbers both
// lie above 127, which is 0x007F. The position decides only between equal z indices.
TEST(ZOrderKey, PutsTheZIndexAsSixteenBitsAboveThePosition) {
  EXPECT_EQ(Detail::ZOrderKey(0, 3), 0x00000003u);
  EXPECT_EQ(Detail::ZOrderKey(2, 1), 0x00020001u);
  EXPECT_EQ(Detail::ZOrderKey(-1, 4), 0xFFFF0004u);
  EXPECT_EQ(Detail::ZOrderKey(-128, 0), 0xFF800000u);
  EXPECT_LT(Detail::ZOrderKey(127, 0), Detail::ZOrderKey(-128, 0));
}

}  // namespace
}  // namespace Vantor::GLX::Testing
