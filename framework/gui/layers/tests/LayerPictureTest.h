#pragma once

#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/testing/picture/PictureRenderer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {

using System::Common::Testing::Differences;
using System::Common::Testing::Lines;
using System::Common::Testing::Picture;

/// The GUI library on a desktop whose renderer is the OpenGL renderer of the parameter's path (true for
/// shaders), anti-aliasing off, on the display DISPLAY names; skipped where that renderer does not start,
/// and, for pictures drawn pixel for pixel, where the display scale is not 1.
class LayerPictureTest : public LibraryTest, public ::testing::WithParamInterface<bool> {
 protected:
  explicit LayerPictureTest(bool scaleOne = false) : mScaleOne(scaleOne) {}

  void SetUp() override {
    mDrawing = std::make_unique<System::Common::Testing::PictureRenderer>(GetParam());
    if (!mDrawing->Started()) GTEST_SKIP() << "no OpenGL renderer on that path (is DISPLAY set?)";
    Core::Desktop::Aquire(*mPool, mDrawing->Get());
    mLibrary = &Aquire();
    if (mScaleOne && mLibrary->GetMaxDensityFactor() != 1)
      GTEST_SKIP() << "the pictures are drawn at display scale 1";
  }
  void TearDown() override {
    mLibrary = nullptr;
    mDrawing = nullptr;
  }

  /// The layer of text over an object of size at place, aligned as its renderer aligns it, on a black canvas.
  System::Common::Testing::Picture DrawLayer(const char* text, Size size, Point place, int width, int height) {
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

  std::unique_ptr<System::Common::Testing::PictureRenderer> mDrawing;
  Reference<Library, false> mLibrary;
  Reference<Style> mStyle = MakeStyle();

 private:
  bool mScaleOne;
};

/// A picture of width by height whose pixel (x, y) has the grey level grey(x, y).
inline System::Common::Testing::Picture Expected(int width, int height, const std::function<int(int, int)>& grey) {
  System::Common::Testing::Picture picture{width, height,
                                           std::vector<unsigned char>(static_cast<std::size_t>(width) * height * 3)};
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

/// The test name of a drawing path.
inline std::string PathName(const ::testing::TestParamInfo<bool>& path) {
  return path.param ? "Shaders" : "FixedFunction";
}

}  // namespace Vantor::GLX::Testing
