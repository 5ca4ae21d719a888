#include "framework/gui/render/Triangulate.h"

#include "framework/gui/render/Workspaces.h"

namespace Vantor::GLX::Detail {

void AddPolygonFill(Array<Point>& out, ArrayViewOfType<const Point> polygon) {
  Triangulate(GetTriangulationIndices(), polygon, out);
}

}  // namespace Vantor::GLX::Detail
