#pragma once

#include "framework/core/Array.h"
#include "framework/core/Tokeniser.h"
#include "framework/core/Tuple.h"
#include "framework/script/Source.h"

#include <cstdint>
#include <optional>

// Walking the token tree. A scope token's children are in text order from
// its last list end: the first token is GetLast(), the one after a token its
// GetPrevious(). The cursor is the token about to be read, null at the end
// of its list.

namespace Vantor::VM::Detail {

using Token = File::Detail::Tokeniser::Token;

/// Punctuation and brackets by key (a bracket token has its opener's key).
inline constexpr Key32 kSemicolonKey{";"};
inline constexpr Key32 kParenthesisKey{"("};
inline constexpr Key32 kBraceKey{"{"};
inline constexpr Key32 kColonKey{":"};
inline constexpr Key32 kCommaKey{","};
inline constexpr Key32 kDelimiterKey{"::"};

inline Token* FirstChild(const Token& parent) noexcept { return parent.GetLast(); }
inline Token* NextToken(const Token& token) noexcept { return token.GetPrevious(); }

/// Lines past 65535 are kept as 65535: instructions hold 16 bits.
constexpr unsigned short ClampLine(unsigned int line) noexcept {
  return static_cast<unsigned short>(line > 0xFFFF ? 0xFFFF : line);
}

/// The token at cursor is one of kind with that key.
inline bool Is(const Token* token, Key32 key) noexcept { return token && token->GetKey() == key; }
inline bool IsBracket(const Token* token, Key32 opener) noexcept {
  return token && token->GetType() == Token::kScope && token->GetKey() == opener;
}
inline bool IsSymbol(const Token* token, Key32 key) noexcept {
  return token && token->GetType() == Token::kSymbol && token->GetKey() == key;
}

/// Columns past the last one a position holds are kept as that one.
constexpr unsigned short ClampColumn(unsigned int column) noexcept {
  return static_cast<unsigned short>(column < VM::Source::kNoColumn ? column : VM::Source::kNoColumn - 1);
}

/// Moves position to the token's line and column.
inline void MoveTo(VM::Source& position, const Token& token) noexcept {
  position.line = ClampLine(token.GetLine());
  position.column = ClampColumn(token.GetColumn());
}

/// Takes the token at cursor: the position moves to it.
inline Token& Consume(VM::Source& position, Token*& cursor) noexcept {
  Token& token = *cursor;
  MoveTo(position, token);
  cursor = NextToken(token);
  return token;
}

/// A name as written, Name("::"Name)*: a view of the source text when its
/// parts follow each other without a gap, as they mostly do, so that
/// reading one copies nothing; otherwise the parts put together.
class WrittenName {
 public:
  /// Reads the name at cursor; the first part may be `auto` when allowAuto.
  /// False (nothing read) when no name starts there.
  bool Read(VM::Source& position, Token*& cursor, bool allowAuto);

  CStringView GetView() const noexcept { return mView; }
  bool Empty() const noexcept { return mView.Empty(); }

 private:
  CStringView mView;
  std::optional<CString> mJoined;
};

/// The value of a run of decimal digits; kDecimalCeiling stands for every
/// value from there up, so a run of any length is read without overflow.
inline constexpr std::uint64_t kDecimalCeiling = std::uint64_t{1} << 40;
std::uint64_t DecimalValue(CStringView digits) noexcept;

/// A written name split at its last "::": (namespace part, simple name).
Tuple<CStringView, CStringView> SplitNamespace(CStringView written) noexcept;

/// The key of "outer::inner".
Key32 Qualified(CStringView outer, CStringView inner);

}  // namespace Vantor::VM::Detail
