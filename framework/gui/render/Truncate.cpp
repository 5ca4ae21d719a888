#include "framework/gui/render/Truncate.h"

#include "framework/core/file/Constants.h"

namespace Vantor::GLX::Detail {

namespace {

constexpr wchar_t kSeparator = static_cast<wchar_t>(File::kStroke.GetData()[0]);

WString Joined(WStringView front, WStringView back) {
  WString joined(front);
  joined.Append(back);
  return joined;
}

/// What follows the first separator of text; false when there is none.
bool AfterSeparator(WStringView& text) noexcept {
  for (unsigned int i = 0; i < text.GetSize(); ++i)
    if (text[i] == kSeparator) {
      text = {text.GetData() + i + 1, text.GetSize() - i - 1};
      return true;
    }
  return false;
}

}  // namespace

void TruncateRight(const Font& font, float maxWidth, WString& text) {
  if (font.GetTextWidth(text) <= maxWidth) return;
  const float ellipsis = font.GetTextWidth(kEllipsis);
  unsigned int kept = text.GetSize();
  while (kept > 0 && font.GetTextWidth({text.GetData(), kept}) + ellipsis > maxWidth) --kept;
  text.SetSize(kept);
  text.Append(kEllipsis);
}

void TruncateLeft(const Font& font, float maxWidth, WString& text) {
  if (font.GetTextWidth(text) <= maxWidth) return;
  const float ellipsis = font.GetTextWidth(kEllipsis);
  WStringView tail = text.GetView();
  while (!tail.Empty() && font.GetTextWidth(tail) + ellipsis > maxWidth) tail = {tail.GetData() + 1, tail.GetSize() - 1};
  text = Joined(kEllipsis, tail);
}

void TruncatePath(const Font& font, float maxWidth, WString& text) {
  if (font.GetTextWidth(text) <= maxWidth) return;
  const float prefix = font.GetTextWidth(kPathPrefix);
  WStringView tail = text.GetView();
  while (AfterSeparator(tail))
    if (font.GetTextWidth(tail) + prefix <= maxWidth) {
      text = Joined(kPathPrefix, tail);
      return;
    }
  TruncateLeft(font, maxWidth, text);
}

}  // namespace Vantor::GLX::Detail
