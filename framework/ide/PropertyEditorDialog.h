#pragma once

#include "framework/core/Array.h"
#include "framework/core/Function.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/TextEdit.h"
#include "framework/ide/PropertyEditorImpl.h"

namespace Vantor::IDE::Detail {

/// The property editor's small modal dialog: a title, a column of fields
/// and "OK" and "Cancel". It lives in the editor's overlay under the key of
/// "IDE::Detail::PropertyEditor", which a press outside it or Escape closes
/// without completing. OK, Return (a field's Complete) and F5 convert every
/// edited field and hand the fields to the completion; F5 leaves the dialog
/// open. A file dropped on it becomes the second field's Binary value when
/// that field's type chooser is on. Main thread only.
class PropertyEditorImpl::Dialog final : public GLX::Object {
  VANTOR_OBJECT_CLASS(Dialog, GLX::Object, "IDE::Detail::PropertyEditor::Dialog")
 public:
  class Field;
  using Fields = Array<Field*>;
  using Completion = FnOfType<void(const Fields& fields)>;

  /// The key of the editor's overlay.
  static constexpr Key32 kOverlayKey{"IDE::Detail::PropertyEditor"};
  /// Files larger than this are not read into a field.
  static constexpr std::uint64_t kMaxDroppedBytes = 16u << 20;

  /// Shows a dialog over editor, replacing the one it shows; the focus goes
  /// to fields[focus] and back to anchor when the dialog goes. The fields
  /// are new, unowned ones.
  static void Create(PropertyEditorImpl& editor, GLX::Object& anchor, WStringView title, const Fields& fields,
                     Completion completion, unsigned int focus);

  /// Converts the edited fields, completes, and with close closes the dialog.
  void Submit(bool close);
  const Fields& GetFields() const noexcept { return mFields; }
  GLX::Button& GetOK() noexcept { return mOK; }
  GLX::Button& GetCancel() noexcept { return mCancel; }

  void OnClock(float seconds) override;
  void OnAttachWindow() override;
  void OnDetachWindow() override;
  bool OnDropExternal(const Vantor::Object& data) override;
  bool OnMessage(GLX::Object& source, GLX::Msg& msg) override;

 private:
  Dialog(GLX::Object& anchor, const Fields& fields, Completion completion, unsigned int focus);
  /// Closes the overlay: the dialog goes with it.
  void Close();

  Vantor::Detail::WeakReference<GLX::Core::Object> mAnchor;
  Fields mFields;
  unsigned int mFocus;
  Completion mCompletion;
  GLX::Object mFooter;
  GLX::Button mOK;
  GLX::Object mSpacer;
  GLX::Button mCancel;
};

/// One value asked for: its label (the field's own text), a text editor and
/// a chooser of the value's type. The value is kept as bytes of the type: an
/// edit's text becomes bytes when the edit ends, and the bytes are shown
/// back as text, so the user sees what will be stored.
class PropertyEditorImpl::Dialog::Field final : public GLX::Object {
  VANTOR_OBJECT_CLASS(Field, GLX::Object, "IDE::Detail::PropertyEditor::Dialog::Field")
 public:
  Field(PropertyEditorImpl& editor, WStringView label, ArrayViewOfType<const unsigned char> value, Type type,
        bool chooser, bool multiLine);

  Type GetType() const noexcept { return mType; }
  const Array<unsigned char>& GetValue() const noexcept { return mValue; }
  bool IsEdited() const noexcept { return mEdited; }
  bool HasChooser() const;
  GLX::TextEdit& GetTextEdit() noexcept { return *mText; }
  GLX::Object& GetChooser() noexcept { return mChooser; }

  /// The text editor's text as bytes of the field's type; the edit is done.
  void Convert();
  /// Changes the type: the text converted (or, with keepBytes, the bytes reinterpreted).
  void ChooseType(unsigned int type, bool keepBytes);
  /// New bytes of type, shown at the next update.
  void SetValue(Type type, Array<unsigned char>&& value);

  /// Shows the bytes as text and the type's name on the chooser.
  void OnUpdate() override;
  bool OnMessage(GLX::Object& source, GLX::Msg& msg) override;
  void OnSetStyle(const GLX::Style& style) override;

 private:
  PropertyEditorImpl& mEditor;
  Type mType;
  Array<unsigned char> mValue;
  Reference<GLX::TextEdit> mText;
  GLX::Object mChooser;
  bool mMultiLine;
  bool mEdited = false;
};

}  // namespace Vantor::IDE::Detail
