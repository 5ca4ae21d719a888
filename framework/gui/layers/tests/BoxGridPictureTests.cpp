#include "framework/gui/layers/BoxGridLayer.h"

#include "framework/gui/layers/tests/LayerPictureTest.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/tree/Matrix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

class BoxGridPictureTest : public LayerPictureTest {
 protected:
  /// The grid of text over a width × height object at the canvas's corner,
  /// measured, aligned and drawn as its renderer runs the passes.
  Picture DrawGrid(const char* text, int width, int height) {
    const Reference<const Detail::Layer> layer = MakeLayer(text, *mStyle);
    const Reference<GLX::Object> object(new (Heap{}) GLX::Object());
    object->SetSize({static_cast<float>(width), static_cast<float>(height)});
    Reference<Vantor::Object> state(layer->CreateState(*object));
    Size needed{0, 0};
    bool flag = false;
    layer->OnAccommodate(*object, state, needed, flag);
    float overdraw = 0;
    layer->OnAlign(*object, state, overdraw);
    return mDrawing->Draw(width, height, {0, 0, 0, 1}, [&](System::Canvas&) {
      Core::Matrix matrix;
      layer->OnDraw(matrix, object->GetSize(), *state, false);
    });
  }
};

TEST_P(BoxGridPictureTest, ACellOfSixteenLightsColumnsAndRowsSixteenThirtyTwoAndFortyEightOnly) {
  const Picture drawn = DrawGrid("BoxGrid(cell: 16; colour: 255)", 64, 64);
  const Picture expected = Expected(64, 64, [](int x, int y) {
    const bool column = x == 16 || x == 32 || x == 48, row = y == 16 || y == 32 || y == 48;
    return column || row ? 255 : 0;
  });
  // Lines on pixel centres cover whole pixels: no tolerance.
  const std::vector<std::string> differences = Differences(drawn, expected, 0);
  EXPECT_TRUE(differences.empty()) << Lines(differences);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, BoxGridPictureTest, ::testing::Bool(), PathName);

}  // namespace
}  // namespace Vantor::GLX::Testing
