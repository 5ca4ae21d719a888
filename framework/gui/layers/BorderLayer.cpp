#include "framework/gui/layers/BorderLayer.h"

#include "framework/gui/render/ValueParsers.h"

namespace Vantor::GLX::Detail {

const Layer& BorderLayer::Create(const Style&, const PropertyTable& table) {
  BorderProperties border;
  if (const CStringView* width = FindProperty(table, "width")) ParseMargin(*width, border.widths);
  if (const CStringView* corner = FindProperty(table, "corner")) {
    ParseMargin(*corner, border.corners);
    border.flags |= kCornersGiven;
  }
  ParseCommon(table, border);
  return CreateImplementation<BorderLayer>(border, border.flags);
}

}  // namespace Vantor::GLX::Detail
