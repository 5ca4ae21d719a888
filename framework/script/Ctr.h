#pragma once

#include "framework/script/Type.h"

namespace Vantor::VM::Detail {

/// The factory of a native class that scripts create with no arguments.
template <class T, bool kDefault>
struct Ctr;

template <class T>
struct Ctr<T, true> {
  /// A new T on the standard allocator.
  static Reference<Object> Create(Context&, const Type&) { return Reference<Object>(new (Heap{}) T()); }
};

}  // namespace Vantor::VM::Detail
