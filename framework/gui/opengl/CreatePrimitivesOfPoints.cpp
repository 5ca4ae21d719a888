#include "framework/gui/opengl/CreatePrimitivesBinder.h"

// The builders of plain lists and their table; the coloured ones build in a file of their own.

namespace Vantor::System::Common {

Graphic& OpenGL::CreatePrimitives(Primitive kind, const ArrayViewOfType<const Point<float>>& points,
                                  unsigned char options, float lineWidth) {
  return Private::CreatePrimitivesBinder<Point<float>>::Create(*this, kind, points, options, lineWidth);
}

}  // namespace Vantor::System::Common
