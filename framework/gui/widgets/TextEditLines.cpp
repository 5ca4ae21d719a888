#include "framework/gui/widgets/TextEditLines.h"

#include <algorithm>

namespace Vantor::GLX::Detail {

namespace {

constexpr wchar_t kLineFeed = L'\n';
constexpr wchar_t kCarriageReturn = L'\r';

/// Calls line(TextLine) for each line until it answers true.
template <class Line>
TextLine FirstLine(WStringView text, Line&& line) noexcept {
  TextLine current;
  for (unsigned int at = 0; at < text.GetSize(); ++at) {
    const wchar_t c = text[at];
    if (c != kCarriageReturn && c != kLineFeed) continue;
    current.length = at - current.start;
    if (line(current)) return current;
    if (c == kCarriageReturn && at + 1 < text.GetSize() && text[at + 1] == kLineFeed) ++at;
    current = {at + 1, 0, current.index + 1};
  }
  current.length = text.GetSize() - current.start;
  return current;
}

/// 0 for spaces and controls, 1 for digits and ASCII letters, 2 for the
/// rest, 3 for a line feed (which always starts a run, so its count in a
/// row need not be kept).
unsigned int ClassOf(wchar_t c) noexcept {
  if (c == kLineFeed) return 3;
  if (c <= 32) return 0;
  if ((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z')) return 1;
  return 2;
}

bool IsRunStart(WStringView text, unsigned int at) noexcept {
  const unsigned int here = ClassOf(text[at]);
  if (here == 0) return false;
  return at == 0 || here == 3 || here != ClassOf(text[at - 1]);
}

/// The last line feed before end, or text size when there is none.
unsigned int FeedBefore(WStringView text, unsigned int end) noexcept {
  for (unsigned int at = end; at-- > 0;)
    if (text[at] == kLineFeed) return at;
  return text.GetSize();
}

/// The first line feed at or after from, or the text size.
unsigned int FeedFrom(WStringView text, unsigned int from) noexcept {
  for (unsigned int at = from; at < text.GetSize(); ++at)
    if (text[at] == kLineFeed) return at;
  return text.GetSize();
}

}  // namespace

TextLine FindLine(WStringView text, unsigned int position) noexcept {
  return FirstLine(text, [position](const TextLine& line) { return position <= line.End(); });
}

unsigned int NextLineStart(WStringView text, const TextLine& line) noexcept {
  const unsigned int end = line.End();
  if (end >= text.GetSize()) return text.GetSize();
  const bool pair = text[end] == kCarriageReturn && end + 1 < text.GetSize() && text[end + 1] == kLineFeed;
  return end + (pair ? 2 : 1);
}

unsigned int PositionAbove(WStringView text, unsigned int position) noexcept {
  const TextLine line = FindLine(text, position);
  const unsigned int end = FeedBefore(text, line.start);
  if (end == text.GetSize()) return position;
  const unsigned int before = FeedBefore(text, end);
  const unsigned int start = before == text.GetSize() ? 0 : before + 1;
  return start + std::min(position - line.start, end - start);
}

unsigned int PositionBelow(WStringView text, unsigned int position) noexcept {
  const TextLine line = FindLine(text, position);
  const unsigned int feed = FeedFrom(text, position);
  if (feed == text.GetSize()) return position;
  const unsigned int start = feed + 1;
  const unsigned int end = FeedFrom(text, start);
  return start + std::min(position - line.start, end - start);
}

unsigned int WordRight(WStringView text, unsigned int position) noexcept {
  for (unsigned int at = position + 1; at < text.GetSize(); ++at)
    if (IsRunStart(text, at)) return at;
  return text.GetSize();
}

unsigned int WordLeft(WStringView text, unsigned int position) noexcept {
  for (unsigned int at = std::min<unsigned int>(position, text.GetSize()); at-- > 0;)
    if (IsRunStart(text, at)) return at;
  return 0;
}

}  // namespace Vantor::GLX::Detail
