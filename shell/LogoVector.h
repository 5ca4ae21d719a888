#pragma once

#include "framework/gui/tree/Geometry.h"
#include "framework/system/Graphic.h"
#include "framework/system/Renderer.h"

namespace ORV {

/// The shell's emblem: seven triangles of a pinwheel filling a box of size,
/// turned clockwise about the box's centre by the fractional part of
/// (phase + 0.075) turns, so that phase 0.925 draws it upright. One triangle
/// list of the desktop's renderer, drawn in the colour of the layer that
/// draws it. The renderer argument is kept for callers that name one; the
/// list always comes from the desktop's. Needs graphics access.
Vantor::System::Graphic& CreateLogoVector(Vantor::System::Renderer& renderer, const Vantor::GLX::Size& size,
                                          float phase);

}  // namespace ORV
