#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Form.h"
#include "framework/gui/widgets/TextEdit.h"
#include "framework/gui/widgets/Zone.h"
#include "services/quarry/DataType.h"
#include "services/quarry/Database.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/Session.h"
#include "shell/Column.h"

#include <cstdint>

namespace Vantor::GLX {
class PopupBehaviour;
}  // namespace Vantor::GLX

namespace Quarry {

/// The form in which the user looks at, or edits, the metadata record of
/// one item or the values a selection of items shares: one labelled field
/// per shown column, each an editor chosen by the column's DataType. It
/// writes nothing: on submit it hands the pending edits to the callback its
/// opener stored on it (ShowMetaDataEditor and its siblings, the only
/// callers) and closes. It lives in the shell overlay of its host, which
/// holds it. Main thread.
///
///   values    the record, or the values common to the selection
///   mixed     batch only: a column's entry means its values differ; for
///             Tags, the tags some of the items carry
///   changes   pending new values (Tags: the tags to add)
///   clears    pending cleared fields, each a marker (Tags: tags to remove)
class RecordEditor : public Vantor::GLX::Zone {
  VANTOR_OBJECT_CLASS(RecordEditor, Vantor::GLX::Zone, "Quarry::RecordEditor")
 public:
  enum Mode : std::uint32_t {
    kViewItem = 0,       ///< "OK" only, nothing editable
    kViewSelection = 1,  ///< the same for a selection
    kEditItem = 2,       ///< "Cancel" and "OK"; the first text field takes the focus
    kEditSelection = 3,  ///< "Cancel" and "OK"
  };
  /// The callbacks, stored on the editor under the empty key and told apart
  /// by their type.
  using SubmitItem = Vantor::FnOfType<void(const Vantor::Data::Dynamic& record)>;
  using SubmitBatch = Vantor::FnOfType<void(const Vantor::Data::Dynamic& changes, const Vantor::Data::Dynamic& clears)>;
  /// A bool on the editor: submitting needs no pending edit.
  static constexpr Vantor::Key32 kCanSubmit{"CanSubmit"};

  class Item;
  template <class T, bool kList>
  class Integer;
  template <class T>
  class Date;
  template <class T>
  class String;
  class Enum;
  class Tags;

  /// Builds the whole form for the columns of database whose ids are in
  /// columnIDs (table order; an empty list gives no field) and opens it in
  /// a new shell overlay over host, closing any overlay host held under the
  /// shell's id. The caller allocates it on the heap; the overlay holds it.
  RecordEditor(Database& database, Vantor::GLX::Object& host, const Vantor::GLX::Style& style,
               const Vantor::WString& title, Vantor::ArrayViewOfType<const Vantor::Key32> columnIDs,
               const Vantor::Data::Dynamic& values, const Vantor::Data::Dynamic& mixed, Mode mode);
  ~RecordEditor() override;

  /// Whether a submit would call back: a change is pending, or a clear is,
  /// or the CanSubmit flag is set.
  bool CanSubmit() const;
  /// With CanSubmit, while open, calls the stored callback and closes.
  void Submit();
  /// Whether the field under column has the same bytes in both records; a
  /// missing field counts as no bytes.
  static bool Compare(Vantor::Key32 column, Vantor::Data::Dynamic& first, Vantor::Data::Dynamic& second);

  void OnAttachWindow() override;
  /// Submits after a Return on a text field that had nothing left to commit.
  void OnClock(float seconds) override;
  /// Enables "OK" of an editing form by CanSubmit.
  void OnUpdate() override;
  /// The first button closes, the second submits on release, Return
  /// submits; every press stops here so the overlay never sees it. A text
  /// field takes every Return itself and completes its edit: the Return
  /// that completes typing only commits it, a further one submits.
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;

  Mode GetMode() const noexcept { return mMode; }
  Database& GetDatabase() const noexcept { return *mDatabase; }
  const ChainLabels& GetLabels() const noexcept { return mLabels; }
  Vantor::Data::Dynamic& GetValues() noexcept { return mValues; }
  Vantor::Data::Dynamic& GetMixed() noexcept { return mMixed; }
  Vantor::Data::Dynamic& GetChanges() noexcept { return mChanges; }
  Vantor::Data::Dynamic& GetClears() noexcept { return mClears; }
  Vantor::GLX::Form& GetForm() noexcept { return mForm; }
  /// The object holding the fields, one child per shown column.
  Vantor::GLX::Object& GetFieldList() noexcept { return mFieldList; }
  Vantor::GLX::Button& GetFirstButton() noexcept { return mFirst; }
  /// "OK" of the editing forms; not placed in the viewers.
  Vantor::GLX::Button& GetSecondButton() noexcept { return mSecond; }
  Vantor::GLX::TextEdit* GetFocusField() const noexcept { return mFocusField; }

  const Vantor::GLX::Style& GetTextStyle() const noexcept { return *mTextStyle; }
  const Vantor::GLX::Style& GetPopupStyle() const noexcept { return *mPopupStyle; }
  const Vantor::GLX::Style& GetTagStyle() const noexcept { return *mTagStyle; }
  const Vantor::GLX::Style& GetAddStyle() const noexcept { return *mAddStyle; }
  const Vantor::GLX::Style& GetAddTextStyle() const noexcept { return *mAddTextStyle; }

 private:
  friend class Item;

  /// Steps of the constructor, in order.
  void BuildFrame(const Vantor::GLX::Style& style, const Vantor::WString& title);
  void BuildButtons(const Vantor::GLX::Style& style);
  void BuildFields();
  void OpenOverlay(Vantor::GLX::Object& host, const Vantor::GLX::Style& style);

  bool IsEditing() const noexcept { return mMode == kEditItem || mMode == kEditSelection; }
  bool HasCallback();
  /// Whether the overlay holding the editor is still on its host: a form
  /// closed another way never calls back.
  bool IsOpen() const;
  /// Drops both callbacks and asks the overlay holding the editor to close.
  void Close();

  Vantor::Reference<Vantor::GLX::Style> mItemStyle;
  Vantor::Reference<Vantor::GLX::Style> mKeyStyle;
  Vantor::Reference<Vantor::GLX::Style> mTextStyle;
  Vantor::Reference<Vantor::GLX::Style> mPopupStyle;
  Vantor::Reference<Vantor::GLX::Style> mTagStyle;
  Vantor::Reference<Vantor::GLX::Style> mAddStyle;
  Vantor::Reference<Vantor::GLX::Style> mAddTextStyle;
  Vantor::Reference<Session> mSession;
  Vantor::Reference<Database> mDatabase;
  ChainLabels mLabels;
  Mode mMode;
  Vantor::Array<Vantor::Key32> mColumnIDs;
  Vantor::Data::Dynamic mValues;
  Vantor::Data::Dynamic mMixed;
  Vantor::Data::Dynamic mChanges;
  Vantor::Data::Dynamic mClears;
  Vantor::GLX::Form mForm;
  /// Before the scroller, which holds it as its content until it ends.
  Vantor::GLX::Object mFieldList;
  Vantor::GLX::ViewPort mScroller{false, false, true};
  Vantor::GLX::Object mFooter;
  Vantor::GLX::Button mFirst;
  Vantor::GLX::Button mSecond;
  Vantor::GLX::TextEdit* mFocusField = nullptr;
  /// A field's text changed since the last completion or focus.
  bool mTyped = false;
  /// A completion asked to submit at the next clock tick, once the field's
  /// key handling, which the closing would end under it, has returned.
  bool mSubmitPending = false;
};

/// One shown column: a label box holding the column's label, then the
/// editor of its value, which the subclasses add. The subclasses are the
/// field family below, one per kind of DataType (RecordEditorFields.cpp has
/// the table that chooses them).
class RecordEditor::Item : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(Item, Vantor::GLX::Object, "Quarry::RecordEditor::Item")
 public:
  Item(RecordEditor& editor, const ORV::Database::Column& column);
  ~Item() override;

  /// Enables or disables the field and everything below it by the editable flag.
  void OnUpdate() override;
  /// Whether the field ends up with a value: in values or changes, not in clears.
  virtual bool IsSet() const;

  /// Styles edit, gives it the placeholder and, unless the selection's
  /// values differ, text; the first edit of kEditItem becomes the focus field.
  void InitaliseTextEdit(Vantor::GLX::TextEdit& edit, const Vantor::WString& text);
  /// Takes "some" off the edit and shows "No " and the column's name.
  void ClearSomeState(Vantor::GLX::TextEdit& edit);

  RecordEditor& GetEditor() const noexcept { return *mEditor; }
  const ORV::Database::Column& GetColumn() const noexcept { return *mColumn; }
  Vantor::GLX::Object& GetLabelBox() noexcept { return mLabelBox; }
  Vantor::GLX::Object& GetLabel() noexcept { return mLabel; }
  bool IsEditable() const noexcept { return mEditable; }
  void SetEditable(bool editable) noexcept { mEditable = editable; }

 protected:
  DataType GetType() const noexcept;
  Vantor::Key32 GetID() const noexcept { return mColumn->GetKey(); }
  /// The column's schema name, wide.
  Vantor::WString GetName() const;
  /// The bytes of the column's field in record, or none.
  const Vantor::Array<unsigned char>& FieldOf(Vantor::Data::Dynamic& record) const;
  /// The tag list of the column's field in record.
  Vantor::Array<Vantor::CString> TagsOf(Vantor::Data::Dynamic& record) const;
  bool IsMixed() const;

  /// The end of a commit that stored a value in changes: the clear goes,
  /// and so does the change when it brings back the value at opening.
  void SettleChange();
  /// The commit of an empty text: the cleared marker goes into clears, the
  /// change goes, and (unless the selection's values differ) so does the
  /// clear when the value already was the cleared one.
  void CommitClear();
  /// Whether a "Transaction" message carries the end of an edit of edit.
  static bool IsCommit(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg, Vantor::GLX::TextEdit& edit);
  /// Tells the editor of typing in a field (a "Transaction" perform).
  void NoteTyping(Vantor::GLX::Msg& msg) const;
  /// Shows text in edit and lets it place its caret and "used" state.
  static void ShowText(Vantor::GLX::TextEdit& edit, Vantor::WString&& text);

 private:
  /// Not retained: the editor holds its fields.
  RecordEditor* mEditor;
  Vantor::Reference<ORV::Database::Column, false> mColumn;
  Vantor::GLX::Object mLabelBox;
  Vantor::GLX::Object mLabel;
  bool mEditable = false;
};

/// The field of an Enum column: a text edit for any text, and a popup
/// offering the column's labels and the value at opening. Its open menu,
/// which lives on the window's foreground, closes when the field ends.
class RecordEditor::Enum final : public Item {
 public:
  /// The choices in text order: 0 a label, 2 the value at opening.
  using Choices = Vantor::Sequence<Vantor::CString, unsigned char>;

  Enum(RecordEditor& editor, const ORV::Database::Column& column);
  ~Enum() override;

  /// Commits text as the field's value and shows it.
  void Set(const Vantor::WString& text);

  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;

  const Choices& GetChoices() const noexcept { return mChoices; }
  Vantor::GLX::TextEdit& GetEdit() noexcept { return mEdit; }
  Vantor::GLX::Object& GetPopup() noexcept { return mPopup; }

 private:
  Choices mChoices;
  Vantor::GLX::TextEdit mEdit{false};
  Vantor::GLX::Object mPopup;
  /// The popup's behaviour, which its bag owns.
  Vantor::GLX::PopupBehaviour& mOpener;
};

/// The field of a Tags column: one button per tag, rebuilt on each update,
/// and a button that names a new tag. Four lists steer it: O the tags at
/// opening (in a batch, those all items carry), M those some items carry,
/// A the tags to add (in changes) and R those to remove (in clears).
class RecordEditor::Tags final : public Item {
 public:
  Tags(RecordEditor& editor, const ORV::Database::Column& column);
  ~Tags() override;

  /// Adds the tag text names; a tag switched off stays off.
  void OnAddTag(const Vantor::WString& text);

  void OnUpdate() override;
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;
  bool IsSet() const override;

  Vantor::GLX::Object& GetTagBox() noexcept { return mTagBox; }
  Vantor::GLX::Button& GetAddButton() noexcept { return mAdd; }

 private:
  /// Switches the tag of button on or off.
  void Toggle(Vantor::GLX::Object& button);
  /// Stores list under the column in record, or removes the field when empty.
  void Store(Vantor::Data::Dynamic& record, const Vantor::Array<Vantor::CString>& list);

  Vantor::GLX::Object mTagBox;
  Vantor::GLX::Button mAdd;
};

/// Makes the field of column, or null for a DataType without one (UInt16,
/// Float32, Float64, no type).
RecordEditor::Item* CreateRecordField(RecordEditor& editor, const ORV::Database::Column& column);

namespace Detail {

/// The plural of a column name for the batch placeholder: fewer than two
/// characters as they are, "y" becomes "ies", "s" and "sh" take "es", any
/// other ending "s".
Vantor::WString Plural(Vantor::WStringView name);

/// The number a text of a 64-bit field stands for, read as Vantor::ToInt
/// reads 32 bits: a leading "-" negates, reading stops at the first ".",
/// other characters are skipped; a magnitude past 64 bits holds at the
/// largest.
std::uint64_t ToUInt64(Vantor::WStringView text) noexcept;

}  // namespace Detail

}  // namespace Quarry
