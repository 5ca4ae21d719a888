#include "framework/gui/widgets/TextEditBehaviour.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/library/CallState.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/MultiLineText.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Timer.h"
#include "framework/gui/library/TransactionState.h"
#include "framework/gui/tree/Desktop.h"

namespace Vantor::GLX {

namespace {

using Data::Detail::Setter;

constexpr float kBlinkSeconds = 0.5f;
constexpr wchar_t kLineFeed = L'\n';

bool IsMultiLine(const EditableTextState& state) noexcept { return state.multiLine != 0; }

}  // namespace

TextEditBehaviour::TextEditBehaviour(GLX::Object& object, Text& text, EditableTextState& state)
    : AbstractBehaviour(kTextEditKey, object), mText(text), mState(state) {}

Vantor::Object& TextEditBehaviour::operator()(Key32 key, Vantor::Object& argument) {
  if (key != kUpdateCall || !argument.IsA<CallState>()) return AbstractBehaviour::operator()(key, argument);
  Update();
  return *this;
}

void TextEditBehaviour::Activate() {
  if (mActive) return;
  mActive = true;
  mStartText = mText->GetValue();
  EditableTextState* state = mState.Get();
  Detail::StartTimer(GetTarget(), kBlinkSeconds, [state] { state->caretShown ^= 1u; }, Key32());
  mState->caretShown = 1;
  if (!Detail::BeginTransaction(GetTarget(), 0) || IsMultiLine(*mState)) return;
  // A single-line edit starts with its whole text selected: typing replaces it.
  const auto length = static_cast<unsigned short>(mText->GetValue().GetSize());
  mState->caret = length;
  mState->selectionStart = 0;
  mState->selectionLength = length;
}

void TextEditBehaviour::Deactivate(bool cancel) {
  if (!mActive) return;
  mActive = false;
  Detail::StopTimer(GetTarget(), Key32());
  mState->caretShown = 0;
  if (!IsMultiLine(*mState)) {
    mState->caret = static_cast<unsigned short>(mText->GetValue().GetSize());
    mState->selectionStart = mState->selectionLength = 0;
  }
  // Held: the end's handlers may take the object out of its tree.
  const Reference<TextEditBehaviour> held(this);
  Detail::EndTransaction(GetTarget(), cancel);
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
  if (!mActive) return false;
  if (const wchar_t character = IsCharacter(msg)) {
    Insert(character);
    return true;
  }
  // Keys without a code of their own (".", ",") still type: taken, their character follows.
  return id == MsgID::kKeyDown && OnKey(IsKey(msg, MsgID::kKeyDown));
}

bool TextEditBehaviour::OnKey(unsigned int key) {
  const bool multiLine = IsMultiLine(*mState);
  switch (key) {
    case System::kKeyBackspace:
      EraseBeforeCaret();
      return true;
    case System::kKeyReturn:
      if (multiLine)
        Insert(kLineFeed);
      else
        Deactivate(false);
      return true;
    case System::kKeyEscape:
      if (multiLine) return false;
      mText->SetValue(mStartText);
      Update();
      Deactivate(true);
      return true;
    default:
      // Taken, so the platform delivers the key's character; Tab goes on to
      // the focus cycle.
      return key != System::kKeyTab;
  }
}

bool TextEditBehaviour::EraseSelection(WString& value) {
  const unsigned int start = mState->selectionStart;
  const unsigned int length = mState->selectionLength;
  mState->selectionLength = 0;
  if (length == 0 || start + length > value.GetSize()) return false;
  value.Remove(start, length);
  mState->caret = static_cast<unsigned short>(start);
  return true;
}

void TextEditBehaviour::Insert(wchar_t character) {
  WString value = mText->GetValue();
  EraseSelection(value);
  const unsigned int caret = mState->caret < value.GetSize() ? mState->caret : value.GetSize();
  value.Insert(caret, character);
  mText->SetValue(std::move(value));
  mState->caret = static_cast<unsigned short>(caret + 1);
  Changed();
}

void TextEditBehaviour::EraseBeforeCaret() {
  WString value = mText->GetValue();
  if (!EraseSelection(value)) {
    const unsigned int caret = mState->caret < value.GetSize() ? mState->caret : value.GetSize();
    if (caret == 0) return;
    value.Remove(caret - 1);
    mState->caret = static_cast<unsigned short>(caret - 1);
  }
  mText->SetValue(std::move(value));
  Changed();
}

void TextEditBehaviour::Changed() {
  Update();
  GetTarget().Accommodate();
  Detail::PerformTransaction(GetTarget(), 0);
}

void TextEditBehaviour::Update() {
  const unsigned int length = mText->GetValue().GetSize();
  if (mState->caret > length) mState->caret = static_cast<unsigned short>(length);
  mState->selectionStart = mState->caret;
  mState->selectionLength = 0;
  if (length != 0)
    GetTarget().SetState(kUsed);
  else
    GetTarget().ClearState(kUsed.key);
}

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
