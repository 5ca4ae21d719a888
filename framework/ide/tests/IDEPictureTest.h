#pragma once

#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourceLocator.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/PictureLibraryTest.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/Renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace Vantor::IDE::Testing {

using Rgb = std::array<int, 3>;

/// Whether drawn is expected within tolerance in each channel: llvmpipe may round a blend either way.
inline bool Near(const Rgb& drawn, const Rgb& expected, int tolerance = 2) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(drawn[c] - expected[c]) > tolerance) return false;
  return true;
}

/// A picture test of the IDE's sheet: skipped unless the display scale is 1,
/// the resources found through a resource locator on the pool's file system.
class IDEPictureTest : public GLX::Testing::PictureLibraryTest {
 protected:
  void SetUp() override {
    PictureLibraryTest::SetUp();
    if (IsSkipped()) return;
    if (mLibrary->GetMaxDensityFactor() != 1) GTEST_SKIP() << "the pictures are drawn at display scale 1";
    const File::FileSystem::Lock lock(mPool->GetFileSystem());
    File::CreateResourceLocator()->Attach(lock, true);
  }

  /// object drawn by its renderer on a black canvas of width x height, and read back.
  System::Common::Testing::Picture DrawObject(GLX::Object& object, int width, int height) {
    return mDrawing->Draw(width, height, {0, 0, 0, 1}, [&](System::Canvas& canvas) {
      GLX::Core::Matrix matrix;
      matrix.canvas = &canvas;
      matrix.clip[2] = width;
      matrix.clip[3] = height;
      object.GetRenderer().OnDraw(matrix, object, true);
    });
  }
};

}  // namespace Vantor::IDE::Testing
