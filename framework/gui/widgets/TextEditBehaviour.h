#pragma once

#include "framework/core/History.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/AbstractBehaviour.h"
#include "framework/gui/library/EditableTextState.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Text.h"
#include "framework/gui/widgets/TextEditLines.h"

namespace Vantor::GLX {

class Msg;
class Object;

namespace Core {
class Object;
}

/// The key of the text-editing behaviour and of its message delegate.
inline constexpr Key32 kTextEditKey{"TextEdit"};
/// The state set on the edited object, and on the view port showing it,
/// while the edit is active.
inline constexpr State kActiveState{Key32("active"), 5000};

/// Edits the text of its object while the object has the keyboard focus:
/// the caret and the selection follow the mouse and the keys, characters
/// replace the selection, the clipboard copies, cuts and pastes, and blocks
/// of lines indent or comment out. Every change is one compressed undo
/// record and one perform of the object's value transaction; the focus
/// begins the transaction and, single-line, selects all; Return commits
/// (with Complete), Escape takes back every change, cancels and goes on to
/// the parents, losing the focus commits. Multi-line texts take Return as a
/// line feed, keep their undo history between edits and leave Escape to
/// their parents untouched.
/// A masked field copies nothing to the clipboard. The undo records are laid
/// out in TextEditHistory.h.
class TextEditBehaviour : public Detail::AbstractBehaviour, public Data::History {
  VANTOR_OBJECT_CLASS(TextEditBehaviour, Detail::AbstractBehaviour, "GLX::TextEditBehaviour")
 public:
  // The history's list has allocation operators of its own.
  using Detail::AbstractBehaviour::operator new;
  using Detail::AbstractBehaviour::operator delete;

  class TransactionScope;

  /// The anchor of a mouse selection; only the focused edit drags.
  static unsigned int st_dragstart;
  /// The next typed character belongs to a command shortcut: not inserted.
  static bool st_charflags;

  TextEditBehaviour(GLX::Object& object, Text& text, EditableTextState& state);

  /// Answers the named calls: "Update" (the owner replaced the text),
  /// "Reveal", "line", "highlight" and the tab switch (TextEditCalls.h).
  Vantor::Object& operator()(Key32 key, Vantor::Object& argument) override;

  bool OnMessage(GLX::Object& source, Msg& msg) override;
  void OnUndo(Data::Decoder& decoder) override;
  void OnRedo(Data::Decoder& decoder) override;

  bool IsActive() const noexcept { return mActive; }
  bool AcceptsTabs() const noexcept { return mTabsAccepted; }
  const EditableTextState& GetState() const noexcept { return *mState; }
  const WString& GetValue() const noexcept { return mText->GetValue(); }

  /// Blinks the caret, clamps caret and selection and, the first time,
  /// begins the transaction (a single line then selects all). Again while
  /// active it only restarts the blink with the caret shown.
  void Activate();
  /// Ends the edit: no blink; single-line, the caret at the end, no
  /// selection and no history; the transaction ended (cancelled with cancel).
  void Deactivate(bool cancel);

  /// Moves the caret to position; extend grows the selection anchored at
  /// its start. Reveals the caret.
  void SetCaret(unsigned int position, bool extend);
  /// Takes out the selected characters; false when none were selected.
  bool ClearSelection();
  /// Replaces the selection with text and puts the caret after it.
  void Insert(WStringView text);
  /// Scrolls the enclosing view port so the caret shows, 32 units clear of
  /// the edge it came in at.
  void Reveal();
  /// Puts text at the start of every line the selection touches (or at the
  /// caret without a selection); remove takes it away where it stands.
  void BlockInsert(WStringView text, bool remove);
  /// The character position under the window's mouse pointer.
  unsigned int GetCharacterAtPoint() const;

 private:
  /// Keys begin an edit only on the focused object, while its view is in a tree.
  bool TakesKeys() const;
  /// The view port whose content the object is, else the object.
  Core::Object& GetView() const;
  bool OnKeyDown(Msg& msg);
  bool OnKeyCharacter(Msg& msg);
  void OnCommandKey(unsigned int key, bool shift);
  bool OnMouseDown(Msg& msg);
  bool OnMouseDrag();
  void DeleteForward(bool command, bool shift);
  /// Return in a multi-line text: a line feed and the line's leading tabs.
  void BreakLine();
  void EraseBeforeCaret();
  void Copy() const;
  void Cancel();
  void Complete();
  void Restore(Data::Decoder& decoder, bool redo);
  /// Answers "line" and "highlight" from the text-edit layer.
  bool AnswerLayout(Key32 key, Vantor::Object& argument) const;
  void Update();
  /// Keeps caret and selection inside the text.
  void Clamp();
  bool IsMultiLine() const noexcept;
  bool IsMasked() const;
  /// The line holding position: a single line is one line.
  Detail::TextLine LineOf(unsigned int position) const;
  /// Sets state on the object and on the view port whose content it is.
  void SetState(const State& state, bool on);
  /// Gives the text object value, keeping the caret inside it.
  void SetValue(WString&& value);

  Reference<Text> mText;
  Reference<EditableTextState> mState;
  bool mActive = false;
  bool mTabsAccepted = false;
};

/// The text-editing behaviour of object, over its text (an empty one is made
/// when it has none) and its editing state (shared with an earlier
/// behaviour); active at once when object has the focus.
TextEditBehaviour& CreateTextEditBehaviour(GLX::Object& object);

}  // namespace Vantor::GLX
