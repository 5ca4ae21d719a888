#pragma once

#include "framework/core/ByteTables.h"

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

}  // namespace Quarry::Detail
