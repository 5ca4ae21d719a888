#pragma once

#include "framework/core/ArrayView.h"
#include "framework/system/Geometry.h"
#include "framework/system/Graphic.h"

namespace Vantor::System {

/// A primitive list of plain points that can take new points in place of
/// its own, keeping its kind, options and line width: a curve rebuilt at
/// every zoom step then makes no new object. Renderers' lists offer it to
/// whoever holds one; find it with dynamic_cast, since renderers keep
/// Object's class record. Same thread and graphics access as the renderer
/// that made the list.
class RefillableGraphic : public Graphic {
 public:
  /// Takes points in place of the list's own; false, the list untouched,
  /// when this list cannot (one with colours per vertex).
  virtual bool Refill(const ArrayViewOfType<const Point<float>>& points) = 0;
};

}  // namespace Vantor::System
