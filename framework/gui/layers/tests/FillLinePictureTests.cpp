/*
 * Draws fill and line layers from their text onto small canvases and compares the pixels read back
 * with values worked out in the tests themselves. Each test runs once per value of the suite's
 * boolean parameter and allows one level of rounding per channel.
 */
#include "framework/gui/layers/tests/LayerPictureTest.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/testing/picture/PictureRenderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

/// Edges may round a level either way on llvmpipe.
constexpr int kTolerance = 1;

/// Fills and lines on both drawing paths, at display scale 1.
class FillLinePictureTest : public ScaleOnePictureTest {};

TEST_P(FillLinePictureTest, ATranslucentRoundedFillShowsOneEvenTone) {
  const Picture drawn = DrawLayer("Fill(corner: 2; colour: 255,128)", {40, 20}, {10, 10}, 64, 40);
  ASSERT_EQ(drawn.width, 64) << "the canvas could not be read";
  // Inside, away from the corners' curves, every pixel is the colour blended once; outside stays black.
  std::vector<std::string> wrong;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool inside = x >= 10 && x < 50 && y >= 10 && y < 30;
      // Neither range has an outer bound, so the canvas areas beyond the corners, (0, 0) among
      // them, are skipped too.
      const bool corner = (x < 12 || x >= 48) && (y < 12 || y >= 28);
      if (corner) continue;
      const int expected = inside ? 128 : 0;
      for (int level : drawn.At(x, y))
        if (level < expected - kTolerance || level > expected + kTolerance) {
          wrong.push_back("(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(level));
          break;
        }
    }
  // The message is built only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " pixels, the first " << wrong.front();
}

TEST_P(FillLinePictureTest, ADottedHorizontalHairlineLightsEverySecondPixelOfTheTopRow) {
  const Picture drawn = DrawLayer("Line(axis: y; dotted: true; colour: 255)", {64, 4}, {0, 0}, 64, 4);
  // Even columns 0 to 62 are lit, 32 pixels in all, and rows 1 to 3 must stay black.
  const Picture reference = Expected(64, 4, [](int x, int y) { return y == 0 && x % 2 == 0 ? 255 : 0; });
  const std::vector<std::string> differences = Differences(drawn, reference, kTolerance);
  EXPECT_TRUE(differences.empty()) << Lines(differences);
}

TEST_P(FillLinePictureTest, AFarBarLightsTheLastColumnsOfItsWidth) {
  const Picture drawn = DrawLayer("Line(position: far; width: 3; colour: 255)", {20, 10}, {0, 0}, 32, 16);
  // The bar ends at the layer's right edge: 20 - 3 = 17, so columns 17 to 19. The canvas is larger
  // than the layer to show any spill.
  const Picture reference = Expected(32, 16, [](int x, int y) { return x >= 17 && x <= 19 && y < 10 ? 255 : 0; });
  const std::vector<std::string> differences = Differences(drawn, reference, kTolerance);
  EXPECT_TRUE(differences.empty()) << Lines(differences);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, FillLinePictureTest, ::testing::Bool(), PathName);

}  // namespace
}  // namespace Vantor::GLX::Testing
