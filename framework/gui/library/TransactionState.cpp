/*
 * Keeps one transaction state per object and emits a message at each stage. A perform goes through
 * the begin first, and the end takes its index from what the begin stored. Handlers run inside
 * these calls and may call back or destroy the object, so the state changes before each begin or
 * end message.
 */
#include "framework/gui/library/TransactionState.h"

#include "framework/core/Address.h"
#include "framework/core/Dynamic.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/MsgType.h"
#include "framework/gui/library/Object.h"

namespace Vantor::GLX::Detail {

namespace {

using Data::Detail::Setter;

TransactionState& Retrieve(Object& object) {
  if (TransactionState* state = Setter<TransactionState>::Get(object, Key32())) return *state;
  Reference<Vantor::Object> made(new (Vantor::Heap{}) TransactionState());
  auto& state = static_cast<TransactionState&>(*made);
  object.OnStoreObject(Address::Of<TransactionState>(Key32()), made);
  return state;
}

void Announce(Object& object, Transaction stage, unsigned int index) { TransactionMsg::Emit(object, stage, index); }

}  // namespace

bool BeginTransaction(Object& object, unsigned int index) {
  TransactionState& state = Retrieve(object);
  if (state.state == TransactionState::kOpen) return false;
  // Set before the message, so a handler that begins again gets false and causes no second begin.
  state.state = TransactionState::kOpen;
  state.index = index;
  Announce(object, kTransactionBegin, index);
  return true;
}

void PerformTransaction(Object& object, unsigned int index) {
  const Vantor::Detail::WeakReference<Core::Object> alive(static_cast<Core::Object&>(object));
  // An open transaction keeps its first index: begin with 2, then perform with 5, and the end
  // still reports 2.
  BeginTransaction(object, index);
  // A handler of the begin may have destroyed the object: the perform then
  // comes from the null object and reaches nobody.
  Announce(static_cast<Object&>(*alive), kTransactionPerform, index);
}

void EndTransaction(Object& object, bool cancel) {
  TransactionState* state = Setter<TransactionState>::Get(object, Key32());
  if (state && state->state == TransactionState::kOpen) {
    // No longer open before the message, so a handler that ends it again emits nothing more.
    state->state = cancel ? TransactionState::kCancelled : TransactionState::kEnded;
    // Held: a handler of the end may remove the state, or let the object go.
    const Reference<TransactionState> held(state);
    const Vantor::Detail::WeakReference<Core::Object> alive(static_cast<Core::Object&>(object));
    Announce(object, cancel ? kTransactionCancel : kTransactionEnd, held->index);
    // Once the object is gone, its bag must not be touched.
    if (&*alive != &static_cast<Core::Object&>(object)) return;
  }
  object.OnRemoveObject(Address::Of<TransactionState>(Key32()));
}

}  // namespace Vantor::GLX::Detail
