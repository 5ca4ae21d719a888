#pragma once

#include "framework/gui/library/Library.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/testing/picture/PictureRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Vantor::GLX::Testing {

/// The GUI library on a desktop whose renderer is the OpenGL renderer of the parameter's path (true for
/// shaders), anti-aliasing off, on the display DISPLAY names; skipped where that renderer does not start.
class PictureLibraryTest : public LibraryTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    mDrawing = std::make_unique<System::Common::Testing::PictureRenderer>(GetParam());
    if (!mDrawing->Started()) GTEST_SKIP() << "no OpenGL renderer on that path (is DISPLAY set?)";
    Core::Desktop::Aquire(*mPool, mDrawing->Get());
    mLibrary = &Aquire();
  }
  void TearDown() override {
    mLibrary = nullptr;
    mDrawing = nullptr;
  }

  std::unique_ptr<System::Common::Testing::PictureRenderer> mDrawing;
  Reference<Library, false> mLibrary;
};

/// The test name of a drawing path.
inline std::string PathName(const ::testing::TestParamInfo<bool>& path) {
  return path.param ? "Shaders" : "FixedFunction";
}

}  // namespace Vantor::GLX::Testing
