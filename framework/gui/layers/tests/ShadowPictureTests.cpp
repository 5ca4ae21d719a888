#include "framework/gui/library/Library.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/layers/tests/LayerPictureTest.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/testing/picture/PictureRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

/// Read-back channels may differ from the reference by this much: llvmpipe rounds the interpolated colours
/// its own way.
constexpr int kTolerance = 2;

/// What tests/data/shadow_pictures.py draws by hand: a layer over an object placed on a cleared canvas.
struct Scene {
  const char* text;
  Size size;
  Point place;
  int width, height;
  Colour background;
  const char* reference;
};

const Scene kScenes[] = {
    {"Shadow(fill: true)", {40, 24}, {16, 16}, 72, 56, kWhite, KERF_LAYERS_TEST_DATA "/ShadowFillPicture.ppm"},
    {"InnerGlow()", {40, 30}, {8, 8}, 56, 46, kBlack, KERF_LAYERS_TEST_DATA "/InnerGlowPicture.ppm"},
};

/// Shadows and glows on both drawing paths.
class ShadowPictureTest : public LayerPictureTest {
 protected:
  /// The scene's layer aligned and drawn at its place, as read back.
  Picture Draw(const Scene& scene) {
    const Reference<const Detail::Layer> layer = MakeLayer(scene.text, *mStyle);
    const Reference<GLX::Object> object(new (Heap{}) GLX::Object());
    object->SetSize(scene.size);
    Reference<Vantor::Object> state(layer->CreateState(*object));
    float overdraw = 0;
    layer->OnAlign(*object, state, overdraw);
    return mDrawing->Draw(scene.width, scene.height, scene.background, [&](System::Canvas&) {
      Core::Matrix matrix;
      matrix.offset = scene.place;
      layer->OnDraw(matrix, scene.size, *state, false);
    });
  }
};

TEST_P(ShadowPictureTest, AFilledShadowAndAnInnerGlowDrawAsTheReferencePictures) {
  for (const Scene& scene : kScenes) {
    SCOPED_TRACE(scene.text);
    const Picture drawn = Draw(scene);
    ASSERT_EQ(drawn.width, scene.width) << "the canvas could not be read";
    const Picture reference = System::Common::Testing::ReadPPM(scene.reference);
    ASSERT_EQ(reference.width, scene.width) << "the reference picture is missing";
    const std::vector<std::string> differences = Differences(drawn, reference, kTolerance);
    EXPECT_TRUE(differences.empty()) << Lines(differences);
  }
}

INSTANTIATE_TEST_SUITE_P(BothPaths, ShadowPictureTest, ::testing::Bool(), PathName);

}  // namespace
}  // namespace Vantor::GLX::Testing
