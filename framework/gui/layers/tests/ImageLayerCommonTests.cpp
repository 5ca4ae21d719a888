/*
 * Checks where image layers put an image, how they tint it and what size they ask for, mostly
 * without a fit. A layer made from a string is aligned against an object, which places the image
 * and keeps the result in a state, and is then drawn into a log of transforms and colours. Simple
 * top-left layers take a fast way that needs no state. Images and colours bound to a name are read
 * from the object in the align pass, so a changed value shows after the next one. The state in
 * mState is emptied where a test turns to another layer.
 */
#include "framework/core/Dynamic.h"
#include "framework/gui/layers/ImageLayer.h"
#include "framework/gui/layers/tests/ImageLayerTesting.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Vantor::GLX::Testing {
namespace {

using Detail::ImageLayer;

// One string with the object's size, the rect the image has to fill, and whether the layer needs a
// state to get there.
struct PlacedCase {
  const char* text;
  Size object;
  DrawnRect drawn;
  bool stateful;
};

// Without a size the image keeps its own: a 16 by 16 icon centred in 40 by 20 starts at (40 - 16)
// / 2 = 12 and (20 - 16) / 2 = 2. The indent is taken off at the aligned side, as in 100 - 10 - 8
// = 82, and an auto extent takes the object's. The entries at the top left, with or without an
// indent, are the ones that need no state; "align: middle" lands there too.
TEST_F(ImageDrawTest, FastAndCommonLayersDrawTheImageIntoTheirRect) {
  const PlacedCase cases[] = {
      {"Image(id: icons; frame: play; align: center)", {40, 20}, {12, 2, 16, 16}, true},
      {"Image(id: icons; frame: submenu; indent: 10,0; align: right; size: 8; colour: 40)",
       {100, 20},
       {82, 6, 8, 8},
       true},
      {"Image(id: icons; frame: play; size: auto,10; align: center)", {50, 30}, {0, 10, 50, 10}, true},
      {"Image(id: icons; frame: play; size: 20,auto; align: bottom)", {50, 30}, {15, 0, 20, 30}, true},
      {"Image(id: icons; frame: play; indent: 5; size: 30,8; align: bottom-right)", {100, 50}, {65, 37, 30, 8}, true},
      // Larger than the object: it overhangs both sides alike.
      {"Image(id: icons; frame: wide; align: center)", {40, 20}, {-30, -15, 100, 50}, true},
      {"Image(id: icons; frame: arrow-n)", {100, 100}, {0, 0, 7, 5}, false},
      {"Image(id: icons; frame: arrow-n; align: top-left)", {100, 100}, {0, 0, 7, 5}, false},
      {"Image(id: icons; frame: arrow-n; indent: 3,2)", {100, 100}, {3, 2, 7, 5}, false},
      {"Image(id: icons; frame: arrow-n; align: middle)", {100, 100}, {0, 0, 7, 5}, false},
  };
  for (const PlacedCase& c : cases) {
    const System::Transform drawn = DrawnOnce(c.text, c.object);
    ExpectRect(drawn, c.drawn, c.text);
    // Read after the draw, since mLayer holds the layer DrawnOnce has just made.
    EXPECT_EQ(mLayer->NeedsState(), c.stateful) << c.text;
  }
}

TEST_F(ImageDrawTest, TheTintIsTheLayersColourAndTheMatrixPlacesTheRect) {
  matrix = PlacedMatrix();
  // The assignment above replaces the whole matrix, its canvas included, so the canvas has to be
  // set again after it.
  matrix.canvas = &canvas;
  const System::Transform drawn =
      DrawnOnce("Image(id: icons; frame: submenu; indent: 10,0; align: right; size: 8; colour: 40)", {100, 20});
  // The rect 82, 6, 8, 8 goes through an offset of 7, 9 and a scale of 1.5, 2: it starts at 130,
  // 21 and measures 12 by 16.
  ExpectTransform(drawn, {7 + 82 * 1.5f, 9 + 6 * 2.0f, 8 * 1.5f, 8 * 2.0f, 0, 0.5f});
  ASSERT_EQ(draws.size(), 1u);
  ExpectColour(draws[0].colour, {40 / 255.0f, 40 / 255.0f, 40 / 255.0f, 1});
  EXPECT_TRUE(SameTransformBits(matrix, PlacedMatrix())) << "the matrix is left as it was";
}

TEST_F(ImageDrawTest, AThrowingRenderLeavesTheMatrixAsItWas) {
  // One layer with a state and one on the fast way, as both change the matrix for the draw and
  // have to put it back when the render throws.
  for (const char* text : {"Image(id: icons; frame: play; align: center)", "Image(id: icons; frame: play)"}) {
    const ImageLayer& layer = Make(text);
    Reference<GLX::Object> object = NewObject({40, 20});
    // Emptied so that the second layer does not meet the state of the first.
    mState = Reference<Vantor::Object>();
    Vantor::Object& state = Align(layer, *object);
    matrix = PlacedMatrix();
    matrix.canvas = &canvas;
    // Switched on after the align pass and off right after the draw, so the exception can come
    // from the render alone.
    graphic.throws = true;
    EXPECT_THROW(layer.OnDraw(matrix, object->GetSize(), state, false), std::runtime_error) << text;
    graphic.throws = false;
    EXPECT_TRUE(SameTransformBits(matrix, PlacedMatrix())) << text;
  }
}

struct MeasureCase {
  const char* text;
  Size needed;
};

// With autofit the size is the image's own, or the given one, plus the indent on both sides: 12 by
// 10 with an indent of 2,0 needs 16 by 10. An auto extent falls back to the image's own, so "size:
// auto,4" needs 12 by 4. Without autofit the indents alone count: 1,2 needs 2 by 4.
TEST_F(ImageDrawTest, TheMeasurePassReportsTheNaturalSizeWithAutoFitElseTheIndent) {
  const MeasureCase cases[] = {
      {"Image(id: Kerf-Icons; frame: trim; align: center; indent: 2,0; autofit: true)", {5, 1}},
      {"Image(id: icons; frame: trim; align: center; indent: 2,0; autofit: true)", {16, 10}},
      {"Image(id: icons; frame: trim; size: 8; indent: 2,0; autofit: true)", {12, 8}},
      {"Image(image: &; autofit: true)", {1, 1}},
      {"Image(image: &; size: 128; autofit: true)", {128, 128}},
      {"Image(image: &; size: 30,auto; autofit: true)", {30, 1}},
      {"Image(id: icons; frame: trim; size: auto,4; autofit: true; align: center)", {12, 4}},
      {"Image(id: icons; frame: trim; indent: 1,2; autofit: true)", {14, 14}},
      {"Image(id: icons; frame: trim; indent: 1,2; align: center)", {2, 4}},
      {"Image(id: icons; frame: trim; align: center)", {0, 0}},
      {"Image(id: icons; frame: trim; fit: cover; autofit: true)", {12, 10}},
  };
  // Far larger than any expected size, so a result taken from the object instead of the image
  // would stand out.
  Reference<GLX::Object> object = NewObject({300, 300});
  for (const MeasureCase& c : cases) {
    const Size needed = Accommodate(Make(c.text), *object);
    EXPECT_EQ(needed.width, c.needed.width) << c.text;
    EXPECT_EQ(needed.height, c.needed.height) << c.text;
  }
  // An unknown set leaves the null image, 1 by 1, plus the indent: {5, 1} above.
}

// The measure pass looks up the image the object holds under the bound name. Drawing the same
// layer with and without autofit then has to give one transform: 12 by 10 centred in 100 by 100
// starts at 44, 45.
TEST_F(ImageDrawTest, AutoFitMeasuresTheImageTheObjectHoldsAndIsOtherwiseTheSameLayer) {
  Reference<GLX::Object> object = NewObject({100, 100});
  Data::Detail::Setter<Detail::Image>::Set(*object, "pic", Icon("trim"));
  const Detail::Image& held = Icon("trim");
  const Size needed = Accommodate(Make("Image(image: &pic; autofit: true; align: center)"), *object);
  EXPECT_EQ(needed.width, held.GetSize().width);
  EXPECT_EQ(needed.height, held.GetSize().height);
  std::vector<System::Transform> drawn;
  for (const char* text : {"Image(image: &pic; autofit: true; align: center)", "Image(image: &pic; align: center)"}) {
    mState = Reference<Vantor::Object>();
    const std::vector<RenderLog::Draw> made = Draw(Make(text), *object);
    ASSERT_EQ(made.size(), 1u) << text;
    drawn.push_back(made[0].transform);
  }
  ExpectTransform(drawn[0], drawn[1]);
  ExpectRect(drawn[0], {44, 45, 12, 10}, "the held image, centred");
}

// A new state has the layer's properties but not its image: the image, position and size are left
// for the align pass to fill.
TEST_F(ImageDrawTest, TheCommonStateCopiesTheLayersPropertiesWithTheNullImage) {
  const ImageLayer& layer = Make("Image(id: icons; frame: play; indent: 4; size: 9; colour: 10,20,30)");
  Reference<GLX::Object> object = NewObject({40, 20});
  const Reference<Vantor::Object> made(layer.CreateState(*object));
  const ImageLayer::ObjectData& state = static_cast<const ImageLayer::ObjectData&>(*made);
  EXPECT_EQ(&made->GetClass(), &ObjectOf<Detail::LayerProperties>::kObjectType);
  EXPECT_EQ(state.image.Get(), &ImageLayer::NullImage());
  EXPECT_EQ(state.GetValue().width, 9);
  EXPECT_EQ(state.GetValue().indent.left, 4);
  ExpectColour(state.colour, layer.GetRecord().colour);
  EXPECT_EQ(state.position.x, 0);
  EXPECT_EQ(state.size.width, 0);
  // Compared by address, as layers without a state share the one null object.
  EXPECT_EQ(&Make("Image(id: icons; frame: play)").CreateState(*object), &Vantor::Detail::gNullObject)
      << "the fast strategy keeps no state";
}

TEST_F(ImageDrawTest, AMissingBoundColourIsStoredBlackAndAStoredOneTintsAfterTheNextAlign) {
  const ImageLayer& layer = Make("Image(id: icons; frame: play; colour: &tint; align: center)");
  Reference<GLX::Object> object = NewObject({40, 20});
  // Shows that making the layer and the object stores nothing, so the colour found after the draw
  // comes from the align pass.
  ASSERT_EQ(Data::Detail::Setter<ObjectOf<Colour>>::Get(*object, Key32("tint")), nullptr);
  ASSERT_EQ(Draw(layer, *object).size(), 1u);
  const Colour* stored = Data::Detail::Setter<ObjectOf<Colour>>::Get(*object, Key32("tint"));
  ASSERT_NE(stored, nullptr) << "the align pass stores the colour it made";
  ExpectColour(*stored, kBlack);
  ExpectColour(draws[0].colour, kBlack);
  // Set as a plain Colour, yet the layer finds it under the key where it had stored its own colour
  // object.
  Data::Detail::Setter<Colour>::Set(*object, Key32("tint"), kSampleTint);
  ASSERT_EQ(Draw(layer, *object).size(), 1u);
  ExpectColour(draws[0].colour, kSampleTint);
}

// An empty name still picks the bound variant but has nothing to look up: the layer keeps its own
// colour, and no black default is stored under the empty key as it would be for a real name.
TEST_F(ImageDrawTest, AColourBoundToTheEmptyNameKeepsTheLayersColourAndStoresNothing) {
  const ImageLayer& layer = Make("Image(id: icons; frame: play; colour: &)");
  EXPECT_EQ(layer.GetIndex(), ImageLayer::kBound);
  Reference<GLX::Object> object = NewObject({40, 20});
  ASSERT_EQ(Draw(layer, *object).size(), 1u);
  ExpectColour(draws[0].colour, layer.GetRecord().colour);
  EXPECT_EQ(Data::Detail::Setter<ObjectOf<Colour>>::Get(*object, Key32()), nullptr);
}

TEST_F(ImageDrawTest, ABoundImageShowsAfterTheNextAlignAndNothingDrawsWithoutOne) {
  const ImageLayer& layer = Make("Image(image: &pic; align: center)");
  Reference<GLX::Object> object = NewObject({40, 20});
  EXPECT_TRUE(Draw(layer, *object).empty()) << "the null image draws nothing";
  const auto& state = static_cast<const ImageLayer::ObjectData&>(*mState);
  EXPECT_EQ(state.size.width, 1) << "the null image is placed at 1 by 1";
  // (40 - 1) / 2 = 19.5: the centred position is not rounded to a whole pixel.
  EXPECT_EQ(state.position.x, 19.5f);
  Data::Detail::Setter<Detail::Image>::Set(*object, "pic", Icon("play"));
  EXPECT_EQ(Draw(layer, *object).size(), 1u);
  // The cast is needed because the null image is const and Set takes a plain reference. Storing it
  // shows that the earlier image is not kept once the object holds another.
  Data::Detail::Setter<Detail::Image>::Set(*object, "pic", const_cast<Detail::Image&>(ImageLayer::NullImage()));
  EXPECT_TRUE(Draw(layer, *object).empty()) << "each align pass binds anew";
}

}  // namespace
}  // namespace Vantor::GLX::Testing
