#pragma once

#include "framework/core/Array.h"
#include "framework/core/Assert.h"
#include "framework/core/ByteTables.h"

#include <algorithm>
#include <type_traits>

// Splitting, joining and rewriting text held in arrays and views. Results
// live on the standard allocator. The character type is taken from the
// separator, so text may be passed as a literal, an array or a view.

namespace Vantor {

template <class C>
using TextView = std::type_identity_t<ArrayViewOfType<const C>>;

/// Appends to parts every piece of text ended by separator, empty pieces
/// included, then the rest after the last separator when it is not empty.
/// The parts are views into text.
template <class C>
void Explode(TextView<C> text, C separator, Array<ArrayViewOfType<const C>>& parts) {
  unsigned int start = 0;
  for (unsigned int i = 0; i < text.GetSize(); ++i) {
    if (text[i] != separator) continue;
    parts.Append(ArrayViewOfType<const C>(text.GetData() + start, i - start));
    start = i + 1;
  }
  if (start < text.GetSize()) parts.Append(ArrayViewOfType<const C>(text.GetData() + start, text.GetSize() - start));
}

/// The parts of Explode as a new, exactly sized array.
template <class C>
Array<ArrayViewOfType<const C>> Explode(TextView<C> text, C separator) {
  Array<ArrayViewOfType<const C>> parts;
  Explode(text, separator, parts);
  parts.Compact();
  return parts;
}

/// The parts joined with separator between neighbours.
template <class C>
Array<C> Merge(std::type_identity_t<ArrayViewOfType<const ArrayViewOfType<const C>>> parts, C separator) {
  Array<C> text;
  for (unsigned int i = 0; i < parts.GetSize(); ++i) {
    if (i) text.Append(separator);
    text.Append(parts[i]);
  }
  return text;
}

template <class C>
Array<C> Merge(std::type_identity_t<ArrayViewOfType<const Array<C>>> parts, C separator) {
  Array<C> text;
  for (unsigned int i = 0; i < parts.GetSize(); ++i) {
    if (i) text.Append(separator);
    text.Append(parts[i].GetView());
  }
  return text;
}

/// open + text + close.
template <class C>
Array<C> Enclose(std::type_identity_t<Array<C>> text, C open, C close) {
  text.Insert(0, open);
  text.Append(close);
  return text;
}

/// Element equality for Replace, StartsWith and EndsWith.
struct ExactMatch {
  template <class C>
  bool operator()(C a, C b) const noexcept {
    return a == b;
  }
};

/// Element equality that takes ASCII letters in either case as equal.
struct AsciiCaseless {
  template <class C>
  bool operator()(C a, C b) const noexcept {
    return Fold(a) == Fold(b);
  }
  template <class C>
  static C Fold(C c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<C>(c - 'A' + 'a') : c;
  }
};

namespace Detail {

template <class Compare, class C>
bool MatchesAt(const C* at, ArrayViewOfType<const C> find) noexcept {
  Compare equal;
  for (unsigned int i = 0; i < find.GetSize(); ++i)
    if (!equal(at[i], find[i])) return false;
  return true;
}

}  // namespace Detail

/// Appends to parts every piece of text ended by an occurrence of separator
/// (searched from the end of the previous one, so occurrences never overlap),
/// empty pieces included, then the rest after the last occurrence when it is
/// not empty; returns parts. An empty separator occurs nowhere: the whole text
/// is one piece (none for an empty text). The parts are views into text.
template <class C>
Array<ArrayViewOfType<const C>>& Explode(TextView<C> text, ArrayViewOfType<const C> separator,
                                         Array<ArrayViewOfType<const C>>& parts) {
  const unsigned int length = separator.GetSize();
  unsigned int start = 0;
  for (unsigned int i = 0; length && i + length <= text.GetSize();) {
    if (!Detail::MatchesAt<ExactMatch>(text.GetData() + i, separator)) {
      ++i;
      continue;
    }
    parts.Append(ArrayViewOfType<const C>(text.GetData() + start, i - start));
    i += length;
    start = i;
  }
  if (start < text.GetSize()) parts.Append(ArrayViewOfType<const C>(text.GetData() + start, text.GetSize() - start));
  return parts;
}

/// The elements of text from from up to, not including, to; from <= to <= the size.
template <class C>
ArrayViewOfType<const C> Slice(ArrayViewOfType<const C> text, unsigned int from, unsigned int to) noexcept {
  VANTOR_ASSERT(from <= to && to <= text.GetSize());
  return {text.GetData() + from, to - from};
}

/// Whether text begins with prefix, elements compared by Compare.
template <class Compare = ExactMatch, class C>
bool StartsWith(ArrayViewOfType<const C> text, TextView<C> prefix) noexcept {
  return prefix.GetSize() <= text.GetSize() && Detail::MatchesAt<Compare>(text.GetData(), prefix);
}

/// Whether text ends with suffix, elements compared by Compare.
template <class Compare = ExactMatch, class C>
bool EndsWith(ArrayViewOfType<const C> text, TextView<C> suffix) noexcept {
  return suffix.GetSize() <= text.GetSize() &&
         Detail::MatchesAt<Compare>(text.GetData() + text.GetSize() - suffix.GetSize(), suffix);
}

/// text without the elements at its end for which isBlank holds.
template <class C, class Blank>
ArrayViewOfType<const C> TrimEnd(ArrayViewOfType<const C> text, Blank isBlank) {
  unsigned int size = text.GetSize();
  while (size > 0 && isBlank(text[size - 1])) --size;
  return {text.GetData(), size};
}

/// text without the elements at either end for which isBlank holds.
template <class C, class Blank>
ArrayViewOfType<const C> Trim(ArrayViewOfType<const C> text, Blank isBlank) {
  unsigned int start = 0;
  while (start < text.GetSize() && isBlank(text[start])) ++start;
  return TrimEnd(Slice(text, start, text.GetSize()), isBlank);
}

/// Whether c, taken unsigned, is at most 0x20 (the space and the control characters). Bytes from 0x80
/// up are not blank, so a UTF-8 text keeps a last letter such as "é".
template <class C>
constexpr bool IsControlOrSpace(C c) noexcept {
  return static_cast<std::make_unsigned_t<C>>(c) <= 0x20;
}

inline CStringView Trim(CStringView text) { return Trim(text, IsControlOrSpace<char>); }
inline WStringView Trim(WStringView text) { return Trim(text, IsControlOrSpace<wchar_t>); }

/// Writes at most most bytes of text and a terminating zero into buffer,
/// which holds most + 1 bytes: the fixed text fields of C interfaces. Returns
/// the bytes written before the zero.
inline unsigned int CopyTerminated(char* buffer, CStringView text, unsigned int most) noexcept {
  const unsigned int length = text.GetSize() < most ? text.GetSize() : most;
  for (unsigned int i = 0; i < length; ++i) buffer[i] = text[i];
  buffer[length] = 0;
  return length;
}

/// Equality that ignores case, folding Windows-1252 letters through
/// Detail::kLowerCase; wide characters from 256 up compare unchanged.
struct FoldedMatch {
  bool operator()(char a, char b) const noexcept {
    return Detail::kLowerCase[static_cast<unsigned char>(a)] == Detail::kLowerCase[static_cast<unsigned char>(b)];
  }
  bool operator()(wchar_t a, wchar_t b) const noexcept { return Fold(a) == Fold(b); }

 private:
  static unsigned int Fold(wchar_t c) noexcept {
    const auto codePoint = static_cast<unsigned int>(c);
    return codePoint < 256 ? Detail::kLowerCase[codePoint] : codePoint;
  }
};

/// Equal lengths and equal bytes once both are folded to lower case (FoldedMatch).
inline bool EqualsIgnoringCase(CStringView a, CStringView b) noexcept {
  return a.GetSize() == b.GetSize() && Detail::MatchesAt<FoldedMatch>(a.GetData(), b);
}

/// A copy of text with every occurrence of find replaced, searched from the
/// start without overlap; inserted replacements are never searched again.
/// An empty find replaces nothing.
template <class Compare, class C>
Array<C> Replace(TextView<C> text, TextView<C> find, TextView<C> replacement) {
  Array<C> result;
  const unsigned int size = text.GetSize();
  const unsigned int length = find.GetSize();
  unsigned int i = 0;
  while (i < size) {
    if (length && length <= size - i && Detail::MatchesAt<Compare>(text.GetData() + i, find)) {
      result.Append(replacement);
      i += length;
    } else {
      result.Append(text[i++]);
    }
  }
  return result;
}

inline CString Replace(CStringView text, CStringView find, CStringView replacement) {
  return Replace<ExactMatch, char>(text, find, replacement);
}

inline WString Replace(WStringView text, WStringView find, WStringView replacement) {
  return Replace<ExactMatch, wchar_t>(text, find, replacement);
}

/// A copy of text with the count elements at position replaced by insert;
/// position and count are kept inside text.
template <class C>
Array<C> Splice(TextView<C> text, unsigned int position, unsigned int count, TextView<C> insert) {
  const unsigned int from = position < text.GetSize() ? position : text.GetSize();
  const unsigned int to = count < text.GetSize() - from ? from + count : text.GetSize();
  Array<C> result;
  result.Reserve(text.GetSize() - (to - from) + insert.GetSize());
  result.Append(Slice(text, 0, from));
  result.Append(insert);
  result.Append(Slice(text, to, text.GetSize()));
  return result;
}

}  // namespace Vantor
