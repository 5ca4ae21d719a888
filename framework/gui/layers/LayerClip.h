#pragma once

#include "framework/gui/tree/Geometry.h"
#include "framework/gui/tree/Matrix.h"

#include <cstdint>

namespace Vantor::GLX::Detail {

/// A layer's own clip around one draw: for its life, the matrix's clip and
/// its canvas's clip are the layer's rect in canvas pixels, narrowed to the
/// clip in force; when it ends, also by an exception, both are as before.
///
/// Each edge is offset + position x scale (the far one adding size x scale),
/// moved in by kEdgeBias and truncated toward zero, so that an edge a
/// rounding error short of a whole pixel still reaches it. A rect that lies
/// outside the clip in force, or whose far edge comes before its near one
/// (indents larger than the object), clips everything away.
class LayerClip {
 public:
  static constexpr float kEdgeBias = 0.0001f;

  LayerClip(Core::Matrix& matrix, Point position, Size size);
  ~LayerClip();
  LayerClip(const LayerClip&) = delete;
  LayerClip& operator=(const LayerClip&) = delete;

 private:
  Core::Matrix& mMatrix;
  std::int32_t mKept[4];
};

}  // namespace Vantor::GLX::Detail
