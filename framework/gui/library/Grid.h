#pragma once

#include "framework/core/Array.h"
#include "framework/core/Function.h"
#include "framework/core/Object.h"

namespace Vantor::GLX {

/// A ruler along one axis of a scrolling view: lines one unit apart from the
/// origin, each labelled with the text its value makes. The view that shows a
/// scale stores one in its property bag; the "Grid" layer draws it.
class Grid : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Grid, Vantor::Object, "GLX::Grid")
 public:
  using Vantor::Object::operator new;
  using Vantor::Object::operator delete;
  using LabelFunction = FnOfType<WString(float)>;
  /// The "Grid" style layer (GridLayer.h of the layers).
  class Layer;

  /// False: along x (vertical lines at x values); true: along y.
  explicit Grid(bool axis);

  void SetOrigin(float origin) noexcept { mOrigin = origin; }
  /// Labels as numbers with that many digits.
  void SetUnit(float unit, unsigned int digits);
  /// Labels made by label; the label flag is whether label is set.
  void SetUnit(float unit, const LabelFunction& label);

  bool GetAxis() const noexcept { return mAxis; }
  float GetOrigin() const noexcept { return mOrigin; }
  float GetUnit() const noexcept { return mUnit; }
  float GetInverseUnit() const noexcept { return mInverseUnit; }
  const LabelFunction& GetLabel() const noexcept { return mLabel; }
  bool HasLabels() const noexcept { return mLabelFlag; }
  /// Scratch text for the layer bodies.
  WString& GetTextBuffer() noexcept { return mText; }

 private:
  bool mAxis;
  WString mText;
  float mOrigin = 0;
  float mUnit = 1;
  float mInverseUnit = 1;
  LabelFunction mLabel;
  bool mLabelFlag = true;
};

/// A grid value as a number with digits digits.
WString GridToString(float value, unsigned int digits);

}  // namespace Vantor::GLX
