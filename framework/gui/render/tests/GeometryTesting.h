#pragma once

#include "framework/core/Array.h"
#include "framework/gui/render/Geometry.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/gui/render/tests/LogCapture.h"
#include "framework/gui/render/tests/RecordingRenderer.h"
#include "framework/system/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// What the geometry tests share: a fixture that sets the builders' state up
// as the GUI library does, with the recording renderer, and takes it down
// again; area and nearness helpers.

namespace Vantor::GLX::Testing {

inline System::Renderer& NullRenderer() { return *Vantor::Detail::NullInstance<System::Renderer>::instance; }

/// The builders' state as the GUI library sets it up: the recording renderer,
/// density 1 and fresh workspaces; taken down after each test.
class GeometryTest : public ::testing::Test {
 protected:
  void SetUp() override { UseDensity(1); }
  void TearDown() override {
    Detail::InitGeometry(NullRenderer(), 1);
    Detail::DestroyWorkspaces();
  }
  /// Starts again at maxDensity (as a new library would).
  void UseDensity(unsigned int maxDensity) {
    Detail::DestroyWorkspaces();
    Detail::InitGeometry(renderer, maxDensity);
    Detail::CreateWorkspaces();
  }

  RecordingRenderer renderer;
};

inline std::vector<Point> PointsOf(const Array<Point>& points) { return {points.begin(), points.end()}; }

/// Twice the signed area of the triangle abc: positive when it turns the
/// positive way (clockwise on the y-down screen).
inline float Cross(Point a, Point b, Point c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

/// The area covered by a triangle list, each triangle counted whatever its
/// orientation.
inline double TriangleArea(const std::vector<Point>& points) {
  double area = 0;
  for (std::size_t i = 0; i + 2 < points.size(); i += 3)
    area += std::fabs(static_cast<double>(Cross(points[i], points[i + 1], points[i + 2]))) / 2;
  return area;
}

/// The polygon's signed area by the shoelace formula.
inline double ShoelaceArea(const std::vector<Point>& polygon) {
  double area = 0;
  for (std::size_t i = 0, previous = polygon.size() - 1; i < polygon.size(); previous = i++)
    area += static_cast<double>(polygon[previous].x) * polygon[i].y - static_cast<double>(polygon[i].x) * polygon[previous].y;
  return area / 2;
}

inline bool Near(Point a, Point b, float tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

inline bool AllFinite(const std::vector<Point>& points) {
  for (const Point& p : points)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  return true;
}

/// Whether some point of the list lies within tolerance of p.
inline bool HasPointNear(const std::vector<Point>& points, Point p, float tolerance) {
  for (const Point& q : points)
    if (Near(q, p, tolerance)) return true;
  return false;
}

inline ::testing::AssertionResult PointsNear(const std::vector<Point>& actual, const std::vector<Point>& expected,
                                             float tolerance) {
  if (actual.size() != expected.size())
    return ::testing::AssertionFailure() << actual.size() << " points, not " << expected.size();
  for (std::size_t i = 0; i < actual.size(); ++i)
    if (!Near(actual[i], expected[i], tolerance))
      return ::testing::AssertionFailure() << "point " << i << " is (" << actual[i].x << ", " << actual[i].y
                                           << "), not (" << expected[i].x << ", " << expected[i].y << ")";
  return ::testing::AssertionSuccess();
}

/// QUAD(xa, ya, xb, yb) written out: the fixed order of a box's two triangles.
inline std::vector<Point> Quad(float xa, float ya, float xb, float yb) {
  return {{xa, ya}, {xa, yb}, {xb, ya}, {xb, ya}, {xb, yb}, {xa, yb}};
}

inline std::vector<Point> Concat(std::initializer_list<std::vector<Point>> parts) {
  std::vector<Point> all;
  for (const std::vector<Point>& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace Vantor::GLX::Testing
