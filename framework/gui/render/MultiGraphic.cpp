/*
 * Draws a list of graphics as one, keeping each alive through a retain taken when it enters the
 * list and given back when it leaves or the list goes.
 */
#include "framework/gui/render/MultiGraphic.h"

namespace Vantor::GLX::Detail {

MultiGraphic::MultiGraphic(ArrayViewOfType<System::Graphic* const> graphics) {
  mGraphics.Reserve(graphics.GetSize());
  mGraphics.Append(graphics);
  // A graphic listed twice is retained twice, and the destructor releases it once per entry, so
  // the counts balance.
  for (System::Graphic* graphic : mGraphics) graphic->Retain();
}

MultiGraphic::~MultiGraphic() {
  for (System::Graphic* graphic : mGraphics) graphic->Release();
}

void MultiGraphic::Assign(ArrayViewOfType<System::Graphic* const> graphics) {
  // Retained before the old ones go, so a graphic in both lists lives on.
  for (System::Graphic* graphic : graphics) graphic->Retain();
  for (System::Graphic* graphic : mGraphics) graphic->Release();
  mGraphics.Clear();
  mGraphics.Append(graphics);
}

void MultiGraphic::Render(const System::Transform& transform, const System::Colour& colour) const {
  for (const System::Graphic* graphic : mGraphics) graphic->Render(transform, colour);
}

System::Graphic& CreateMultiGraphic(ArrayViewOfType<System::Graphic* const> graphics) {
  return *new (Heap{}) MultiGraphic(graphics);
}

}  // namespace Vantor::GLX::Detail
