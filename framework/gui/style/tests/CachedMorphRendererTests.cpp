/*
 * Checks how a morph between two cached styles is drawn. A morph is built from two source styles
 * and two compiled ends; its renderer passes layout and draw calls on to a renderer for each end,
 * and each of those draws through an off-screen bitmap. Layers and bitmaps write strings into the
 * shared gEvents list, which the tests compare. A test installs the renderer first, sets the
 * progress with Morph where it matters, then runs Frame.
 */
#include "framework/gui/style/CachedMorphRenderer.h"

#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/style/CachedRenderer.h"
#include "framework/gui/style/tests/CacheRecorder.h"
#include "framework/gui/style/tests/RendererRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using Detail::CachedMorphRenderer;
using Detail::CachedRenderer;
using Detail::CStyle;
using Detail::CStyleTransitionImpl;
using Events = std::vector<std::string>;

/// Morphs between two styles of recording layers whose background lists
/// differ, drawn through the cache recorder, so that they cross-fade
/// through off-screen caches.
class CachedMorphRendererTest : public RendererTest {
 protected:
  void SetUp() override {
    Core::Desktop::Aquire(*mPool, recorder);
    RendererTest::SetUp();
    // 255 has the texture bit set, which 127 lacks; without it the morphs made here would not be
    // cached.
    ASSERT_EQ(kCreateRendererFlags, 255);
    object = MakeObject("O").Get();
    matrix = MakeMatrix();
    object->SetRect({10, 5, 100, 20});
  }
  void TearDown() override {
    // Released before the base tear-down runs; as a plain member it would otherwise live on until
    // the fixture itself is destroyed.
    object = nullptr;
    RendererTest::TearDown();
  }

  /// A cached end of the morph: its background layer and, with colour, the
  /// background colour.
  Reference<Detail::CStyleImpl> MakeEnd(RecordingLayer& layer, bool colour) {
    Reference<Detail::CStyleImpl> end = MakeStyle({&layer}, {});
    CStyle::Block& block = end->Edit();
    // The block is written by hand, so the presence bits and the renderer bits have to be kept in
    // step here, as no compile step does it.
    block.present = static_cast<unsigned short>(CStyle::kPresentBackground | CStyle::kPresentRender |
                                                (colour ? CStyle::kPresentColour : 0));
    block.render = CStyle::kRenderTrue;
    block.rendererFlags |= CStyle::kRendererTexture;
    if (!colour) block.rendererFlags &= ~CStyle::kRendererColour;
    return end;
  }
  /// The morph from an end of layer a to one of layer b.
  Reference<CStyleTransitionImpl> MakeMorph(bool colour = false) {
    // The source styles supply the difference between the lists, "A()" against "B()"; the compiled
    // ends below supply the recording layers that are really drawn.
    Reference<Style> left = ::Vantor::GLX::Testing::MakeStyle();
    Reference<Style> entered = ::Vantor::GLX::Testing::MakeStyle();
    PutLayers(*left, "bg", {"A()"});
    PutLayers(*entered, "bg", {"B()"});
    return Reference<CStyleTransitionImpl>(new (Heap{}) CStyleTransitionImpl(
        *left, *MakeEnd(MakeLayer("a", true), colour), *entered, *MakeEnd(MakeLayer("b", true), colour)));
  }
  CachedMorphRenderer& Install(const CStyleTransitionImpl& morph) {
    Core::Renderer& renderer = morph.CreateRenderer(*object);
    object->SetRenderer(renderer, 0);
    EXPECT_TRUE(renderer.IsA<CachedMorphRenderer>());
    return static_cast<CachedMorphRenderer&>(renderer);
  }
  /// The measure and align passes, then one draw with the redraw flag.
  Events Frame() {
    Detail::LayoutData layout;
    // Events from building and installing are dropped, so the result holds the two passes and the
    // draw of this frame.
    gEvents.clear();
    object->GetRenderer().OnAccommodate(*object, layout);
    object->GetRenderer().OnAlign(*object, layout);
    object->GetRenderer().OnDraw(matrix, *object, true);
    return gEvents;
  }
  static Events Matching(const Events& events, std::initializer_list<std::string> starts) {
    Events found;
    // Searching backwards from position 0 can match only at the start of the event, so this is a
    // prefix test.
    std::copy_if(events.begin(), events.end(), std::back_inserter(found), [&](const std::string& event) {
      return std::any_of(starts.begin(), starts.end(), [&](const std::string& start) { return event.rfind(start, 0) == 0; });
    });
    return found;
  }

  CacheRecorder recorder;
  Reference<GLX::Object, false> object;
  Core::Matrix matrix;
};

TEST_F(CachedMorphRendererTest, EachEndDrawsThroughACacheOfItsOwnApartFromTheObjectsCache) {
  Reference<CStyleTransitionImpl> morph = MakeMorph();
  ASSERT_EQ(morph->GetCached(), 1);
  CachedMorphRenderer& renderer = Install(*morph);
  ASSERT_TRUE(renderer.GetFrom().IsA<CachedRenderer>());
  ASSERT_TRUE(renderer.GetTo().IsA<CachedRenderer>());
  const auto& from = static_cast<const CachedRenderer&>(renderer.GetFrom());
  const auto& to = static_cast<const CachedRenderer&>(renderer.GetTo());
  EXPECT_EQ(&from.GetStyle(), &morph->GetFrom());
  EXPECT_EQ(&to.GetStyle(), &morph->GetTo());
  EXPECT_EQ(from.GetVariant(), 1u) << "the background list, as the morph's presence bits name";
  // Acquiring by object and key gives back the bitmap already kept there, so comparing addresses
  // shows which key each end uses. The default key stands for the object's own cache.
  EXPECT_EQ(&from.GetCache(), &Detail::CachedBitmap::Aquire(*object, Key32("from")));
  EXPECT_EQ(&to.GetCache(), &Detail::CachedBitmap::Aquire(*object, Key32("to")));
  EXPECT_NE(&from.GetCache(), &Detail::CachedBitmap::Aquire(*object, Key32()));
  EXPECT_NE(&to.GetCache(), &Detail::CachedBitmap::Aquire(*object, Key32()));
}

TEST_F(CachedMorphRendererTest, TheRendererOfTheSameMorphIsReusedAndAnotherMorphGetsItsOwn) {
  Reference<CStyleTransitionImpl> morph = MakeMorph();
  CachedMorphRenderer& first = Install(*morph);
  EXPECT_EQ(&morph->CreateRenderer(*object), &first) << "every tick's restyle keeps it";
  // Built in the same way as the first, so what decides the reuse is which morph it is, not what
  // it contains.
  Reference<CStyleTransitionImpl> other = MakeMorph();
  const Reference<Core::Renderer> second(other->CreateRenderer(*object));
  EXPECT_NE(second.Get(), &first);
}

TEST_F(CachedMorphRendererTest, ThePassesGoToTheLeftEndThenTheEnteredOneWhichDrawAtOneMinusTAndT) {
  Reference<CStyleTransitionImpl> morph = MakeMorph();
  Install(*morph);
  morph->Morph(0.25f, *object);
  // This 0.5 does not enter the weights below: at t = 0.25 they are 1 - 0.25 = 0.75 and 0.25, not
  // 0.375 and 0.125.
  matrix.opacity = 0.5f;
  const Events frame = Frame();
  EXPECT_EQ(Matching(frame, {"accommodate", "align", "render"}),
            (Events{"accommodate a a1", "accommodate b b1", "align a a1", "align b b1",
                    "render b1 at 10,5 scale 100,20 opacity 1 colour 0.75,0.75,0.75,0.75",
                    "render b2 at 10,5 scale 100,20 opacity 1 colour 0.25,0.25,0.25,0.25"}));
  EXPECT_EQ(matrix.opacity, 0.5f) << "the caller's opacity is put back";
}

TEST_F(CachedMorphRendererTest, AMorphWithABackgroundColourFillsTheObjectFirstInTheBlendedColour) {
  Reference<CStyleTransitionImpl> morph = MakeMorph(true);
  CachedMorphRenderer& renderer = Install(*morph);
  morph->Morph(0.5f, *object);
  EXPECT_TRUE(renderer.GetBackgroundColour().set);
  // The ends' own colours are inside their caches, at their origin.
  const Events drawn = Matching(Frame(), {"square at 10,5", "render"});
  // The fill and one picture per end. Both ends have the same colour, so the halfway blend equals
  // it.
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0], "square at 10,5 scale 100,20 opacity 1 colour 0.25,0.5,0.75,1");
  EXPECT_EQ(drawn[1].rfind("render b1", 0), 0u);
}

TEST_F(CachedMorphRendererTest, WithoutTexturesTheMorphDrawsThroughTheOrdinaryFamily) {
  // The flags are lowered only while the morph is constructed. It still gives an uncached renderer
  // after they are back at 255, so the choice is made in the constructor and kept.
  kCreateRendererFlags = 127;
  Reference<CStyleTransitionImpl> morph = MakeMorph();
  kCreateRendererFlags = 255;
  EXPECT_EQ(morph->GetCached(), 0);
  const Reference<Core::Renderer> renderer(morph->CreateRenderer(*object));
  EXPECT_FALSE(renderer->IsA<CachedMorphRenderer>());
}

}  // namespace
}  // namespace Vantor::GLX::Testing
