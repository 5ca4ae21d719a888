#include "framework/gui/render/ParseFunction.h"

#include "framework/core/StringHelpers.h"

namespace Vantor::GLX::Detail {

namespace {

/// The position of the first c in text from from up to to, or to.
unsigned int Find(CStringView text, unsigned int from, unsigned int to, char c) noexcept {
  while (from < to && text[from] != c) ++from;
  return from;
}

void Insert(PropertyTable& table, CStringView key, CStringView value) { table.Insert(Key32(Trim(key)), value); }

/// Reads the pairs of the argument text; every search stops at its end.
void ReadArguments(CStringView arguments, PropertyTable& table) {
  const unsigned int end = arguments.GetSize();
  for (unsigned int at = 0; at < end;) {
    const unsigned int colon = Find(arguments, at, end, ':');
    if (colon < end) {
      const unsigned int semicolon = Find(arguments, colon + 1, end, ';');
      Insert(table, Slice(arguments, at, colon), Trim(Slice(arguments, colon + 1, semicolon)));
      at = semicolon + 1;
      continue;
    }
    const unsigned int equals = Find(arguments, at, end, '=');
    const unsigned int open = Find(arguments, equals, end, '\'');
    const unsigned int close = open < end ? Find(arguments, open + 1, end, '\'') : end;
    if (close == end) return;
    Insert(table, Slice(arguments, at, equals), Slice(arguments, open + 1, close));
    // Past the closing quote and the comma that separates the pairs.
    at = close + 2;
  }
}

}  // namespace

CStringView ParseFunction(CStringView text, PropertyTable& table) {
  const unsigned int size = text.GetSize();
  const unsigned int open = Find(text, 0, size, '(');
  if (open == size) return {};
  unsigned int nameStart = 0;
  while (nameStart < open && IsControlOrSpace(text[nameStart])) ++nameStart;
  const CStringView name = Slice(text, nameStart, open);
  // The last character is the closing one. A string that ends at its "("
  // has no argument text at all, rather than one of length -1.
  if (open + 1 < size) ReadArguments(Slice(text, open + 1, size - 1), table);
  return name;
}

}  // namespace Vantor::GLX::Detail
