/*
 * Runs MakeRectOf over a table of object sizes, flags, alignments, sizes and indents, and compares
 * the four numbers of the returned rectangle with expected ones. The indent first cuts the object
 * down to an area, a given width or height then replaces that side of it, and the alignment places
 * the result within the area. A second test sets a flag above the low three and expects the same
 * placement as without it.
 */
#include "framework/gui/layers/MakeRect.h"

#include <gtest/gtest.h>

namespace Vantor::GLX::Detail {
namespace {

struct RectCase {
  const char* name;
  Size object;
  unsigned char flags;
  Alignment alignment;
  float width, height;
  Margin indent;
  Rect expected;
};

constexpr unsigned char kIndent = LayerProperties::kIndentGiven;
constexpr unsigned char kWidth = LayerProperties::kWidthGiven;
constexpr unsigned char kHeight = LayerProperties::kHeightGiven;

// In the last row the indent leaves an area from (4, 2) of 28 by 32, so a centred 10 by 6 lands at
// 4 + (28 - 10) / 2 = 13 and 2 + (32 - 6) / 2 = 15. Nothing is clamped: a width of 30 aligned
// right in an area of 16 starting at 2 begins at 2 + 16 - 30 = -12, and indents wider than the
// object give a negative width.
const RectCase kRectCases[] = {
    {"whole object", {50, 30}, 0, kAlignBottomRight, 5, 5, {3, 3, 3, 3}, {0, 0, 50, 30}},
    {"zero object", {0, 0}, 0, kAlignTopLeft, 0, 0, {}, {0, 0, 0, 0}},
    {"negative indent grows", {50, 30}, kIndent, kAlignTopLeft, 0, 0, {-1, 4, -1, 4}, {-1, 4, 52, 22}},
    {"indents past the width", {10, 10}, kIndent, kAlignTopLeft, 0, 0, {8, 0, 8, 0}, {8, 0, -6, 10}},
    {"square at bottom right", {100, 20}, kWidth | kHeight, kAlignBottomRight, 10, 10, {}, {90, 10, 10, 10}},
    {"width alone keeps full height", {100, 20}, kWidth, kAlignBottomRight, 10, 0, {}, {90, 0, 10, 20}},
    {"height alone centred", {100, 20}, kHeight, kAlignCentre, 0, 4, {}, {0, 8, 100, 4}},
    {"oversized width before the area", {20, 20}, kIndent | kWidth, kAlignRight, 30, 0, {2, 1, 2, 1},
     {-12, 1, 30, 18}},
    {"oversized width at the left overhangs", {20, 20}, kIndent | kWidth, kAlignLeft, 30, 0, {2, 1, 2, 1},
     {2, 1, 30, 18}},
    {"indent, size and right alignment", {100, 20}, kIndent | kWidth | kHeight, kAlignRight, 6, 6, {10, 3, 10, 3},
     {84, 7, 6, 6}},
    {"no alignment name sits top-left", {100, 20}, kIndent | kWidth | kHeight, kAlignTopLeft, 6, 6, {10, 3, 10, 3},
     {10, 3, 6, 6}},
    {"oversized height at the bottom", {20, 20}, kHeight, kAlignBottom, 0, 30, {}, {0, -10, 20, 30}},
    {"all three", {40, 40}, kIndent | kWidth | kHeight, kAlignCentre, 10, 6, {4, 2, 8, 6}, {13, 15, 10, 6}},
};

TEST(MakeRectTest, EachFlagCombinationPlacesTheRectangleOnItsAxes) {
  for (const RectCase& c : kRectCases) {
    LayerProperties properties;
    properties.flags = c.flags;
    properties.alignment = c.alignment;
    properties.width = c.width;
    properties.height = c.height;
    properties.indent = c.indent;
    const Rect rect = MakeRectOf(c.object, properties);
    EXPECT_FLOAT_EQ(rect.x, c.expected.x) << c.name;
    EXPECT_FLOAT_EQ(rect.y, c.expected.y) << c.name;
    EXPECT_FLOAT_EQ(rect.width, c.expected.width) << c.name;
    EXPECT_FLOAT_EQ(rect.height, c.expected.height) << c.name;
  }
}

TEST(MakeRectTest, FlagsAboveTheLowThreeDoNotChangeTheChoice) {
  LayerProperties properties;
  // The width flag must still be seen beside the colour flag: a width of 4 aligned right in 10
  // starts at 6.
  properties.flags = LayerProperties::kColourBound | kWidth;
  properties.alignment = kAlignRight;
  properties.width = 4;
  const Rect rect = MakeRectOf({10, 10}, properties);
  EXPECT_FLOAT_EQ(rect.x, 6);
  EXPECT_FLOAT_EQ(rect.width, 4);
}

}  // namespace
}  // namespace Vantor::GLX::Detail
