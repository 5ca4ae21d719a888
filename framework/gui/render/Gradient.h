#pragma once

#include "framework/core/Array.h"
#include "framework/gui/render/Geometry.h"
#include "framework/system/Renderer.h"

// Two-colour gradients as two triangles of coloured vertices; the renderer
// interpolates the colour between them.

namespace Vantor::GLX::Detail {

/// From (x0, y0) to (x1, y1): vertical puts from on the top edge and to on
/// the bottom edge, otherwise from on the left edge and to on the right.
void AddGradient(Array<System::ColouredPoint>& out, const Colour& from, const Colour& to, float x0, float y0,
                 float x1, float y1, bool vertical);
/// The same over a rect.
void AddGradient(Array<System::ColouredPoint>& out, const Colour& from, const Colour& to, const Rect& rect,
                 bool vertical);

}  // namespace Vantor::GLX::Detail
