#include "framework/gui/layers/PotiLayer.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/layers/tests/LayerPictureTest.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Value.h"
#include "framework/gui/tree/Matrix.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace Vantor::GLX::Testing {
namespace {

class PotiPictureTest : public LayerPictureTest {
 protected:
  /// The knob of text at value over a 40 × 40 object at the canvas's corner, aligned and drawn.
  Picture DrawKnob(const char* text, float value) {
    const Reference<const Detail::Layer> layer = MakeLayer(text, *mStyle);
    const Reference<GLX::Object> object(new (Heap{}) GLX::Object());
    object->SetSize({40, 40});
    Reference<Value> held(new (Heap{}) Value());
    held->SetNormalised(value);
    Data::Detail::Setter<Value>::Set(*object, Key32(), *held);
    Reference<Vantor::Object> state(layer->CreateState(*object));
    float overdraw = 0;
    layer->OnAlign(*object, state, overdraw);
    return mDrawing->Draw(40, 40, {0, 0, 0, 1}, [&](System::Canvas&) {
      Core::Matrix matrix;
      layer->OnDraw(matrix, object->GetSize(), *state, false);
    });
  }
};

// Probes well inside each part: the ring of width 6 lies 14 to 20 units from the centre (20, 20); at value
// 0.5 the arc covers its left half up to the top, and the dot's box is (17.5, 7.5, 5, 5).
TEST_P(PotiPictureTest, TrackArcAndDotLandWhereTheirTurnsSay) {
  const Picture drawn = DrawKnob("Poti(width: 6; colour: 255,0,0; bg-colour: 0,0,255)", 0.5f);
  ASSERT_EQ(drawn.width, 40);
  using Rgb = std::array<int, 3>;
  const struct {
    int x, y;
    Rgb colour;
    const char* part;
  } probes[] = {
      {3, 20, {255, 0, 0}, "the arc at a quarter turn (left)"},
      {4, 27, {255, 0, 0}, "the arc near its start (turn 0.18)"},
      {36, 20, {0, 0, 255}, "the track alone at three quarters (right)"},
      {35, 27, {0, 0, 255}, "the track near its end (turn 0.82)"},
      {20, 37, {0, 0, 0}, "the gap at the bottom"},
      {8, 32, {0, 0, 0}, "the gap just before the start (turn 0.12)"},
      {20, 20, {0, 0, 0}, "the centre"},
      {20, 10, {255, 0, 0}, "the dot, in the arc colour"},
  };
  for (const auto& probe : probes) {
    SCOPED_TRACE(probe.part);
    EXPECT_EQ(drawn.At(probe.x, probe.y), probe.colour);
  }
}

TEST_P(PotiPictureTest, OnTheOriginTheDotTakesTheTrackColour) {
  const Picture drawn = DrawKnob("Poti(width: 6; colour: 255,0,0; bg-colour: 0,0,255)", 0);
  ASSERT_EQ(drawn.width, 40);
  // The dot's box is at turn 0.125: centre (12.93, 27.07), 5 across.
  EXPECT_EQ(drawn.At(13, 27), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(drawn.At(3, 20), (std::array<int, 3>{0, 0, 255})) << "no arc";
}

INSTANTIATE_TEST_SUITE_P(BothPaths, PotiPictureTest, ::testing::Bool(), PathName);

}  // namespace
}  // namespace Vantor::GLX::Testing
