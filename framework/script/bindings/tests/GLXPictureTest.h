#pragma once

#include "framework/script/bindings/tests/GLXScriptTest.h"

#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/testing/picture/PictureRenderer.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Vantor::GLXVM::Testing {

/// A GLXScriptTest whose desktop draws on the OpenGL renderer, the shaders
/// path for the parameter true and the fixed-function one for false, into
/// pictures of width × height compared with files of tests/data;
/// KERF_UPDATE_REFERENCES=1 writes them from the shaders path. Skipped
/// without a renderer on the path.
class GLXPictureTest : public GLXScriptTest, public ::testing::WithParamInterface<bool> {
 protected:
  using Picture = System::Common::Testing::Picture;

  GLXPictureTest(int width, int height) : mWidth(width), mHeight(height) {}

  void SetUp() override {
    mDrawing = std::make_unique<System::Common::Testing::PictureRenderer>(GetParam());
    if (!mDrawing->Started()) GTEST_SKIP() << "no OpenGL renderer on that path (is DISPLAY set?)";
    GLX::Core::Desktop::Aquire(*mPool, mDrawing->Get());
    GLXScriptTest::SetUp();
  }
  void TearDown() override {
    GLXScriptTest::TearDown();
    ReleaseDrawn();
    mDrawing = nullptr;
  }
  /// What is to go after the scripts' objects but before the renderer.
  virtual void ReleaseDrawn() {}

  /// root drawn from the origin on black.
  Picture Draw(GLX::Object& root) {
    const GLX::Core::Context access;
    return mDrawing->Draw(mWidth, mHeight, {0, 0, 0, 1}, [this, &root](System::Canvas& canvas) {
      GLX::Core::Matrix matrix;
      matrix.canvas = &canvas;
      matrix.clip[2] = mWidth;
      matrix.clip[3] = mHeight;
      root.GetRenderer().OnDraw(matrix, root, true);
    });
  }

  /// Expects drawn to match tests/data/name within 2 per channel.
  void Compare(const Picture& drawn, const char* name) {
    ASSERT_EQ(drawn.width, mWidth) << "the canvas could not be read";
    const std::string reference = std::string(KERF_BINDINGS_TEST_DATA) + "/" + name;
    const char* update = std::getenv("KERF_UPDATE_REFERENCES");
    if (update && std::string(update) == "1" && GetParam()) {
      ASSERT_TRUE(WritePPM(drawn, reference));
    }
    const Picture expected = System::Common::Testing::ReadPPM(reference);
    ASSERT_GT(expected.width, 0) << "no reference " << reference;
    const std::vector<std::string> differences = System::Common::Testing::Differences(drawn, expected, 2);
    EXPECT_TRUE(differences.empty()) << name << ": " << differences.size() << " pixels differ\n"
                                     << System::Common::Testing::Lines(differences);
  }

  static bool WritePPM(const Picture& picture, const std::string& path) {
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << picture.width << " " << picture.height << "\n255\n";
    file.write(reinterpret_cast<const char*>(picture.bytes.data()), static_cast<std::streamsize>(picture.bytes.size()));
    return static_cast<bool>(file);
  }

  std::unique_ptr<System::Common::Testing::PictureRenderer> mDrawing;

 private:
  int mWidth;
  int mHeight;
};

}  // namespace Vantor::GLXVM::Testing
