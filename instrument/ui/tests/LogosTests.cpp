/*
 * Checks the vertices of two emblems laid out in one fixed box, by computing them and reading the
 * numbers back. The wave case walks a line of points and tracks the extremes of y. The bar case
 * walks a flat vertex array in strides of one bar, carrying the last right edge along to compare
 * neighbours.
 */
#include "instrument/ui/Logos.h"

#include <gtest/gtest.h>

#include <algorithm>

// The two emblems' geometry in a box of 64 x 24.

namespace Plexa::Testing {
namespace {

constexpr Vantor::GLX::Size kBox{64, 24};

TEST(LogosTest, TheWaveSpansTheBoxWithItsStrokeInside) {
  const auto points = Detail::SamplerLogoPoints(kBox);
  EXPECT_EQ(points.front().x, 0.0f);
  EXPECT_EQ(points.back().x, kBox.width);
  float top = kBox.height;
  float bottom = 0;
  for (unsigned int i = 1; i < points.size(); ++i) {
    EXPECT_GT(points[i].x, points[i - 1].x) << i;
    top = std::min(top, points[i].y);
    bottom = std::max(bottom, points[i].y);
  }
  // The stroke is centred on its points, so they have to stop half a line width short of the top
  // and bottom edges.
  const float half = Detail::kWaveLineWidth / 2;
  EXPECT_NEAR(top, half, 1e-3f);
  EXPECT_NEAR(bottom, kBox.height - half, 1e-3f);
  EXPECT_NEAR(points.front().y, kBox.height / 2, 1e-4f) << "it starts on the middle line";
}

TEST(LogosTest, EightWhiteBarsRiseFromAnEighthToFullOpacity) {
  const auto points = Detail::ChronaLogoPoints(kBox);
  // Starting at -1 lets the first bar begin at x = 0 and still pass the strict comparison.
  float lastRight = -1;
  for (unsigned int bar = 0; bar < Detail::kLogoBars; ++bar) {
    float left = kBox.width, right = 0;
    for (unsigned int i = 0; i < Detail::kBarVertices; ++i) {
      const auto& vertex = points[bar * Detail::kBarVertices + i];
      const Vantor::System::Colour& colour = vertex.Get<1>();
      EXPECT_EQ(colour.red + colour.green + colour.blue, 3.0f);
      // Bar 3, for example, has an alpha of 4 / 8 = 0.5. Eighths are exact in a float, so plain
      // equality holds.
      EXPECT_EQ(colour.alpha, static_cast<float>(bar + 1) / 8) << bar;
      left = std::min(left, vertex.Get<0>().x);
      right = std::max(right, vertex.Get<0>().x);
      EXPECT_TRUE(vertex.Get<0>().y == 0 || vertex.Get<0>().y == kBox.height) << "full height";
    }
    EXPECT_GT(left, lastRight) << "bars apart, left to right";
    EXPECT_LE(right, kBox.width);
    lastRight = right;
  }
}

}  // namespace
}  // namespace Plexa::Testing
