/*
 * Sets up the two parts of a labelled row. The Property constructor picks the PrepareRowValue
 * overload for its value type, then calls ArrangeRow; StyleRow runs whenever the row is given a
 * style. The overloads differ mainly in where the text goes: the label's text object, the text
 * edit's content, or the widget itself.
 */
#include "shell/Property.h"

#include "framework/gui/library/CallState.h"
#include "framework/gui/library/FocusCycle.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/widgets/StyleRecord.h"
#include "shell/CStyle.h"

namespace ORV::Detail {

using namespace Vantor;

namespace {

/// Shows text cut at the right as object's own text.
void ShowClipped(GLX::Object& object, WStringView text) {
  GLX::SetTextClip(object, GLX::Text::kClipRight, Key32());
  GLX::SetText(object, WString(text), Key32());
}

}  // namespace

void PrepareRowValue(GLX::Label& value, WStringView text) {
  value.EnableMouse(false, false);
  value.GetText().SetClip(GLX::Text::kClipRight);
  value.GetText().SetValue(WString(text));
  value.Accommodate();
}

void PrepareRowValue(GLX::TextEdit& value, WStringView text) {
  GLX::SetFlag(value, GLX::kWantsFocus, true);
  // The edited text is the content's.
  ShowClipped(value.GetContent(), text);
  // The caret follows the new text, and "used" whether there is any.
  GLX::CallState update(GLX::kUpdateCall);
  // Sent by hand after the text is in place, since the content was changed directly and not
  // through the edit.
  value(GLX::kUpdateCall, update);
}

void PrepareRowValue(GLX::DragEdit& value, WStringView text) {
  GLX::SetFlag(value, GLX::kWantsFocus, true);
  ShowClipped(value, text);
}

void PrepareRowValue(GLX::Button& value, WStringView text) { ShowClipped(value, text); }

// The name is parented before the value, which puts it first in the row. It keeps to the near
// side, while the value is fitted to the room left.
void ArrangeRow(GLX::Object& row, GLX::Object& value, GLX::Label& key, WStringView name) {
  row.EnableAutoFit(false, true);
  value.EnableAutoFit(false, true);
  key.EnableMouse(false, false);
  key.GetText().SetClip(GLX::Text::kClipRight);
  key.GetText().SetValue(WString(name));
  key.Accommodate();
  key.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  value.SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  key.SetParent(row);
  value.SetParent(row);
}

void StyleRow(const GLX::Style& style, GLX::Object& value, GLX::Label& key) {
  // The record holds both sub-styles, so neither is looked up by name here.
  const CStyle& parts = GLX::Detail::StyleRecordOf<CStyle>(const_cast<GLX::Style&>(style));
  key.SetStyle(*parts.key);
  value.SetStyle(*parts.value);
}

}  // namespace ORV::Detail
