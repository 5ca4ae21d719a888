#pragma once

#include "framework/gui/library/Library.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/testing/picture/PictureRenderer.h"
#include "instrument/engine/Class.h"
#include "shell/GlobalSettings.h"
#include "shell/InterfaceSettings.h"
#include "shell/tests/ShellFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

// What the shell's picture tests share: the OpenGL renderer under Xvfb on
// the path of the parameter (true: shaders), the GUI library on it at
// display scale 1, a root laid out and drawn, and the drawing compared with
// a reference in tests/data. KERF_UPDATE_REFERENCES=1 writes the references.

namespace Plexa::Testing {

class ShellPictureTest : public ORV::Testing::ShellTest, public ::testing::WithParamInterface<bool> {
 protected:
  using Picture = Vantor::System::Common::Testing::Picture;

  ShellPictureTest(int width, int height) : mWidth(width), mHeight(height) {}

  /// Sets up the shell, the drawing and the GUI library on it, or skips the
  /// test (no renderer on that path, or not at display scale 1): the caller
  /// checks IsSkipped() after, and for an X display before.
  void OpenDrawing() {
    ShellTest::SetUp();
    mDrawing.emplace(GetParam());
    if (!mDrawing->Started()) GTEST_SKIP() << "no OpenGL renderer on that path";
    Open();
    Vantor::GLX::Core::Desktop::Aquire(ORV::global->GetResourcePool(), mDrawing->Get());
    mGui = &Vantor::GLX::AquireLibrary(ORV::global->GetResourcePool(), {});
    if (mGui->GetMaxDensityFactor() != 1) GTEST_SKIP() << "the pictures are drawn at display scale 1";
  }
  /// The library, the shell's instances and the drawing let go; the caller
  /// tears the shell down after.
  void CloseDrawing() {
    mGui = nullptr;
    CloseAll();
    mDrawing.reset();
  }

  /// The views' sheet of engine at scale 1, as the framework's own host shows it.
  static void StoreSheetScaleOne(const Engine::Class& engine) {
    unsigned char scale[4];
    const float one = 1.0f;
    std::memcpy(scale, &one, 4);
    ORV::StoreSetting(ORV::global->GetSettings(), ORV::StyleSheetScaleKey(engine.GetID()),
                      Vantor::Array<unsigned char>({scale, 4u}));
  }

  /// root laid out at the picture's size in three passes.
  void Lay(Vantor::GLX::Core::Object& root) {
    const Vantor::GLX::Core::Context access;
    for (int pass = 0; pass < 3; ++pass) {
      root.SetRect({0, 0, static_cast<float>(mWidth), static_cast<float>(mHeight)});
      Vantor::GLX::Core::Object::Internal::Visit(root);
    }
  }
  /// root, laid out already, drawn over black at the picture's size.
  Picture DrawRoot(Vantor::GLX::Core::Object& root) {
    return mDrawing->Draw(mWidth, mHeight, {0, 0, 0, 1}, [&](Vantor::System::Canvas& canvas) {
      Vantor::GLX::Core::Matrix matrix;
      matrix.canvas = &canvas;
      matrix.clip[2] = mWidth;
      matrix.clip[3] = mHeight;
      root.GetRenderer().OnDraw(matrix, root, true);
    });
  }

  /// Whether KERF_UPDATE_REFERENCES=1 asks for the references to be written.
  static bool UpdatingReferences() {
    const char* update = std::getenv("KERF_UPDATE_REFERENCES");
    return update && std::string(update) == "1";
  }
  /// Expects drawn to match reference, read from path, within kTolerance per level.
  void CompareWith(const Picture& drawn, const Picture& reference, const std::string& path) {
    using Vantor::System::Common::Testing::Differences;
    ASSERT_GT(reference.width, 0) << "no reference " << path << ": run with KERF_UPDATE_REFERENCES=1";
    const std::vector<std::string> differences = Differences(drawn, reference, kTolerance);
    EXPECT_TRUE(differences.empty()) << differences.size() << " pixels differ\n"
                                     << Vantor::System::Common::Testing::Lines(differences);
  }
  /// Expects drawn to match tests/data/<name>-shaders.ppm or -fixed.ppm, by the path.
  void ComparePPM(const Picture& drawn, const std::string& name) {
    using namespace Vantor::System::Common::Testing;
    ASSERT_EQ(drawn.width, mWidth) << "the canvas could not be read";
    const std::string path =
        std::string(PLEXA_UI_TEST_DATA) + "/" + name + (GetParam() ? "-shaders.ppm" : "-fixed.ppm");
    if (UpdatingReferences()) {
      std::ofstream out(path, std::ios::binary);
      out << "P6\n" << drawn.width << " " << drawn.height << "\n255\n";
      out.write(reinterpret_cast<const char*>(drawn.bytes.data()), static_cast<std::streamsize>(drawn.bytes.size()));
    }
    CompareWith(drawn, ReadPPM(path), path);
  }

  /// Text edges may round a level either way on llvmpipe.
  static constexpr int kTolerance = 3;
  const int mWidth, mHeight;
  std::optional<Vantor::System::Common::Testing::PictureRenderer> mDrawing;
  Vantor::Reference<Vantor::GLX::Library, false> mGui;
};

}  // namespace Plexa::Testing
