#include "framework/core/Conversions.h"
#include "framework/script/String.h"
#include "framework/script/compiler/Emit.h"
#include "framework/script/compiler/Scope.h"
#include "framework/script/compiler/Tokens.h"

#include <cmath>
#include <cstring>

// Literals are one push each; nothing is folded.
//
//   7      Int32, 0 to 2147483647  7f, 1.5f   Float32     7ub   UInt8, 0 to 255
//   'abc'  Key32, djb2 of the text "abc"      String, one external object per text
//   a named constant of a value type, through the usings, the last added first
//
// A decimal without "f", "ub" on a decimal and any other word written onto a
// number are "invalid number suffix" (so "0x10" is one too: there are no hex
// literals). "f" and "ub" may follow after a blank; another word there is the
// next statement's, after a missing ";".
// A number its type cannot hold is "number out of range", never cut to fit:
// a Float32 that would be infinite, or 0 from digits that are not all 0.
// Numbers carry no sign; "-2147483648" is the one Int32 the prefix minus
// reads with its number (ParsePrefixMinimum).

namespace Vantor::VM::Detail {

namespace {

constexpr Key32 kFloatSuffix{"f"};
constexpr Key32 kByteSuffix{"ub"};
constexpr char kNumberOutOfRange[] = "number out of range: [P1]";
constexpr std::uint64_t kLargestInt32 = 2147483647;
constexpr std::uint64_t kLargestUInt8 = 255;

/// Whether the token at cursor is the suffix of number.
bool IsSuffix(const Token& number, const Token* cursor) noexcept {
  if (!cursor || cursor->GetType() != Token::kIdentifier) return false;
  const Key32 key = cursor->GetKey();
  return key == kFloatSuffix || key == kByteSuffix || cursor->GetText().GetData() == number.GetText().end();
}

/// Throws "number out of range" at the number: "300ub (UInt8 is 0 to 255)".
[[noreturn]] void OutOfRange(CompilerImpl& compiler, const CompilerImpl::Source& source, const Token& number,
                             CStringView suffix, CStringView range) {
  CString written(number.GetText());
  written.Append(suffix);
  written.Append(CStringView(" ("));
  written.Append(range);
  written.Append(CStringView(")"));
  CompilerImpl::SyntaxError error = compiler.MakeCustomError(source, kNumberOutOfRange, written.GetView());
  MoveTo(error.position, number);
  error.Throw();
}

bool HasNonZeroDigit(CStringView text) noexcept {
  for (const char c : text)
    if (c >= '1' && c <= '9') return true;
  return false;
}

/// djb2 over the bytes in 64-bit arithmetic, the key of the literal table.
std::uint64_t LiteralKey(CStringView text) noexcept {
  std::uint64_t hash = 5381;
  for (unsigned int i = 0; i < text.GetSize(); ++i)
    hash = hash * 33 + static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<signed char>(text[i])));
  return hash;
}

bool IsNumber(const Token* token) noexcept {
  return token && (token->GetType() == Token::kInteger || token->GetType() == Token::kReal);
}

/// The constant of a written name over the usings, the last added first.
const TBindings::Constant* FindConstant(const CompilerImpl::Scope& scope, CStringView written) {
  const TBindings& environment = scope.GetEnvironment();
  const auto parts = SplitNamespace(written);
  const CStringView qualifier = parts.Get<0>();
  const Key32 name(parts.Get<1>());
  if (!HasEntriesNamed(environment.GetConstValues(), name)) return nullptr;
  const Array<Key32>& usings = scope.GetUsings();
  const auto valueType = [](const TBindings::Constant* constant) {
    return constant && constant->type && !constant->type->IsObjectType();
  };
  for (unsigned int i = usings.GetSize(); i-- > 0;) {
    const TBindings::Constant* constant = nullptr;
    if (qualifier.Empty()) {
      constant = environment.GetConstValue({usings[i], name});
    } else {
      const CStringView outer = environment.GetNamespaceString(usings[i]);
      if (!outer.Empty()) constant = environment.GetConstValue({Qualified(outer, qualifier), name});
    }
    if (valueType(constant)) return constant;
  }
  if (qualifier.Empty()) return nullptr;
  const TBindings::Constant* constant = environment.GetConstValue({Key32(qualifier), name});
  return valueType(constant) ? constant : nullptr;
}

}  // namespace

const Type* CompilerImpl::ParseConstLiteral(Source& source, Scope& scope, Token*& cursor) {
  Bindings& registry = scope.GetRegistry();
  if (cursor && cursor->GetType() == Token::kSingleQuoted) {
    EmitConstant(scope.GetCode(), source.position, cursor->GetKey().GetValue(), 4);
    Consume(source.position, cursor);
    return registry.GetKey32();
  }
  if (IsNumber(cursor)) {
    const Token& number = Consume(source.position, cursor);
    const bool real = number.GetType() == Token::kReal;
    Key32 suffix;
    if (IsSuffix(number, cursor)) suffix = Consume(source.position, cursor).GetKey();
    if (suffix == kFloatSuffix) {
      const float value = ToFloat(number.GetText());
      if (std::isinf(value) || (value == 0.0f && HasNonZeroDigit(number.GetText())))
        OutOfRange(*this, source, number, CStringView("f"),
                   CStringView("Float32 holds 0 and sizes from 1e-38 to about 3.4e38"));
      std::uint32_t bits;
      std::memcpy(&bits, &value, 4);
      EmitConstant(scope.GetCode(), source.position, bits, 4);
      return registry.GetFloat32();
    }
    if (suffix == kByteSuffix && !real) {
      const std::uint64_t value = DecimalValue(number.GetText());
      if (value > kLargestUInt8) OutOfRange(*this, source, number, CStringView("ub"), CStringView("UInt8 is 0 to 255"));
      EmitConstant(scope.GetCode(), source.position, value, 1);
      return registry.GetUInt8();
    }
    if (!suffix.IsEmpty() || real) SyntaxError::Throw(source, kErrorInvalidNumberSuffix);
    const std::uint64_t value = DecimalValue(number.GetText());
    if (value > kLargestInt32)
      OutOfRange(*this, source, number, CStringView(), CStringView("Int32 is -2147483648 to 2147483647"));
    EmitConstant(scope.GetCode(), source.position, value, 4);
    return registry.GetInt32();
  }
  Token* at = cursor;
  VM::Source position = source.position;
  WrittenName written;
  if (!written.Read(position, at, true)) return nullptr;
  const TBindings::Constant* constant = FindConstant(scope, written.GetView());
  if (!constant) return nullptr;
  cursor = at;
  source.position = position;
  std::uint64_t value = 0;
  std::memcpy(&value, constant->value, sizeof(constant->value));
  EmitConstant(scope.GetCode(), source.position, value, constant->type->size);
  return constant->type;
}

const Type* CompilerImpl::PushStringLiteral(Source& source, Scope& scope, CStringView text) {
  Bindings& registry = scope.GetRegistry();
  State::StringConstant& entry = mState->strings.Retrieve(LiteralKey(text));
  if (!entry.string) {
    Reference<String> string = new (Heap{}) String();
    string->SetText(ToWString(text).GetView(), Key32(text));
    const CStringView name = registry.AquireStaticString(MakeUniqueName("string"));
    registry.RegisterExternalObject(registry.GetString(), kGlobalNamespace, name, *string, true);
    // A later compilation reuses the name; the code linked to this object keeps it.
    mState->executable->AddReferencedObject(*string);
    entry = {kGlobalNamespace, Key32(name), string.Get()};
  }
  Emit(scope.GetCode(), source.position, Opcode::PushExternalObject, MakeSymbolKey(entry.first, entry.second));
  return registry.GetString();
}

}  // namespace Vantor::VM::Detail
