#pragma once

#include "framework/script/binder/Bind.h"

namespace Vantor::VM::Detail {

/// One native of a type's operator and maths set; all of them may be
/// called directly.
struct BuiltIn {
  const char* name;
  NativeEntry entry;
  DirectEntry direct;
};

/// The operator and maths natives of each value type, in registration order.
extern const ArrayViewOfType<const BuiltIn> kFloat32BuiltIns;
extern const ArrayViewOfType<const BuiltIn> kInt32BuiltIns;
extern const ArrayViewOfType<const BuiltIn> kUInt8BuiltIns;

/// Registers the built-in functions: object identity, conversions, the three
/// value types' sets, "opInvoke" and "Merge" (88 natives, one intrinsic).
void RegisterBuiltIns(Bindings& bindings);

}  // namespace Vantor::VM::Detail
