#pragma once

#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"

namespace Vantor::GLX::Detail {

/// A counted reference boxed for a property bag: a container keeps its
/// current content child in one, under this type and the empty key.
class ObjectRefObject final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(ObjectRefObject, Vantor::Object, "GLX::Detail::ObjectRefObject")
 public:
  explicit ObjectRefObject(GLX::Object& object) : mObject(object) {}

  GLX::Object& Get() const noexcept { return *mObject; }

 private:
  Reference<GLX::Object> mObject;
};

}  // namespace Vantor::GLX::Detail
