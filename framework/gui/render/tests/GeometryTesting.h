#pragma once

#include "framework/core/Array.h"
#include "framework/gui/render/Geometry.h"
#include "framework/gui/tree/Log.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/system/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

// What the geometry tests share: a renderer that records the primitive lists
// it is asked for, a fixture that sets the builders' state up as the GUI
// library does and takes it down again, the GLX log caught, and area and
// nearness helpers.

namespace Vantor::GLX::Testing {

/// A graphic of the recording renderer; it draws nothing.
class RecordedGraphic final : public System::Graphic {
 public:
  void Render(const System::Transform&, const System::Colour&) const override {}
};

/// Records every CreatePrimitives call with plain points and answers each
/// with a graphic of its own (not heap-owned: it lives as long as the
/// renderer).
class RecordingRenderer final : public System::Renderer {
 public:
  struct Call {
    System::Primitive kind;
    const Point* data;
    std::vector<Point> points;
    unsigned char options;
    float lineWidth;
    const System::Graphic* graphic;
  };

  std::vector<Call> calls;

  Key32 GetType() const override { return Key32(0u); }
  Configuration GetConfiguration() const override { return Configuration(); }
  bool Status() const override { return true; }
  void BeginAccess() override {}
  void EndAccess() override {}
  System::Canvas& CreateCanvas(void*) override { return NullCanvas(); }
  System::Canvas& CreateBitmap(bool, bool) override { return NullCanvas(); }
  System::Graphic& CreatePrimitives(System::Primitive kind, const ArrayViewOfType<const Point>& points,
                                    unsigned char options, float lineWidth) override {
    System::Graphic& graphic = mGraphics.emplace_back();
    calls.push_back({kind, points.GetData(), std::vector<Point>(points.begin(), points.end()), options, lineWidth,
                     &graphic});
    return graphic;
  }
  System::Graphic& CreatePrimitives(System::Primitive, const ArrayViewOfType<const System::ColouredPoint>&,
                                    unsigned char, float) override {
    return *Vantor::Detail::NullInstance<System::Graphic>::instance;
  }
  void Clear(const Colour&) override {}
  void EnableBlend(bool) override {}
  void SetMask(const System::Graphic&, const System::Transform&, bool) override {}
  void ClearMask() override {}
  System::Canvas* GetCurrent() override { return nullptr; }
  System::Canvas& CreateBitmap(const System::BitmapInfo&, const unsigned char*, unsigned int, bool) override {
    return NullCanvas();
  }

 private:
  static System::Canvas& NullCanvas() { return *Vantor::Detail::NullInstance<System::Canvas>::instance; }

  std::deque<RecordedGraphic> mGraphics;
};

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

/// Catches the lines written to the GLX log while it lives.
class LogCapture {
 public:
  LogCapture() {
    Lines().clear();
    log.SetOutput(&Catch);
  }
  ~LogCapture() { log.SetOutput(&Debug::Namespace::Discard); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& GetLines() const { return Lines(); }

 private:
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  static void Catch(Key32, Debug::LogType, CStringView text) {
    Lines().emplace_back(text.GetData(), text.GetSize());
  }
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
