#pragma once

#include "framework/core/Dynamic.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"

namespace Vantor::GLX::Detail {

/// The Stored (a box or an object) under key in object's data. When there is
/// none, one made from arguments is stored there first, so that the widget
/// that sets it later updates the object the layer reads.
template <class Stored, class... Arguments>
Reference<Stored> FindOrStore(GLX::Object& object, Key32 key, const Arguments&... arguments) {
  using Setter = Data::Detail::Setter<Stored>;
  if (Stored* found = Setter::Get(object, key)) return Reference<Stored>(found);
  Reference<Stored> made(new (Heap{}) Stored(arguments...));
  Setter::Set(object, key, *made);
  return made;
}

}  // namespace Vantor::GLX::Detail
