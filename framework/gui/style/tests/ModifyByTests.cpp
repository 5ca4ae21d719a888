/*
 * Exercises the three CStyle::Create forms on styles compiled from properties: merging a modifier,
 * magnifying, and adding bounds. A table drives the merge rules, with each case filling a base and
 * a modifier Style, compiling both and checking the merged block. The remaining tests cover what
 * the block alone doesn't show, such as shared layers and renderers, and the points where the
 * other two forms differ from a merge in the flags they settle.
 */
#include "framework/gui/library/CStyleImpl.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/Renderer.h"

#include <gtest/gtest.h>

#include <functional>

namespace Vantor::GLX::Testing {
namespace {

using Detail::CStyle;
using Block = CStyle::Block;

using ModifyByTest = HeldLibraryTest;

// The two setters fill empty styles before compilation, and check sees the merged block alone.
struct MergeCase {
  const char* what;
  std::function<void(Style&)> base;
  std::function<void(Style&)> modifier;
  std::function<void(const Block&)> check;
};

const MergeCase kMergeCases[] = {
    {"a modifier without presence bits changes nothing", [](Style& s) { PutNumbers(s, "margin", {3}); },
     [](Style& s) { Put(s, "transition", 1.0f); },
     [](const Block& b) {
       EXPECT_EQ(b.margin.left, 3);
       EXPECT_EQ(b.transition, 0);
       // Transition has no presence bit, so the modifier selects no group and its 1.0 is dropped;
       // the base never set one, hence the 0 above.
       EXPECT_EQ(b.present, CStyle::kPresentMargin);
     }},
    {"z-index and margin are the modifier's",
     [](Style& s) {
       PutNumbers(s, "z-index", {1});
       PutNumbers(s, "margin", {3});
     },
     [](Style& s) {
       PutNumbers(s, "z-index", {4});
       PutNumbers(s, "margin", {1, 2});
     },
     [](const Block& b) {
       EXPECT_EQ(b.zIndex, 4);
       EXPECT_EQ(b.margin.left, 1);
       EXPECT_EQ(b.margin.top, 2);
       EXPECT_EQ(b.present, CStyle::kPresentZIndex | CStyle::kPresentMargin);
     }},
    {"a padding brings its layout bit", [](Style&) {}, [](Style& s) { PutNumbers(s, "padding", {5}); },
     [](const Block& b) {
       EXPECT_EQ(b.padding.right, 5);
       // An exact comparison: the base is empty, so the padding group must add this bit and no
       // other.
       EXPECT_EQ(b.layoutFlags, CStyle::kLayoutPadding);
     }},
    {"sizes take the larger minimum and the smaller maximum per axis",
     [](Style& s) {
       PutNumbers(s, "size", {10, 40});
       PutNumbers(s, "max", {100, 50});
     },
     [](Style& s) {
       PutNumbers(s, "size", {20, 30});
       PutNumbers(s, "max", {80, 60});
     },
     [](const Block& b) {
       // The winners come from different sides: width 20 from the modifier and height 40 from the
       // base, then the reverse for the maximum, 80 from the modifier and 50 from the base.
       EXPECT_EQ(b.minimum.width, 20);
       EXPECT_EQ(b.minimum.height, 40);
       EXPECT_EQ(b.maximum.width, 80);
       EXPECT_EQ(b.maximum.height, 50);
       EXPECT_EQ(b.layoutFlags, CStyle::kLayoutBounds);
     }},
    {"opacities multiply", [](Style& s) { PutNumbers(s, "opacity", {0.5f}); },
     [](Style& s) { PutNumbers(s, "opacity", {0.5f}); },
     [](const Block& b) {
       EXPECT_EQ(b.opacity, 0.25f);
       EXPECT_TRUE(b.present & CStyle::kPresentOpacity);
       EXPECT_TRUE(b.rendererFlags & CStyle::kRendererTexture) << "auto renders a translucent style to a texture";
       // The merge settles the texture bit itself and leaves nothing pending, unlike the
       // magnification form tested below.
       EXPECT_EQ(b.renderPending, 0);
     }},
    {"scales multiply, and a product of 1 clears the bounds bit", [](Style& s) { Put(s, "scale", 2.0f); },
     [](Style& s) { Put(s, "scale", 0.5f); },
     [](const Block& b) {
       EXPECT_EQ(b.scale, 1);
       // 2 times 0.5 is exactly 1, so the scale bit goes too, and with no maximum present nothing
       // holds the bounds bit.
       EXPECT_EQ(b.present, 0);
       EXPECT_EQ(b.layoutFlags, 0);
       EXPECT_EQ(b.rendererFlags & CStyle::kRendererTexture, 0);
     }},
    {"a scale of 1 in a product keeps the bounds bit of a maximum", [](Style& s) { PutNumbers(s, "max", {9}); },
     [](Style& s) { Put(s, "scale", 3.0f); },
     [](const Block& b) {
       // The base gives no scale and counts as 1, so the product is the modifier's own 3.
       EXPECT_EQ(b.scale, 3);
       EXPECT_EQ(b.layoutFlags, CStyle::kLayoutBounds);
     }},
    {"the larger render mode and the larger pad per side",
     [](Style& s) {
       Put(s, "render", Key32("x2"));
       PutNumbers(s, "render-pad", {1, 5});
     },
     [](Style& s) {
       Put(s, "render", Key32("false"));
       PutNumbers(s, "render-pad", {4, 2});
     },
     [](const Block& b) {
       // False ranks above x2 in the enum, so taking the larger mode lets a modifier switch
       // caching off.
       EXPECT_EQ(b.render, CStyle::kRenderFalse);
       EXPECT_EQ(b.renderPad.left, 4);
       EXPECT_EQ(b.renderPad.top, 5);
       EXPECT_EQ(b.rendererFlags & CStyle::kRendererTexture, 0) << "recomputed for the merged mode";
     }},
};

TEST_F(ModifyByTest, EachGroupTheModifierGivesIsMergedByItsRule) {
  for (const MergeCase& test : kMergeCases) {
    Reference<Style> base = MakeStyle();
    Reference<Style> modifier = MakeStyle();
    test.base(*base);
    test.modifier(*modifier);
    Reference<const CStyle> compiledBase = Compile(*base);
    // A copy, not a reference into the style, so the comparison after the merge can notice a
    // change to the base.
    const Block before = compiledBase->GetBlock();
    Reference<const CStyle> merged(CStyle::Create(*compiledBase, *Compile(*modifier)));
    // The checks run inside lambdas shared by one loop, so without the trace a failure wouldn't
    // name its case.
    SCOPED_TRACE(test.what);
    test.check(merged->GetBlock());
    EXPECT_EQ(compiledBase->GetBlock().present, before.present) << "the base stays as it was";
  }
}

TEST_F(ModifyByTest, AMergeSharesTheBasesLayersButNotItsRenderer) {
  Reference<Style> base = MakeStyle();
  PutLayers(*base, "bg", {"A()", "B()"});
  PutLayers(*base, "fg", {"C()"});
  Reference<const CStyle> compiled = Compile(*base);
  Reference<GLX::Object> object(new (Heap{}) GLX::Object());
  // Made before the merge, so the last check runs against a base that has already created a
  // renderer.
  Reference<Core::Renderer> renderer(compiled->CreateRenderer(*object));
  Reference<Style> modifier = MakeStyle();
  PutNumbers(*modifier, "margin", {1});
  Reference<const CStyle> merged(CStyle::Create(*compiled, *Compile(*modifier)));
  ASSERT_EQ(merged->GetBackgroundLayers().GetSize(), 2u);
  // Compares addresses: the merged style must hold the very same layer object, not an equal copy.
  EXPECT_EQ(merged->GetBackgroundLayers()[1].Get(), compiled->GetBackgroundLayers()[1].Get());
  EXPECT_EQ(merged->GetForegroundLayers().GetSize(), 1u);
  // The null instance stands for no renderer yet.
  EXPECT_EQ(&merged->GetSharedRenderer(), Vantor::Detail::NullInstance<Core::Renderer>::instance);
}

// This form sets values instead of multiplying them. A scale of 1 gets no presence bit, the render
// bit is set, which a merge doesn't do, and the base's pad of 2 is reset to 0.
TEST_F(ModifyByTest, TheMagnificationFormSetsScaleOpacityAndModeButLeavesTheTextureBit) {
  Reference<Style> base = MakeStyle();
  PutNumbers(*base, "max", {40});
  PutNumbers(*base, "render-pad", {2});
  Reference<const CStyle> compiled = Compile(*base);
  Reference<const CStyle> magnified(CStyle::Create(*compiled, 1.0f, 0.5f, CStyle::kRenderX2));
  const Block& b = magnified->GetBlock();
  EXPECT_EQ(b.scale, 1);
  EXPECT_EQ(b.opacity, 0.5f);
  EXPECT_EQ(b.render, CStyle::kRenderX2);
  EXPECT_EQ(b.present, CStyle::kPresentMaximum | CStyle::kPresentOpacity | CStyle::kPresentRender);
  EXPECT_EQ(b.layoutFlags, CStyle::kLayoutBounds) << "the maximum still limits the object";
  EXPECT_EQ(b.renderPad.left, 0);
  // The texture bit is still undecided here, although the mode is x2 and the opacity 0.5. A later
  // merge that selects at least one group settles it.
  EXPECT_EQ(b.renderPending, 1);
  EXPECT_EQ(b.rendererFlags & CStyle::kRendererTexture, 0);
}

TEST_F(ModifyByTest, TheBoundsFormComparesWithTheDefaultsBitForBit) {
  Reference<Style> base = MakeStyle();
  Put(*base, "scale", 2.0f);
  Reference<const CStyle> compiled = Compile(*base);
  struct Case {
    Size minimum, maximum;
    unsigned short present;
  };
  // The second case turns on -0.0f, which equals 0 as a float but differs in its sign bit, so the
  // minimum counts as given.
  const Case cases[] = {
      {kSmall, kLarge, CStyle::kPresentScale},
      {{-0.0f, 0}, kLarge, CStyle::kPresentScale | CStyle::kPresentMinimum},
      {kSmall, {1e9f, 5}, CStyle::kPresentScale | CStyle::kPresentMaximum},
  };
  for (const Case& c : cases) {
    Reference<const CStyle> bounded(CStyle::Create(*compiled, CStyle::Bounds(c.minimum, c.maximum)));
    EXPECT_EQ(bounded->GetBlock().present, c.present) << c.minimum.width << " " << c.maximum.height;
    // The base's scale of 2 is enough to keep this bit, so it is expected even in the cases
    // without a maximum.
    EXPECT_EQ(bounded->GetBlock().layoutFlags, CStyle::kLayoutBounds) << "the scale still applies";
    EXPECT_EQ(bounded->GetBlock().maximum.height, c.maximum.height);
  }
}

}  // namespace
}  // namespace Vantor::GLX::Testing
