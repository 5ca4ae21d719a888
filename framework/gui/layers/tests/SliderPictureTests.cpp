#include "framework/gui/layers/SliderLayer.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/layers/tests/LayerPictureTest.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/testing/picture/PictureRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

/// Read-back channels may differ from the reference by this much: llvmpipe rounds the gradient's
/// interpolated colours its own way.
constexpr int kTolerance = 2;

/// One slider of the scene: its layer string, where it is drawn, its object's size and axis, its value.
struct PlacedSlider {
  const char* text;
  Point place;
  Size size;
  bool yAxis;
  float origin, value;
};

/// What tests/data/slider_picture.py draws by hand into SliderPicture.ppm.
const PlacedSlider kScene[] = {
    {"Slider(from: 255,0,0; to: 0,0,255; colour: 255)", {10, 4}, {100, 20}, false, 0, 0.5f},
    {"Slider(indent: 2; fill-colour: 0,255,0; colour: 255,255,0)", {10, 30}, {20, 40}, true, 0, 0.25f},
    {"Slider(fill-colour: 255,128,0; colour: 255,255,255,0)", {40, 34}, {80, 10}, false, 0.5f, 0.25f},
};

/// The scene on both drawing paths.
class SliderPictureTest : public LayerPictureTest {
 protected:
  /// The scene's sliders aligned and drawn, each at its place, as read back.
  Picture DrawScene() {
    struct Aligned {
      Reference<const Detail::Layer> layer;
      Reference<GLX::Object> object;
      Reference<Vantor::Object> state;
    };
    std::vector<Aligned> sliders;
    for (const PlacedSlider& slider : kScene) {
      Aligned aligned{MakeLayer(slider.text, *mStyle), Reference<GLX::Object>(new (Heap{}) GLX::Object()), {}};
      aligned.object->SetSize(slider.size);
      Detail::LayoutData& layout = aligned.object->GetLayoutData();
      layout.layout_flags = static_cast<unsigned char>((layout.layout_flags & ~1) | slider.yAxis);
      aligned.state = &aligned.layer->CreateState(*aligned.object);
      Value& value = *Data::Detail::Setter<Value>::Get(*aligned.object, Key32());
      value.normalisedOrigin = slider.origin;
      value.normalisedValue = slider.value;
      float unused = 0;
      aligned.layer->OnAlign(*aligned.object, aligned.state, unused);
      sliders.push_back(aligned);
    }
    return mDrawing->Draw(120, 80, {0, 0, 0, 1}, [&](System::Canvas&) {
      for (std::size_t i = 0; i < sliders.size(); ++i) {
        Core::Matrix matrix;
        matrix.offset = kScene[i].place;
        sliders[i].layer->OnDraw(matrix, kScene[i].size, *sliders[i].state, false);
      }
    });
  }

};

TEST_P(SliderPictureTest, BarsAndThumbsDrawAsTheReferencePicture) {
  const Picture drawn = DrawScene();
  const Picture reference = System::Common::Testing::ReadPPM(KERF_LAYERS_TEST_DATA "/SliderPicture.ppm");
  ASSERT_EQ(reference.width, 120) << "the reference picture is missing";
  const std::vector<std::string> differences = Differences(drawn, reference, kTolerance);
  EXPECT_TRUE(differences.empty()) << Lines(differences);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, SliderPictureTest, ::testing::Bool(), PathName);

}  // namespace
}  // namespace Vantor::GLX::Testing
