/*
 * Draws a small bar graph through the picture renderer and compares the pixels with a picture
 * computed from the expected geometry. Measure and align run outside the drawing callback, and
 * just the draw pass runs inside it. The same test runs for both values of its parameter.
 */
#include "framework/core/Dynamic.h"
#include "framework/gui/layers/BarGraphLayer.h"
#include "framework/gui/layers/tests/LayerPictureTest.h"
#include "framework/testing/picture/PictureRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

/// Bar graphs on both drawing paths, at display scale 1, measured, aligned
/// and drawn as the stateful renderer runs them.
class BarGraphPictureTest : public ScaleOnePictureTest {};

// The object of 12 x 8 sits at 2,2 in a picture of 16 x 12, so a margin shows anything drawn
// outside it.
TEST_P(BarGraphPictureTest, BarsRiseOverTheirSlotsFromTheBottomEdge) {
  const Reference<const Detail::Layer> layer = MakeLayer("BarGraph(colour: 255; bg-colour: 64)", *mStyle);
  const Reference<GLX::Object> object(new (Heap{}) GLX::Object());
  object->SetSize({12, 8});
  Detail::BarGraphLayer::Values& values = *new (Heap{}) Detail::BarGraphLayer::Values();
  for (float bar : {0.5f, 1.0f, 0.25f}) values.GetValue().Append(bar);
  Data::Detail::Setter<Detail::BarGraphLayer::Values>::Set(*object, Key32(), values);
  Reference<Vantor::Object> state;
  Size natural{};
  bool remeasure = false;
  layer->OnAccommodate(*object, state, natural, remeasure);
  float unused = 0;
  layer->OnAlign(*object, state, unused);
  const Picture drawn = mDrawing->Draw(16, 12, {0, 0, 0, 1}, [&](System::Canvas&) {
    Core::Matrix matrix;
    matrix.offset = {2, 2};
    layer->OnDraw(matrix, object->GetSize(), *state, false);
  });
  // Slots 4 units apart and 3 wide; the bars 4, 8 and 2 high.
  const int tops[] = {4, 0, 6};
  // Twelve units for three bars make a pitch of 4, whose last column is the gap and stays black.
  // In the other columns the slot shows 64 above the bar's top and the bar 255 from there down:
  // 0.25 * 8 = 2 high, so its top is at 6.
  const Picture reference = Expected(16, 12, [&](int x, int y) {
    const int across = x - 2, down = y - 2;
    if (across < 0 || across >= 12 || down < 0 || down >= 8 || across % 4 == 3) return 0;
    return down >= tops[across / 4] ? 255 : 64;
  });
  const std::vector<std::string> differences = Differences(drawn, reference, 0);
  EXPECT_TRUE(differences.empty()) << Lines(differences);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, BarGraphPictureTest, ::testing::Bool(), PathName);

}  // namespace
}  // namespace Vantor::GLX::Testing
