#include "framework/gui/library/CStyleTransitionImpl.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/tree/ObjectInternal.h"

#include <cmath>
#include <functional>

namespace Vantor::GLX::Testing {
namespace {

using Detail::CStyle;
using Detail::CStyleImpl;
using Detail::CStyleTransitionImpl;
using Block = CStyle::Block;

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
  from->Edit() = Block{};
  to->Edit() = Block{};
  c.from(from->Edit());
  c.to(to->Edit());
  Reference<CStyleImpl> morph(CStyleImpl::CopyOf(*from));
  morph->Edit().present |= to->GetBlock().present;
  Reference<GLX::Object> object(new (Vantor::Heap{}) GLX::Object());
  Core::Object::Internal::Refresh(*object);
  ASSERT_EQ(object->GetDirtyBits(), 0);
  CStyleTransitionImpl::st_morphfns[morph->GetBlock().present & 0xFFu](*morph, *from, *to, c.t, *object);
  c.check(morph->GetBlock());
  EXPECT_EQ(object->GetDirtyBits(), c.mark) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, ApplyMorph, ::testing::ValuesIn(kMorphCases));

}  // namespace
}  // namespace Vantor::GLX::Testing
