#pragma once

#include "framework/core/Dynamic.h"
#include "framework/core/Reference.h"
#include "framework/gui/layers/ImageLayer.h"
#include "framework/gui/layers/tests/DrawExpectations.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/layers/tests/UnitGraphics.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/render/tests/MemoryBitmap.h"
#include "framework/gui/tree/Matrix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::GLX::Testing {

/// A rect as the draw of an image lands: the stretched transform's offset and scale.
struct DrawnRect {
  float x, y, width, height;
};

inline void ExpectRect(const System::Transform& drawn, const DrawnRect& expected, const std::string& what) {
  EXPECT_FLOAT_EQ(drawn.offsetX, expected.x) << what;
  EXPECT_FLOAT_EQ(drawn.offsetY, expected.y) << what;
  EXPECT_FLOAT_EQ(drawn.scaleX, expected.width) << what;
  EXPECT_FLOAT_EQ(drawn.scaleY, expected.height) << what;
}

/// The GUI library over the recording renderer with a style holding the
/// set "icons", whose images draw into one render log: "play" 16 x 16,
/// "submenu" 8 x 8, "trim" 12 x 10, "arrow-n" 7 x 5, "wide" 100 x 50,
/// "square" 40 x 40, "flat" 20 x 10, "thin" 10 x 0.5, "empty" 0 x 0,
/// "zero-width" 0 x 10, "ten" 10 x 10. A layer is driven through its passes as the stateful
/// renderer drives it, on a matrix at the origin of scale 1 whose canvas
/// records its clips and whose clip is (-1000, -1000)-(1000, 1000).
class ImageDrawTest : public HeldLibraryTest {
 protected:
  struct Frame {
    const char* name;
    Size size;
  };
  static constexpr Frame kFrames[] = {{"play", {16, 16}},      {"submenu", {8, 8}},  {"trim", {12, 10}},
                                      {"arrow-n", {7, 5}},     {"wide", {100, 50}},  {"square", {40, 40}},
                                      {"flat", {20, 10}},      {"thin", {10, 0.5f}}, {"empty", {0, 0}},
                                      {"zero-width", {0, 10}}, {"ten", {10, 10}}};

  void SetUp() override {
    HeldLibraryTest::SetUp();
    Reference<Detail::ImageSet> set(new (Heap{}) Detail::ImageSet());
    for (const Frame& frame : kFrames)
      set->GetValue().Insert(Key32(frame.name),
                             Reference<const Detail::Image>(new (Heap{}) Detail::Image(
                                 *Vantor::Detail::NullInstance<System::Canvas>::instance, graphic, frame.size)));
    Reference<Vantor::Object> stored(std::move(set));
    mStyle->OnStoreObject(Address(RunTimeTypeIndex<Detail::ImageSet>::value, Key32("icons")), stored);
    matrix.canvas = &canvas;
    matrix.clip[0] = matrix.clip[1] = -1000;
    matrix.clip[2] = matrix.clip[3] = 1000;
  }
  // The layers and states hold images of the set and the null image, which goes with the library.
  void TearDown() override {
    mLayer = nullptr;
    mState = Reference<Vantor::Object>();
    HeldLibraryTest::TearDown();
  }

  const Detail::ImageLayer& Make(const std::string& text) {
    mLayer = MakeLayer(text, *mStyle).Get();
    EXPECT_TRUE(mLayer->IsA<Detail::ImageLayer>()) << text;
    return static_cast<const Detail::ImageLayer&>(*mLayer);
  }

  /// The image of the set's frame of that name.
  Detail::Image& Icon(const char* name) {
    const auto& icons = mStyle->FindResource<Detail::ImageSet>(Key32("icons")).GetValue();
    return const_cast<Detail::Image&>(**icons.SearchValue(Key32(name), nullptr));
  }

  static Reference<GLX::Object> NewObject(Size size) {
    Reference<GLX::Object> object(new (Heap{}) GLX::Object());
    object->SetSize(size);
    return object;
  }

  /// The layer's state for object (the shared null object for a layer
  /// without state), made at the first call; then an align pass when the
  /// layer has state.
  Vantor::Object& Align(const Detail::Layer& layer, GLX::Object& object) {
    if (layer.NeedsState() && mState.Get() == &Vantor::Detail::gNullObject) mState = &layer.CreateState(object);
    if (layer.NeedsState()) {
      float overdraw = 7;
      layer.OnAlign(object, mState, overdraw);
      EXPECT_EQ(overdraw, 7) << "the align value is left alone";
    }
    return *mState;
  }

  /// What the measure pass gets from the layer, with a new state.
  Size Accommodate(const Detail::Layer& layer, GLX::Object& object) {
    mState = layer.NeedsState() ? &layer.CreateState(object) : &Vantor::Detail::gNullObject;
    Size needed{};
    bool remeasure = false;
    layer.OnAccommodate(object, mState, needed, remeasure);
    EXPECT_FALSE(remeasure);
    return needed;
  }

  /// One draw of the layer after Align; the renders it made.
  std::vector<RenderLog::Draw> Draw(const Detail::Layer& layer, GLX::Object& object) {
    draws.clear();
    Vantor::Object& state = Align(layer, object);
    layer.OnDraw(matrix, object.GetSize(), state, false);
    return draws;
  }

  /// The single rect one draw of text over an object of size lands on.
  System::Transform DrawnOnce(const std::string& text, Size size) {
    const Detail::ImageLayer& layer = Make(text);
    Reference<GLX::Object> object = NewObject(size);
    mState = Reference<Vantor::Object>();
    const std::vector<RenderLog::Draw> made = Draw(layer, *object);
    EXPECT_EQ(made.size(), 1u) << text;
    return made.empty() ? System::Transform{} : made[0].transform;
  }

  // Before the style, whose images hold the graphic.
  std::vector<RenderLog::Draw> draws;
  RenderLog graphic{draws};
  MemoryBitmap canvas{true, false};
  Core::Matrix matrix;
  Reference<Style> mStyle = MakeStyle();
  Reference<const Detail::Layer, false> mLayer;
  /// The null object until a layer with state makes one.
  Reference<Vantor::Object> mState;
};

}  // namespace Vantor::GLX::Testing
