#pragma once

#include "framework/core/Object.h"
#include "framework/script/Stack.h"

namespace Vantor::VM::Detail {

/// What a foreach over an Int32 steps: it hands out 0 to limit - 1. It
/// belongs to one context, which may count it with plain increments.
class Int32Iterator : public Object {
  VANTOR_OBJECT_CLASS(Int32Iterator, Object, "Int32Iterator")
 public:
  Int32Iterator() = default;
  explicit Int32Iterator(int count) noexcept : limit(count < 0 ? 0 : count) {}

  /// A new iterator over count steps; a negative count gives none.
  static Int32Iterator& Create(int count) { return *new (Heap{}) Int32Iterator(count); }
  /// The fast binder of "opBegin": pops the count, pushes the new iterator
  /// with one count for the stack.
  static void Begin(ValueStack& stack);

  /// The number of steps, never negative.
  int limit = 0;
  /// The next value to hand out.
  int position = 0;
};

}  // namespace Vantor::VM::Detail
