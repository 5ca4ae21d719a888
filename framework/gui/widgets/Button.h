#pragma once

#include "framework/core/Array.h"
#include "framework/gui/library/Object.h"

namespace Vantor::GLX {

/// A GUI object that shows the pointing hand and, when made with one, a
/// plain text. Its presses arrive as the object's own mouse messages; its
/// look comes from its style.
class Button : public Object {
  VANTOR_OBJECT_CLASS(Button, Object, "GLX::Button")
 public:
  Button();
  explicit Button(const WString& text);
};

}  // namespace Vantor::GLX
