#pragma once

#include "framework/gui/library/Library.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/testing/picture/PictureRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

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

  std::unique_ptr<System::Common::Testing::PictureRenderer> mDrawing;
  Reference<Library, false> mLibrary;
  Reference<Style> mStyle = MakeStyle();

 private:
  bool mScaleOne;
};

/// The test name of a drawing path.
inline std::string PathName(const ::testing::TestParamInfo<bool>& path) {
  return path.param ? "Shaders" : "FixedFunction";
}

}  // namespace Vantor::GLX::Testing
