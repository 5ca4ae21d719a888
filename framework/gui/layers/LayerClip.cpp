#include "framework/gui/layers/LayerClip.h"

#include <algorithm>
#include <limits>

namespace Vantor::GLX::Detail {

namespace {

using Limits = std::numeric_limits<std::int32_t>;

/// Toward zero, saturating; NaN gives 0.
std::int32_t Truncate(float edge) noexcept {
  if (edge != edge) return 0;
  if (edge >= 2147483648.0f) return Limits::max();
  if (edge <= -2147483648.0f) return Limits::min();
  return static_cast<std::int32_t>(edge);
}

/// The near and far edge of one axis inside [low, high]; a far edge before
/// the near one meets it, so the extent is never negative.
void Narrow(float nearEdge, float farEdge, std::int32_t low, std::int32_t high, std::int32_t& first,
            std::int32_t& last) noexcept {
  first = std::clamp(Truncate(nearEdge), low, std::max(low, high));
  last = std::clamp(Truncate(farEdge), first, std::max(first, high));
}

/// last - first as the canvas takes it.
int Extent(std::int32_t first, std::int32_t last) noexcept {
  return static_cast<int>(std::min<std::int64_t>(std::int64_t{last} - first, Limits::max()));
}

void SetCanvasClip(const Core::Matrix& matrix) {
  const std::int32_t* clip = matrix.clip;
  matrix.canvas->SetClip(clip[0], clip[1], Extent(clip[0], clip[2]), Extent(clip[1], clip[3]));
}

}  // namespace

LayerClip::LayerClip(Core::Matrix& matrix, Point position, Size size)
    : mMatrix(matrix), mKept{matrix.clip[0], matrix.clip[1], matrix.clip[2], matrix.clip[3]} {
  const float left = matrix.offset.x + position.x * matrix.scale.x + kEdgeBias;
  const float top = matrix.offset.y + position.y * matrix.scale.y + kEdgeBias;
  std::int32_t* clip = matrix.clip;
  Narrow(left, left + size.width * matrix.scale.x, mKept[0], mKept[2], clip[0], clip[2]);
  Narrow(top, top + size.height * matrix.scale.y, mKept[1], mKept[3], clip[1], clip[3]);
  try {
    SetCanvasClip(matrix);
  } catch (...) {
    std::copy(mKept, mKept + 4, matrix.clip);
    throw;
  }
}

LayerClip::~LayerClip() {
  std::copy(mKept, mKept + 4, mMatrix.clip);
  SetCanvasClip(mMatrix);
}

}  // namespace Vantor::GLX::Detail
