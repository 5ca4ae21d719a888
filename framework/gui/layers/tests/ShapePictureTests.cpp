/*
 * Draws one layer per test on a small canvas, reads the pixels back and holds them against levels
 * computed in the test itself. The gradient along x and the border are compared pixel by pixel
 * with a picture built by Expected, while the rounded gradient and the disc are sampled at chosen
 * points. Every test runs twice, once for each value of the Bool parameter.
 */
#include "framework/gui/layers/tests/LayerPictureTest.h"
#include "framework/gui/library/Library.h"
#include "framework/testing/picture/PictureRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

/// Interpolated and edge levels may round either way on llvmpipe.
constexpr int kTolerance = 1;

/// Borders, circles and gradients on both drawing paths, at display scale 1.
class ShapePictureTest : public ScaleOnePictureTest {};

// Column 0 expects lround(0.498) = 0 and column 255 lround(254.502) = 255.
TEST_P(ShapePictureTest, AHorizontalGradientRisesOneLevelAPixel) {
  const Picture drawn = DrawLayer("Gradient(from: 0; to: 255)", {256, 1}, {0, 0}, 256, 1);
  // Each pixel shows the colour at its centre.
  const Picture reference =
      Expected(256, 1, [](int x, int) { return static_cast<int>(std::lround((x + 0.5) * 255 / 256)); });
  const std::vector<std::string> differences = Differences(drawn, reference, kTolerance);
  EXPECT_TRUE(differences.empty()) << Lines(differences);
}

TEST_P(ShapePictureTest, ARoundedVerticalGradientRisesDownwards) {
  const Picture drawn = DrawLayer("Gradient(axis: y; corner: 2; from: 0; to: 255)", {8, 64}, {0, 0}, 8, 64);
  ASSERT_EQ(drawn.height, 64) << "the canvas could not be read";
  // Down the middle column, away from the rounded corners.
  std::vector<std::string> wrong;
  // Row 4 expects 18 and row 59 expects 237.
  for (int y = 4; y < 60; ++y) {
    const int expected = static_cast<int>(std::lround((y + 0.5) * 255 / 64));
    for (int level : drawn.At(4, y))
      if (std::abs(level - expected) > kTolerance) wrong.push_back(std::to_string(y) + ": " + std::to_string(level));
  }
  // The message is evaluated on failure alone, so front() is not called on an empty list.
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " levels, the first " << wrong.front();
}

TEST_P(ShapePictureTest, ABorderLightsTheEdgePixelsOfTheObject) {
  const Picture drawn = DrawLayer("Border(colour: 255)", {20, 10}, {2, 2}, 24, 14);
  const Picture reference = Expected(24, 14, [](int x, int y) {
    // The object covers columns 2 to 21 and rows 2 to 11; edge alone would also match points
    // outside it, such as (2, 0).
    const bool inside = x >= 2 && x < 22 && y >= 2 && y < 12;
    const bool edge = x == 2 || x == 21 || y == 2 || y == 11;
    return inside && edge ? 255 : 0;
  });
  const std::vector<std::string> differences = Differences(drawn, reference, kTolerance);
  EXPECT_TRUE(differences.empty()) << Lines(differences);
}

TEST_P(ShapePictureTest, ADiscFillsItsCentreAndLeavesTheCornersAlone) {
  // Pixel (1, 1) lies about 12 from the centre, beyond the radius of 10; (10, 1) lies about 8.5
  // away.
  const Picture drawn = DrawLayer("CircleFill(colour: 255)", {20, 20}, {0, 0}, 20, 20);
  ASSERT_EQ(drawn.width, 20) << "the canvas could not be read";
  for (int c : drawn.At(10, 10)) EXPECT_EQ(c, 255);
  for (int c : drawn.At(1, 1)) EXPECT_EQ(c, 0);
  for (int c : drawn.At(18, 18)) EXPECT_EQ(c, 0);
  for (int c : drawn.At(10, 1)) EXPECT_EQ(c, 255) << "the disc reaches the top edge";
}

INSTANTIATE_TEST_SUITE_P(BothPaths, ShapePictureTest, ::testing::Bool(), PathName);

}  // namespace
}  // namespace Vantor::GLX::Testing
