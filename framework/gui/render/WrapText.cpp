#include "framework/gui/render/WrapText.h"

#include <algorithm>

namespace Vantor::GLX::Detail {

namespace {

constexpr wchar_t kSpace = L' ';

/// The characters from position to the next space (or the end); position
/// moves past that space. followed tells whether there was one.
WStringView NextWord(WStringView text, unsigned int& position, bool& followed) noexcept {
  const unsigned int start = position;
  while (position < text.GetSize() && text[position] != kSpace) ++position;
  followed = position < text.GetSize();
  const WStringView word{text.GetData() + start, position - start};
  if (followed) ++position;
  return word;
}

}  // namespace

Array<WString> WrapText(const Font& font, float& width, WStringView text) {
  Array<WString> lines;
  if (width <= 0) return lines;
  const float space = font.GetTextWidth({&kSpace, 1});
  WString* line = lines.Append(WString());
  float lineWidth = 0;
  float widest = 0;
  for (unsigned int position = 0; position < text.GetSize();) {
    bool followed = false;
    const WStringView word = NextWord(text, position, followed);
    const float wordWidth = font.GetTextWidth(word);
    // The first line takes its first word whatever its width: no empty line
    // above it.
    if (lineWidth + wordWidth > width && !line->Empty()) {
      line->Pop();
      line = lines.Append(WString());
      widest = std::max(widest, lineWidth);
      lineWidth = wordWidth;
    } else {
      lineWidth += wordWidth;
    }
    line->Append(word);
    if (followed) {
      line->Append(kSpace);
      lineWidth += space;
    } else {
      widest = std::max(widest, lineWidth);
    }
  }
  width = std::max(widest, width);
  return lines;
}

}  // namespace Vantor::GLX::Detail
