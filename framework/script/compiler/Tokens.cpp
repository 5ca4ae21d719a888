/*
 * Reads names and numbers from the token tree for the rest of the compiler. WrittenName gathers a
 * qualified name from the cursor, and the free functions split such a name, build its key or
 * evaluate digits.
 */
#include "framework/script/compiler/Tokens.h"

#include "framework/script/compiler/Errors.h"

namespace Vantor::VM::Detail {

namespace {

constexpr Key32 kAutoKey{"auto"};

bool IsNamePart(const Token* token) noexcept { return token && token->GetType() == Token::kIdentifier; }

}  // namespace

std::uint64_t DecimalValue(CStringView digits) noexcept {
  std::uint64_t value = 0;
  for (const char digit : digits) {
    // Characters other than digits are skipped, so 1_000 reads as 1000.
    if (digit < '0' || digit > '9') continue;
    value = value * 10 + static_cast<unsigned int>(digit - '0');
    // Stopping here keeps the next multiplication by ten far below the 64-bit limit.
    if (value >= kDecimalCeiling) return kDecimalCeiling;
  }
  return value;
}

bool WrittenName::Read(VM::Source& position, Token*& cursor, bool allowAuto) {
  const bool first = IsNamePart(cursor) || (allowAuto && cursor && cursor->GetType() == Token::kKeyword &&
                                            cursor->GetKey() == kAutoKey);
  if (!first) return false;
  mView = Consume(position, cursor).GetText();
  // A delimiter is taken only if a name follows; in `A::` it stays unread.
  while (IsSymbol(cursor, kDelimiterKey) && cursor->GetText().GetSize() == 2 && cursor->GetPrevious() &&
         IsNamePart(cursor->GetPrevious())) {
    const CStringView delimiter = Consume(position, cursor).GetText();
    const CStringView part = Consume(position, cursor).GetText();
    // Adjacent text only widens the view. `A :: B` has gaps, so it is copied together as "A::B",
    // and later parts are then appended to that copy.
    if (!mJoined && delimiter.GetData() == mView.end() && part.GetData() == delimiter.end()) {
      mView = {mView.GetData(), mView.GetSize() + delimiter.GetSize() + part.GetSize()};
      continue;
    }
    if (!mJoined) mJoined.emplace(mView);
    mJoined->Append(kNamespaceDelimiter);
    mJoined->Append(part);
    mView = mJoined->GetView();
  }
  return true;
}

Tuple<CStringView, CStringView> SplitNamespace(CStringView written) noexcept {
  // Searching from the end finds the last delimiter: "a::b::c" gives "a::b" and "c".
  for (unsigned int i = written.GetSize(); i-- > 1;)
    if (written[i] == ':' && written[i - 1] == ':')
      return {CStringView(written.GetData(), i - 1),
              CStringView(written.GetData() + i + 1, written.GetSize() - i - 1)};
  return {CStringView(), written};
}

Key32 Qualified(CStringView outer, CStringView inner) {
  CString text(outer);
  text.Append(kNamespaceDelimiter);
  text.Append(inner);
  return Key32(text.GetView());
}

}  // namespace Vantor::VM::Detail
