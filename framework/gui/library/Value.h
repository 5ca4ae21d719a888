#pragma once

#include "framework/core/Object.h"

namespace Vantor::GLX {

/// A bounded float kept in an object's property bag, shared by the widget
/// code that sets it and the layers that show it (the slider reads the
/// normalised origin and value, a bound image the normalised value). Change
/// it through the setters, which keep the value and the origin inside the
/// range and the normalised fields in step; the fields are read directly.
///
/// Nothing forces minimum <= maximum: a reversed range clamps with max then
/// min, so its values end at maximum. A range of zero width normalises
/// everything to 0.
class Value : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Value, Vantor::Object, "GLX::Value")
 public:
  using Vantor::Object::operator new;
  using Vantor::Object::operator delete;

  /// The range a to b; the origin moves to its lower end and the value is
  /// pulled inside.
  void SetRange(float a, float b) noexcept;
  /// The origin clamped into the range; both normalised fields recomputed.
  void SetOrigin(float x) noexcept;
  /// The value clamped into the range; true when the stored value changed.
  bool Set(float x) noexcept;
  /// The value at n (clamped to 0..1) of the range; true when the stored
  /// value changed.
  bool SetNormalised(float n) noexcept;

  float minimum = 0;
  float maximum = 1;
  float origin = 0;
  float normalisedOrigin = 0;
  float value = 0;
  float normalisedValue = 0;
};

}  // namespace Vantor::GLX
