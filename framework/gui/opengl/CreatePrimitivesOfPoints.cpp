#include "framework/gui/opengl/CreatePrimitivesBinder.h"

// The builders of plain lists and their table, and their refill; the coloured ones build in a file of their own.

namespace Vantor::System::Common {

Graphic& OpenGL::CreatePrimitives(Primitive kind, const ArrayViewOfType<const Point<float>>& points,
                                  unsigned char options, float lineWidth) {
  return Private::CreatePrimitivesBinder<Point<float>>::Create(*this, kind, points, options, lineWidth);
}

bool OpenGL::RefillPrimitives(Graphic& list, const ArrayViewOfType<const Point<float>>& points) {
  auto* primitives = dynamic_cast<PrimitivesBase*>(&list);
  if (!primitives || primitives->renderer.Get() != this || primitives->IsColoured()) return false;
  CheckGLError check("RefillPrimitives");
  primitives->Refill(points.GetData(), points.GetSize(), sizeof(Point<float>));
  return true;
}

}  // namespace Vantor::System::Common
