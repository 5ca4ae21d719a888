#pragma once

#include "framework/gui/render/AlignText.h"
#include "framework/gui/render/Geometry.h"

// Placing a size or a point by one of the nine alignments. Offsets count
// inwards from the aligned edges, so (2, 3) at the bottom right lies 2 left
// of the right edge and 3 above the bottom one.

namespace Vantor::GLX::Detail {

/// The orientation pair (x, y) of each alignment: column and row.
inline constexpr Orientation kAlignmentToOrientation[9][2] = {
    {kOrientationNear, kOrientationNear},   {kOrientationCenter, kOrientationNear},
    {kOrientationFar, kOrientationNear},    {kOrientationNear, kOrientationCenter},
    {kOrientationCenter, kOrientationCenter}, {kOrientationFar, kOrientationCenter},
    {kOrientationNear, kOrientationFar},    {kOrientationCenter, kOrientationFar},
    {kOrientationFar, kOrientationFar}};

/// The position of item in container: item's position is its inward offset.
Point Align(const Size& container, const Rect& item, Alignment alignment) noexcept;
/// The aligned corner, edge middle or centre of container, moved inwards by offset.
Point Align(const Size& container, const Point& offset, Alignment alignment) noexcept;
/// The position of inner in outer.
Point Align(const Size& outer, const Size& inner, Alignment alignment) noexcept;

}  // namespace Vantor::GLX::Detail
