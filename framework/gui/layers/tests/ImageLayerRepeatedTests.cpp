/*
 * Checks the mesh a repeated image layer makes at align and how it is drawn afterwards. Tiles
 * makes a layer from text, aligns it over a new object and returns the tile lists the recording
 * canvas noted, or null when no mesh was made; State shows the box and image that the align left
 * behind. The tiling is done at align, so a draw is expected only to set the clip, render the mesh
 * once and restore the clip, without touching the heap.
 */
#include "framework/core/Dynamic.h"
#include "framework/gui/layers/ImageLayer.h"
#include "framework/gui/layers/tests/ImageLayerTesting.h"
#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

/// The image draw fixture with the set "tiles", whose images lie on the
/// recording bitmap, so that the meshes they make keep their tile lists:
/// "t32" 32 x 32, "t10" 10 x 10, "wide" 20 x 10, "unit" 1 x 1, "speck"
/// 0.001 x 0.001, and the sides no tile can have: "zero" 0 x 10, "negative"
/// -4 x 10, "infinite" inf x 10, "nan" NaN x 10.
class ImageRepeatTest : public ImageDrawTest {
 protected:
  void SetUp() override {
    ImageDrawTest::SetUp();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const Frame tiles[] = {{"t32", {32, 32}},          {"t10", {10, 10}},         {"wide", {20, 10}},
                           {"unit", {1, 1}},           {"speck", {0.001f, 0.001f}}, {"zero", {0, 10}},
                           {"negative", {-4, 10}},     {"infinite", {kInfinity, 10}},
                           {"nan", {std::numeric_limits<float>::quiet_NaN(), 10}}};
    Reference<Detail::ImageSet> set(new (Heap{}) Detail::ImageSet());
    for (const Frame& tile : tiles)
      set->GetValue().Insert(Key32(tile.name),
                             Reference<const Detail::Image>(new (Heap{}) Detail::Image(canvas, graphic, tile.size)));
    Reference<Vantor::Object> stored(std::move(set));
    // Stored beside the base fixture's "icons": the address pairs the type with the name, and the
    // texts below reach the set with "id: tiles".
    mStyle->OnStoreObject(Address(RunTimeTypeIndex<Detail::ImageSet>::value, Key32("tiles")), stored);
  }

  /// The tile lists of the mesh of text's layer aligned over an object of size.
  const RecordedTextures* Tiles(const std::string& text, Size size) {
    // Cleared so that a null result means this align made no mesh, and a mesh noted by an earlier
    // align is not taken for it.
    canvas.lastTextures = nullptr;
    // Align makes a state only while mState is the null object; a state left from an earlier call
    // would otherwise be reused for the new object.
    mState = Reference<Vantor::Object>();
    Reference<GLX::Object> object = NewObject(size);
    Align(Make(text), *object);
    return canvas.lastTextures;
  }
  // Valid only after an align of a layer with state: before that mState is the shared null object,
  // and the static_cast does not check.
  const Detail::ImageLayer::ObjectData& State() const {
    return static_cast<const Detail::ImageLayer::ObjectData&>(*mState);
  }
};

struct TileCase {
  const char* text;
  Size object;
  /// The layer box: the state's position and size.
  Rect box;
  /// The destinations, row by row; each tile is the image's size.
  std::vector<Point> tiles;
  Size tile;
};

// Columns and rows are the whole tiles that fit plus one, and never fewer than one. 100 x 50 with
// 32 x 32 tiles gives 3 + 1 columns and 1 + 1 rows, 8 tiles. The targets already contain the
// indent or alignment: a width of 50 aligned right in 200 starts at 150, and tiles 20 wide follow
// at 170 and 190.
TEST_F(ImageRepeatTest, TheBoxIsTiledRowByRowWithOneMoreTileThanFitsOnEachAxis) {
  const TileCase cases[] = {
      {"Image(id: tiles; frame: t32; fit: repeat)",
       {100, 50},
       {0, 0, 100, 50},
       {{0, 0}, {32, 0}, {64, 0}, {96, 0}, {0, 32}, {32, 32}, {64, 32}, {96, 32}},
       {32, 32}},
      {"Image(id: tiles; frame: t32; fit: repeat)",
       {100, 40},
       {0, 0, 100, 40},
       {{0, 0}, {32, 0}, {64, 0}, {96, 0}, {0, 32}, {32, 32}, {64, 32}, {96, 32}},
       {32, 32}},
      // An exact multiple: the last column and row lie wholly outside, for the clip to cut.
      {"Image(id: tiles; frame: t32; fit: repeat)",
       {64, 64},
       {0, 0, 64, 64},
       {{0, 0}, {32, 0}, {64, 0}, {0, 32}, {32, 32}, {64, 32}, {0, 64}, {32, 64}, {64, 64}},
       {32, 32}},
      {"Image(id: tiles; frame: t32; fit: repeat)", {10, 6}, {0, 0, 10, 6}, {{0, 0}}, {32, 32}},
      {"Image(id: tiles; frame: t32; fit: repeat; indent: 10)",
       {100, 100},
       {10, 10, 80, 80},
       {{10, 10}, {42, 10}, {74, 10}, {10, 42}, {42, 42}, {74, 42}, {10, 74}, {42, 74}, {74, 74}},
       {32, 32}},
      {"Image(id: tiles; frame: t10; fit: repeat; indent: 4)",
       {40, 40},
       {4, 4, 32, 32},
       {{4, 4},  {14, 4},  {24, 4},  {34, 4},  {4, 14}, {14, 14}, {24, 14}, {34, 14},
        {4, 24}, {14, 24}, {24, 24}, {34, 24}, {4, 34}, {14, 34}, {24, 34}, {34, 34}},
       {10, 10}},
      {"Image(id: tiles; frame: wide; fit: repeat; size: 50,auto; align: right)",
       {200, 10},
       {150, 0, 50, 10},
       {{150, 0}, {170, 0}, {190, 0}, {150, 10}, {170, 10}, {190, 10}},
       {20, 10}},
      // Alignment without a size moves nothing.
      {"Image(id: tiles; frame: t32; fit: repeat; align: bottom-right)",
       {20, 20},
       {0, 0, 20, 20},
       {{0, 0}},
       {32, 32}},
      // Indents larger than the object: a negative box, one tile, which the clip hides.
      {"Image(id: tiles; frame: t10; fit: repeat; indent: 30)", {40, 40}, {30, 30, -20, -20}, {{30, 30}}, {10, 10}},
  };
  for (const TileCase& test : cases) {
    const RecordedTextures* mesh = Tiles(test.text, test.object);
    ASSERT_NE(mesh, nullptr) << test.text;
    EXPECT_EQ(State().position, (Point{test.box.x, test.box.y})) << test.text;
    EXPECT_EQ(State().size, (Size{test.box.width, test.box.height})) << test.text;
    EXPECT_EQ(State().image->GetSize(), State().size) << test.text << ": the mesh image is the box's size";
    EXPECT_EQ(&State().image->GetCanvas(), &canvas) << test.text;
    // Asserted rather than expected, as the loop below indexes the lists up to the expected count.
    ASSERT_EQ(mesh->targets.size(), test.tiles.size()) << test.text;
    for (std::size_t k = 0; k < test.tiles.size(); ++k) {
      EXPECT_EQ(mesh->sources[k], (Rect{0, 0, test.tile.width, test.tile.height})) << test.text << " " << k;
      EXPECT_EQ(mesh->targets[k], (Rect{test.tiles[k].x, test.tiles[k].y, test.tile.width, test.tile.height}))
          << test.text << " " << k;
    }
  }
}

TEST_F(ImageRepeatTest, AutoFitMakesTheSameMesh) {
  const RecordedTextures* plain = Tiles("Image(id: tiles; frame: t32; fit: repeat)", {100, 50});
  ASSERT_NE(plain, nullptr);
  // A copy, because the next call drops the first state, and the mesh may go with it.
  const std::vector<Rect> targets = plain->targets;
  const RecordedTextures* fitted = Tiles("Image(id: tiles; frame: t32; fit: repeat; autofit: true)", {100, 50});
  ASSERT_NE(fitted, nullptr);
  EXPECT_EQ(fitted->targets, targets);
}

// A tile side of 0 divided without a guard, a count past 32 bits wrapped,
// and a missing image built a block of (W + 1) x (H + 1) tiles for nothing.
TEST_F(ImageRepeatTest, NoTilesForTheNullImageAnUnusableTileSideOrMoreThanAMillionTiles) {
  const char* const texts[] = {
      "Image(image: &missing; fit: repeat)",
      "Image(id: unknown; fit: repeat)",
      "Image(id: tiles; frame: zero; fit: repeat)",
      "Image(id: tiles; frame: negative; fit: repeat)",
      "Image(id: tiles; frame: infinite; fit: repeat)",
      "Image(id: tiles; frame: nan; fit: repeat)",
      // 10^10 tiles, which also wrap a 32-bit count.
      "Image(id: tiles; frame: speck; fit: repeat)",
  };
  // The align still completes without a mesh: the state gets the null image, and its box stays
  // that of the whole object.
  for (const char* text : texts) {
    EXPECT_EQ(Tiles(text, {100, 100}), nullptr) << text;
    EXPECT_EQ(State().image.Get(), &Detail::ImageLayer::NullImage()) << text << ": nothing to draw";
    EXPECT_EQ(State().size, (Size{100, 100})) << text << ": the box is kept";
  }
  // 1025 x 1024 tiles of 1 x 1 are one row too many; 101 x 101 are made.
  EXPECT_EQ(Tiles("Image(id: tiles; frame: unit; fit: repeat)", {1024, 1023}), nullptr);
  // (100 + 1) x (100 + 1) = 10201 tiles, far below the 1025 x 1024 = 1049600 refused just above.
  const RecordedTextures* many = Tiles("Image(id: tiles; frame: unit; fit: repeat)", {100, 100});
  ASSERT_NE(many, nullptr);
  EXPECT_EQ(many->targets.size(), 101u * 101u);
}

TEST_F(ImageRepeatTest, TheNullImageTakesNoHeapAtAlign) {
  const Detail::ImageLayer& layer = Make("Image(image: &missing; fit: repeat)");
  Reference<GLX::Object> object = NewObject({1920, 1080});
  // Made here and not through Align, so that the allocation of the state falls outside the counted
  // span.
  mState = &layer.CreateState(*object);
  float unused = 0;
  Vantor::Testing::AudioThreadCounter counter;
  layer.OnAlign(*object, mState, unused);
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u) << "no tile block";
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
  // What the counter sees of a tiled align: the block, the mesh and its image.
  Data::Detail::Setter<Detail::Image>::Set(
      *object, "missing",
      const_cast<Detail::Image&>(**mStyle->FindResource<Detail::ImageSet>(Key32("tiles")).GetValue().SearchValue(
          Key32("t32"), nullptr)));
  // The counterpart to the zero above, with the same layer and state: once the 32 x 32 image is
  // bound, 1920 x 1080 takes 61 x 34 tiles. Without it, a counter that saw nothing would pass the
  // test too.
  Vantor::Testing::AudioThreadCounter tiled;
  layer.OnAlign(*object, mState, unused);
  tiled.Stop();
  EXPECT_GT(tiled.GetFrameworkCalls(), 0u);
}

TEST_F(ImageRepeatTest, TheBoundImageIsRepeatedAndTheBoundColourStoredBlack) {
  const Detail::ImageLayer& layer = Make("Image(image: &pic; colour: &tint; fit: repeat)");
  Reference<GLX::Object> object = NewObject({40, 10});
  auto& icons = mStyle->FindResource<Detail::ImageSet>(Key32("tiles")).GetValue();
  Data::Detail::Setter<Detail::Image>::Set(*object, "pic",
                                           const_cast<Detail::Image&>(**icons.SearchValue(Key32("wide"), nullptr)));
  canvas.lastTextures = nullptr;
  Align(layer, *object);
  ASSERT_NE(canvas.lastTextures, nullptr);
  // 40 / 20 + 1 = 3 columns and 10 / 10 + 1 = 2 rows.
  EXPECT_EQ(canvas.lastTextures->targets.size(), 3u * 2u);
  // The test never sets tint itself, so a colour found here comes from the align.
  const auto* tint = Data::Detail::Setter<ObjectOf<Colour>>::Get(*object, Key32("tint"));
  ASSERT_NE(tint, nullptr) << "stored on the object";
  layer.OnDraw(matrix, object->GetSize(), *mState, false);
  ASSERT_EQ(canvas.lastTextures->renders.size(), 1u);
  const System::Colour& drawn = canvas.lastTextures->renders[0].colour;
  EXPECT_EQ((std::vector<float>{drawn.red, drawn.green, drawn.blue, drawn.alpha}),
            (std::vector<float>{0, 0, 0, 1}));
}

TEST_F(ImageRepeatTest, EachAlignMakesANewMesh) {
  const Detail::ImageLayer& layer = Make("Image(id: tiles; frame: t32; fit: repeat)");
  Reference<GLX::Object> object = NewObject({100, 50});
  Align(layer, *object);
  // Holding the first image keeps it alive, so that the new one cannot get the same address and
  // fail the comparison below by chance.
  const Reference<const Detail::Image> first = State().image;
  object->SetSize({40, 40});
  // mState is kept from the first align, so the same state is filled again: 40 / 32 gives 1 + 1
  // tiles on each axis, 4 in all.
  Align(layer, *object);
  EXPECT_NE(State().image.Get(), first.Get());
  EXPECT_EQ(State().image->GetSize(), (Size{40, 40}));
  EXPECT_EQ(canvas.lastTextures->targets.size(), 4u);
}

TEST_F(ImageRepeatTest, TwoObjectsOfOneStyleHaveAMeshEach) {
  const Detail::ImageLayer& layer = Make("Image(id: tiles; frame: t32; fit: repeat)");
  Reference<GLX::Object> small = NewObject({10, 10});
  Reference<GLX::Object> large = NewObject({100, 50});
  // One state per object, held here because mState has room for one. Both are aligned before
  // either is looked at, so a mesh kept in the shared layer would show as two equal sizes.
  Reference<Vantor::Object> smallState(&layer.CreateState(*small));
  Reference<Vantor::Object> largeState(&layer.CreateState(*large));
  float unused = 0;
  layer.OnAlign(*small, smallState, unused);
  layer.OnAlign(*large, largeState, unused);
  using StateData = Detail::ImageLayer::ObjectData;
  EXPECT_EQ(static_cast<StateData&>(*smallState).image->GetSize(), (Size{10, 10}));
  EXPECT_EQ(static_cast<StateData&>(*largeState).image->GetSize(), (Size{100, 50}));
}

// One draw and the clip expected of it. The matrix holds its clip as edges, while clip here is an
// origin and a size, as the canvas records it: (-1000, -1000)-(1000, 1000) becomes {-1000, -1000,
// 2000, 2000}.
struct ClipCase {
  const char* what;
  Point offset;
  Scale scale;
  Size object;
  const char* indent;
  System::Rect<int> clip;
};

// The clip is the layer box taken through the matrix, cut to whole pixels and limited to the clip
// in force. Offset (5, 7) and scale (2, 3) turn a 10 x 10 box into 20 x 30 at (5, 7). In the case
// partly outside, the left edge -1010 is raised to -1000, and the right edge -909 leaves a width
// of 91. A box of negative size gets a width and height of 0, not -20.
TEST_F(ImageRepeatTest, TheDrawIsClippedToTheBoxAndRendersTheMeshAtTheMatrixAsItIs) {
  const ClipCase cases[] = {
      {"the box", {0, 0}, {1, 1}, {100, 50}, "", {0, 0, 100, 50}},
      {"an indent", {0, 0}, {1, 1}, {100, 100}, "; indent: 10", {10, 10, 80, 80}},
      {"scaled and moved", {5, 7}, {2, 3}, {10, 10}, "", {5, 7, 20, 30}},
      // 9.99995 becomes 10, not 9: the bias comes before the cut.
      {"an edge a hair short", {9.99995f, 0}, {1, 1}, {10, 10}, "", {10, 0, 10, 10}},
      // The far edge -909.9999 cuts toward zero, to -909.
      {"partly outside the clip in force", {-1010, 990}, {1, 1}, {100, 50}, "", {-1000, 990, 91, 10}},
      {"indents larger than the object", {0, 0}, {1, 1}, {40, 40}, "; indent: 30", {30, 30, 0, 0}},
  };
  for (const ClipCase& test : cases) {
    const Detail::ImageLayer& layer = Make(std::string("Image(id: tiles; frame: t32; fit: repeat") + test.indent + ")");
    Reference<GLX::Object> object = NewObject(test.object);
    mState = Reference<Vantor::Object>();
    Align(layer, *object);
    // Only the clips of the draw are to be counted: one for the box and one that restores the clip
    // in force.
    canvas.clips.clear();
    matrix.offset = test.offset;
    matrix.scale = test.scale;
    layer.OnDraw(matrix, object->GetSize(), *mState, false);
    ASSERT_EQ(canvas.clips.size(), 2u) << test.what;
    EXPECT_EQ(canvas.clips[0], test.clip) << test.what;
    EXPECT_EQ(canvas.clips[1], (System::Rect<int>{-1000, -1000, 2000, 2000})) << test.what << ": restored";
    EXPECT_EQ(matrix.clip[0], -1000) << test.what;
    EXPECT_EQ(matrix.clip[3], 1000) << test.what;
    ASSERT_EQ(canvas.lastTextures->renders.size(), 1u) << test.what;
    const System::Transform& drawn = canvas.lastTextures->renders[0].transform;
    // The mesh's targets already contain the indent, so the transform is the matrix alone: with an
    // indent of 10 the render still starts at offset 0, while the clip starts at 10.
    ExpectRect(drawn, {test.offset.x, test.offset.y, test.scale.x, test.scale.y}, test.what);
    EXPECT_EQ(matrix.offset, test.offset) << test.what;
  }
}

TEST_F(ImageRepeatTest, ADrawBeforeTheFirstAlignShowsNothing) {
  const Detail::ImageLayer& layer = Make("Image(id: tiles; frame: t32; fit: repeat)");
  Reference<GLX::Object> object = NewObject({100, 50});
  // Made with CreateState alone, since Align would also fill it. The draw still sets and restores
  // a clip, hence two clips but no render.
  Reference<Vantor::Object> state(&layer.CreateState(*object));
  canvas.clips.clear();
  layer.OnDraw(matrix, object->GetSize(), *state, false);
  ASSERT_EQ(canvas.clips.size(), 2u);
  EXPECT_EQ(canvas.clips[0].width, 0) << "an empty box";
  EXPECT_TRUE(draws.empty());
}

TEST_F(ImageRepeatTest, DrawingTouchesNoHeap) {
  const Detail::ImageLayer& layer = Make("Image(id: tiles; frame: t32; fit: repeat; colour: &tint)");
  Reference<GLX::Object> object = NewObject({1920, 1080});
  Align(layer, *object);
  // Room for what the recorders note themselves: four draws make 4 x 2 clips and 4 renders. The
  // align has to come first, as it makes the mesh that lastTextures points to and stores the
  // missing tint outside the counted span.
  canvas.clips.reserve(16);
  canvas.lastTextures->renders.reserve(8);
  Vantor::Testing::AudioThreadCounter counter;
  for (int frame = 0; frame < 4; ++frame) layer.OnDraw(matrix, object->GetSize(), *mState, false);
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
  EXPECT_EQ(canvas.lastTextures->renders.size(), 4u) << "one render a frame";
}

}  // namespace
}  // namespace Vantor::GLX::Testing
