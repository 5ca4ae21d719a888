#include "framework/core/Dynamic.h"
#include "framework/gui/layers/tests/LayerPictureTest.h"
#include "framework/gui/render/Image.h"
#include "framework/gui/render/PNG.h"
#include "framework/gui/render/tests/Bytes.h"
#include "framework/testing/picture/PictureRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

/// Images through the OpenGL renderer on both drawing paths, at display scale 1.
class ImageLayerPictureTest : public ScaleOnePictureTest {
 protected:
  /// A 64 x 64 opaque white image, decoded from a PNG by the renderer.
  static Reference<Detail::Image> WhiteImage() {
    const Array<unsigned char> png = Detail::EncodePNG({64, 64, 2, 1}, Bytes(std::string(64 * 64 * 4, '\xff')), false);
    return Detail::CreateImage(L"white-64.png", png.GetView(), 1);
  }
};

TEST_P(ImageLayerPictureTest, ACoverWithAnIndentStaysInsideItsBox) {
  const Reference<const Detail::Layer> layer =
      MakeLayer("Image(image: &pic; fit: cover; indent: 10; align: center)", *mStyle);
  const Reference<GLX::Object> object(new (Heap{}) GLX::Object());
  object->SetSize({100, 50});
  Data::Detail::Setter<Detail::Image>::Set(*object, "pic", *WhiteImage());
  Reference<Vantor::Object> state(layer->CreateState(*object));
  float unused = 0;
  layer->OnAlign(*object, state, unused);
  const Picture drawn = mDrawing->Draw(120, 70, {0, 0, 0, 1}, [&](System::Canvas& canvas) {
    Core::Matrix matrix;
    matrix.offset = {10, 10};
    matrix.canvas = &canvas;
    matrix.clip[2] = 120, matrix.clip[3] = 70;
    layer->OnDraw(matrix, object->GetSize(), *state, false);
  });
  // The box is (10, 10)-(90, 40) of the object; the image overhangs it by 25 above and below.
  const Picture reference =
      Expected(120, 70, [](int x, int y) { return x >= 20 && x < 100 && y >= 20 && y < 50 ? 255 : 0; });
  const std::vector<std::string> differences = Differences(drawn, reference, 0);
  EXPECT_TRUE(differences.empty()) << Lines(differences);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, ImageLayerPictureTest, ::testing::Bool(), PathName);

}  // namespace
}  // namespace Vantor::GLX::Testing
