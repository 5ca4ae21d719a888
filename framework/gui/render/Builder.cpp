#include "framework/gui/render/Builder.h"

namespace Vantor::GLX::Detail {

void AddQuad(Array<Point>& out, float xa, float ya, float xb, float yb) {
  Point* quad = Extend(out, 6);
  quad[0] = {xa, ya};
  quad[1] = {xa, yb};
  quad[2] = {xb, ya};
  quad[3] = {xb, ya};
  quad[4] = {xb, yb};
  quad[5] = {xa, yb};
}

}  // namespace Vantor::GLX::Detail
