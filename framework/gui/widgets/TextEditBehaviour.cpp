#include "framework/gui/widgets/TextEditBehaviour.h"

#include "framework/core/Dynamic.h"
#include "framework/core/StringHelpers.h"
#include "framework/gui/library/CallState.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Timer.h"
#include "framework/gui/library/TransactionState.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Window.h"
#include "framework/gui/widgets/TextEditCalls.h"
#include "framework/gui/widgets/TextEditHistory.h"
#include "framework/gui/widgets/TextEditTransactionScope.h"

#include <algorithm>

namespace Vantor::GLX {

namespace {

using Data::Detail::Setter;

constexpr float kBlinkSeconds = 0.5f;
/// The one-shot timer that lives from a single line's activation to the
/// next clock tick: the press that focused the edit keeps the text selected.
constexpr Key32 kFocusPressMarker{0xBBEB6C0Du};

void Blink(GLX::Object& object) {
  EditableTextState* state = Setter<EditableTextState>::Get(object, Key32());
  if (!state) return;
  state->caretShown ^= 1u;
  object.Realign();
}

void SetInputMode(GLX::Object& object, System::WindowInput mode) {
  object.GetWindow().GetPlatformWindow().SetInputMode(mode);
}

}  // namespace

unsigned int TextEditBehaviour::st_dragstart = 0;
bool TextEditBehaviour::st_charflags = false;

TextEditBehaviour::TextEditBehaviour(GLX::Object& object, Text& text, EditableTextState& state)
    : AbstractBehaviour(kTextEditKey, object), mText(text), mState(state) {}

Vantor::Object& TextEditBehaviour::operator()(Key32 key, Vantor::Object& argument) {
  if (!argument.IsA<CallState>()) return AbstractBehaviour::operator()(key, argument);
  if (key == kUpdateCall) {
    Update();
  } else if (key == kRevealCall) {
    Reveal();
  } else if (key == kTabsCall && argument.IsA<TabsCallState>()) {
    mTabsAccepted = static_cast<TabsCallState&>(argument).accept;
  } else if (!AnswerLayout(key, argument)) {
    return AbstractBehaviour::operator()(key, argument);
  }
  return *this;
}

void TextEditBehaviour::Activate() {
  GLX::Object& object = GetTarget();
  // The state is looked up at each tick: it and the timer go with the bag in any order.
  Detail::StartTimer(
      object, kBlinkSeconds, [&object] { Blink(object); }, Key32());
  mState->caretShown = 1;
  Clamp();
  object.Realign();
  SetState(kActiveState, true);
  mActive = true;
  if (Detail::BeginTransaction(object, 0) && !IsMultiLine()) {
    const unsigned int length = GetValue().GetSize();
    mState->caret = length;
    mState->selectionStart = 0;
    mState->selectionLength = length;
    // Kept in the object's bag, the marker never outlives the object it removes itself from.
    Detail::StartTimer(
        object, 0, [&object] { Detail::StopTimer(object, kFocusPressMarker); }, kFocusPressMarker);
  }
  SetInputMode(object, System::kWindowInputText);
}

void TextEditBehaviour::Deactivate(bool cancel) {
  GLX::Object& object = GetTarget();
  Detail::StopTimer(object, Key32());
  mState->caretShown = 0;
  if (!IsMultiLine()) {
    mState->caret = GetValue().GetSize();
    mState->selectionStart = mState->selectionLength = 0;
    Reset();
  }
  object.Realign();
  SetState(kActiveState, false);
  mActive = false;
  SetInputMode(object, System::kWindowInputNormal);
  // Held: the end's handlers may take the object out of its tree.
  const Reference<TextEditBehaviour> held(this);
  Detail::EndTransaction(object, cancel);
}

bool TextEditBehaviour::OnMessage(GLX::Object&, Msg& msg) {
  const Key32 id = msg.GetID();
  if (id == MsgID::kFocus) {
    Activate();
    return true;
  }
  if (id == MsgID::kLoseFocus) {
    Deactivate(false);
    return true;
  }
  if (id == MsgID::kMouseDown) return OnMouseDown(msg);
  if (id == MsgID::kMouseDrag) return IsDrag(msg) && OnMouseDrag();
  if (id == MsgID::kMouseUp) return true;
  if (!TakesKeys()) return false;
  if (id == MsgID::kKeyDown) return OnKeyDown(msg);
  if (id == MsgID::kKeyCharacter) return OnKeyCharacter(msg);
  return false;
}

bool TextEditBehaviour::TakesKeys() const {
  if (mActive) return true;
  const GLX::Object& object = GetTarget();
  if (&Core::desktop->GetFocus() != &static_cast<const Core::Object&>(object)) return false;
  // A field taken away after its edit ended may keep the focus: its keys begin no other edit.
  return &GetView().GetParent() != Vantor::Detail::NullInstance<Core::Object>::instance;
}

Core::Object& TextEditBehaviour::GetView() const {
  GLX::Object& object = GetTarget();
  ViewPort& port = GetContainingViewPort(object);
  if (&port.GetContent() == &object) return port;
  return object;
}

void TextEditBehaviour::SetCaret(unsigned int position, bool extend) {
  EditableTextState& state = *mState;
  if (!extend) {
    state.selectionStart = state.selectionLength = 0;
  } else if (state.selectionLength == 0) {
    state.selectionStart = std::min(state.caret, position);
    state.selectionLength = std::max(state.caret, position) - state.selectionStart;
  } else {
    // Anchored at its start, whichever side the caret was on.
    const unsigned int end = state.selectionStart + state.selectionLength;
    if (position <= state.selectionStart) {
      state.selectionStart = position;
      state.selectionLength = end - position;
    } else {
      state.selectionLength = position - state.selectionStart;
    }
  }
  state.caret = position;
  Reveal();
  GetTarget().Realign();
}

bool TextEditBehaviour::ClearSelection() {
  if (mState->selectionLength == 0) return false;
  const TransactionScope scope(*this);
  const unsigned int start = mState->selectionStart;
  SetValue(Splice<wchar_t>(GetValue().GetView(), start, mState->selectionLength, WStringView()));
  mState->selectionLength = 0;
  mState->caret = std::min<unsigned int>(start, GetValue().GetSize());
  return true;
}

void TextEditBehaviour::Insert(WStringView text) {
  const TransactionScope scope(*this);
  ClearSelection();
  const unsigned int before = GetValue().GetSize();
  const unsigned int caret = std::min(mState->caret, before);
  SetValue(Splice<wchar_t>(GetValue().GetView(), caret, 0, text));
  // A multi-line text drops carriage returns: the caret moves by what went in.
  mState->caret = caret + (GetValue().GetSize() - before);
  Reveal();
  Activate();
}

void TextEditBehaviour::OnUndo(Data::Decoder& decoder) { Restore(decoder, false); }

void TextEditBehaviour::OnRedo(Data::Decoder& decoder) { Restore(decoder, true); }

void TextEditBehaviour::Restore(Data::Decoder& decoder, bool redo) {
  Detail::TextEditSnapshot snapshot;
  if (!Detail::ReadTextEditRecord(decoder, redo, snapshot)) return;
  mState->caret = snapshot.caret;
  mState->selectionStart = snapshot.selectionStart;
  mState->selectionLength = snapshot.selectionLength;
  SetValue(std::move(snapshot.text));
  GLX::Object& object = GetTarget();
  object.Accommodate();
  object.Realign();
  Detail::PerformTransaction(object, 0);
}

void TextEditBehaviour::Update() {
  const unsigned int length = GetValue().GetSize();
  mState->caret = std::min(mState->caret, length);
  mState->selectionStart = mState->selectionLength = 0;
  SetState(kUsed, length != 0);
}

void TextEditBehaviour::Clamp() {
  EditableTextState& state = *mState;
  const unsigned int length = GetValue().GetSize();
  state.caret = std::min(state.caret, length);
  state.selectionStart = std::min(state.selectionStart, length);
  state.selectionLength = std::min(state.selectionLength, length - state.selectionStart);
}

void TextEditBehaviour::SetState(const State& state, bool on) {
  GLX::Object& object = GetTarget();
  ViewPort& port = GetContainingViewPort(object);
  const bool shown = &port.GetContent() == &object;
  if (on) {
    if (shown) port.SetState(state);
    object.SetState(state);
  } else {
    if (shown) port.ClearState(state.key);
    object.ClearState(state.key);
  }
}

void TextEditBehaviour::SetValue(WString&& value) {
  mText->SetValue(std::move(value));
  Clamp();
}

bool TextEditBehaviour::IsMultiLine() const noexcept { return mState->multiLine != 0; }

TextEditBehaviour& CreateTextEditBehaviour(GLX::Object& object) {
  Text* text = Setter<Text>::Get(object, Key32());
  if (!text) {
    text = new (Vantor::Heap{}) Text();
    Setter<Text>::Set(object, Key32(), *text);
  }
  EditableTextState* state = Setter<EditableTextState>::Get(object, Key32());
  if (!state) {
    state = new (Vantor::Heap{}) EditableTextState(*text);
    Setter<EditableTextState>::Set(object, Key32(), *state);
  }
  auto* behaviour = new (Vantor::Heap{}) TextEditBehaviour(object, *text, *state);
  if (&Core::desktop->GetFocus() == &static_cast<Core::Object&>(object)) behaviour->Activate();
  return *behaviour;
}

}  // namespace Vantor::GLX
