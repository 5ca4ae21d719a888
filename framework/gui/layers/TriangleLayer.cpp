#include "framework/gui/layers/TriangleLayer.h"

#include "framework/gui/library/Library.h"

namespace Vantor::GLX::Detail {

namespace {

Alignment ReadDirection(const PropertyTable& table) {
  const CStringView* direction = FindProperty(table, "direction");
  if (!direction) return kAlignTop;
  const Key32 word(*direction);
  for (unsigned int i = 0; i < kAlignmentKeys.GetSize(); ++i)
    if (kAlignmentKeys[i] == word) return static_cast<Alignment>(i);
  return kAlignTop;
}

}  // namespace

const Layer& TriangleLayer::Create(const Style&, const PropertyTable& table) {
  TriangleProperties triangle;
  triangle.flags = kFilled;
  triangle.direction = ReadDirection(table);
  triangle.triangle = Reference<System::Graphic>(library->GetTriangle(triangle.direction));
  ParseCommon(table, triangle);
  return CreateImplementation<TriangleLayer>(triangle, triangle.flags);
}

}  // namespace Vantor::GLX::Detail
