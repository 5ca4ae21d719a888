/*
 * Checks which of three renderer classes a style builds for an object, when an installed renderer
 * is taken again, and what remains after a failed build. Tests call an entry of
 * kCreateRendererTable with a chosen index, or go through CreateRenderer, where the style's flags
 * and opacity decide. Apply also installs the result, which the reuse tests need, since reuse is
 * judged against the renderer the object holds. Recording layers write births and deaths of states
 * to gEvents, so a reuse shows as a missing second create.
 */
#include "framework/gui/style/CachedRenderer.h"
#include "framework/gui/style/RendererWithState.h"
#include "framework/gui/style/StandardRenderer.h"
#include "framework/gui/style/StyleTables.h"

#include "framework/gui/library/Library.h"
#include "framework/gui/style/tests/CacheRecorder.h"
#include "framework/gui/style/tests/RendererRecorder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Vantor::GLX::Testing {
namespace {

using Detail::CachedRenderer;
using Detail::CStyle;
using Detail::RendererWithState;
using Detail::StandardRenderer;

/// The renderer class an index builds.
enum class Family { kStandard, kStateful, kCached };

// The texture bit counts only together with the visible bit, and then wins over the state bit. So
// 0xC1 is cached, 0xC0 (texture and state, not visible) is stateful, and 0x80 is standard.
Family FamilyOf(unsigned int index) {
  const bool visible = (index & CStyle::kRendererVisible) != 0;
  if (visible && (index & CStyle::kRendererTexture) != 0) return Family::kCached;
  return (index & CStyle::kRendererState) != 0 ? Family::kStateful : Family::kStandard;
}

/// A GUI library over a renderer that can render to a texture.
class RendererCreationTest : public RendererTest {
 protected:
  // The desktop gets the recorder before the base set-up runs. With the base set-up alone, as in
  // NoTextureCreationTest, the texture bit is masked out and no cached renderer is built.
  void SetUp() override {
    Core::Desktop::Aquire(*mPool, recorder);
    RendererTest::SetUp();
  }
  // If CreateRenderer throws, SetRenderer is not reached and the object keeps what it had.
  static Core::Renderer& Apply(const CStyle& style, GLX::Object& object) {
    Core::Renderer& renderer = style.CreateRenderer(object);
    object.SetRenderer(renderer, 0);
    return renderer;
  }
  /// A cached style of opacity 0.5 with one stateful background layer.
  Reference<Detail::CStyleImpl> MakeCachedStyle() {
    Reference<Detail::CStyleImpl> style = MakeStyle({&MakeLayer("bg", true)}, {}, 0.5f);
    // MakeStyle leaves the texture bit clear, so it is added here.
    style->Edit().rendererFlags |= CStyle::kRendererTexture;
    return style;
  }

  CacheRecorder recorder;
};

TEST_F(RendererCreationTest, EveryIndexBuildsTheClassAndVariantOfItsBits) {
  Reference<Detail::CStyleImpl> style = MakeStyle({&MakeLayer("bg", true)}, {&MakeLayer("fg", false)});
  Reference<GLX::Object> object = MakeObject("O");
  for (unsigned int index = 0; index < 256; ++index) {
    Reference<Core::Renderer> renderer(Detail::kCreateRendererTable[index](*style, *object));
    ASSERT_TRUE(renderer->IsA<StandardRenderer>()) << index;
    const auto& made = static_cast<const StandardRenderer&>(*renderer);
    EXPECT_EQ(&made.GetStyle(), style.Get()) << index;
    switch (FamilyOf(index)) {
      case Family::kCached:
        EXPECT_TRUE(renderer->IsA<CachedRenderer>()) << index;
        EXPECT_EQ(made.GetKind(), Key32(0x20767351u)) << index;
        // A cached variant keeps just the background bit (4) and the foreground bit (5): 0xB1
        // gives 1 + 2 = 3, 0x91 gives 1. The colour and clip bits are left out.
        EXPECT_EQ(made.GetVariant(), ((index >> 4) & 1u) + 2 * ((index >> 5) & 1u)) << index;
        break;
      case Family::kStateful:
        EXPECT_FALSE(renderer->IsA<CachedRenderer>()) << index;
        EXPECT_TRUE(renderer->IsA<RendererWithState>()) << index;
        EXPECT_EQ(made.GetKind(), Key32("RendererWithState")) << index;
        EXPECT_EQ(made.GetVariant(), index & 63u) << index;
        break;
      case Family::kStandard:
        EXPECT_FALSE(renderer->IsA<RendererWithState>()) << index;
        EXPECT_EQ(made.GetKind(), Key32("StandardRenderer")) << index;
        // The six low bits form the variant. The state bit, 0x40, is not among them, because the
        // class already tells it.
        EXPECT_EQ(made.GetVariant(), index & 63u) << index;
        break;
    }
  }
}

// Clip flags are no part of a cached variant, so enabling clipping between the two calls must not
// cost the object its renderer or its layer state.
TEST_F(RendererCreationTest, TheSameStyleAgainKeepsTheCachedRendererWhateverTheClipFlags) {
  Reference<Detail::CStyleImpl> style = MakeCachedStyle();
  Reference<GLX::Object> object = MakeObject("O");
  Core::Renderer& first = Apply(*style, *object);
  ASSERT_TRUE(first.IsA<CachedRenderer>());
  object->EnableClip(true);
  EXPECT_EQ(&Apply(*style, *object), &first);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"create bg1"})) << "no second CreateState";
}

TEST_F(RendererCreationTest, ACachedRendererIsReusedOnlyForItsOwnKindVariantAndStyle) {
  Reference<Detail::CStyleImpl> style = MakeCachedStyle();
  Reference<GLX::Object> object = MakeObject("O");
  // 0x51 is visible, background and state without texture: a renderer of the very same style, so
  // only its kind can rule it out.
  Reference<Core::Renderer> stateful(Detail::kCreateRendererTable[0x51](*style, *object));
  object->SetRenderer(*stateful, 0);
  Core::Renderer& cached = Apply(*style, *object);
  EXPECT_TRUE(cached.IsA<CachedRenderer>()) << "a stateful renderer of the style is not a cached one";
  // The new renderer is built while the object still holds the old one, so the two addresses
  // cannot coincide through reused memory.
  EXPECT_NE(&Apply(*MakeCachedStyle(), *object), &cached) << "another compiled style";

  Reference<Detail::CStyleImpl> both = MakeCachedStyle();
  both->EditLayers(1).Append(Reference<const Detail::Layer>(MakeLayer("fg", false)));
  Core::Renderer& first = Apply(*both, *object);
  // The style stays the same object and only the variant changes, from 3 to 1. The cast is needed
  // because ~ widens its operand to int.
  both->Edit().rendererFlags &= static_cast<unsigned char>(~CStyle::kRendererForeground);
  Core::Renderer& second = Apply(*both, *object);
  EXPECT_NE(&second, &first) << "another variant";
  EXPECT_EQ(static_cast<const StandardRenderer&>(second).GetVariant(), 1u);
}

TEST_F(RendererCreationTest, AnEndingCachedRendererEmptiesTheStylesStandardSlot) {
  Reference<Detail::CStyleImpl> style = MakeStyle({}, {}, 0.5f);
  Reference<GLX::Object> object = MakeObject("O");
  Reference<Core::Renderer> standard(Detail::kCreateRendererTable[CStyle::kRendererVisible](*style, *object));
  Reference<Core::Renderer> cached(
      Detail::kCreateRendererTable[CStyle::kRendererVisible | CStyle::kRendererTexture](*style, *object));
  ASSERT_TRUE(cached->IsA<CachedRenderer>());
  ASSERT_EQ(&style->GetSharedRenderer(), standard.Get()) << "a cached renderer leaves the slot alone";
  // The cached renderer was never installed in an object, so dropping this reference ends it,
  // while the standard one is still held.
  cached = Reference<Core::Renderer>();
  EXPECT_EQ(&style->GetSharedRenderer(), Vantor::Detail::NullInstance<Core::Renderer>::instance);
}

TEST_F(RendererCreationTest, AnInvisibleStyleNeverGetsACachedRenderer) {
  for (const float opacity : {0.0f, std::nanf("")}) {
    Reference<Detail::CStyleImpl> style = MakeCachedStyle();
    // Only the opacity is edited and the texture bit stays set, so visibility must be worked out
    // from the opacity when the renderer is created. NaN fails every ordered comparison and counts
    // as invisible, like 0.
    style->Edit().opacity = opacity;
    Reference<GLX::Object> object = MakeObject("O");
    const Core::Renderer& renderer = Apply(*style, *object);
    EXPECT_FALSE(renderer.IsA<CachedRenderer>()) << opacity;
    EXPECT_TRUE(renderer.IsA<RendererWithState>()) << opacity;
  }
}

// The background state a1 exists when the foreground layer throws. It must be released, and the
// hold on the style given back, before the exception reaches the test.
TEST_F(RendererCreationTest, AThrowingCreateStateLeavesThePreviousRendererAndNoCounts) {
  RecordingLayer& first = MakeLayer("a", true);
  RecordingLayer& second = MakeLayer("b", true);
  Reference<Detail::CStyleImpl> style = MakeStyle({&first}, {&second}, 0.5f);
  style->Edit().rendererFlags |= CStyle::kRendererTexture;
  Reference<GLX::Object> object = MakeObject("O");
  Core::Renderer& before = object->GetRenderer();
  const unsigned int holders = style->GetRetainCount();
  second.throwOnCreate = true;
  EXPECT_THROW(Apply(*style, *object), Thrown);
  EXPECT_EQ(&object->GetRenderer(), &before);
  EXPECT_EQ(style->GetRetainCount(), holders);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"create a1", "release a1"}));
}

/// The library of the plain test fixture: its renderer cannot render to a texture.
using NoTextureCreationTest = RendererTest;

TEST_F(NoTextureCreationTest, WithoutRenderToTextureACachedStyleGetsTheUncachedFamilies) {
  // 127 has bit 7, the texture bit, clear. The assertion makes sure the fixture really is in that
  // state before the classes are judged.
  ASSERT_EQ(kCreateRendererFlags, 127);
  Reference<GLX::Object> object = MakeObject("O");
  Reference<Detail::CStyleImpl> stateful = MakeStyle({&MakeLayer("bg", true)}, {}, 0.5f);
  Reference<Detail::CStyleImpl> plain = MakeStyle({&MakeLayer("bg", false)}, {}, 0.5f);
  for (Detail::CStyleImpl* style : {stateful.Get(), plain.Get()}) {
    style->Edit().rendererFlags |= CStyle::kRendererTexture;
    Reference<Core::Renderer> renderer(style->CreateRenderer(*object));
    EXPECT_FALSE(renderer->IsA<CachedRenderer>());
    EXPECT_EQ(renderer->IsA<RendererWithState>(), style == stateful.Get());
  }
}

}  // namespace
}  // namespace Vantor::GLX::Testing
