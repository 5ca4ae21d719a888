#pragma once

#include "framework/core/NullInstance.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/Object.h"

namespace Vantor::GLX::Detail {

/// The object a scene or a finishing step acts on, held weakly. Once the
/// object died the reference shows the shared null object, which stores
/// properties like any other; Get gives null then, so nothing is written
/// into what every root shares.
class WeakObject {
 public:
  /// Shows the null object.
  WeakObject() noexcept = default;
  explicit WeakObject(Object& object) noexcept : mObject(object) {}

  /// The living object, or null.
  Object* Get() const noexcept {
    Core::Object* object = mObject.Get();
    return object == Vantor::Detail::NullInstance<Core::Object>::instance ? nullptr : static_cast<Object*>(object);
  }

 private:
  Vantor::Detail::WeakReference<Core::Object> mObject;
};

}  // namespace Vantor::GLX::Detail
