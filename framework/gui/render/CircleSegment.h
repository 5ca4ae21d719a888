#pragma once

#include "framework/core/Array.h"
#include "framework/gui/render/Builder.h"
#include "framework/gui/render/Geometry.h"

// Arcs of the ellipse inscribed in a rect. The point at angle a (radians) is
// (cx + sin a * w/2, cy + cos a * h/2): 0 is the bottom centre, pi/2 the right
// middle, pi the top centre, 3pi/2 the left middle.

namespace Vantor::GLX::Detail {

/// The fixed step of rounded corners: 7 segments a quarter turn at any size.
inline constexpr float kCornerStep = kPi / 14;

/// Appends the arc from start to start + sweep in steps of at most step,
/// always from the smaller angle to the larger. kFan: the sector as triangles
/// (centre, P(a), P(b)); otherwise the rim points P(a) in order, so a zero
/// sweep gives the single point P(start). A rect of zero (or NaN) area, or a
/// start, sweep or step that is not finite, gives nothing; one call appends
/// at most 8192 segments.
template <bool kFan>
void MakeCircleSegment(Array<Point>& out, const Rect& rect, float start, float sweep, float step);

/// The step of a full ellipse over a box: pi/40 (80 segments a turn) up to 128
/// screen pixels across, 0.625 segments a pixel beyond.
float EllipseStep(float width, float height) noexcept;
/// The step of a pie of length turns: that of the ellipse, and at least four
/// segments for the pie.
float PieStep(float width, float height, float length) noexcept;

/// Where a pie starts, as the fraction of a turn in [0, 1) of start turns.
float TurnFraction(float turns) noexcept;

}  // namespace Vantor::GLX::Detail
