#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Flags.h"
#include "framework/core/StringHelpers.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/TextEdit.h"
#include "framework/gui/widgets/TextEditBehaviour.h"
#include "framework/gui/widgets/TextEditTransactionScope.h"
#include "framework/system/Platform.h"
#include "framework/system/Services.h"

#include <algorithm>
#include <cstdint>

// The keyboard half of the text-editing behaviour.

namespace Vantor::GLX {

namespace {

using Data::Detail::Setter;

constexpr Key32 kCompleteID{"Complete"};
constexpr wchar_t kTab = L'\t';
constexpr wchar_t kLineFeed = L'\n';
constexpr wchar_t kTabText[] = L"\t";
constexpr wchar_t kCommentText[] = L"//";

bool IsFunctionKey(unsigned int key) noexcept {
  return (key >= System::kKeyF1 && key <= System::kKeyF12) || key == System::kKeyPageUp || key == System::kKeyPageDown;
}

bool IsShortcutLetter(unsigned int key) noexcept {
  switch (key) {
    case System::kKeyA:
    case System::kKeyC:
    case System::kKeyD:
    case System::kKeyK:
    case System::kKeyV:
    case System::kKeyX:
    case System::kKeyY:
    case System::kKeyZ:
      return true;
    default:
      return false;
  }
}

/// The ancestors of view, parent first, as weak references.
Array<Vantor::Detail::WeakReference<Core::Object>> AncestorsOf(const Core::Object& view) {
  Array<Vantor::Detail::WeakReference<Core::Object>> ancestors;
  for (Core::Object* at = &view.GetParent(); at != Vantor::Detail::NullInstance<Core::Object>::instance;
       at = &at->GetParent())
    ancestors.Append(Vantor::Detail::WeakReference<Core::Object>(at));
  return ancestors;
}

}  // namespace

bool TextEditBehaviour::OnKeyDown(Msg& msg) {
  Activate();
  const std::uint8_t modifiers =
      Setter<Flags<std::uint8_t>>::Get(msg, Property::kModifiers, Flags<std::uint8_t>(0)).GetBits();
  const unsigned int key = IsKey(msg, MsgID::kKeyDown);
  st_charflags = false;
  const bool shift = (modifiers & System::kModifierShift) != 0;
  const bool alt = (modifiers & System::kModifierAlternate) != 0;
  const bool command = (modifiers & System::kModifierCommand) != 0;
  const WStringView text = GetValue().GetView();
  const unsigned int caret = mState->caret;
  if (IsFunctionKey(key)) return false;
  if (IsShortcutLetter(key)) {
    // Without the command modifier the character that follows types the letter.
    if (command) OnCommandKey(key, shift);
    return true;
  }
  switch (key) {
    case System::kKeyTab:
      if (alt || command || !mTabsAccepted || !IsMultiLine()) return false;
      BlockInsert(WStringView(kTabText), shift);
      return true;
    case System::kKeyReturn:
      if (alt) return false;
      if (IsMultiLine() && !command)
        BreakLine();
      else
        Complete();
      return true;
    case System::kKeyEscape:
      // The edit is taken back and the key goes on, so the dialog or overlay
      // around a single-line field closes as it does from any other field.
      if (!alt && !IsMultiLine()) Cancel();
      return false;
    case System::kKeyBackspace:
      if (alt) return false;
      EraseBeforeCaret();
      return true;
    case System::kKeyDelete:
      if (alt) return false;
      DeleteForward(command, shift);
      return true;
    case System::kKeyHome:
      if (alt) return false;
      SetCaret(command ? 0 : LineOf(caret).start, shift);
      return true;
    case System::kKeyEnd:
      if (alt) return false;
      SetCaret(command ? text.GetSize() : LineOf(caret).End(), shift);
      return true;
    case System::kKeyUp:
    case System::kKeyDown:
      if (!IsMultiLine()) return false;
      SetCaret(key == System::kKeyUp ? Detail::PositionAbove(text, caret) : Detail::PositionBelow(text, caret), shift);
      return true;
    case System::kKeyLeft:
      if (command && !alt) return false;
      SetCaret(alt ? Detail::WordLeft(text, caret) : (caret == 0 ? 0 : caret - 1), shift);
      return true;
    case System::kKeyRight:
      if (command && !alt) return false;
      SetCaret(alt ? Detail::WordRight(text, caret) : std::min(caret + 1, text.GetSize()), shift);
      return true;
    default:
      // Taken, so the platform delivers the key's character.
      return !alt && !command;
  }
}

void TextEditBehaviour::OnCommandKey(unsigned int key, bool shift) {
  switch (key) {
    case System::kKeyA:
      mState->caret = GetValue().GetSize();
      mState->selectionStart = 0;
      mState->selectionLength = GetValue().GetSize();
      GetTarget().Realign();
      break;
    case System::kKeyC:
      Copy();
      break;
    case System::kKeyD:
      mState->selectionStart = mState->selectionLength = 0;
      GetTarget().Realign();
      break;
    case System::kKeyK:
      if (IsMultiLine()) BlockInsert(WStringView(kCommentText), shift);
      return;
    case System::kKeyV: {
      const TransactionScope scope(*this);
      const WString pasted = System::GetClipboard();
      Insert(pasted.GetView());
      break;
    }
    case System::kKeyX:
      // A password must not reach every program through the clipboard.
      if (!IsMasked()) {
        Copy();
        ClearSelection();
      }
      break;
    case System::kKeyY:
      if (System::kPlatform == 0 && CanRedo()) Redo();
      return;
    case System::kKeyZ:
      if (shift && System::kPlatform == 1) {
        if (CanRedo()) Redo();
      } else if (CanUndo()) {
        Undo();
      }
      return;
    default:
      return;
  }
  st_charflags = true;
}

bool TextEditBehaviour::OnKeyCharacter(Msg& msg) {
  const wchar_t character = IsCharacter(msg);
  if (character == 0) return false;
  if (st_charflags || static_cast<unsigned int>(character) < 32) return true;
  Insert(WStringView(&character, 1));
  return true;
}

void TextEditBehaviour::Copy() const {
  if (IsMasked()) return;
  const EditableTextState& state = *mState;
  System::SetClipboard(
      Slice<wchar_t>(GetValue().GetView(), state.selectionStart, state.selectionStart + state.selectionLength));
}

bool TextEditBehaviour::IsMasked() const { return Setter<bool>::Get(GetTarget(), kTextMask, false); }

void TextEditBehaviour::BreakLine() {
  const WStringView text = GetValue().GetView();
  const unsigned int caret = mState->caret;
  const Detail::TextLine line = LineOf(caret);
  unsigned int tabs = 0;
  while (line.start + tabs < caret && text[line.start + tabs] == kTab) ++tabs;
  WString inserted;
  inserted.Append(kLineFeed);
  for (unsigned int i = 0; i < tabs; ++i) inserted.Append(kTab);
  Insert(inserted.GetView());
}

void TextEditBehaviour::EraseBeforeCaret() {
  const TransactionScope scope(*this);
  if (ClearSelection()) return;
  const unsigned int caret = mState->caret;
  if (caret == 0 || GetValue().GetSize() == 0) return;
  SetValue(Splice<wchar_t>(GetValue().GetView(), caret - 1, 1, WStringView()));
  mState->caret = caret - 1;
}

void TextEditBehaviour::DeleteForward(bool command, bool shift) {
  const TransactionScope scope(*this);
  if (ClearSelection()) return;
  const WStringView text = GetValue().GetView();
  const unsigned int caret = mState->caret;
  if (command) {
    SetValue(Splice<wchar_t>(text, caret, Detail::WordRight(text, caret) - caret, WStringView()));
  } else if (shift && IsMultiLine()) {
    const Detail::TextLine line = LineOf(caret);
    const bool fed = line.End() < text.GetSize() && text[line.End()] == kLineFeed;
    SetValue(Splice<wchar_t>(text, line.start, line.length + (fed ? 1 : 0), WStringView()));
    mState->caret = line.start;
  } else if (caret < text.GetSize()) {
    SetValue(Splice<wchar_t>(text, caret, 1, WStringView()));
  }
}

void TextEditBehaviour::BlockInsert(WStringView block, bool remove) {
  const unsigned int n = block.GetSize();
  EditableTextState& state = *mState;
  const TransactionScope scope(*this);
  const WString original = GetValue();
  const WStringView text = original.GetView();
  if (state.selectionLength == 0) {
    const unsigned int caret = state.caret;
    if (!remove) {
      SetValue(Splice<wchar_t>(text, caret, 0, block));
      state.caret = caret + n;
    } else if (StartsWith<ExactMatch, wchar_t>(Slice<wchar_t>(text, caret, text.GetSize()), block)) {
      // Also where the block ends the text.
      SetValue(Splice<wchar_t>(text, caret, n, WStringView()));
      state.caret = caret;
    }
    return;
  }
  const unsigned int end = state.selectionStart + state.selectionLength;
  const Detail::TextLine first = LineOf(state.selectionStart);
  if (first.index == LineOf(end).index) return;
  // Line starts from the first line's up to the selection's end, the last
  // line only when the selection reaches past its start.
  Array<unsigned int> starts;
  starts.Append(first.start);
  for (unsigned int at = Detail::NextLineStart(text, first); at < end; at = Detail::NextLineStart(text, LineOf(at)))
    starts.Append(at);
  WString value = original;
  unsigned int length = state.selectionLength;
  // From the last line up, so the earlier starts keep their places.
  for (unsigned int i = starts.GetSize(); i-- > 0;) {
    const unsigned int at = starts[i];
    if (!remove) {
      value = Splice<wchar_t>(value.GetView(), at, 0, block);
      length += n;
    } else if (StartsWith<ExactMatch, wchar_t>(Slice<wchar_t>(text, at, text.GetSize()), block)) {
      value = Splice<wchar_t>(value.GetView(), at, n, WStringView());
      // Blocks taken before the selection's start shrink it too: never below nothing.
      length -= std::min(length, n);
    }
  }
  state.selectionLength = length;
  SetValue(std::move(value));
  state.caret = std::min<unsigned int>(state.selectionStart, GetValue().GetSize());
}

void TextEditBehaviour::Complete() {
  GLX::Object& object = GetTarget();
  Event::Emit(object, kCompleteID, Data::Dynamic());
  Deactivate(false);
}

void TextEditBehaviour::Cancel() {
  while (CanUndo()) Undo();
  mState->caret = mState->selectionStart = mState->selectionLength = 0;
  const Array<Vantor::Detail::WeakReference<Core::Object>> ancestors = AncestorsOf(GetView());
  Deactivate(true);
  for (const Vantor::Detail::WeakReference<Core::Object>& ancestor : ancestors) {
    if (ancestor.Get() == Vantor::Detail::NullInstance<Core::Object>::instance) continue;
    Core::desktop->SetFocus(*ancestor);
    return;
  }
}

}  // namespace Vantor::GLX
