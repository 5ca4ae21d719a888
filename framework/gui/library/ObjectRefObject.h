#pragma once

#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/Object.h"

namespace Vantor::GLX::Detail {

/// An object boxed for a property bag; kRetains says whether the box keeps
/// it alive.
template <bool kRetains>
class ObjectRefObject;

/// The retaining box: a container keeps its current content child in one,
/// under this type and the empty key, so storing the next one lets the
/// previous child go unless something else holds it.
template <>
class ObjectRefObject<true> final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(ObjectRefObject, Vantor::Object, "GLX::Detail::ObjectRefObject")
 public:
  explicit ObjectRefObject(GLX::Object& object) : mObject(object), mRetained(object) {}

  /// Alive as long as the box is.
  GLX::Object& Get() const noexcept { return static_cast<GLX::Object&>(*mObject); }

 private:
  // Ends in reverse: the retain goes first (deleting the object when it was
  // the last), then the weak reference, by then repointed, unlinks.
  Vantor::Detail::WeakReference<Core::Object> mObject;
  Reference<GLX::Object> mRetained;
};

}  // namespace Vantor::GLX::Detail
