/*
 * Shows one record's fields in a form on an overlay of the host and hands the pending changes to a
 * callback. The constructor builds frame, buttons and fields in that order and opens the overlay
 * last. Edits gather in mChanges and mClears; each update enables the OK button from them, and a
 * click on it or the Return key leads to Submit. Submit calls the batch callback or the item
 * callback and then closes the editor. Both callbacks are stored as properties of the editor under
 * the empty key, and Close removes them.
 */
#include "services/quarry/RecordEditor.h"

#include "framework/core/NullInstance.h"
#include "framework/gui/library/FocusCycle.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Overlay.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Services.h"
#include "services/quarry/ColumnData.h"
#include "services/quarry/Constants.h"
#include "shell/DialogTexts.h"
#include "shell/ShellOverlay.h"

#include <algorithm>
#include <cstring>

// The editor's children, outermost first:
//
//   object        style                       placed
//   ------------  --------------------------  -----------------------------
//   overlay       "Overlay"                   the host's, under kOverlayID
//   editor        (the zone)                  float, centre, centre
//   form          the style; header, body     float, fit, fit
//   scroller      "body" > "Scroller"         float, fit, fit in the body
//   field list    "Scroller" > "content"      the scroller's content, vertical
//   fields        "body" > "Item"             inline, near, fit
//   footer        "footer"                    inline, near, fit in the form
//   buttons       "footer" > "Button"         inline near / float far

namespace Quarry {

namespace {

namespace GLX = Vantor::GLX;
using GLX::Object;
using Vantor::Data::Detail::Setter;

/// What a text field emits when Return completes its edit.
constexpr Vantor::Key32 kComplete{"Complete"};

GLX::Style& NullStyle() noexcept { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }

/// The child of style called name, or the null style; the lookup changes nothing.
GLX::Style& Child(const GLX::Style& style, const char* name) {
  return const_cast<GLX::Style&>(style).QueryChildByID(Vantor::Key32(name), NullStyle());
}

void ShowButtonText(GLX::Button& button, Vantor::WStringView text) {
  GLX::SetTextClip(button, GLX::Text::kClipNone, Vantor::Key32());
  GLX::SetText(button, Vantor::WString(text), Vantor::Key32());
}

// Treats a missing field as an empty one. The array is static because the caller receives a
// reference that has to outlive this call.
const Vantor::Array<unsigned char>& FieldOrNothing(Vantor::Data::Dynamic& record, Vantor::Key32 column) {
  static const Vantor::Array<unsigned char> nothing;
  const Vantor::Array<unsigned char>* field = FindField(record, column);
  return field ? *field : nothing;
}

}  // namespace

RecordEditor::RecordEditor(Database& database, Object& host, const GLX::Style& style, const Vantor::WString& title,
                           Vantor::ArrayViewOfType<const Vantor::Key32> columnIDs, const Vantor::Data::Dynamic& values,
                           const Vantor::Data::Dynamic& mixed, Mode mode)
    : mSession(&Session::Aquire(false)),
      mDatabase(&database),
      mLabels(GetChains(database, {})),
      mMode(mode),
      mColumnIDs(columnIDs),
      mValues(values),
      mMixed(mixed) {
  // BuildFrame comes first because it sets the item styles and styles the containers the later
  // steps fill.
  BuildFrame(style, title);
  BuildButtons(style);
  BuildFields();
  mScroller.SetContent(mFieldList);
  mForm.SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFit, GLX::kOrientationFit);
  mForm.SetParent(*this);
  Update();
  mFieldList.Focus();
  // Opened last, so the editor joins the host's tree with its form and fields already in place.
  OpenOverlay(host, style);
}

RecordEditor::~RecordEditor() {
  // The fields are the list's alone and go with it; the members leave
  // their parents before they end.
  mFieldList.Clear();
  mFieldList.Detach();
  mSecond.Detach();
  mFirst.Detach();
  mFooter.Detach();
  mScroller.Detach();
  mForm.Detach();
}

void RecordEditor::BuildFrame(const GLX::Style& style, const Vantor::WString& title) {
  mForm.GetHeader().GetText().SetValue(title);
  mForm.GetHeader().Accommodate();
  // The form needs its style before the body's base style is read below, since the item styles are
  // looked up from there.
  mForm.SetStyle(style);
  const GLX::Style& body = mForm.GetBody().GetBaseStyle();
  // These pointers refer to styles held elsewhere. A child that does not exist yields the null
  // style, so none of them is ever null.
  mItemStyle = &Child(body, "Item");
  mKeyStyle = &Child(*mItemStyle, "Key");
  mTextStyle = &Child(*mItemStyle, "TextEdit");
  mPopupStyle = &Child(*mItemStyle, "Popup");
  mTagStyle = &Child(*mItemStyle, "Tag");
  mAddStyle = &Child(*mItemStyle, "Add");
  mAddTextStyle = &Child(*mAddStyle, "TextEdit");

  // A press on the form or its title moves the editor.
  mForm.EnableMouse(false, false);
  mForm.GetHeader().EnableMouse(false, false);
  SetMouseCursor(Vantor::System::kMouseCursorMove);
  EnableMove(true, true);
  EnableResize(true, true);

  GLX::Style& scroller = Child(body, "Scroller");
  mScroller.SetStyle(scroller);
  mScroller.SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFit, GLX::kOrientationFit);
  mScroller.SetParent(mForm.GetBody());
  mFooter.SetStyle(Child(style, "footer"));
  mFooter.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  mFooter.SetParent(mForm);
  // The list takes its style from the scroller's "content" child, as it becomes the scroller's
  // content.
  mFieldList.SetStyle(Child(scroller, "content"));
  mFieldList.SetAxis(true, false, false, false);
}

void RecordEditor::BuildButtons(const GLX::Style& style) {
  const GLX::Style& button = Child(Child(style, "footer"), "Button");
  mFirst.SetStyle(button);
  // Outside editing there is a single button. It says OK but sits in mFirst, the button that
  // closes without submitting.
  if (!IsEditing()) {
    ShowButtonText(mFirst, ORV::kOK);
    mFirst.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
    mFirst.SetParent(mFooter);
    return;
  }
  GLX::Detail::EnableFocusCycle(*this);
  // Asks for the window notifications that bring OnAttachWindow, where the focus is set.
  EnableOnAttachDetachWindow(true);
  ShowButtonText(mFirst, ORV::kCancel);
  mFirst.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationCenter);
  mFirst.SetParent(mFooter);
  mSecond.SetStyle(button);
  ShowButtonText(mSecond, ORV::kOK);
  mSecond.SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFar, GLX::kOrientationCenter);
  // The default button, usable once something is pending.
  mSecond.Select(true);
  // Stays disabled until OnUpdate finds both a callback and something to submit.
  GLX::Enable(mSecond, false);
  mSecond.SetParent(mFooter);
}

// Fields appear in the table's column order, not in that of mColumnIDs, and an ID listed twice
// still gives one field.
void RecordEditor::BuildFields() {
  // Internal columns are shown only if Shift is held at the moment the editor is built.
  const bool shift = (Vantor::System::GetModifierKeys() & Vantor::System::kModifierShift) != 0;
  Vantor::Array<Item*> fields;
  float widest = 0;
  for (const ORV::Database::Column& column : mDatabase->GetTable()) {
    if (std::find(mColumnIDs.begin(), mColumnIDs.end(), column.GetKey()) == mColumnIDs.end()) continue;
    const auto& data = static_cast<const ColumnData&>(column.GetClientData());
    if (data.CheckFlag(kInternalFlag) && !shift) continue;
    Item* field = CreateRecordField(*this, column);
    // A column for which no field is created is left out.
    if (!field) continue;
    field->SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
    field->SetParent(mFieldList);
    fields.Append(field);
    // The label has to be laid out before its measured size is read on the next line.
    GLX::Core::Object::Internal::Refresh(field->GetLabelBox());
    widest = std::max(widest, field->GetLabelBox().GetLayoutData().measured_size.width);
  }
  // Every field starts its editor at the same x.
  for (Item* field : fields) GLX::SetBounds(field->GetLabelBox(), Vantor::Key32(), {widest, 0}, GLX::kLarge);
}

void RecordEditor::OpenOverlay(Object& host, const GLX::Style& style) {
  // Clears whatever is open under the same ID first, so the host shows one such overlay at a time.
  ORV::DiscardOverlay(host, ORV::kOverlayID);
  Object& overlay = ORV::AquireOverlay(host, false, ORV::kOverlayID, Child(style, "Overlay"));
  SetAlignment(GLX::kPositioningFloat, GLX::kOrientationCenter, GLX::kOrientationCenter);
  SetParent(overlay);
}

// True with a changed or a cleared field, or when the kCanSubmit property is set, which allows
// submitting without any edit.
bool RecordEditor::CanSubmit() const {
  if (mChanges.GetSize() != 0) return true;
  return Setter<bool>::Get(const_cast<RecordEditor&>(*this), kCanSubmit, false) || mClears.GetSize() != 0;
}

// Looks for either kind of callback without calling it. After Close has removed both, this is
// false and OnUpdate leaves the button alone.
bool RecordEditor::HasCallback() {
  return Setter<SubmitItem>::Find(*this, Setter<SubmitItem>::AddressOf(Vantor::Key32())) ||
         Setter<SubmitBatch>::Find(*this, Setter<SubmitBatch>::AddressOf(Vantor::Key32()));
}

bool RecordEditor::IsOpen() const {
  // A closing overlay gives up its id at once, before its exit ends.
  const GLX::Core::Object& overlay = GetParent();
  // Has to come before the cast below, which takes the parent to be a GUI object.
  if (GLX::Core::IsNull(overlay)) return false;
  return static_cast<const Object&>(overlay).GetID() == ORV::kOverlayID && !GLX::Core::IsNull(overlay.GetParent());
}

void RecordEditor::Submit() {
  // Return reaches this method whatever the state of the OK button, so the conditions are tested
  // here again.
  if (!CanSubmit() || !IsOpen()) return;
  // A callback may open another form on the host, which ends this one.
  const Vantor::Reference<Vantor::Object> held(this);
  // Both callbacks are fetched before either runs, so the call does not depend on the properties
  // still being there.
  const SubmitBatch batch = Setter<SubmitBatch>::Get(*this, Vantor::Key32(), SubmitBatch());
  const SubmitItem item = Setter<SubmitItem>::Get(*this, Vantor::Key32(), SubmitItem());
  // The batch callback takes precedence and gets only the changes and clears; the item callback
  // gets the whole record with them applied. With neither set, the editor just closes.
  if (batch.IsSet()) {
    batch(mChanges, mClears);
  } else if (item.IsSet()) {
    // The changes go into a separate record, not into mValues.
    Vantor::Data::Dynamic merged(mValues);
    ApplyChanges(*mDatabase, mChanges, mClears, merged);
    item(merged);
  }
  Close();
}

void RecordEditor::Close() {
  // With the callbacks gone, a Submit that arrives while the overlay is closing has nothing to
  // call.
  OnRemoveObject(Setter<SubmitItem>::AddressOf(Vantor::Key32()));
  OnRemoveObject(Setter<SubmitBatch>::AddressOf(Vantor::Key32()));
  Vantor::Data::Dynamic properties;
  Setter<Vantor::Key32>::Set(properties, GLX::kOverlayID, ORV::kOverlayID);
  // The editor does not take itself down; it emits a request that names the overlay to discard.
  GLX::Event::Emit(*this, GLX::kDiscardOverlay, std::move(properties));
}

// Compares the stored bytes of one column in two records; a missing field equals an empty one.
bool RecordEditor::Compare(Vantor::Key32 column, Vantor::Data::Dynamic& first, Vantor::Data::Dynamic& second) {
  const Vantor::Array<unsigned char>& a = FieldOrNothing(first, column);
  const Vantor::Array<unsigned char>& b = FieldOrNothing(second, column);
  // The test for empty keeps memcmp from being given a null pointer, which is undefined even for a
  // length of 0.
  return a.GetSize() == b.GetSize() && (a.Empty() || std::memcmp(a.GetData(), b.GetData(), a.GetSize()) == 0);
}

void RecordEditor::OnAttachWindow() {
  Zone::OnAttachWindow();
  // The focus is given here because the field is now part of a window.
  if (mFocusField) mFocusField->Focus();
}

void RecordEditor::OnUpdate() {
  Vantor::Debug::Detail::Print(log, Vantor::Debug::kLogTrace, "RecordEditor::OnUpdate");
  Zone::OnUpdate();
  // Evaluated on every update, so the button is disabled again once the last pending change is
  // gone. Without a callback it stays as BuildButtons left it.
  if (HasCallback()) GLX::Enable(mSecond, CanSubmit());
}

void RecordEditor::OnClock(float seconds) {
  Zone::OnClock(seconds);
  // The clock is wanted for one tick only; OnMessage turns it on again for the next submission.
  EnableOnClock(false);
  if (!mSubmitPending) return;
  // Reset before Submit, so that one Return cannot submit twice.
  mSubmitPending = false;
  Submit();
}

bool RecordEditor::OnMessage(Object& source, GLX::Msg& msg) {
  const Vantor::Key32 id = msg.GetID();
  // A new focus starts a new edit. The message is not consumed here and still reaches Zone below.
  if (id == GLX::MsgID::kFocus) mTyped = false;
  if (id == kComplete) {
    // After typing, the first Return only completes the edit and clears mTyped, and a second one
    // submits. Without typing, the first one submits.
    mSubmitPending = !mTyped;
    mTyped = false;
    // Submit waits for the next tick instead of running inside the field's own message, since it
    // may close the editor.
    if (mSubmitPending) EnableOnClock(true);
    return true;
  }
  if (id == GLX::MsgID::kMouseDown) {
    // The first button acts on the press, while the second waits for the release.
    if (&source == &mFirst) Close();
    return true;
  }
  if (id == GLX::MsgID::kMouseUp && &source == &mSecond) {
    Submit();
    return true;
  }
  if (GLX::IsKey(msg, GLX::MsgID::kKeyDown) == Vantor::System::kKeyReturn) {
    Submit();
    return true;
  }
  return Zone::OnMessage(source, msg);
}

}  // namespace Quarry
