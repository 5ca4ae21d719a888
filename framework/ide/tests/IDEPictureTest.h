#pragma once

#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourceLocator.h"
#include "framework/gui/library/tests/PictureLibraryTest.h"

#include <gtest/gtest.h>

namespace Vantor::IDE::Testing {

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
};

}  // namespace Vantor::IDE::Testing
