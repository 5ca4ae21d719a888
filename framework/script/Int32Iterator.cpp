/*
 * Starts a foreach over an Int32.
 */
#include "framework/script/Int32Iterator.h"

namespace Vantor::VM::Detail {

void Int32Iterator::Begin(ValueStack& stack) {
  Int32Iterator& iterator = Create(Pop<int>(stack));
  // The raw pointer pushed below carries this count.
  iterator.Retain();
  Push(stack, static_cast<Object*>(&iterator));
}

}  // namespace Vantor::VM::Detail
