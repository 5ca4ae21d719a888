#include "framework/script/compiler/Tokens.h"

#include "framework/script/compiler/Errors.h"

namespace Vantor::VM::Detail {

namespace {

constexpr Key32 kAutoKey{"auto"};

bool IsNamePart(const Token* token) noexcept { return token && token->GetType() == Token::kIdentifier; }

}  // namespace

bool ReadNamespacedName(VM::Source& position, Token*& cursor, CString& written, bool allowAuto) {
  const bool first = IsNamePart(cursor) || (allowAuto && cursor && cursor->GetType() == Token::kKeyword &&
                                            cursor->GetKey() == kAutoKey);
  if (!first) return false;
  written = Consume(position, cursor).GetText();
  while (IsSymbol(cursor, kDelimiterKey) && cursor->GetText().GetSize() == 2 && cursor->GetPrevious() &&
         IsNamePart(cursor->GetPrevious())) {
    Consume(position, cursor);
    written.Append(kNamespaceDelimiter);
    written.Append(Consume(position, cursor).GetText());
  }
  return true;
}

Tuple<CStringView, CStringView> SplitNamespace(CStringView written) noexcept {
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
