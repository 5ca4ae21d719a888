#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/system/Graphic.h"

namespace Vantor::GLX::Detail {

/// A graphic that draws a list of graphics in turn, with the same transform
/// and colour. It holds one retain on each and releases them when it goes.
/// Retain counts change without atomics: main thread only.
class MultiGraphic final : public System::Graphic {
  VANTOR_OBJECT_CLASS(MultiGraphic, System::Graphic, "GLX::Detail::MultiGraphic")
 public:
  explicit MultiGraphic(ArrayViewOfType<System::Graphic* const> graphics);
  ~MultiGraphic() override;

  /// Draws graphics from now on instead, in that order; the list keeps its
  /// capacity, so a warmed-up curve is rebuilt without a heap call.
  void Assign(ArrayViewOfType<System::Graphic* const> graphics);

  void Render(const System::Transform& transform, const System::Colour& colour) const override;

 private:
  Array<System::Graphic*> mGraphics;
};

/// A new MultiGraphic of the graphics, in that order (count 0: the caller
/// retains it).
System::Graphic& CreateMultiGraphic(ArrayViewOfType<System::Graphic* const> graphics);

}  // namespace Vantor::GLX::Detail
