#include "shell/MessageBox.h"

#include "framework/core/UTF8.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "shell/Graphics.h"

namespace ORV {

using namespace Vantor;

namespace {

MessageBoxForm& MakeForm(const CSS& registry, WStringView title) {
  MessageBoxForm& form = *new (Heap{}) MessageBoxForm(registry, WString(title));
  form.GetBody().SetAxis(true, false, true, false);
  return form;
}

void AddLine(MessageBoxForm& form, WString&& line) {
  GLX::Object& text = *new (Heap{}) GLX::Object();
  text.SetStyle(graphics->message);
  GLX::SetTextClip(text, GLX::Text::kClipWrap, Key32());
  GLX::SetText(text, std::move(line), Key32());
  text.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  text.SetParent(form.GetBody());
}

}  // namespace

MessageBoxForm& CreateMessageBox(const CSS& registry, WStringView title, const Array<WString>& lines) {
  MessageBoxForm& form = MakeForm(registry, title);
  for (const WString& line : lines) AddLine(form, WString(line));
  return form;
}

MessageBoxForm& CreateMessageBox(const CSS& registry, WStringView title, const Array<CString>& lines) {
  MessageBoxForm& form = MakeForm(registry, title);
  for (const CString& line : lines) {
    WString wide;
    DecodeUTF8(CStringView(line.GetData(), line.GetSize()), wide);
    AddLine(form, std::move(wide));
  }
  return form;
}

}  // namespace ORV
