#include "framework/gui/widgets/TextEdit.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/MultiLineText.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/Text.h"
#include "framework/gui/widgets/TextEditBehaviour.h"

namespace Vantor::GLX {

namespace {

using Data::Detail::Setter;

constexpr Key32 kContentStyle{"content"};

/// The content: the text (empty, unclipped) under the empty key and the
/// behaviour over it; lines flow down a multi-line text.
Object& MakeContent(bool multiLine) {
  auto* content = new (Vantor::Heap{}) Object();
  Text* text = multiLine ? new (Vantor::Heap{}) MultiLineText() : new (Vantor::Heap{}) Text();
  Setter<Text>::Set(*content, Key32(), *text);
  CreateTextEditBehaviour(*content);
  content->SetFlow(multiLine ? static_cast<unsigned char>(kFlowY) : static_cast<unsigned char>(0));
  return *content;
}

}  // namespace

TextEdit::TextEdit(bool multiLine) : ViewPort(false, false, true) {
  // Held until the view port holds it.
  const Reference<Object> content(MakeContent(multiLine));
  SetContent(*content);
}

TextEditBehaviour& TextEdit::GetBehaviour() {
  Object& content = GetContent();
  // Looked up, never remembered: the bag lets a replaced behaviour go.
  Detail::AbstractBehaviour* filed = Setter<Detail::AbstractBehaviour>::Get(content, kTextEditKey);
  if (filed && filed->IsA<TextEditBehaviour>()) return static_cast<TextEditBehaviour&>(*filed);
  return CreateTextEditBehaviour(content);
}

Vantor::Object& TextEdit::operator()(Key32 key, Vantor::Object& argument) {
  Vantor::Object& answer = ViewPort::operator()(key, argument);
  if (&answer != &Vantor::Detail::gNullObject) return answer;
  return GetContent()(key, argument);
}

void TextEdit::OnSetStyle(const Style& style) {
  GetContent().SetStyle(
      const_cast<Style&>(style).QueryChildByID(kContentStyle, *Vantor::Detail::NullInstance<Style>::instance));
}

void EnableMask(TextEdit& edit, bool enable) {
  Object& content = edit.GetContent();
  Setter<bool>::Set(content, kTextMask, enable);
  content.Accommodate();
}

}  // namespace Vantor::GLX
