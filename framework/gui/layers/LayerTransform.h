#pragma once

#include "framework/gui/tree/Matrix.h"
#include "framework/system/Graphic.h"

// Where a layer's graphic lands: the draw matrix as a graphic's transform,
// as it is or stretched onto a rectangle of the object. A layer that
// stretches a shared unit graphic hands the stretched transform to Render
// and leaves the matrix itself alone, so the caller gets its matrix back
// unchanged however Render leaves.

namespace Vantor::GLX::Detail {

/// The matrix as it is.
inline System::Transform TransformOf(const Core::Matrix& matrix) noexcept {
  return {matrix.offset.x, matrix.offset.y, matrix.scale.x, matrix.scale.y, static_cast<float>(matrix.reserved),
          matrix.opacity};
}

/// The unit square (0, 0)-(1, 1) stretched onto (x, y, width, height) of the
/// object the matrix maps.
inline System::Transform StretchedTransform(const Core::Matrix& matrix, float x, float y, float width,
                                            float height) noexcept {
  return {matrix.offset.x + x * matrix.scale.x, matrix.offset.y + y * matrix.scale.y, matrix.scale.x * width,
          matrix.scale.y * height, static_cast<float>(matrix.reserved), matrix.opacity};
}

}  // namespace Vantor::GLX::Detail
