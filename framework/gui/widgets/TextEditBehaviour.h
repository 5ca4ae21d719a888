#pragma once

#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/AbstractBehaviour.h"
#include "framework/gui/library/EditableTextState.h"
#include "framework/gui/library/Text.h"

namespace Vantor::GLX {

class Msg;
class Object;

/// The key of the text-editing behaviour and of its message delegate.
inline constexpr Key32 kTextEditKey{"TextEdit"};

/// Edits the text of its object while the object has the keyboard focus:
/// characters replace the selection or go in at the caret, Backspace takes
/// the selection or the character before the caret, and
/// each change is a perform of the object's transaction. The focus begins
/// the transaction, blinks the caret and, single-line, selects all; Return
/// commits and Escape puts the text back and cancels; losing the focus
/// commits. Multi-line texts take Return as a line feed and leave Escape.
class TextEditBehaviour : public Detail::AbstractBehaviour {
  VANTOR_OBJECT_CLASS(TextEditBehaviour, Detail::AbstractBehaviour, "GLX::TextEditBehaviour")
 public:
  TextEditBehaviour(GLX::Object& object, Text& text, EditableTextState& state);

  /// Answers the "Update" call: the caret back inside the text, no
  /// selection, "used" as the text says.
  Vantor::Object& operator()(Key32 key, Vantor::Object& argument) override;

  bool OnMessage(GLX::Object& source, Msg& msg) override;

  bool IsActive() const noexcept { return mActive; }
  /// As when the object gets the focus: blink and begin the transaction.
  void Activate();
  /// Ends the edit: no blink, caret hidden at the end, the transaction ended
  /// (cancelled with cancel).
  void Deactivate(bool cancel);

 private:
  bool OnKey(unsigned int key);
  /// Takes the selected characters out of value; false when none were.
  bool EraseSelection(WString& value);
  void Insert(wchar_t character);
  void EraseBeforeCaret();
  void Changed();
  void Update();

  Reference<Text> mText;
  Reference<EditableTextState> mState;
  /// The text when the edit began, which Escape puts back.
  WString mStartText;
  bool mActive = false;
};

/// The text-editing behaviour of object, over its text (an empty one is made
/// when it has none) and its editing state (shared with an earlier
/// behaviour); active at once when object has the focus.
TextEditBehaviour& CreateTextEditBehaviour(GLX::Object& object);

}  // namespace Vantor::GLX
