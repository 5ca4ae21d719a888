#pragma once

namespace Vantor::GLX::Detail {

/// Appends the catalogue's twenty layer kinds, in this order, after the kinds
/// other parts of the program appended before (an instrument's XY pad):
///
///   Line, Fill, Gradient, Border, Circle, CircleFill, TriFill, Image,
///   Shadow, Glow, InnerShadow, InnerGlow, BarGraph, BoxGrid, Text,
///   TextEdit, Graphic, Grid, Slider, Poti
///
/// Once only: later calls change nothing. The first GUI library calls it
/// when the program has not; the toolkit's set-up calls it at start-up.
void AppendLayerKinds() noexcept;

}  // namespace Vantor::GLX::Detail
