#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/tree/Geometry.h"
#include "framework/system/Canvas.h"

#include <cstdint>

namespace Vantor::GLX::Core {

/// The draw state that drawing and hit testing carry down the tree. The
/// window resets it before each draw; hit testing changes only offset and
/// scale on the way down and restores offset, scale, reserved and opacity
/// before it returns.
///
/// | field    | type            | meaning                                         |
/// |----------|-----------------|-------------------------------------------------|
/// | offset   | 2 floats        | window position of the current node's content   |
/// | scale    | 2 floats        | window units per content unit                   |
/// | reserved | 32-bit          | carried along; the window's reset leaves it     |
/// | opacity  | float           | 1 after the window's reset                      |
/// | canvas   | retained        | the window's canvas                             |
/// | clip     | 4 signed 32-bit | left, top, right, bottom in canvas pixels       |
struct Matrix {
  /// 128-bit lane masks over the clip's four integers, for clipping along
  /// one axis only (a node's clip X and clip Y display flags).
  struct alignas(16) LaneMask {
    std::uint32_t lanes[4];
  };
  /// Left and right.
  static constexpr LaneMask kClipX{{0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0}};
  /// Top and bottom.
  static constexpr LaneMask kClipY{{0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu}};

  Point offset = kOrigin;
  Scale scale;
  std::uint32_t reserved = 0;
  float opacity = 1;
  Reference<System::Canvas> canvas;
  std::int32_t clip[4] = {0, 0, 0, 0};
};

}  // namespace Vantor::GLX::Core
