#pragma once

#include "framework/core/Reference.h"
#include "framework/system/Renderer.h"

#include <vector>

namespace Vantor::System::Common::Testing::Scene {

// The scene the drawing tests draw, on a canvas of 64 × 48 at density 1, y down from the top of a window
// (from the first row of a bitmap), over a blue background:
//
//   what                                   where                        colour
//   triangle list: a rectangle, a triangle (4, 4)-(16, 14), (18, 4)...   white
//   triangle strip: the unit square        placed at (34, 4), 26 × 10   green
//   coloured list, at opacity 0.5          (4, 18)-(60, 30)             red on the left, green on the right
//   point list                             8 points on row 34, x 4...   red
//   dotted line, 20 pixels long            row 40, x 4 to 23            white
//   empty list                             -                            white
inline constexpr Size<int> kSceneSize{64, 48};
inline constexpr Colour kBackground{0, 0, 1, 1};
inline constexpr Colour kWhite{1, 1, 1, 1};
inline constexpr Colour kGreen{0, 1, 0, 1};
inline constexpr Colour kRed{1, 0, 0, 1};
inline constexpr int kDottedRow = 40;
inline constexpr int kDottedStart = 4;
inline constexpr int kDottedLength = 20;
inline constexpr int kPointRow = 34;

/// A list of the scene and how it is drawn.
struct Drawn {
  Reference<Graphic, false> list;
  Transform transform;
  Colour colour;
};

inline std::vector<Drawn> MakeScene(Renderer& renderer) {
  std::vector<Drawn> scene;
  const Point<float> triangles[] = {{4, 4}, {16, 4}, {4, 14}, {16, 4}, {16, 14}, {4, 14}, {18, 4}, {30, 4}, {18, 14}};
  scene.push_back({&renderer.CreatePrimitives(kPrimitiveTriangles, {triangles, 9}, 0, 1), Transform{}, kWhite});
  const Point<float> strip[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  scene.push_back(
      {&renderer.CreatePrimitives(kPrimitiveTriangleStrip, {strip, 4}, 0, 1), Transform{34, 4, 26, 10, 0, 1}, kGreen});
  const ColouredPoint gradient[] = {
      ColouredPoint(Point<float>{4, 18}, kRed),    ColouredPoint(Point<float>{60, 18}, kGreen),
      ColouredPoint(Point<float>{4, 30}, kRed),    ColouredPoint(Point<float>{60, 18}, kGreen),
      ColouredPoint(Point<float>{60, 30}, kGreen), ColouredPoint(Point<float>{4, 30}, kRed)};
  scene.push_back(
      {&renderer.CreatePrimitives(kPrimitiveTriangles, {gradient, 6}, 0, 1), Transform{0, 0, 1, 1, 0, 0.5f}, kWhite});
  Point<float> points[8];
  for (unsigned int i = 0; i < 8; ++i) points[i] = {4.5f + 2.0f * static_cast<float>(i), kPointRow + 0.5f};
  scene.push_back({&renderer.CreatePrimitives(kPrimitivePoints, {points, 8}, 0, 1), Transform{}, kRed});
  const Point<float> line[] = {{kDottedStart, kDottedRow + 0.5f}, {kDottedStart + kDottedLength, kDottedRow + 0.5f}};
  scene.push_back({&renderer.CreatePrimitives(kPrimitiveLines, {line, 2}, 2, 1), Transform{}, kWhite});
  scene.push_back({&renderer.CreatePrimitives(kPrimitiveTriangles, {triangles, 0}, 0, 1), Transform{}, kWhite});
  return scene;
}

}  // namespace Vantor::System::Common::Testing::Scene
