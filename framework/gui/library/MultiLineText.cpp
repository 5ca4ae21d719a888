#include "framework/gui/library/MultiLineText.h"

namespace Vantor::GLX {

namespace {

constexpr wchar_t kCarriageReturn = L'\r';

// One pass: a pasted text can hold thousands of them.
void DropCarriageReturns(WString& text) noexcept {
  unsigned int kept = 0;
  for (const wchar_t character : text)
    if (character != kCarriageReturn) text[kept++] = character;
  text.SetSize(kept);
}

}  // namespace

void MultiLineText::SetValue(const WString& value) {
  mValue = value;
  DropCarriageReturns(mValue);
}

void MultiLineText::SetValue(WString&& value) {
  DropCarriageReturns(value);
  mValue.Swap(value);
}

}  // namespace Vantor::GLX
