#pragma once

#include "framework/core/Array.h"
#include "framework/core/Function.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"

#include <cstdint>

// Reuse of objects: taking an object's children out, and drawing objects
// from a pool, by order or by identity (an object's ID key, widened).
// Main thread only.

namespace Vantor::GLX::Detail {

using ObjectPool = Array<Reference<Object>>;

/// Detaches every child of parent, first to last, and returns them in that
/// order; parent is marked for a new measure.
ObjectPool Extract(Object& parent);
/// The pool's first object, taken out; the null object when it is empty.
Reference<Object> Recycle(ObjectPool& pool);
/// The pool's first object whose identity is id, taken out; the others keep
/// their order. When none has it, a new object from create, given id as its
/// identity.
Reference<Object> Recycle(const FnOfType<Object*(std::uint64_t id)>& create, ObjectPool& pool, const std::uint64_t& id);

}  // namespace Vantor::GLX::Detail
