/*
 * Checks the blend routines in CStyleTransitionImpl::st_morphfns, a table indexed by the low eight
 * bits of a block's present mask, whose bits stand for groups of style fields. A routine writes
 * the blend of two end styles into a third and marks on the object which pass the change needs.
 * The case table pins edge values one at a time; the closing sweep runs all 256 entries against
 * ReferenceMorph and ReferenceMark, which test the same bits at run time. Both tests refresh the
 * object before the call, so its dirty bits come from that call alone.
 */
#include "framework/gui/library/CStyleTransitionImpl.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/style/tests/BlockFields.h"
#include "framework/gui/tree/ObjectInternal.h"

#include <cmath>
#include <algorithm>
#include <functional>

namespace Vantor::GLX::Testing {
namespace {

using Detail::CStyle;
using Detail::CStyleImpl;
using Detail::CStyleTransitionImpl;
using Block = CStyle::Block;

// One call of a blend routine. from and to edit default blocks, so a case sets just the fields it
// is about; check then sees the blended block.
struct MorphCase {
  const char* what;
  std::function<void(Block&)> from;
  std::function<void(Block&)> to;
  float t;
  std::function<void(const Block&)> check;
  /// The object's own dirty bit the blend sets.
  unsigned char mark;
};

const MorphCase kMorphCases[] = {
    {"at t = 0 blends give from, z-index already to's",
     [](Block& b) {
       b.margin = {1, 2, 3, 4};
       b.minimum = {5, 6};
       b.zIndex = 1;
       // Present bits in from alone are enough: the test merges the masks of both ends before it
       // picks the routine.
       b.present = CStyle::kPresentMargin | CStyle::kPresentMinimum | CStyle::kPresentZIndex;
     },
     [](Block& b) {
       b.margin = {9, 9, 9, 9};
       b.minimum = {7, 8};
       b.zIndex = 3;
     },
     0,
     [](const Block& b) {
       EXPECT_EQ(b.margin.left, 1);
       EXPECT_EQ(b.margin.bottom, 4);
       EXPECT_EQ(b.minimum.height, 6);
       // The z-index is not interpolated; it jumps to to's value even at t = 0.
       EXPECT_EQ(b.zIndex, 3);
     },
     Core::Object::kDirtyAccommodate},
    {"margins blend as from (1 - t) + to t and sizes as from + (to - from) t",
     [](Block& b) {
       b.padding = {0, 10, 0, 0};
       b.maximum = {100, 200};
       b.present = CStyle::kPresentPadding | CStyle::kPresentMaximum;
     },
     [](Block& b) {
       b.padding = {10, 20, 0, 0};
       b.maximum = {200, 400};
     },
     0.25f,
     [](const Block& b) {
       // Padding: 0 * 0.75 + 10 * 0.25 = 2.5 and 10 * 0.75 + 20 * 0.25 = 12.5. Maximum: 100 + 100
       // * 0.25 = 125 and 200 + 200 * 0.25 = 250.
       EXPECT_FLOAT_EQ(b.padding.left, 2.5f);
       EXPECT_FLOAT_EQ(b.padding.top, 12.5f);
       EXPECT_FLOAT_EQ(b.maximum.width, 125);
       EXPECT_FLOAT_EQ(b.maximum.height, 250);
       EXPECT_EQ(b.layoutFlags & (CStyle::kLayoutPadding | CStyle::kLayoutBounds),
                 CStyle::kLayoutPadding | CStyle::kLayoutBounds);
     },
     Core::Object::kDirtyAccommodate},
    {"opacity 1 to 0.5 at t = 0 stays translucent for the cache",
     [](Block&) {},
     [](Block& b) {
       b.opacity = 0.5f;
       b.present = CStyle::kPresentOpacity;
     },
     0,
     [](const Block& b) {
       EXPECT_EQ(b.opacity, 1);
       EXPECT_NE(b.present & CStyle::kPresentOpacity, 0);
       // The choice of the cache rests on the render mode and the present bits, not on the opacity
       // value, so an opacity of exactly 1 still goes through the texture while the group is
       // present.
       EXPECT_NE(b.rendererFlags & CStyle::kRendererTexture, 0) << "auto renders through the cache";
       EXPECT_EQ(b.renderPending, 0);
     },
     Core::Object::kDirtyRealign},
    {"scale 1 to 2 with a maximum keeps the bounds bit at t = 0",
     [](Block& b) { b.present = CStyle::kPresentMaximum; },
     [](Block& b) {
       b.scale = 2;
       b.present = CStyle::kPresentScale;
     },
     0,
     [](const Block& b) {
       EXPECT_EQ(b.scale, 1);
       // The maximum needs the bounds bit by itself, whatever the scale is.
       EXPECT_NE(b.layoutFlags & CStyle::kLayoutBounds, 0);
     },
     Core::Object::kDirtyAccommodate},
    {"scale 1 to 2 without a maximum clears the bounds bit at t = 0",
     [](Block& b) { b.layoutFlags = CStyle::kLayoutBounds; },
     [](Block& b) {
       b.scale = 2;
       b.present = CStyle::kPresentScale;
     },
     0,
     [](const Block& b) {
       EXPECT_EQ(b.scale, 1);
       // from brought the bit in, but with scale 1 and no maximum nothing needs it, so the blend
       // has to take it out, not just leave it unset.
       EXPECT_EQ(b.layoutFlags & CStyle::kLayoutBounds, 0);
       EXPECT_NE(b.present & CStyle::kPresentScale, 0);
     },
     Core::Object::kDirtyAccommodate},
    {"and sets it again as soon as the scale differs from 1",
     [](Block&) {},
     [](Block& b) {
       b.scale = 2;
       b.present = CStyle::kPresentScale;
     },
     0.5f,
     [](const Block& b) {
       EXPECT_EQ(b.scale, 1.5f);
       EXPECT_NE(b.layoutFlags & CStyle::kLayoutBounds, 0);
     },
     Core::Object::kDirtyAccommodate},
    {"a scale towards 0 is held at 0.0001",
     [](Block&) {},
     [](Block& b) {
       // At t = 0.75 this gives 1 + (-1 - 1) * 0.75 = -0.5, which is below the floor.
       b.scale = -1;
       b.present = CStyle::kPresentScale;
     },
     0.75f, [](const Block& b) { EXPECT_EQ(b.scale, 0.0001f); }, Core::Object::kDirtyAccommodate},
    {"a NaN opacity blends to 0",
     [](Block&) {},
     [](Block& b) {
       b.opacity = std::nanf("");
       b.present = CStyle::kPresentOpacity;
     },
     0.5f, [](const Block& b) { EXPECT_EQ(b.opacity, 0); }, Core::Object::kDirtyRealign},
    {"only the render mode: nothing changes and the object is redrawn",
     [](Block& b) {
       // The mode is not blended: the morph starts as a copy of from and keeps X2, although to
       // asks for X4.
       b.render = CStyle::kRenderX2;
       b.present = CStyle::kPresentRender;
     },
     [](Block& b) { b.render = CStyle::kRenderX4; }, 0.5f,
     [](const Block& b) { EXPECT_EQ(b.render, CStyle::kRenderX2); }, Core::Object::kDirtyRedraw},
    {"no groups: only the redraw", [](Block&) {}, [](Block& b) { b.colour = kWhite; }, 0.5f,
     [](const Block& b) { EXPECT_EQ(b.present, 0); }, Core::Object::kDirtyRedraw},
};

class ApplyMorph : public HeldLibraryTest, public ::testing::WithParamInterface<MorphCase> {};

TEST_P(ApplyMorph, BlendsTheGroupsEitherEndGivesAndMarksThePassTheyNeed) {
  const MorphCase& c = GetParam();
  Reference<CStyleImpl> from(CStyleImpl::CopyOf(*Vantor::Detail::NullInstance<CStyle>::instance));
  Reference<CStyleImpl> to(CStyleImpl::CopyOf(*from));
  // Default blocks replace whatever the null style held, so it cannot leak into a case.
  from->Edit() = Block{};
  to->Edit() = Block{};
  c.from(from->Edit());
  c.to(to->Edit());
  Reference<CStyleImpl> morph(CStyleImpl::CopyOf(*from));
  // Must come before the lookup below, which reads this mask; without it a group that just to
  // gives, such as the opacity in the fade from 1 to 0.5, would pick a routine that skips it.
  morph->Edit().present |= to->GetBlock().present;
  Reference<GLX::Object> object(new (Vantor::Heap{}) GLX::Object());
  Core::Object::Internal::Refresh(*object);
  ASSERT_EQ(object->GetDirtyBits(), 0);
  CStyleTransitionImpl::st_morphfns[morph->GetBlock().present & 0xFFu](*morph, *from, *to, c.t, *object);
  c.check(morph->GetBlock());
  // Equality, not a bit test: a routine that marks a further pass fails as well.
  EXPECT_EQ(object->GetDirtyBits(), c.mark) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, ApplyMorph, ::testing::ValuesIn(kMorphCases));

using ApplyMorphTest = HeldLibraryTest;

/// The blend rules, one run-time test per group, and the pass each needs.
Block ReferenceMorph(Block m, const Block& a, const Block& b, float t, unsigned int groups) {
  if (groups == 0) return m;
  // Both forms give from at t = 0, but in between they can round differently. The sweep compares
  // for equality, so each group has to keep its own form: A for margin and padding, B for sizes,
  // opacity and scale.
  const auto formA = [t](float from, float to) { return from * (1 - t) + to * t; };
  const auto formB = [t](float from, float to) { return from + (to - from) * t; };
  if (groups & 0x01) {
    m.zIndex = b.zIndex;
    m.present |= CStyle::kPresentZIndex;
  }
  if (groups & 0x02) {
    m.margin = {formA(a.margin.left, b.margin.left), formA(a.margin.top, b.margin.top),
                formA(a.margin.right, b.margin.right), formA(a.margin.bottom, b.margin.bottom)};
    m.present |= CStyle::kPresentMargin;
  }
  if (groups & 0x04) {
    m.padding = {formA(a.padding.left, b.padding.left), formA(a.padding.top, b.padding.top),
                 formA(a.padding.right, b.padding.right), formA(a.padding.bottom, b.padding.bottom)};
    m.present |= CStyle::kPresentPadding;
    m.layoutFlags |= CStyle::kLayoutPadding;
  }
  if (groups & 0x08) {
    m.minimum = {formB(a.minimum.width, b.minimum.width), formB(a.minimum.height, b.minimum.height)};
    m.present |= CStyle::kPresentMinimum;
  }
  if (groups & 0x10) {
    m.maximum = {formB(a.maximum.width, b.maximum.width), formB(a.maximum.height, b.maximum.height)};
    m.present |= CStyle::kPresentMaximum;
    m.layoutFlags |= CStyle::kLayoutBounds;
  }
  if (groups & 0x20) {
    const float v = formB(a.opacity, b.opacity);
    // Held to 0 to 1. NaN is tested first because std::max(v, 0.0f) would return the NaN.
    m.opacity = std::isnan(v) ? 0 : (v >= 1 ? 1 : std::max(v, 0.0f));
    m.present |= CStyle::kPresentOpacity;
    m.renderPending = 1;
  }
  if (groups & 0x40) {
    const float v = formB(a.scale, b.scale);
    // NaN becomes 1 here, not 0 as for opacity; other values are held at 0.0001 or above.
    m.scale = v == 1 || std::isnan(v) ? 1 : std::max(v, 0.0001f);
    m.present |= CStyle::kPresentScale;
    // Uses the scale after clamping. The bit is written both ways, so one left over from the start
    // block is cleared when the scale is 1 and no maximum is present.
    const bool bounded = m.scale != 1 || (m.present & CStyle::kPresentMaximum) != 0;
    m.layoutFlags = static_cast<unsigned char>(bounded ? m.layoutFlags | CStyle::kLayoutBounds
                                                       : m.layoutFlags & ~CStyle::kLayoutBounds);
    m.renderPending = 1;
  }
  // Runs after all groups, so it sees the final present mask and decides once even when opacity
  // and scale both asked. It also settles a request that was already pending in the start block.
  if (m.renderPending) {
    m.renderPending = 0;
    const bool cached = CStyleImpl::RendersToTexture(m.render, m.present);
    m.rendererFlags = static_cast<unsigned char>(cached ? m.rendererFlags | CStyle::kRendererTexture
                                                        : m.rendererFlags & ~CStyle::kRendererTexture);
  }
  return m;
}

// The strongest pass wins. 0x5F is every group bit but opacity (0x20) and 0x80: 0x60, opacity with
// scale, gives accommodate, 0xA0 gives realign, and 0x80 or 0 just redraw.
unsigned char ReferenceMark(unsigned int groups) {
  if (groups & 0x5F) return Core::Object::kDirtyAccommodate;
  return groups & 0x20 ? Core::Object::kDirtyRealign : Core::Object::kDirtyRedraw;
}

// An end block whose fields scale with value. Between End(1) and End(3) at t = 0.3 the opacity
// goes from 0.25 to 0.75 and gives 0.4, the scale from 0.5 to 1.5 gives 0.8, so neither meets a
// clamp. The colours differ too, but ReferenceMorph leaves the start's colour alone.
Block End(float value, CStyle::Render render) {
  Block b;
  b.zIndex = static_cast<unsigned char>(value);
  b.margin = {value, 2 * value, 3 * value, 4 * value};
  b.padding = {value, value, 0, 1};
  b.minimum = {value, 10};
  b.maximum = {100 * value, 50};
  b.opacity = value / 4;
  b.scale = value / 2;
  b.render = render;
  b.colour = {value / 8, 0, 0, 1};
  return b;
}

TEST_F(ApplyMorphTest, EveryRoutineBlendsAndMarksAsTheRunTimeReference) {
  Reference<CStyleImpl> from(new (Vantor::Heap{}) CStyleImpl());
  Reference<CStyleImpl> to(new (Vantor::Heap{}) CStyleImpl());
  from->Edit() = End(1, CStyle::kRenderAuto);
  to->Edit() = End(3, CStyle::kRenderX2);
  Reference<GLX::Object> object(new (Vantor::Heap{}) GLX::Object());
  for (unsigned int groups = 0; groups < 256; ++groups) {
    Block start = from->GetBlock();
    // The background bit belongs to no blended group and the reference keeps it, so a routine must
    // add to the mask, not rebuild it.
    start.present = static_cast<unsigned short>(groups | CStyle::kPresentBackground);
    // Odd masks start with a pending render decision, so routines without opacity or scale, such
    // as 0x01, must settle it too.
    start.renderPending = groups & 1;
    Reference<CStyleImpl> morph(new (Vantor::Heap{}) CStyleImpl());
    morph->Edit() = start;
    // The object is shared by all rounds; without this the mark of the previous routine would
    // still be set.
    Core::Object::Internal::Refresh(*object);
    CStyleTransitionImpl::st_morphfns[groups](*morph, *from, *to, 0.3f, *object);
    ASSERT_EQ(Fields(morph->GetBlock()), Fields(ReferenceMorph(start, from->GetBlock(), to->GetBlock(), 0.3f, groups)))
        << "groups 0x" << std::hex << groups;
    ASSERT_EQ(object->GetDirtyBits(), ReferenceMark(groups)) << "groups 0x" << std::hex << groups;
  }
}

}  // namespace
}  // namespace Vantor::GLX::Testing
