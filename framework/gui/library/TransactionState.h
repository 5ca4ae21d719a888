#pragma once

#include "framework/core/Object.h"

namespace Vantor::GLX {

class Object;

namespace Detail {

/// An object's value transaction, kept in its bag under the empty key: each
/// change of state is announced by the "Transaction" message, emitted from
/// the object (begin, perform with the index, end or cancel). Closed, opened
/// by BeginTransaction or PerformTransaction, and removed by EndTransaction,
/// so the next begin starts afresh.
class TransactionState : public Vantor::Object {
  VANTOR_OBJECT_CLASS(TransactionState, Vantor::Object, "GLX::Detail::TransactionState")
 public:
  enum State : unsigned int { kClosed = 0, kOpen = 1, kEnded = 2, kCancelled = 3 };

  State state = kClosed;
  unsigned int index = 0;
};

/// Opens the transaction with index and emits its begin; false, emitting
/// nothing, when one is open already.
bool BeginTransaction(Object& object, unsigned int index);
/// Opens the transaction when it is closed, then emits a perform with index.
void PerformTransaction(Object& object, unsigned int index);
/// When the transaction is open, ends it (cancelled with cancel) and emits
/// the end with its index; the state is removed in any case.
void EndTransaction(Object& object, bool cancel);

}  // namespace Detail

}  // namespace Vantor::GLX
