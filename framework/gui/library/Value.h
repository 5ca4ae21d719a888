#pragma once

#include "framework/core/Object.h"

namespace Vantor::GLX {

/// A bounded float kept in an object's property bag, shared by the widget
/// code that sets it and the layers that show it (the slider reads the
/// normalised origin and value, a bound image the normalised value). The
/// widgets keep the fields consistent; nothing here checks them.
class Value : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Value, Vantor::Object, "GLX::Value")
 public:
  using Vantor::Object::operator new;
  using Vantor::Object::operator delete;

  float minimum = 0;
  float maximum = 1;
  float origin = 0;
  float normalisedOrigin = 0;
  float value = 0;
  float normalisedValue = 0;
};

}  // namespace Vantor::GLX
