#pragma once

#include "framework/core/Object.h"

namespace Vantor::GLX::Detail {

/// A behaviour stored in an object's bag (text editing, popups): the
/// object's keyed hook asks each in turn, and the first answer other than
/// the null object wins.
class AbstractBehaviour : public Vantor::Object {
  VANTOR_OBJECT_CLASS(AbstractBehaviour, Vantor::Object, "GLX::Detail::AbstractBehaviour")
};

}  // namespace Vantor::GLX::Detail
