#pragma once

#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/PictureLibraryTest.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/Matrix.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <vector>

namespace Vantor::GLX::Testing {

using System::Common::Testing::Differences;
using System::Common::Testing::Lines;
using System::Common::Testing::Picture;

/// The GUI library on the OpenGL renderer of the parameter's path, with a plain style for the layers;
/// for pictures drawn pixel for pixel, skipped where the display scale is not 1.
class LayerPictureTest : public PictureLibraryTest {
 protected:
  explicit LayerPictureTest(bool scaleOne = false) : mScaleOne(scaleOne) {}

  void SetUp() override {
    PictureLibraryTest::SetUp();
    if (IsSkipped()) return;
    if (mScaleOne && mLibrary->GetMaxDensityFactor() != 1)
      GTEST_SKIP() << "the pictures are drawn at display scale 1";
  }

  /// The layer of text over an object of size at place, aligned as its renderer aligns it, on a black canvas.
  Picture DrawLayer(const char* text, Size size, Point place, int width, int height) {
    const Reference<const Detail::Layer> layer = MakeLayer(text, *mStyle);
    const Reference<GLX::Object> object(new (Heap{}) GLX::Object());
    object->SetSize(size);
    Reference<Vantor::Object> state(Vantor::Detail::gNullObject);
    if (layer->NeedsState()) {
      state = &layer->CreateState(*object);
      float overdraw = 0;
      layer->OnAlign(*object, state, overdraw);
    }
    return mDrawing->Draw(width, height, {0, 0, 0, 1}, [&](System::Canvas&) {
      Core::Matrix matrix;
      matrix.offset = place;
      layer->OnDraw(matrix, size, *state, false);
    });
  }

  Reference<Style> mStyle = MakeStyle();

 private:
  bool mScaleOne;
};

/// A picture of width by height whose pixel (x, y) has the grey level grey(x, y).
inline Picture Expected(int width, int height, const std::function<int(int, int)>& grey) {
  Picture picture{width, height, std::vector<unsigned char>(static_cast<std::size_t>(width) * height * 3)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        picture.bytes[(static_cast<std::size_t>(y) * width + x) * 3 + c] = static_cast<unsigned char>(grey(x, y));
  return picture;
}

/// A LayerPictureTest whose pictures are drawn at display scale 1: skipped on a display of another scale.
class ScaleOnePictureTest : public LayerPictureTest {
 protected:
  ScaleOnePictureTest() : LayerPictureTest(true) {}
};

}  // namespace Vantor::GLX::Testing
