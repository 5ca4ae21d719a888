#include "framework/gui/layers/FillLayer.h"

#include "framework/gui/render/ValueParsers.h"

namespace Vantor::GLX::Detail {

const Layer& FillLayer::Create(const Style&, const PropertyTable& table) {
  FillProperties fill;
  if (const CStringView* corner = FindProperty(table, "corner")) {
    ParseMargin(*corner, fill.corners);
    fill.flags |= kCornersGiven;
  }
  ParseCommon(table, fill);
  return CreateImplementation<FillLayer>(fill, fill.flags);
}

}  // namespace Vantor::GLX::Detail
