/*
 * Checks image layers that fit an image into a box by stretching, containing or covering, together
 * with the clip that holds a covering image inside an indented box. The align pass works out the
 * box and the image's rect inside it and keeps both in the fit state; the draw pass sets the clip
 * if one is needed, renders, and puts the matrix and the clip back, also when the render throws.
 * The canvas records the clips it is given, so a clipped draw leaves two entries, the narrowed
 * clip and the one in force before. The last test uses the clip guard on its own.
 */
#include "framework/core/Dynamic.h"
#include "framework/gui/layers/ImageLayer.h"
#include "framework/gui/layers/LayerClip.h"
#include "framework/gui/layers/tests/ImageLayerTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using Detail::ImageLayer;

/// The clip the matrix starts with, as SetClip takes it.
constexpr System::Rect<int> kOuterClip{-1000, -1000, 2000, 2000};

struct FitCase {
  const char* text;
  Size object;
  DrawnRect drawn;
  /// The clip set around the draw; none when width is -1.
  System::Rect<int> clip;
};

// A width of -1 stands for no clip at all, as 0 is a real result: an indent of 10 in a 20 by 20
// object expects an empty clip.
constexpr System::Rect<int> kNoClip{0, 0, -1, -1};

void ExpectClips(const MemoryBitmap& canvas, const System::Rect<int>& clip, const char* what) {
  if (clip.width == -1) {
    EXPECT_TRUE(canvas.clips.empty()) << what;
    return;
  }
  // Two entries: the clip set for the draw and the one put back after it. The test stops here on
  // another count, as both are indexed below.
  ASSERT_EQ(canvas.clips.size(), 2u) << what;
  EXPECT_EQ(canvas.clips[0].x, clip.x) << what;
  EXPECT_EQ(canvas.clips[0].y, clip.y) << what;
  EXPECT_EQ(canvas.clips[0].width, clip.width) << what;
  EXPECT_EQ(canvas.clips[0].height, clip.height) << what;
  EXPECT_EQ(canvas.clips[1].x, kOuterClip.x) << what << ": the clip in force comes back";
  EXPECT_EQ(canvas.clips[1].width, kOuterClip.width) << what;
}

// Contain takes the smaller scale and cover the larger, and the rest is shared out by the
// alignment. With an indent of 10 in 100 by 50 the box is 80 by 30; a covering square becomes 80
// by 80 and starts at 10 + (30 - 80) / 2 = -15. An extent below 1 counts as 1: the thin image,
// half a unit high, is scaled by 40 / 1 and not 40 / 0.5, so it covers 20 of the 40 units.
TEST_F(ImageDrawTest, FittedLayersStretchContainAndCoverTheirBox) {
  const FitCase cases[] = {
      {"Image(id: icons; frame: square; fit: stretch)", {100, 20}, {0, 0, 100, 20}, kNoClip},
      {"Image(id: icons; frame: square; fit: contain; align: center)", {100, 50}, {25, 0, 50, 50}, kNoClip},
      {"Image(id: icons; frame: square; fit: cover; align: center)", {100, 50}, {0, -25, 100, 100}, kNoClip},
      {"Image(id: icons; frame: square; fit: cover; align: center; indent: 10)",
       {100, 50},
       {10, -15, 80, 80},
       {10, 10, 80, 30}},
      // Equal aspects: contain by the height, cover by the width, both at scale 2.
      {"Image(id: icons; frame: flat; fit: contain)", {40, 20}, {0, 0, 40, 20}, kNoClip},
      {"Image(id: icons; frame: flat; fit: cover)", {40, 20}, {0, 0, 40, 20}, kNoClip},
      // A box shorter than 1 counts as 1 high in its aspect.
      {"Image(id: icons; frame: ten; fit: contain; align: center)", {10, 0.5f}, {4.75f, 0, 0.5f, 0.5f}, kNoClip},
      {"Image(id: icons; frame: ten; fit: cover; align: center)", {10, 0.5f}, {0, -4.75f, 10, 10}, kNoClip},
      // So does an image, in its aspect and in the height's scale.
      {"Image(id: icons; frame: thin; fit: contain; align: center)", {40, 40}, {0, 19, 40, 2}, kNoClip},
      {"Image(id: icons; frame: thin; fit: cover; align: center)", {40, 40}, {-180, 10, 400, 20}, kNoClip},
      {"Image(id: icons; frame: square; fit: contain)", {0, 0}, {0, 0, 0, 0}, kNoClip},
      {"Image(id: icons; frame: square; fit: cover; indent: 10)", {20, 20}, {10, 10, 0, 0}, {10, 10, 0, 0}},
      {"Image(id: icons; frame: square; fit: stretch; indent: 10)", {20, 20}, {10, 10, 0, 0}, kNoClip},
      {"Image(id: icons; frame: empty; fit: contain; align: center)", {100, 50}, {50, 25, 0, 0}, kNoClip},
      // A width alone: the box spans the height, the image is aligned on both axes inside it.
      {"Image(id: icons; frame: square; size: 20,auto; fit: contain; align: bottom-right)",
       {100, 50},
       {80, 30, 20, 20},
       kNoClip},
      {"Image(id: icons; frame: play; size: 16; fit: stretch; align: center)", {40, 20}, {12, 2, 16, 16}, kNoClip},
      {"Image(id: icons; frame: play; size: 16; fit: stretch; align: center)", {10, 20}, {-3, 2, 16, 16}, kNoClip},
      {"Image(id: icons; frame: square; size: auto; indent: 5)", {100, 50}, {5, 5, 90, 40}, kNoClip},
      {"Image(id: icons; frame: wide; size: 40; fit: contain; align: center)", {40, 40}, {0, 10, 40, 20}, kNoClip},
      {"Image(id: icons; frame: wide; size: 40; fit: cover; align: center)", {40, 40}, {-20, 0, 80, 40}, kNoClip},
      {"Image(id: icons; frame: wide; fit: cover; align: center; indent: 2)",
       {44, 44},
       {-18, 2, 80, 40},
       {2, 2, 40, 40}},
      // Cover clips only with an indent, whatever the size.
      {"Image(id: icons; frame: wide; size: 40; fit: cover; align: center; autofit: true)",
       {40, 40},
       {-20, 0, 80, 40},
       kNoClip},
  };
  for (const FitCase& c : cases) {
    // The canvas gathers clips over all draws, so without this a case would see those of the one
    // before.
    canvas.clips.clear();
    const System::Transform drawn = DrawnOnce(c.text, c.object);
    ExpectRect(drawn, c.drawn, c.text);
    ExpectClips(canvas, c.clip, c.text);
    // The matrix keeps its clip as edges, left, top, right and bottom, while the canvas takes a
    // width and a height: -1000 with a width of 2000 ends at 1000.
    EXPECT_EQ(matrix.clip[0], -1000) << c.text;
    EXPECT_EQ(matrix.clip[3], 1000) << c.text;
  }
}

// An indent of 60 on both sides leaves 100 - 120 = -20 by 50 - 120 = -70. The state keeps that
// box, while the clip starts at 60, 60 with both extents held at 0, so nothing shows through it.
TEST_F(ImageDrawTest, IndentsLargerThanTheObjectGiveAnEmptyClipNotANegativeOne) {
  // The clip used to get a negative width and height, which the canvas rejects, keeping the outer clip.
  canvas.clips.clear();
  DrawnOnce("Image(id: icons; frame: square; fit: cover; indent: 60)", {100, 50});
  ASSERT_EQ(canvas.clips.size(), 2u);
  EXPECT_EQ(canvas.clips[0].x, 60);
  EXPECT_EQ(canvas.clips[0].y, 60);
  EXPECT_EQ(canvas.clips[0].width, 0);
  EXPECT_EQ(canvas.clips[0].height, 0);
  const auto& state = static_cast<const ImageLayer::FitData&>(*mState);
  EXPECT_EQ(state.boxSize.width, -20) << "the box itself is not clamped";
  EXPECT_EQ(state.boxSize.height, -70);
}

// An image without width has no usable width scale, so it is drawn at scale 0. The second string
// adds an indent that makes the box negative. The offset has to stay finite as well, since a scale
// of 0 alone would not show a NaN there.
TEST_F(ImageDrawTest, CoverOfAnImageOfWidthZeroDrawsNothing) {
  // The width's scale used to divide by zero: an infinite or NaN rect.
  for (const char* text : {"Image(id: icons; frame: zero-width; fit: cover; align: center)",
                           "Image(id: icons; frame: zero-width; fit: contain; indent: 60)"}) {
    const System::Transform drawn = DrawnOnce(text, {100, 50});
    EXPECT_EQ(drawn.scaleX, 0) << text;
    EXPECT_EQ(drawn.scaleY, 0) << text;
    EXPECT_TRUE(std::isfinite(drawn.offsetX) && std::isfinite(drawn.offsetY)) << text;
  }
  const System::Transform centred =
      DrawnOnce("Image(id: icons; frame: zero-width; fit: cover; align: center)", {100, 50});
  // With no extent left, centring puts the rect at half of 100 by 50.
  ExpectRect(centred, {50, 25, 0, 0}, "at the box's aligned point");
}

TEST_F(ImageDrawTest, TheCoverClipIsNarrowedByTheClipInForceAndPlacedByTheMatrix) {
  // The edges in the order left, top, right, bottom. The box reaches from 2 to 42, so the right
  // edge at 30 cuts its width to 28, while the bottom edge at 100 leaves the height at 40.
  matrix.clip[0] = 0, matrix.clip[1] = 0, matrix.clip[2] = 30, matrix.clip[3] = 100;
  DrawnOnce("Image(id: icons; frame: wide; fit: cover; align: center; indent: 2)", {44, 44});
  ASSERT_EQ(canvas.clips.size(), 2u);
  EXPECT_EQ(canvas.clips[0].x, 2);
  EXPECT_EQ(canvas.clips[0].width, 28);
  EXPECT_EQ(canvas.clips[0].height, 40);
  EXPECT_EQ(canvas.clips[1].width, 30) << "the clip in force back";
  // Wide open again, so that the second half measures the matrix's placing alone.
  matrix.clip[0] = -1000, matrix.clip[1] = -1000, matrix.clip[2] = 1000, matrix.clip[3] = 1000;
  canvas.clips.clear();
  matrix.offset = {5, 7}, matrix.scale = {2, 0.5f};
  const System::Transform drawn =
      DrawnOnce("Image(id: icons; frame: square; fit: cover; align: center; indent: 10)", {100, 50});
  ExpectRect(drawn, {5 + 10 * 2, 7 - 15 * 0.5f, 80 * 2, 80 * 0.5f}, "scaled");
  ASSERT_EQ(canvas.clips.size(), 2u);
  // The box from 10, 10 to 90, 40 goes through the offset 5, 7 and the scale 2, 0.5: left 25, top
  // 12, right 185 and bottom 27, thus 160 by 15. The clip follows the box and not the image, whose
  // top lies higher, at -0.5.
  EXPECT_EQ(canvas.clips[0].x, 25);
  EXPECT_EQ(canvas.clips[0].y, 12);
  EXPECT_EQ(canvas.clips[0].width, 160);
  EXPECT_EQ(canvas.clips[0].height, 15);
}

TEST_F(ImageDrawTest, AThrowingRenderPutsTheMatrixAndTheClipBack) {
  const ImageLayer& layer = Make("Image(id: icons; frame: square; fit: cover; align: center; indent: 10)");
  Reference<GLX::Object> object = NewObject({100, 50});
  mState = Reference<Vantor::Object>();
  Vantor::Object& state = Align(layer, *object);
  // Copied after the align pass, so the comparison covers the draw alone.
  const Core::Matrix kept = matrix;
  graphic.throws = true;
  EXPECT_THROW(layer.OnDraw(matrix, object->GetSize(), state, false), std::runtime_error);
  graphic.throws = false;
  EXPECT_TRUE(SameTransformBits(matrix, kept));
  for (int edge = 0; edge < 4; ++edge) EXPECT_EQ(matrix.clip[edge], kept.clip[edge]);
  // The second entry shows that the canvas too got its old clip back on the way out through the
  // exception, not just the matrix.
  ASSERT_EQ(canvas.clips.size(), 2u);
  EXPECT_EQ(canvas.clips[1].x, kOuterClip.x);
  EXPECT_EQ(canvas.clips[1].height, kOuterClip.height);
}

// A new state has the null image and zero sizes. Contained in 100 by 50, the 1 by 1 null image
// grows to 50 by 50 and is centred at 25, although it draws nothing. After the object gets an
// image and a colour, the next align pass takes up both in the same layer.
TEST_F(ImageDrawTest, TheFitStateStartsEmptyAndABoundLayerRenewsItAtEachAlign) {
  const ImageLayer& layer = Make("Image(image: &pic; fit: contain; colour: &tint; align: center)");
  Reference<GLX::Object> object = NewObject({100, 50});
  const Reference<Vantor::Object> made(layer.CreateState(*object));
  const auto& fresh = static_cast<const ImageLayer::FitData&>(*made);
  EXPECT_EQ(&made->GetClass(), &ObjectOf<Detail::LayerProperties>::kObjectType);
  EXPECT_EQ(fresh.image.Get(), &ImageLayer::NullImage());
  EXPECT_EQ(fresh.boxSize.width, 0);
  EXPECT_EQ(fresh.size.width, 0);
  // Nothing held: the null image, 1 by 1, is fitted as any other and draws nothing.
  EXPECT_TRUE(Draw(layer, *object).empty());
  const auto& state = static_cast<const ImageLayer::FitData&>(*mState);
  EXPECT_EQ(state.size.width, 50);
  EXPECT_EQ(state.position.x, 25);
  const Colour* stored = Data::Detail::Setter<ObjectOf<Colour>>::Get(*object, Key32("tint"));
  ASSERT_NE(stored, nullptr) << "the missing colour is made and stored";
  ExpectColour(*stored, kBlack);
  Data::Detail::Setter<Detail::Image>::Set(*object, "pic", Icon("wide"));
  Data::Detail::Setter<Colour>::Set(*object, Key32("tint"), kSampleTint);
  const std::vector<RenderLog::Draw> drawn = Draw(layer, *object);
  ASSERT_EQ(drawn.size(), 1u);
  ExpectRect(drawn[0].transform, {0, 0, 100, 50}, "the held image");
  ExpectColour(drawn[0].colour, kSampleTint);
}

// Builds records directly, without layer strings, to reach the flag combinations one by one.
// Autofit concerns the measure pass, so a pair of layers that differ in that flag alone has to
// draw the same transform and colour.
TEST_F(ImageDrawTest, AutoFitChangesNeitherTheAlignNorTheDrawOfAnyPlacedOrFittedEntry) {
  Reference<GLX::Object> object = TintedObject({100, 50});
  for (unsigned int fit = 0; fit <= ImageLayer::kCover; ++fit) {
    for (unsigned int flags = 0; flags < 16; ++flags) {
      // The placed entries through Aligned, the fitted ones through Fitted.
      const unsigned int index = flags | (fit == 0 ? ImageLayer::kAligned : ImageLayer::kFitted);
      std::vector<RenderLog::Draw> drawn[2];
      for (unsigned int autofit = 0; autofit < 2; ++autofit) {
        ImageLayer::Record record;
        // The flags have to be set before the layer is created, since record.flags is what picks
        // the variant below.
        SetSampleProperties(record, index | (autofit ? ImageLayer::kAutofit : 0u), kAlignBottomRight);
        record.bind = &ImageLayer::BindImageDefault;
        record.image = Icon("wide");
        record.fit = fit;
        const Reference<const Detail::Layer> layer(Detail::CreateImplementation<ImageLayer>(record, record.flags));
        // Emptied because the next layer is another variant, and a state made for the previous one
        // would not belong to it.
        mState = Reference<Vantor::Object>();
        drawn[autofit] = Draw(*layer, *object);
      }
      const std::string what = "entry " + std::to_string(index) + ", fit " + std::to_string(fit);
      // Both lists are checked for one draw before their first entries are compared.
      ASSERT_EQ(drawn[0].size(), 1u) << what;
      ASSERT_EQ(drawn[1].size(), 1u) << what;
      ExpectTransform(drawn[1][0].transform, drawn[0][0].transform);
      ExpectColour(drawn[1][0].colour, drawn[0][0].colour);
    }
  }
}

// The guard narrows the clip of the matrix and the canvas when it is made and puts both back when
// its scope ends, hence the inner blocks.
TEST(LayerClipTest, AnEdgeARoundingErrorShortOfAPixelReachesIt) {
  MemoryBitmap canvas(true, false);
  Core::Matrix matrix;
  matrix.canvas = &canvas;
  // Only right and bottom need a value: the left edge starts at 0, as the check after the first
  // block shows.
  matrix.clip[2] = matrix.clip[3] = 100;
  {
    // 9.99995 lies within a rounding error of 10 and so gives the edge 10, not 9; the right edge
    // at 29.99995 gives 30 in the same way.
    const Detail::LayerClip clip(matrix, {9.99995f, 0}, {20, 20});
    EXPECT_EQ(matrix.clip[0], 10);
    EXPECT_EQ(matrix.clip[2], 30);
  }
  EXPECT_EQ(matrix.clip[0], 0);
  EXPECT_EQ(matrix.clip[2], 100);
  {
    // Wholly outside the clip in force: nothing left, at its edge.
    const Detail::LayerClip clip(matrix, {150, -50}, {20, 20});
    // The box runs from 150 to 170 across and from -50 to -30 down. Both of its edges are held to
    // the nearest edge of the old clip, 100 and 0, so the width and the height come out as 0 and
    // not negative.
    EXPECT_EQ(matrix.clip[0], 100);
    EXPECT_EQ(matrix.clip[2], 100);
    EXPECT_EQ(matrix.clip[1], 0);
    EXPECT_EQ(matrix.clip[3], 0);
  }
  // Two entries for each guard: indices 0 and 2 are the narrowed clips, 1 and 3 the old one put
  // back.
  ASSERT_EQ(canvas.clips.size(), 4u);
  EXPECT_EQ(canvas.clips[2].width, 0);
  EXPECT_EQ(canvas.clips[2].height, 0);
  EXPECT_EQ(canvas.clips[3].width, 100);
}

}  // namespace
}  // namespace Vantor::GLX::Testing
