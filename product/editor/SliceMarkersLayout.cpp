#include "product/editor/SliceMarkersPrivate.h"

#include <cmath>

// One layout pass over the slice map, in content units (frames across).
// For each slice, at x = its start on the pixel grid:
//
//   piece          from                    to                   into
//   -------------  ----------------------  -------------------  ----------
//   gap strip      (x - sx, 0)             (x + 2 sx, V)        gradients
//   start line     (x + sx / 2, 0)         (x + sx / 2, V)      startLines
//   own end (0x10) the gap strip and a line at its end x        gradients, endLines
//   handle         (x, V - 6 sy), (x, V)   (x + 6 sx, V)        handles
//   shift (8)      (x, 16 sy)              (xs, 20 sy)          shiftBars
//
// V is the height of the view's visible range, so lines and handles stay on
// screen whatever the vertical zoom.

namespace Kerf::SliceMarkersPrivate {

namespace {

using Vantor::System::ColouredPoint;
using Point = Vantor::System::Point<float>;

/// Pixels: the handle's legs.
constexpr float kHandlePixels = 6.0f;
/// Pixels from the top: the shift bar and its height.
constexpr float kShiftBarTop = 16.0f;
constexpr float kShiftBarHeight = 4.0f;
/// Primitive options: anti-aliased lines.
constexpr unsigned char kPlain = 0;
constexpr unsigned char kSmooth = 2;

void PushRect(Workspace::Points& out, float x, float y, float width, float height) {
  const Point a{x, y}, b{x + width, y}, c{x + width, y + height}, d{x, y + height};
  for (const Point& point : {a, b, c, a, c, d}) Push(out, point);
}

void PushGap(Workspace::ColouredPoints& out, float x, float sx, float height) {
  const Vantor::System::Colour top = kGapFrom.ToColour(), bottom = kGapTo.ToColour();
  const float x0 = x - sx, x1 = x + 2.0f * sx;
  const ColouredPoint a(Point{x0, 0.0f}, top), b(Point{x1, 0.0f}, top), c(Point{x1, height}, bottom),
      d(Point{x0, height}, bottom);
  for (const ColouredPoint& point : {a, b, c, a, c, d}) Push(out, point);
}

void PushLine(Workspace::Points& out, float x, float height) {
  Push(out, Point{x, 0.0f});
  Push(out, Point{x, height});
}

float OnGrid(double frames, float sx) { return static_cast<float>(std::floor(frames / sx)) * sx; }

void AddSlice(Workspace& workspace, const Engine::Slice& slice, const Frame& frame, bool& shifted) {
  const float sx = frame.sx, sy = frame.sy, v = frame.visible;
  const float x = OnGrid(slice.start, sx);
  PushGap(workspace.gradients, x, sx, v);
  PushLine(workspace.startLines, x + 0.5f * sx, v);
  if ((slice.flags & Engine::Slice::kOwnLength) != 0) {
    const float xe = OnGrid(static_cast<double>(slice.start) + slice.length, sx);
    PushGap(workspace.gradients, xe, sx, v);
    PushLine(workspace.endLines, xe + 0.5f * sx, v);
  }
  for (const Point& point : {Point{x, v - kHandlePixels * sy}, Point{x, v}, Point{x + kHandlePixels * sx, v}})
    Push(workspace.handles, point);
  if ((slice.flags & Engine::Slice::kShifted) != 0) {
    const float xs = static_cast<float>(std::nearbyint((static_cast<double>(slice.start) + slice.shift) / sx)) * sx;
    PushRect(workspace.shiftBars, x, kShiftBarTop * sy, xs - x, kShiftBarHeight * sy);
    shifted = true;
  }
}

template <class Array>
void Mirror(Array& points, float height) {
  for (auto& point : points) {
    if constexpr (requires { point.y; })
      point.y = height - point.y;
    else
      point.template Get<0>().y = height - point.template Get<0>().y;
  }
}

void Mirror(Workspace& workspace, float height) {
  Mirror(workspace.handles, height);
  Mirror(workspace.shiftBars, height);
  Mirror(workspace.startLines, height);
  Mirror(workspace.endLines, height);
  Mirror(workspace.gradients, height);
}

}  // namespace

void Layout(Geometry& geometry, Workspace& workspace, Vantor::System::Renderer& renderer, const Engine::SliceMap& map,
            const Frame& frame) {
  using Vantor::System::kPrimitiveLines;
  using Vantor::System::kPrimitiveTriangles;
  workspace.Clear();
  const float sx = frame.sx, sy = frame.sy;
  geometry.strip = {0.0f, frame.height - kStripPixels * sy, frame.width, kStripPixels * sy};
  geometry.hasShiftBar = false;
  for (const auto& entry : map.slices) AddSlice(workspace, entry.value, frame, geometry.hasShiftBar);

  const float px = OnGrid(frame.previewX, sx) + 0.5f * sx;
  Point preview[2] = {{px, 2.5f * sy}, {px, frame.visible - 1.5f * sy}};
  if (frame.flipped) {
    Mirror(workspace, frame.visible);
    for (Point& point : preview) point.y = frame.visible - point.y;
    geometry.strip.y = 0.0f;
  }
  Vantor::Reference<Vantor::System::Graphic>* graphics = geometry.graphics;
  graphics[Geometry::kHandles] =
      renderer.CreatePrimitives(kPrimitiveTriangles, workspace.handles.GetView(), kPlain, 1.0f);
  graphics[Geometry::kShiftBars] =
      renderer.CreatePrimitives(kPrimitiveTriangles, workspace.shiftBars.GetView(), kPlain, 1.0f);
  graphics[Geometry::kGradients] =
      renderer.CreatePrimitives(kPrimitiveTriangles, workspace.gradients.GetView(), kPlain, 1.0f);
  graphics[Geometry::kStartLines] =
      renderer.CreatePrimitives(kPrimitiveLines, workspace.startLines.GetView(), kPlain, 1.0f);
  graphics[Geometry::kStartLinesSmooth] =
      renderer.CreatePrimitives(kPrimitiveLines, workspace.startLines.GetView(), kSmooth, 1.0f);
  graphics[Geometry::kEndLines] =
      renderer.CreatePrimitives(kPrimitiveLines, workspace.endLines.GetView(), kSmooth, 1.0f);
  graphics[Geometry::kPreview] = renderer.CreatePrimitives(kPrimitiveLines, {preview, 2}, kPlain, 1.0f);
}

namespace {
Workspace* gWorkspace = nullptr;
}  // namespace

Vantor::Reference<Workspace> Workspace::Aquire() {
  if (gWorkspace == nullptr) gWorkspace = new (Vantor::Heap{}) Workspace();
  return Vantor::Reference<Workspace>(*gWorkspace);
}

Workspace::~Workspace() { gWorkspace = nullptr; }

void Workspace::Clear() noexcept {
  handles.Clear();
  shiftBars.Clear();
  startLines.Clear();
  endLines.Clear();
  gradients.Clear();
}

}  // namespace Kerf::SliceMarkersPrivate
