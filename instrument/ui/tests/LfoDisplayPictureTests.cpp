#include "instrument/ui/LfoDisplay.h"

#include "audio/network/ParamProperties.h"
#include "instrument/ui/tests/CurvePictureTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// The LFO's sine (shape 0.5) stroked by the OpenGL renderer under Xvfb, read
// back and compared with the parabolic sine 2 tri - tri |tri|: every pixel on
// the curve is lit, every pixel well away from the stroke stays dark.

namespace Plexa {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Reference;
using Vantor::System::Common::Testing::Picture;

constexpr int kWidth = 200, kHeight = 100;
/// Half the default 3-pixel stroke and a pixel and a half of rasterising slack.
constexpr float kClearPixels = 3.0f;

/// The shape-0.5 curve at x (one cycle per unit), 0..1.
float Sine(float x) {
  const float u = x + 0.75f;
  const float tri = std::fabs(u - std::floor(u) - 0.5f) * 4 - 1;
  return (2 * tri - tri * std::fabs(tri)) * 0.5f + 0.5f;
}

class LfoDisplayPictureTest : public Testing::CurvePictureTest {
 protected:
  void TearDown() override {
    mCurve = nullptr;
    CurvePictureTest::TearDown();
  }

  Picture Draw(float shape) {
    mComponent = new (Vantor::Heap{}) Nodal::Param::Component(mAccess, Vantor::Key32("Lfo"));
    Reference<Nodal::Param::Allocation> allocation(new (Vantor::Heap{}) Nodal::Param::Allocation(2));
    const float cells[2] = {shape, 0.0f};
    for (unsigned int i = 0; i < 2; ++i)
      allocation->AddParam(mAccess, 1, Vantor::Key32(i ? "Phase" : "Shape"),
                           *new (Vantor::Heap{}) Nodal::Param::Properties(L"Lfo", 0.0f, 1.0f, 0.0f, cells[i],
                                                                          *Nodal::kAsReal, 1));
    mComponent->Populate(mAccess, *allocation);
    mDisplay = new (Vantor::Heap{}) Display();
    mCurve = LfoDisplay::Create(LfoDisplay::kParameterSet).Get();
    mDisplay->SetContent(*mCurve);
    mCurve->Connect(*mComponent, 0);
    return DrawCurve(*mCurve, kWidth, kHeight, 1);
  }

  Reference<LfoDisplay, false> mCurve;
};

TEST_P(LfoDisplayPictureTest, TheSineIsStrokedAlongItsLevelsAndNowhereElse) {
  const Picture picture = Draw(0.5f);
  ASSERT_EQ(picture.width, kWidth);
  unsigned int checked = 0;
  for (int x = 1; x < kWidth - 1; ++x) {
    const float at = (static_cast<float>(x) + 0.5f) / kWidth, d = 1.5f / kWidth;
    const float low = std::min({Sine(at - d), Sine(at), Sine(at + d)}) * kHeight;
    const float high = std::max({Sine(at - d), Sine(at), Sine(at + d)}) * kHeight;
    const int on = std::clamp(static_cast<int>(kHeight - Sine(at) * kHeight), 0, kHeight - 1);
    EXPECT_GT(picture.At(x, on)[0], 128) << "(" << x << ", " << on << ") on the curve";
    for (int y = 0; y < kHeight; ++y) {
      const float up = kHeight - (static_cast<float>(y) + 0.5f);
      if (up > low - kClearPixels && up < high + kClearPixels) continue;
      EXPECT_LT(picture.At(x, y)[0], 128) << "(" << x << ", " << y << ") away from the curve";
      ++checked;
    }
  }
  EXPECT_GT(checked, static_cast<unsigned int>(kWidth * kHeight * 3 / 4));
}

INSTANTIATE_TEST_SUITE_P(Paths, LfoDisplayPictureTest, ::testing::Bool(), GLX::Testing::PathName);

}  // namespace
}  // namespace Plexa
