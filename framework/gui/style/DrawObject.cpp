/*
 * Keeps the clip edges in a draw matrix in step with the clip of its canvas, and fills an object
 * with one colour. NarrowClip cuts the kept clip down to the object's box and RestoreClip puts the
 * kept edges back; both write the matrix first, then hand it to the canvas.
 */
#include "framework/gui/style/DrawObject.h"

#include <limits>

namespace Vantor::GLX::Detail {

namespace {

// The upper bound is applied last and wins when the bounds cross: 5 between 10 and 8 gives 8.
std::int32_t Clamp(std::int32_t value, std::int32_t low, std::int32_t high) noexcept {
  value = value < low ? low : value;
  return value > high ? high : value;
}

/// right - left as the canvas takes it; kept in range when the edges lie
/// farther apart than 32 bits hold.
std::int32_t Extent(std::int32_t low, std::int32_t high) noexcept {
  const std::int64_t extent = static_cast<std::int64_t>(high) - low;
  if (extent > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (extent < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(extent);
}

void SetCanvasClip(Core::Matrix& matrix) {
  const std::int32_t* clip = matrix.clip;
  matrix.canvas->SetClip(clip[0], clip[1], Extent(clip[0], clip[2]), Extent(clip[1], clip[3]));
}

}  // namespace

std::int32_t TruncateEdge(float edge) noexcept {
  if (edge != edge) return 0;
  // A float cannot hold 2147483647 exactly, so the test is against the power of two above it;
  // casting NaN or a value out of range would be undefined.
  if (edge >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  if (edge <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(edge);
}

void NarrowClip(Core::Matrix& matrix, const Size& size, const ClipRect& kept, const Core::Matrix::LaneMask& mask) {
  // Right and bottom are measured from these biased edges, so they carry the same bias: without
  // it, offset 10, width 50.5 and scale 2 end at 111.
  const float left = matrix.offset.x + kClipEpsilon;
  const float top = matrix.offset.y + kClipEpsilon;
  const std::int32_t* low = kept.edges;
  const std::int32_t box[4] = {
      Clamp(TruncateEdge(left), low[0], low[2]),
      Clamp(TruncateEdge(top), low[1], low[3]),
      Clamp(TruncateEdge(left + size.width * matrix.scale.x), low[0], low[2]),
      Clamp(TruncateEdge(top + size.height * matrix.scale.y), low[1], low[3]),
  };
  for (unsigned int lane = 0; lane < 4; ++lane) {
    const auto narrowed = static_cast<std::uint32_t>(box[lane]) & mask.lanes[lane];
    const auto unchanged = static_cast<std::uint32_t>(kept.edges[lane]) & ~mask.lanes[lane];
    matrix.clip[lane] = static_cast<std::int32_t>(narrowed | unchanged);
  }
  try {
    SetCanvasClip(matrix);
  } catch (...) {
    for (unsigned int lane = 0; lane < 4; ++lane) matrix.clip[lane] = kept.edges[lane];
    throw;
  }
}

void RestoreClip(Core::Matrix& matrix, const ClipRect& kept) {
  for (unsigned int lane = 0; lane < 4; ++lane) matrix.clip[lane] = kept.edges[lane];
  SetCanvasClip(matrix);
}

void FillBackground(Core::Matrix& matrix, const Size& size, const Colour& colour) {
  // The unit square stretched to the object; the origin adds nothing to the offset.
  const Scale scale = matrix.scale;
  // The scale is borrowed just until the transform is taken, so a throwing Render leaves the
  // matrix as it was; 40 by 10 at scale 2 fills 80 by 20.
  matrix.scale = {size.width * scale.x, size.height * scale.y};
  const System::Transform transform = TransformOf(matrix);
  matrix.scale = scale;
  kSolidRectangle->Render(transform, colour);
}

}  // namespace Vantor::GLX::Detail
