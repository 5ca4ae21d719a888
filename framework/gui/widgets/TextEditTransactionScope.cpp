/*
 * Counts nested scopes in a state stored on the edited object, so separate scope instances find
 * each other through it. The first takes the snapshot, inner ones change only the depth, and the
 * destructor that reaches zero closes the change.
 */
#include "framework/gui/widgets/TextEditTransactionScope.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/TransactionState.h"
#include "framework/gui/widgets/TextEditHistory.h"

namespace Vantor::GLX {

namespace {

using Data::Detail::Setter;
using ScopeState = TextEditBehaviour::TransactionScope::State;

}  // namespace

TextEditBehaviour::TransactionScope::TransactionScope(TextEditBehaviour& behaviour) : mBehaviour(behaviour) {
  GLX::Object& object = behaviour.GetTarget();
  if (ScopeState* open = Setter<ScopeState>::Get(object, Key32())) {
    ++open->depth;
    return;
  }
  auto* state = new (Vantor::Heap{}) ScopeState();
  const EditableTextState& editing = *behaviour.mState;
  state->text = behaviour.GetValue();
  state->caret = editing.caret;
  state->selectionStart = editing.selectionStart;
  state->selectionLength = editing.selectionLength;
  state->depth = 1;
  Setter<ScopeState>::Set(object, Key32(), *state);
}

TextEditBehaviour::TransactionScope::~TransactionScope() {
  ScopeState* state = Setter<ScopeState>::Get(mBehaviour.GetTarget(), Key32());
  // Two nested scopes count 1, 2, 1, 0, so Close runs once.
  if (state && --state->depth == 0) Close(*state);
}

void TextEditBehaviour::TransactionScope::Close(State& state) {
  GLX::Object& object = mBehaviour.GetTarget();
  // Held: the perform's handlers run before the record is made.
  const Reference<State> held(&state);
  // Taken out before any handler runs, so a scope opened by one starts its own state instead of
  // joining this one.
  object.OnRemoveObject(Setter<ScopeState>::AddressOf(Key32()));
  const WString& text = mBehaviour.GetValue();
  if (!(state.text == text)) {
    Detail::PerformTransaction(object, 0);
    // Read after the perform, so the record's after side includes what handlers changed.
    const EditableTextState& editing = *mBehaviour.mState;
    const Detail::TextEditSide before{state.text.GetView(), state.caret, state.selectionStart, state.selectionLength};
    const Detail::TextEditSide after{text.GetView(), editing.caret, editing.selectionStart, editing.selectionLength};
    mBehaviour.Append(Detail::MakeTextEditRecord(before, after));
  }
  // Runs for unchanged text as well.
  mBehaviour.SetState(kUsed, mBehaviour.GetValue().GetSize() != 0);
  object.Accommodate();
}

}  // namespace Vantor::GLX
