#include "framework/gui/widgets/Label.h"

#include "framework/core/Dynamic.h"

#include <utility>

namespace Vantor::GLX {

Label::Label(const WStringView& text, Text::Clip clip) {
  mText.SetValue(WString(text));
  Register(clip);
}

Label::Label(WString&& text, Text::Clip clip) {
  mText.SetValue(std::move(text));
  Register(clip);
}

Label::~Label() {
  // The text dies before the bag the base clears, and the bag holds it and
  // what refers to it (the text layers' states): empty it first.
  Data::Dynamic::Clear();
}

void Label::OnClearValue() {}

void Label::OnSetValue(const WString&) {}

void Label::Register(Text::Clip clip) {
  mText.SetClip(clip);
  Data::Detail::Setter<Text>::Set(*this, Key32(), mText);
}

}  // namespace Vantor::GLX
