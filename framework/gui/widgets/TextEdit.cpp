#include "framework/gui/widgets/TextEdit.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/MultiLineText.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/Text.h"
#include "framework/gui/widgets/TextEditBehaviour.h"

namespace Vantor::GLX {

namespace {

using Data::Detail::Setter;

constexpr Key32 kContentStyle{"content"};

}  // namespace

TextEdit::TextEdit(bool multiLine) : mContent(new (Vantor::Heap{}) Object()) {
  Text* text = multiLine ? new (Vantor::Heap{}) MultiLineText() : new (Vantor::Heap{}) Text();
  Setter<Text>::Set(*mContent, Key32(), *text);
  mBehaviour = &CreateTextEditBehaviour(*mContent);
  mContent->SetFlow(multiLine ? 1 : 0);
  mContent->SetAlignment(kPositioningFloat, kOrientationFit, kOrientationFit);
  mContent->SetParent(*this);
}

Vantor::Object& TextEdit::operator()(Key32 key, Vantor::Object& argument) {
  Vantor::Object& answer = Object::operator()(key, argument);
  if (&answer != &Vantor::Detail::gNullObject) return answer;
  return (*mContent)(key, argument);
}

void TextEdit::OnSetStyle(const Style& style) {
  const Style* content = style.FindChild(kContentStyle);
  mContent->SetStyle(content ? *content : *Vantor::Detail::NullInstance<Style>::instance);
}

void EnableMask(TextEdit& edit, bool enable) {
  Object& content = edit.GetContent();
  Setter<bool>::Set(content, kTextMask, enable);
  content.Accommodate();
}

}  // namespace Vantor::GLX
