#pragma once

#include "framework/core/Key.h"
#include "framework/core/Object.h"

namespace Vantor::GLX {

/// The argument of a named call to an object's behaviours: the object's
/// keyed hook is asked with the call's name as key and this as argument, and
/// a behaviour that knows the name answers.
class CallState : public Vantor::Object {
  VANTOR_OBJECT_CLASS(CallState, Vantor::Object, "GLX::CallState")
 public:
  explicit CallState(Key32 callName) noexcept : name(callName) {}

  Key32 name;
};

/// The call that makes a text-editing behaviour take its text as it is now.
inline constexpr Key32 kUpdateCall{"Update"};

}  // namespace Vantor::GLX
