#include "framework/core/Dynamic.h"
#include "framework/gui/layers/tests/LayerPictureTest.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/testing/picture/PictureRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

/// llvmpipe rounds the gradient's interpolated colours its own way.
constexpr int kTolerance = 2;

/// The scene of tests/data/graphic_picture.py (GraphicMaskPicture.ppm): the mask triangle in object units,
/// whole numbers so that no pixel centre lies on an edge.
constexpr Point kTriangle[3] = {{2, 1}, {62, 6}, {22, 31}};
constexpr Point kGradientPlace{4, 4};
constexpr Size kGradientSize{64, 32};
constexpr Point kFillPlace{66, 34};
constexpr Size kFillSize{6, 6};

/// A gradient through a stored graphic's mask, then a plain fill, on both drawing paths.
class GraphicPictureTest : public ScaleOnePictureTest {
 protected:
  struct Aligned {
    Reference<const Detail::Layer> layer;
    Reference<GLX::Object> object;
    Reference<Vantor::Object> state;
  };

  /// The layer of text over a new object of size holding graphic (when given) under the empty key, after its
  /// align pass.
  Aligned Align(const char* text, Size size, System::Graphic* graphic = nullptr) {
    Aligned aligned{MakeLayer(text, *mStyle), Reference<GLX::Object>(new (Heap{}) GLX::Object()),
                    Reference<Vantor::Object>(Vantor::Detail::gNullObject)};
    aligned.object->SetSize(size);
    if (graphic) Data::Detail::Setter<System::Graphic>::Set(*aligned.object, Key32(), *graphic);
    if (aligned.layer->NeedsState()) {
      aligned.state = &aligned.layer->CreateState(*aligned.object);
      float overdraw = 0;
      aligned.layer->OnAlign(*aligned.object, aligned.state, overdraw);
    }
    return aligned;
  }

  static void DrawAt(const Aligned& aligned, Point place, Size size) {
    Core::Matrix matrix;
    matrix.offset = place;
    aligned.layer->OnDraw(matrix, size, *aligned.state, false);
  }
};

TEST_P(GraphicPictureTest, AGradientShowsOnlyThroughItsMaskAndLaterDrawingIsNotMasked) {
  const Reference<System::Graphic> mask(mLibrary->CreateTriangle(kTriangle[0], kTriangle[1], kTriangle[2]));
  const Aligned gradient = Align("Graphic(from: 0; to: 255)", kGradientSize, mask.Get());
  const Aligned fill = Align("Fill(colour: 255)", kFillSize);

  const Picture drawn = mDrawing->Draw(72, 40, {0, 0, 0, 1}, [&](System::Canvas&) {
    DrawAt(gradient, kGradientPlace, kGradientSize);
    DrawAt(fill, kFillPlace, kFillSize);
  });
  const Picture reference = System::Common::Testing::ReadPPM(KERF_LAYERS_TEST_DATA "/GraphicMaskPicture.ppm");
  ASSERT_EQ(reference.width, 72) << "the reference picture is missing";
  const std::vector<std::string> differences = Differences(drawn, reference, kTolerance);
  EXPECT_TRUE(differences.empty()) << Lines(differences);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, GraphicPictureTest, ::testing::Bool(), PathName);

}  // namespace
}  // namespace Vantor::GLX::Testing
