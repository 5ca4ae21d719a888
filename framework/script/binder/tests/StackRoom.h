#pragma once

#include "framework/script/Context.h"

namespace Vantor::VM::Detail {

/// An empty value stack with the room the interpreter keeps for a native's
/// result, which the binders assert.
inline ValueStack StackWithRoom() {
  ValueStack stack;
  stack.Reserve(Context::kNativeRoom);
  return stack;
}

}  // namespace Vantor::VM::Detail
