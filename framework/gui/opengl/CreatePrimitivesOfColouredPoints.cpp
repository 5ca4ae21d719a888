#include "framework/gui/opengl/CreatePrimitivesBinder.h"

// The builders of lists with per-vertex colours and their table.

namespace Vantor::System::Common {

Graphic& OpenGL::CreatePrimitives(Primitive kind, const ArrayViewOfType<const ColouredPoint>& points,
                                  unsigned char options, float lineWidth) {
  return Private::CreatePrimitivesBinder<ColouredPoint>::Create(*this, kind, points, options, lineWidth);
}

}  // namespace Vantor::System::Common
