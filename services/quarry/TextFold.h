#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/ByteTables.h"

#include <cstdint>
#include <cstring>

// The case folding every text comparison of the record store shares: the
// text sort, the quick search's comparison and its row signatures.

namespace Quarry::Detail {

/// A byte of narrow text folded. Narrow text is UTF-8, whose bytes above 127
/// are pieces of characters, not characters: only ASCII capitals fold.
constexpr unsigned int FoldNarrow(unsigned char byte) noexcept {
  return byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte;
}

/// A 16-bit unit of wide text folded. Units are code points, so those below
/// 256 fold through the Western lower-case table.
constexpr unsigned int FoldUnit(unsigned int unit) noexcept {
  return unit < 256 ? Vantor::Detail::kLowerCase[unit] : unit;
}

/// How the text sort orders text a against text b, Element being char for
/// narrow text and unsigned short for 16-bit units: below 0 when a comes
/// first, 0 when they are equal folded, above 0 when b comes first. Folded
/// narrow bytes compare as signed 8-bit values, units as unsigned; of two
/// texts equal over the shorter one's length the shorter comes first.
template <class Element>
int CompareFolded(Vantor::ArrayViewOfType<const unsigned char> a,
                  Vantor::ArrayViewOfType<const unsigned char> b) noexcept {
  const unsigned int lengthA = a.GetSize() / sizeof(Element);
  const unsigned int lengthB = b.GetSize() / sizeof(Element);
  const unsigned int common = lengthA < lengthB ? lengthA : lengthB;
  for (unsigned int k = 0; k < common; ++k) {
    if constexpr (sizeof(Element) == 1) {
      const unsigned int foldedA = FoldNarrow(a[k]);
      const unsigned int foldedB = FoldNarrow(b[k]);
      if (foldedA != foldedB) return static_cast<signed char>(foldedA) < static_cast<signed char>(foldedB) ? -1 : 1;
    } else {
      unsigned short unitA, unitB;
      std::memcpy(&unitA, a.GetData() + 2 * k, sizeof unitA);
      std::memcpy(&unitB, b.GetData() + 2 * k, sizeof unitB);
      const unsigned int foldedA = FoldUnit(unitA);
      const unsigned int foldedB = FoldUnit(unitB);
      if (foldedA != foldedB) return foldedA < foldedB ? -1 : 1;
    }
  }
  return lengthA < lengthB ? -1 : lengthA > lengthB ? 1 : 0;
}

/// The first elements of text folded into one number, the first element in
/// the top bits (8 narrow bytes, as signed values moved up by 128, or 4
/// units), a shorter text padded with zeros: where the prefixes of two texts
/// differ, they order the texts as CompareFolded does; where they are equal,
/// only CompareFolded can tell.
template <class Element>
std::uint64_t FoldedPrefix(Vantor::ArrayViewOfType<const unsigned char> text) noexcept {
  constexpr unsigned int kBits = 8 * sizeof(Element);
  constexpr unsigned int kCount = 64 / kBits;
  const unsigned int length = text.GetSize() / sizeof(Element);
  std::uint64_t prefix = 0;
  for (unsigned int k = 0; k < kCount; ++k) {
    std::uint64_t element = 0;
    if (k < length) {
      if constexpr (sizeof(Element) == 1) {
        element = static_cast<unsigned char>(static_cast<signed char>(FoldNarrow(text[k])) + 128);
      } else {
        unsigned short unit;
        std::memcpy(&unit, text.GetData() + 2 * k, sizeof unit);
        element = FoldUnit(unit);
      }
    }
    prefix |= element << (64 - kBits * (k + 1));
  }
  return prefix;
}

}  // namespace Quarry::Detail
