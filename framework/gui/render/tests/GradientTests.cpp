/*
 * Checks that AddGradient appends six coloured points, the two triangles of a box, with one colour
 * on each of two opposite edges. One test fixes positions and colours for both axes; the other
 * takes the corner form as the reference for the rectangle form.
 */
#include "framework/gui/render/Gradient.h"

#include "framework/gui/render/tests/GeometryTesting.h"

namespace Vantor::GLX::Testing {
namespace {

bool Same(const Colour& a, const Colour& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

TEST(Gradient, FromAndToGoOnOppositeEdgesOfTheAxis) {
  const Colour from{1, 0, 0, 1};
  const Colour to{0, 0.5f, 1, 0.25f};
  const std::vector<Point> corners = {{2, 3}, {2, 13}, {22, 3}, {22, 3}, {22, 13}, {2, 13}};
  for (const bool vertical : {false, true}) {
    Array<System::ColouredPoint> out;
    // This point is there beforehand to show that the gradient is appended: the array ends with 1
    // + 6 = 7 points, and the new ones are read from index 1.
    out.Append(System::ColouredPoint(Point{-1, -1}, Colour{}));
    Detail::AddGradient(out, from, to, 2, 3, 22, 13, vertical);
    ASSERT_EQ(out.GetSize(), 7u);
    for (unsigned int i = 0; i < 6; ++i) {
      const Point p = out[1 + i].Get<0>();
      EXPECT_EQ(p, corners[i]) << i;
      // Horizontal: from on the left edge; vertical: from on the top edge.
      const bool atFrom = vertical ? p.y == 3 : p.x == 2;
      EXPECT_TRUE(Same(out[1 + i].Get<1>(), atFrom ? from : to)) << vertical << " " << i;
    }
  }
}

TEST(Gradient, TheRectFormSpansTheRect) {
  const Colour from{0.1f, 0.2f, 0.3f, 0.4f};
  const Colour to{0.9f, 0.8f, 0.7f, 0.6f};
  Array<System::ColouredPoint> byRect;
  Array<System::ColouredPoint> byCorners;
  Detail::AddGradient(byRect, from, to, Rect{5, 6, 10, 20}, true);
  // The rectangle holds a width and height, so its far corner is 5 + 10 = 15 and 6 + 20 = 26.
  Detail::AddGradient(byCorners, from, to, 5, 6, 15, 26, true);
  ASSERT_EQ(byRect.GetSize(), 6u);
  EXPECT_EQ(byRect.GetCapacity(), 6u) << "reserved exactly";
  for (unsigned int i = 0; i < 6; ++i) {
    EXPECT_EQ(byRect[i].Get<0>(), byCorners[i].Get<0>());
    EXPECT_TRUE(Same(byRect[i].Get<1>(), byCorners[i].Get<1>()));
  }
}

}  // namespace
}  // namespace Vantor::GLX::Testing
