#include "instrument/ui/EnvelopeDisplay.h"

#include "audio/network/ParamProperties.h"
#include "instrument/ui/tests/CurvePictureTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

// An attack-hold-decay-sustain-release envelope drawn by the OpenGL renderer
// under Xvfb, read back and compared with the levels the stage times and the
// sustain give, away from the curve's edge by a pixel and a half.

namespace Plexa {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Reference;
using Vantor::System::Common::Testing::Picture;

constexpr int kWidth = 240, kHeight = 80;
/// How far from the drawn edge, in pixels, a pixel may go either way.
constexpr float kEdgePixels = 1.5f;

float Ms(float v) { return v * v * v * v * 10000.0f; }

/// The stage values and the level they make at t milliseconds.
struct Envelope {
  float attack, hold, decay, sustain, release;

  float Level(float t) const {
    const float a = Ms(attack), x1 = a + Ms(hold), x2 = x1 + Ms(decay), end = x2 + Ms(release);
    if (t < 0 || t > end) return 0;
    if (t < a) return t / a;
    if (t <= x1) return 1;
    if (t <= x2) return sustain + (1 - sustain) * std::pow(1 - (t - x1) / Ms(decay), 4.0f);
    return sustain * std::pow(1 - (t - x2) / Ms(release), 4.0f);
  }
};

class EnvelopeDisplayPictureTest : public Testing::CurvePictureTest {
 protected:
  void TearDown() override {
    mEnvelope = nullptr;
    CurvePictureTest::TearDown();
  }

  /// The envelope of values shown over range milliseconds, drawn white on black.
  Picture Draw(const Envelope& values, float range) {
    mComponent = new (Vantor::Heap{}) Nodal::Param::Component(mAccess, Vantor::Key32("Params"));
    Reference<Nodal::Param::Allocation> allocation(new (Vantor::Heap{}) Nodal::Param::Allocation(5));
    const float cells[5] = {values.attack, values.hold, values.decay, values.sustain, values.release};
    for (unsigned int i = 0; i < 5; ++i)
      allocation->AddParam(mAccess, 1, Vantor::Key32(std::to_string(i).c_str()),
                           *new (Vantor::Heap{}) Nodal::Param::Properties(L"Stage", 0.0f, 1.0f, 0.01f, cells[i],
                                                                          *Nodal::kAsReal, 1));
    mComponent->Populate(mAccess, *allocation);

    mDisplay = new (Vantor::Heap{}) Display();
    mEnvelope = new (Vantor::Heap{}) EnvelopeDisplay();
    mDisplay->SetContent(*mEnvelope);
    mEnvelope->Connect(*mComponent, true, true, 0);
    return DrawCurve(*mEnvelope, kWidth, kHeight, range);
  }

  Reference<EnvelopeDisplay, false> mEnvelope;
};

TEST_P(EnvelopeDisplayPictureTest, TheFilledEnvelopeLightsEveryPixelBelowItsLevel) {
  const Envelope values{0.5f, 0.4f, 0.6f, 0.4f, 0.55f};
  // The whole envelope and its one-millisecond margin.
  const float range = Ms(0.5f) + 1 + (Ms(0.4f) + Ms(0.6f) + Ms(0.55f));
  const Picture picture = Draw(values, range);
  ASSERT_EQ(picture.width, kWidth);
  const float msPerPixel = range / kWidth;
  unsigned int lit = 0, checked = 0;
  for (int x = 0; x < kWidth; ++x) {
    const float t = (static_cast<float>(x) + 0.5f) * msPerPixel;
    const float d = kEdgePixels * msPerPixel;
    const float low = std::min({values.Level(t - d), values.Level(t), values.Level(t + d)}) * kHeight;
    const float high = std::max({values.Level(t - d), values.Level(t), values.Level(t + d)}) * kHeight;
    for (int y = 0; y < kHeight; ++y) {
      const float up = kHeight - (static_cast<float>(y) + 0.5f);  // pixels above the bottom
      const bool on = picture.At(x, y)[0] > 128;
      lit += on;
      if (up < low - kEdgePixels) {
        EXPECT_TRUE(on) << "(" << x << ", " << y << ") under the curve";
        ++checked;
      } else if (up > high + kEdgePixels) {
        EXPECT_FALSE(on) << "(" << x << ", " << y << ") above the curve";
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, static_cast<unsigned int>(kWidth * kHeight * 9 / 10));
  EXPECT_GT(lit, static_cast<unsigned int>(kWidth * kHeight / 5));
}

INSTANTIATE_TEST_SUITE_P(Paths, EnvelopeDisplayPictureTest, ::testing::Bool(), GLX::Testing::PathName);

}  // namespace
}  // namespace Plexa
