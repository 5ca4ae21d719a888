#pragma once

#include "framework/core/Function.h"
#include "framework/gui/library/Object.h"
#include "framework/system/Graphic.h"

namespace Vantor::GLX::Detail {

/// An object whose picture a callback makes for its current size: at each
/// of its align steps (after SetOnRefresh, a resize, a new measure), never
/// while drawing, the callback's graphic is stored in the object's bag as
/// its System::Graphic under the empty key, where a Graphic style layer
/// without an id draws it. It measures and aligns its children as a plain
/// object of its layout byte. Main thread only.
class CustomDrawable : public Object {
  VANTOR_OBJECT_CLASS(CustomDrawable, Object, "GLX::Detail::CustomDrawable")
 public:
  using Callback = FnOfType<System::Graphic&(const Size& size)>;

  /// A new drawable with the null callback, which stores nothing.
  static CustomDrawable& Create();

  /// Keeps a copy of callback and realigns the object.
  virtual void SetOnRefresh(const Callback& callback) = 0;

 protected:
  CustomDrawable() = default;
};

}  // namespace Vantor::GLX::Detail
