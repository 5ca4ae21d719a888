#pragma once

#include "framework/core/Object.h"

namespace Vantor::System {

/// Red, green, blue and alpha, each 0 to 1.
struct Colour {
  float red = 0;
  float green = 0;
  float blue = 0;
  float alpha = 0;
};

/// Where a graphic is drawn: a vertex (x, y) lands at (x × scaleX + offsetX,
/// y × scaleY + offsetY) and the colour's alpha is multiplied by the opacity.
/// The fifth value travels along; no drawable reads it.
struct Transform {
  float offsetX = 0;
  float offsetY = 0;
  float scaleX = 1;
  float scaleY = 1;
  float reserved = 0;
  float opacity = 1;
};

/// Something drawable: primitive lists and textures made by a renderer, and
/// the toolkit's composite drawables. Render draws onto the renderer's current
/// canvas, inside BeginAccess and EndAccess.
class Graphic : public Object {
  VANTOR_OBJECT_CLASS(Graphic, Object, "System::Graphic")
 public:
  /// Draws the graphic placed by transform and tinted by colour.
  virtual void Render(const Transform& transform, const Colour& colour) const = 0;
};

}  // namespace Vantor::System

namespace Vantor::Detail {
template <>
System::Graphic* NullInstance<System::Graphic>::instance;
}
