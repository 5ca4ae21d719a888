/*
 * Checks style merging in two ways: the 256 values of the modifier's presence byte run over three
 * bases and are compared with a branching reference, and a table of worked cases pins the numbers.
 * Blocks are written straight into new CStyleImpl objects, merged through CStyle::Create and read
 * back with Fields or Read. The reference takes its groups in bit order, because the scale step
 * reads the maximum's bit and the closing texture decision reads what opacity, scale and render
 * left behind. The last test goes through an Object to show in which order stored modifiers take
 * effect.
 */
#include "framework/gui/library/CStyleImpl.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/style/StyleTables.h"
#include "framework/gui/style/tests/BlockFields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// Every merge routine against a reference that tests the modifier's groups
// at run time, and the merges the toolkit's own modifiers rely on.

namespace Vantor::GLX::Testing {
namespace {

using Detail::CStyle;
using Detail::CStyleImpl;
using Block = CStyle::Block;

/// The merge rules, one run-time test per group.
Block ReferenceMerge(Block b, const Block& m, unsigned int groups) {
  // Returning here skips the texture step at the end, so a renderPending inherited from the base
  // stays set. A nonzero byte does reach that step.
  if (groups == 0) return b;
  if (groups & 0x01) {
    b.zIndex = m.zIndex;
    b.present |= CStyle::kPresentZIndex;
  }
  if (groups & 0x02) {
    b.margin = m.margin;
    b.present |= CStyle::kPresentMargin;
  }
  if (groups & 0x04) {
    b.padding = m.padding;
    b.present |= CStyle::kPresentPadding;
    b.layoutFlags |= CStyle::kLayoutPadding;
  }
  if (groups & 0x08) {
    // The axes are independent: a base of {10, 50} under a modifier of {30, 20} gives {30, 50}, a
    // size neither side had.
    if (m.minimum.width > b.minimum.width) b.minimum.width = m.minimum.width;
    if (m.minimum.height > b.minimum.height) b.minimum.height = m.minimum.height;
    b.present |= CStyle::kPresentMinimum;
  }
  if (groups & 0x10) {
    if (m.maximum.width < b.maximum.width) b.maximum.width = m.maximum.width;
    if (m.maximum.height < b.maximum.height) b.maximum.height = m.maximum.height;
    b.present |= CStyle::kPresentMaximum;
    // Set whenever a maximum is given, even one that loses to the base's on both axes. The scale
    // group below may decide this bit again.
    b.layoutFlags |= CStyle::kLayoutBounds;
  }
  if (groups & 0x20) {
    const float p = m.opacity * b.opacity;
    // A product of 1 or more counts as opaque and drops the bit, which the texture decision below
    // reads. NaN fails both this test and the next, so it ends as 0 with the bit set.
    if (p >= 1) {
      b.opacity = 1;
      b.present &= ~CStyle::kPresentOpacity;
    } else {
      b.opacity = p > 0 ? p : 0;
      b.present |= CStyle::kPresentOpacity;
    }
    b.renderPending = 1;
  }
  if (groups & 0x40) {
    const float p = m.scale * b.scale;
    // 2 times 0.5 cancels to 1 and drops the bit. NaN has to be caught here: it would fail the
    // comparison in the other branch and become 0.0001.
    if (p == 1 || std::isnan(p)) {
      b.scale = 1;
      b.present &= ~CStyle::kPresentScale;
    } else {
      b.scale = p > 0.0001f ? p : 0.0001f;
      b.present |= CStyle::kPresentScale;
    }
    // Must follow the maximum group: by now the bit stands for a maximum from either side, and
    // that keeps the bounds even when the scale is 1.
    const bool bounded = b.scale != 1 || (b.present & CStyle::kPresentMaximum) != 0;
    b.layoutFlags = static_cast<unsigned char>(bounded ? b.layoutFlags | CStyle::kLayoutBounds
                                                       : b.layoutFlags & ~CStyle::kLayoutBounds);
    b.renderPending = 1;
  }
  if (groups & 0x80) {
    // Modes are ranked by enum value and the larger wins, but present is left alone, so the render
    // bit stays as the base had it. Pads are compared side by side: {0, 3, -2, 1} with {1, -1, 2,
    // 0} gives {1, 3, 2, 1}.
    if (m.render > b.render) b.render = m.render;
    if (m.renderPad.left > b.renderPad.left) b.renderPad.left = m.renderPad.left;
    if (m.renderPad.top > b.renderPad.top) b.renderPad.top = m.renderPad.top;
    if (m.renderPad.right > b.renderPad.right) b.renderPad.right = m.renderPad.right;
    if (m.renderPad.bottom > b.renderPad.bottom) b.renderPad.bottom = m.renderPad.bottom;
    b.renderPending = 1;
  }
  // True when opacity, scale or render was merged, or when the base arrived still pending. In the
  // second case even a z-index merge settles the texture bit.
  if (b.renderPending) {
    b.renderPending = 0;
    static constexpr bool kByMode[8] = {false, true, true, true, true, true, true, false};
    // Auto goes by the presence bits, not the values, which is why the steps above clear them when
    // a product reaches 1. The other modes ignore opacity and scale and look themselves up; the
    // mask keeps the index within the eight entries.
    const bool cached = b.render == CStyle::kRenderAuto
                            ? (b.present & (CStyle::kPresentOpacity | CStyle::kPresentScale)) != 0
                            : kByMode[b.render & 7u];
    b.rendererFlags = static_cast<unsigned char>(cached ? b.rendererFlags | CStyle::kRendererTexture
                                                        : b.rendererFlags & ~CStyle::kRendererTexture);
  }
  return b;
}

Reference<CStyleImpl> StyleOf(const Block& block) {
  Reference<CStyleImpl> style(new (Heap{}) CStyleImpl());
  // Writing the block directly allows states such as a pending render to be set up without
  // compiling a Style.
  style->Edit() = block;
  return style;
}

/// The table's routine for the modifier's presence byte, through the
/// combining form the toolkit calls.
Block Merged(const Block& base, const Block& modifier) {
  // Both temporary styles live until the end of this full expression, so they outlast the call.
  // The result is returned as a copy because merged lets go of its style on return.
  const Reference<const CStyle> merged(&CStyle::Create(*StyleOf(base), *StyleOf(modifier)));
  return merged->GetBlock();
}

// Fills every group's fields whatever groups says, so a routine that merges a group its byte
// doesn't name gives a visible difference.
Block RichModifier(unsigned int groups) {
  Block m;
  m.zIndex = 5;
  m.margin = {1, 2, 3, 4};
  m.padding = {5, 6, 7, 8};
  m.minimum = {30, 20};
  m.maximum = {60, 80};
  m.opacity = 0.5f;
  m.scale = 0.5f;
  m.render = CStyle::kRenderX4;
  m.renderPad = {1, -1, 2, 0};
  // Transition and colour belong to none of the eight groups, so these values must not turn up in
  // the merged block.
  m.transition = 9;
  m.hasColour = 1;
  m.colour = {0.5f, 0.5f, 0.5f, 0.5f};
  m.present = static_cast<unsigned short>(groups | CStyle::kPresentBackground | CStyle::kPresentColour);
  // The reference reads neither flag byte of the modifier. With all bits set here, a routine that
  // copied or combined them would differ from it.
  m.layoutFlags = 0xFF;
  m.rendererFlags = 0xFF;
  return m;
}

// The order matters to callers: index 2 is the base with a pending render.
std::vector<Block> Bases() {
  Block plain;
  Block rich;
  rich.margin = {9, 9, 9, 9};
  // Chosen against RichModifier so that each side wins one axis, and so that the scale of 2
  // cancels its 0.5 while a maximum is present.
  rich.minimum = {10, 50};
  rich.maximum = {100, 40};
  rich.opacity = 0.5f;
  rich.scale = 2;
  rich.zIndex = 2;
  rich.render = CStyle::kRenderX2;
  rich.renderPad = {0, 3, -2, 1};
  rich.transition = 0.25f;
  rich.present = CStyle::kPresentMinimum | CStyle::kPresentMaximum | CStyle::kPresentOpacity |
                 CStyle::kPresentScale | CStyle::kPresentRender | CStyle::kPresentForeground;
  rich.layoutFlags = CStyle::kLayoutBounds | 0x03;
  rich.rendererFlags = CStyle::kRendererTexture | CStyle::kRendererForeground;
  // A base still waiting for its render enable: the groups 0 to 4 finish it.
  Block pending = rich;
  // The texture bit copied from rich doesn't fit this mode, so a merge that fails to finish the
  // pending step leaves it visibly set.
  pending.render = CStyle::kRenderFalse;
  pending.renderPending = 1;
  return {plain, rich, pending};
}

using MergeTableTest = HeldLibraryTest;

TEST_F(MergeTableTest, EveryRoutineMergesAsTheRunTimeReference) {
  for (const Block& base : Bases()) {
    for (unsigned int groups = 0; groups < 256; ++groups) {
      const Block modifier = RichModifier(groups);
      ASSERT_EQ(Fields(Merged(base, modifier)), Fields(ReferenceMerge(base, modifier, groups)))
          << "groups 0x" << std::hex << groups << ", base present 0x" << base.present;
    }
  }
}

/// A base and a modifier block, the merged block expected, and what it shows.
struct MergeCase {
  const char* what;
  Block base;
  Block modifier;
  // Field names as Read understands them, each with its exact value; bits are given as 1 or 0.
  std::vector<std::pair<const char*, float>> expected;
};

float Read(const Block& b, const std::string& field) {
  if (field == "opacity") return b.opacity;
  if (field == "scale") return b.scale;
  // Packs both axes into one number, 30 by 50 becoming 30050, which is readable only while the
  // height stays below 1000.
  if (field == "minimum") return b.minimum.width * 1000 + b.minimum.height;
  if (field == "maximum") return b.maximum.width * 1000 + b.maximum.height;
  if (field == "opacity bit") return (b.present & CStyle::kPresentOpacity) ? 1.0f : 0.0f;
  if (field == "scale bit") return (b.present & CStyle::kPresentScale) ? 1.0f : 0.0f;
  if (field == "render bit") return (b.present & CStyle::kPresentRender) ? 1.0f : 0.0f;
  if (field == "bounds bit") return (b.layoutFlags & CStyle::kLayoutBounds) ? 1.0f : 0.0f;
  if (field == "texture bit") return (b.rendererFlags & CStyle::kRendererTexture) ? 1.0f : 0.0f;
  if (field == "render") return b.render;
  // A misspelt name fails the test here; the 0 alone could match an expected 0.
  ADD_FAILURE() << "no field " << field;
  return 0;
}

// Derives the texture and bounds flags from the arguments, so the block starts out consistent. The
// caller must pass the presence bit that goes with a changed value.
Block With(unsigned short present, float opacity = 1, float scale = 1, CStyle::Render render = CStyle::kRenderAuto) {
  Block b;
  b.present = present;
  b.opacity = opacity;
  b.scale = scale;
  b.render = render;
  b.rendererFlags = CStyleImpl::RendersToTexture(render, present) ? CStyle::kRendererTexture : 0;
  if (present & (CStyle::kPresentMaximum | CStyle::kPresentScale)) b.layoutFlags = CStyle::kLayoutBounds;
  return b;
}

Block Sized(unsigned short present, Size minimum, Size maximum) {
  Block b = With(present);
  b.minimum = minimum;
  b.maximum = maximum;
  return b;
}

const CStyle::Presence kOpacity = CStyle::kPresentOpacity;
const CStyle::Presence kScale = CStyle::kPresentScale;
const CStyle::Presence kRender = CStyle::kPresentRender;
const CStyle::Presence kMaximum = CStyle::kPresentMaximum;

const MergeCase kMergeCases[] = {
    {"two halves of opacity", With(kOpacity, 0.5f), With(kOpacity, 0.5f),
     {{"opacity", 0.25f}, {"opacity bit", 1}, {"texture bit", 1}}},
    {"a negative product is 0, still translucent", With(kOpacity, 0.5f), With(kOpacity, -1),
     {{"opacity", 0}, {"opacity bit", 1}}},
    {"a scale that cancels clears its bit and the bounds", With(kScale, 1, 2), With(kScale, 1, 0.5f),
     {{"scale", 1}, {"scale bit", 0}, {"bounds bit", 0}, {"texture bit", 0}}},
    {"a scale that cancels keeps the bounds of a maximum", With(kScale | kMaximum, 1, 2), With(kScale, 1, 0.5f),
     {{"scale", 1}, {"scale bit", 0}, {"bounds bit", 1}}},
    {"tiny scales stop at 0.0001", With(kScale, 1, 0.001f), With(kScale, 1, 0.01f),
     {{"scale", 0.0001f}, {"scale bit", 1}}},
    {"the larger minimum per axis", Sized(CStyle::kPresentMinimum, {10, 50}, kLarge),
     Sized(CStyle::kPresentMinimum, {30, 20}, kLarge), {{"minimum", 30050}}},
    {"the smaller maximum per axis", Sized(kMaximum, kSmall, {100, 40}), Sized(kMaximum, kSmall, {60, 80}),
     {{"maximum", 60040}, {"bounds bit", 1}}},
    {"x4 under auto stays x4, cached", With(kRender, 1, 1, CStyle::kRenderX4), With(kRender),
     {{"render", CStyle::kRenderX4}, {"texture bit", 1}, {"render bit", 1}}},
    {"false over true is uncached even translucent", With(kRender | kOpacity, 0.5f, 1, CStyle::kRenderTrue),
     With(kRender, 1, 1, CStyle::kRenderFalse), {{"render", CStyle::kRenderFalse}, {"texture bit", 0}}},
    {"the render group leaves the base's presence bit alone", With(0), With(kRender, 1, 1, CStyle::kRenderTrue),
     {{"render", CStyle::kRenderTrue}, {"render bit", 0}, {"texture bit", 1}}},
};

TEST_F(MergeTableTest, TheMergesOfTheToolkitsModifiersGiveTheirValues) {
  for (const MergeCase& test : kMergeCases) {
    SCOPED_TRACE(test.what);
    const Block merged = Merged(test.base, test.modifier);
    // The reference takes the low byte alone, the part of present that selects a routine.
    EXPECT_EQ(Fields(merged), Fields(ReferenceMerge(test.base, test.modifier, test.modifier.present & 0xFFu)));
    for (const auto& [field, value] : test.expected) EXPECT_EQ(Read(merged, field), value) << field;
  }
}

TEST_F(MergeTableTest, APresenceByteOfZeroLeavesEveryFieldEvenThePendingRender) {
  // The pending base, whose flag would be cleared if the closing texture step ran.
  Block base = Bases()[2];
  Block modifier = RichModifier(0);
  const Block merged = Merged(base, modifier);
  EXPECT_EQ(Fields(merged), Fields(base));
  EXPECT_EQ(merged.renderPending, 1) << "not even the render enable runs";
}

// A z-index is replaced, not combined, so the result reveals the merge order. Key 200 is stored
// first and key 100 last; getting 7 rather than 3 means the larger key was merged later.
TEST_F(MergeTableTest, TheModifierUnderTheLargerKeyGivesTheZIndexWhateverWasStoredLast) {
  Reference<GLX::Object> object(new (Heap{}) GLX::Object());
  Reference<Style> style = MakeStyle();
  object->SetStyle(*style);
  Block high = With(CStyle::kPresentZIndex);
  high.zIndex = 7;
  Block low = With(CStyle::kPresentZIndex);
  low.zIndex = 3;
  object->SetMod(Key32(200u), *StyleOf(high));
  object->SetMod(Key32(100u), *StyleOf(low));
  object->ApplyStyle();
  EXPECT_EQ(object->GetZIndex(), 7);
}

}  // namespace
}  // namespace Vantor::GLX::Testing
