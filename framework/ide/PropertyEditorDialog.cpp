/*
 * Builds the modal dialogs that add nodes and add or edit properties, and turns the answers into
 * edits made through mInterface. Each entry point at the end makes two fields and a completion and
 * hands them to Create, which puts the dialog into an overlay of the editor. A field's type and
 * bytes are the real value; its text is a rendering of them that is parsed back only on
 * conversion. Submit first converts the fields still marked as edited, then passes them all to the
 * completion, which reads them by position and writes inside a Transaction. Cancelling runs no
 * completion, so the document stays untouched.
 */
#include "framework/ide/PropertyEditorDialog.h"

#include "framework/core/NullInstance.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/InStream.h"
#include "framework/gui/library/CallState.h"
#include "framework/gui/library/FocusCycle.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Overlay.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/PopupBehaviour.h"
#include "framework/system/Files.h"
#include "framework/system/KeyCode.h"
#include "framework/system/Services.h"

#include <utility>

namespace Vantor::IDE::Detail {

using Editor = PropertyEditorImpl;
using Dialog = Editor::Dialog;
using Field = Dialog::Field;
using Interface = PropertyEditor::Interface;

namespace {

// A message with this ID is handled exactly like a click on OK: submit, then close.
constexpr Key32 kCompleteID{"Complete"};

GLX::Style& Child(const GLX::Style& parent, const char* name) {
  return const_cast<GLX::Style&>(parent).QueryChildByID(Key32(name), *Vantor::Detail::NullInstance<GLX::Style>::instance);
}

void Align(GLX::Object& object, GLX::Orientation first, GLX::Orientation second) {
  object.SetAlignment(GLX::kPositioningInline, first, second);
}

WString FromUTF8(CStringView text) {
  WString wide;
  DecodeUTF8(text, wide);
  return wide;
}

}  // namespace

// Field.

Field::Field(PropertyEditorImpl& editor, WStringView label, ArrayViewOfType<const unsigned char> value, Type type,
             bool chooser, bool multiLine)
    : mEditor(editor),
      mType(type),
      mValue(value),
      mText(new (Heap{}) GLX::TextEdit(multiLine)),
      mMultiLine(multiLine) {
  // With this behaviour the button's popup request reaches OnMessage, which fills the menu.
  GLX::CreatePopupBehaviour(mChooser);
  GLX::SetFlag(*mText, GLX::kWantsFocus, true);
  // This flag is also the only record of whether the field has a chooser: HasChooser reads it
  // back, so changing it later would change which fields accept a dropped file.
  GLX::SetFlag(mChooser, GLX::kWantsFocus, chooser);
  GLX::SetText(*this, WString(label), Key32());
  GLX::Enable(mChooser, chooser);
  mText->EnableAutoFit(false, false);
  // The room beside the label and the type: at its least width, 10, a value
  // could be neither read nor typed.
  Align(*mText, GLX::kOrientationFit, GLX::kOrientationFit);
  mText->SetParent(*this);
  // At the top: fitted, it would stretch to a multi-line value's height.
  Align(mChooser, GLX::kOrientationNear, GLX::kOrientationNear);
  mChooser.SetParent(*this);
  Update();
}

bool Field::HasChooser() const { return GLX::GetFlag(mChooser, GLX::kWantsFocus, false); }

// Type and bytes change together before the update, because OnUpdate formats the bytes by the
// type.
void Field::SetValue(Type type, Array<unsigned char>&& value) {
  mType = type;
  mValue = std::move(value);
  Update();
}

// Parses the text by the current type and shows the result again, so the user sees what was really
// understood. Clearing mEdited marks the text and bytes as agreeing.
void Field::Convert() {
  mEdited = false;
  SetValue(mType, Editor::StringToValue(GLX::GetText(mText->GetContent(), Key32()).GetView(), mType));
}

// Either the bytes or the text survives a change of type. With keepBytes, the bytes 0x31 0x32 stay
// those two bytes and are only shown in the new type's notation; without it, the text on display
// is parsed anew as the new type, and the bytes become whatever that gives.
void Field::ChooseType(unsigned int type, bool keepBytes) {
  if (keepBytes) {
    mType = static_cast<Type>(type);
    Update();
    return;
  }
  SetValue(static_cast<Type>(type), Editor::StringToValue(GLX::GetText(mText->GetContent(), Key32()).GetView(), type));
}

// Goes one way, from bytes to text. The text lives in the edit's content object, so the edit
// itself is then sent an update call.
void Field::OnUpdate() {
  GLX::SetText(mText->GetContent(), FromUTF8(Editor::ValueToString(mType, mValue.GetView(), true)), Key32());
  GLX::CallState update(GLX::kUpdateCall);
  (*mText)(GLX::kUpdateCall, update);
  GLX::SetText(mChooser, Editor::GetTypeLabel(mType), Key32());
}

bool Field::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  if (GLX::Menu* menu = &source == &mChooser ? GLX::GetPopupMenu(msg) : nullptr) {
    // Items are added in type order, so an item's position and its ID are both the type number,
    // and the chosen index can be cast straight back to a Type.
    for (unsigned int type = 0; type < Interface::kNumTypes; ++type) {
      GLX::Object& item = menu->AddItem(kTypeNames[type].displayName, GLX::Text::kClipNone);
      item.SetID(Key32{type});
    }
    // The menu may outlive the field: it answers only while the field lives.
    const Vantor::Detail::WeakReference<GLX::Core::Object> self(static_cast<GLX::Core::Object*>(this));
    GLX::SetEventHandler(*menu, GLX::MsgID::kMenuSelect, [self](GLX::Object&, GLX::Msg& chosen) {
      const unsigned int type = GLX::GetEventIndex(chosen, GLX::MsgID::kMenuSelect);
      // Once the field is gone, the weak reference yields the null object. It must be tested
      // before the cast to Field; an index outside the types is dropped the same way.
      GLX::Core::Object& field = *self.Get();
      if (type >= Interface::kNumTypes || GLX::Core::IsNull(field)) return true;
      static_cast<Field&>(field).ChooseType(type, (System::GetModifierKeys() & System::kModifierShift) != 0);
      return true;
    });
    return true;
  }
  if (msg.GetID() == GLX::MsgID::kTransaction) {
    const GLX::Transaction stage = GLX::IsTransaction(msg);
    // Set at every stage, so that text still being typed is picked up by Submit. It has to come
    // before Convert, which clears it; the other way round a finished edit would stay pending.
    mEdited = true;
    // A cancelled end converts nothing: the edit stays pending.
    if (stage == GLX::kTransactionEnd) Convert();
    return true;
  }
  return false;
}

void Field::OnSetStyle(const GLX::Style& style) {
  GLX::Object::OnSetStyle(style);
  mText->SetStyle(Child(style, mMultiLine ? "MultiText" : "Text"));
  mChooser.SetStyle(Child(style, "Type"));
}

// Dialog.

Dialog::Dialog(GLX::Object& anchor, const Fields& fields, Completion completion, unsigned int focus)
    : mAnchor(static_cast<GLX::Core::Object*>(&anchor)),
      mFields(fields),
      mFocus(focus < fields.GetSize() ? focus : 0),
      mCompletion(std::move(completion)) {}

// Needs at least one field, since OnClock focuses mFields[mFocus]; a focus index past the end
// falls back to 0. The completion runs on each Submit, so it must bear being called more than
// once.
void Dialog::Create(PropertyEditorImpl& editor, GLX::Object& anchor, WStringView title, const Fields& fields,
                    Completion completion, unsigned int focus) {
  // A dialog still open under this key is discarded first, without its completion, so an editor
  // shows one dialog at a time.
  GLX::DiscardOverlay(editor, kOverlayKey);
  GLX::Object& overlay = GLX::AquireOverlay(editor, kOverlayKey, false, false);
  const GLX::Style& style = editor.GetStyle();
  overlay.SetStyle(Child(style, "Modal"));

  Reference<Dialog> dialog(new (Heap{}) Dialog(anchor, fields, std::move(completion), focus));
  GLX::SetText(*dialog, WString(title), Key32());
  const GLX::Style& dialogStyle = Child(style, "Dialog");
  dialog->SetStyle(dialogStyle);
  dialog->SetAxis(true, false, false, false);
  for (GLX::Button* button : {&dialog->mOK, &dialog->mCancel}) button->SetStyle(Child(dialogStyle, "Button"));
  GLX::SetText(dialog->mOK, WString(L"OK"), Key32());
  GLX::SetText(dialog->mCancel, WString(L"Cancel"), Key32());
  for (Field* field : fields) {
    field->SetStyle(Child(dialogStyle, "Field"));
    // As wide as the dialog, so that its text field takes the width left.
    Align(*field, GLX::kOrientationFit, GLX::kOrientationFit);
    field->SetParent(*dialog);
  }
  Align(dialog->mOK, GLX::kOrientationNear, GLX::kOrientationFit);
  dialog->mOK.SetParent(dialog->mFooter);
  // Fitted between two near-aligned buttons, the spacer takes the width left over and pushes
  // Cancel to the far end. This depends on the order in which the three get their parent.
  Align(dialog->mSpacer, GLX::kOrientationFit, GLX::kOrientationFit);
  dialog->mSpacer.SetParent(dialog->mFooter);
  Align(dialog->mCancel, GLX::kOrientationNear, GLX::kOrientationFit);
  dialog->mCancel.SetParent(dialog->mFooter);
  Align(dialog->mFooter, GLX::kOrientationNear, GLX::kOrientationFit);
  dialog->mFooter.SetParent(*dialog);

  GLX::Detail::EnableFocusCycle(*dialog);
  // Requests the attach and detach calls that set the first focus and later give it back. It comes
  // before the dialog joins the overlay, as joining may attach it at once.
  dialog->EnableOnAttachDetachWindow(true);
  dialog->SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFit, GLX::kOrientationCenter);
  dialog->SetParent(overlay);
}

// The dialog does not remove itself: it emits a request naming its overlay key, which must be the
// key Create acquired the overlay with.
void Dialog::Close() {
  Data::Dynamic properties;
  Data::Detail::Setter<Key32>::Set(properties, GLX::kOverlayID, kOverlayKey);
  GLX::Event::Emit(*this, GLX::kDiscardOverlay, std::move(properties));
}

void Dialog::Submit(bool close) {
  // Held: the completion may replace the dialog.
  const Reference<Dialog> held(this);
  // Fields the user never edited are skipped, so they keep their exact bytes even where the text
  // would not parse back to the same ones. AsItWas relies on this to recognise an unchanged
  // property.
  for (Field* field : mFields)
    if (field->IsEdited()) field->Convert();
  mCompletion(mFields);
  if (close) Close();
}

void Dialog::OnAttachWindow() {
  GLX::Object::OnAttachWindow();
  EnableOnClock(true);
}

// Runs once per attachment: it switches the clock off again, then refreshes the field before
// focusing its text.
void Dialog::OnClock(float) {
  EnableOnClock(false);
  Field& field = *mFields[mFocus];
  GLX::Core::Object::Internal::Refresh(field);
  field.GetTextEdit().GetContent().Focus();
}

// Focus goes back to the object the dialog was opened from, unless that object has been destroyed
// meanwhile.
void Dialog::OnDetachWindow() {
  GLX::Core::Object& anchor = *mAnchor.Get();
  if (!GLX::Core::IsNull(anchor)) anchor.Focus();
  GLX::Object::OnDetachWindow();
}

// Loads the first dropped file into the second field; further paths are ignored. Every outcome
// returns true, so a drop counts as handled even when it changes nothing.
bool Dialog::OnDropExternal(const Vantor::Object& data) {
  using Paths = ObjectOf<Array<WString>>;
  if (mFields.GetSize() < 2 || !mFields[1]->HasChooser() || !data.IsA<Paths>()) return true;
  const Array<WString>& paths = static_cast<const Paths&>(data).GetValue();
  // An empty list drops nothing.
  if (paths.Empty()) return true;
  Array<unsigned char> bytes;
  const WStringView path = paths[0].GetView();
  if (System::Exists(path) && !System::IsFolder(path)) {
    File::InStream stream(System::File::CreateRead(path, true));
    // Tested before reading, so an oversized file is never loaded and the field keeps its value.
    if (stream.remaining > kMaxDroppedBytes) return true;
    bytes = File::ReadToEnd(stream);
  }
  // The type becomes kBinary whatever was chosen before, so the file's bytes are held unconverted.
  mFields[1]->SetValue(Interface::kBinary, std::move(bytes));
  return true;
}

bool Dialog::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  if (msg.GetID() == kCompleteID) return Submit(true), true;
  if (GLX::IsClick(msg)) {
    if (&source == &mOK) Submit(true);
    if (&source == &mCancel) Close();
    // Presses inside the dialog never reach the overlay.
    return true;
  }
  // F5 applies without closing. In "Add Node" each press therefore adds another node, while in
  // "Add Property" a repeated press stores under the key typed at that moment.
  if (GLX::IsKey(msg, GLX::MsgID::kKeyDown) == System::kKeyF5) return Submit(false), true;
  return GLX::Object::OnMessage(source, msg);
}

// The editor's dialogs.

namespace {

using Bytes = ArrayViewOfType<const unsigned char>;

// Borrows the text's memory, so the view must not outlive it. No terminator is included: "id"
// gives two bytes.
Bytes BytesOf(CStringView text) { return Bytes(reinterpret_cast<const unsigned char*>(text.GetData()), text.GetSize()); }
CStringView TextOf(const Array<unsigned char>& bytes) {
  return CStringView(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
}

/// Whether the fields of an "Edit Property" dialog hold the attribute as it was.
bool AsItWas(const Dialog::Fields& done, Interface::Type type, CStringView name, const Array<unsigned char>& value) {
  // The type is compared as well as the bytes, because choosing a type with Shift held changes
  // only the type.
  return done[1]->GetType() == type && done[0]->GetValue() == BytesOf(name) && done[1]->GetValue() == value;
}

}  // namespace

void Editor::BeginAddNode(Data::Dynamic& parent) {
  const Dialog::Fields fields = {new (Heap{}) Field(*this, WStringView(L"type", 4), Bytes(), Interface::kCString, false, false),
                                 new (Heap{}) Field(*this, WStringView(L"id", 2), Bytes(), Interface::kCString, true, false)};
  // The completion runs long after this function has returned, so it holds the parent by a counted
  // reference.
  Reference<Data::Dynamic> target(&parent);
  Dialog::Create(*this, mTree, WStringView(L"Add Node", 8), fields, [this, target](const Dialog::Fields& done) {
    // Opened before AddChild, so the new node and its two attributes form one undo step.
    Transaction transaction(*this);
    Data::Dynamic* node = AddChild(*target);
    if (!node) return;
    mInterface->SetAttribute(*node, done[0]->GetType(), kType, done[0]->GetValue().GetView());
    mInterface->SetAttribute(*node, done[1]->GetType(), kID, done[1]->GetValue().GetView());
    ChangeFocus(*node);
    Open(*target);
  }, 0);
}

void Editor::BeginAddProperty() {
  if (!mAttributeEditing) return;
  const Dialog::Fields fields = {new (Heap{}) Field(*this, WStringView(L"Key", 3), Bytes(), Interface::kCString, false, false),
                                 new (Heap{}) Field(*this, WStringView(L"Value", 5), Bytes(), Interface::kCString, true, true)};
  Dialog::Create(*this, mValues, WStringView(L"Add Property", 12), fields, [this](const Dialog::Fields& done) {
    // An empty key stores nothing, and is caught before a transaction is opened.
    if (done[0]->GetValue().Empty()) return;
    Transaction transaction(*this);
    // The focused node is looked up now, not when the dialog was opened.
    mInterface->SetAttribute(GetFocus(), done[1]->GetType(), TextOf(done[0]->GetValue()), done[1]->GetValue().GetView());
  }, 0);
}

void Editor::EditProperty(unsigned int index) {
  if (!mAttributeEditing) return;
  GLX::Object* item = GetAttributeList().GetItem(index);
  if (!item || !item->IsA<Attribute>()) return;
  Attribute& row = static_cast<Attribute&>(*item);
  const Type type = row.GetType();
  const CString name(row.GetName());
  Array<unsigned char> value;
  // The row supplies only type and name; the bytes come from the back end. The first attribute
  // matching both is taken, and without a match the dialog starts with an empty value.
  for (const Interface::Attribute& attribute : mInterface->GetAttributes(GetFocus()))
    if (attribute.Get<0>() == type && attribute.Get<1>() == name.GetView()) {
      value = attribute.Get<2>();
      break;
    }
  const Dialog::Fields fields = {
      new (Heap{}) Field(*this, WStringView(L"Key", 3), BytesOf(name.GetView()), Interface::kCString, false, false),
      new (Heap{}) Field(*this, WStringView(L"Value", 5), value.GetView(), type, true, true)};
  Dialog::Create(
      *this, mValues, WStringView(L"Edit Property", 13), fields,
      [this, type, name, value](const Dialog::Fields& done) {
        // Unchanged, the attribute stays as and where it is: the document is not edited.
        if (AsItWas(done, type, name.GetView(), value)) return;
        // A rename or a new type is a removal and a store, undone as one step.
        Transaction transaction(*this);
        // Removal must come first: file back ends find an attribute by name alone, so with an
        // unchanged name the reverse order would delete the value just stored.
        mInterface->RemoveAttribute(GetFocus(), type, name.GetView());
        mInterface->SetAttribute(GetFocus(), done[1]->GetType(), TextOf(done[0]->GetValue()),
                                 done[1]->GetValue().GetView());
      },
      1);
}

}  // namespace Vantor::IDE::Detail
