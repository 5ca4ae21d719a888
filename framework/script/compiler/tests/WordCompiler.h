#pragma once

#include "framework/script/compiler/CompilerImpl.h"
#include "framework/script/compiler/Scope.h"
#include "framework/script/compiler/Tokens.h"

#include <functional>
#include <string>

namespace Vantor::VM::Testing {

using Detail::CompilerImpl;
using Detail::Token;
using Detail::Type;

/// A compiler whose expressions are single words, so that statements can be
/// tested before the expression parser exists. Each word pushes a value of
/// its type and answers that type:
///
///   u8      PushConst 1 byte        UInt8
///   i32     PushConst 4 bytes       Int32
///   s16     PushConst 2 bytes       the test type "Short" (2 bytes)
///   str     intrinsicNullObject     String
///   nothing no code                 void
///   tick    CallExternalFast        void; counts the calls in ticks
///   probe   no code                 void; calls onProbe with the scope
///   var     a declaration follows   void
///
/// A declaration (static) is a word of a type and a name: "u8 name".
class WordCompiler final : public CompilerImpl {
 public:
  explicit WordCompiler(File::ResourcePool& pool) : CompilerImpl(pool) {}

  const Type* ParseExpression(Source& source, Token*& cursor, Scope& scope, const Type*) override {
    if (!cursor || cursor->GetType() != Token::kIdentifier) return nullptr;
    const std::string word(cursor->GetText().GetData(), cursor->GetText().GetSize());
    Detail::Bindings& registry = scope.GetRegistry();
    const Type* type = nullptr;
    Detail::Instruction instruction;
    instruction.line = source.position.line;
    instruction.file = source.position.file;
    if (word == "u8" || word == "i32" || word == "s16") {
      type = word == "u8" ? registry.GetUInt8() : word == "i32" ? registry.GetInt32() : Short(registry);
      instruction.opcode = Opcode::PushConst;
      instruction.a = type->size;
      instruction.b = 1;
    } else if (word == "str") {
      type = registry.GetString();
      instruction.opcode = Opcode::intrinsicNullObject;
      instruction.b = type->index;
    } else if (word == "tick") {
      type = registry.GetVoid();
      instruction.opcode = Opcode::CallExternalFast;
      instruction.SetPointer(reinterpret_cast<const void*>(&Tick));
    } else if (word == "nothing" || word == "probe") {
      type = registry.GetVoid();
    } else if (word == "var") {
      Detail::Consume(source.position, cursor);
      return ParseVariableDeclaration(source, cursor, scope) ? registry.GetVoid() : nullptr;
    } else {
      return nullptr;
    }
    Detail::Consume(source.position, cursor);
    if (word == "probe" && onProbe) onProbe(scope, source);
    if (word != "nothing" && word != "probe") scope.GetCode().Append(instruction);
    return type;
  }

  bool ParseVariableDeclaration(Source& source, Token*& cursor, Scope& scope) override {
    Token* at = cursor;
    if (!at || !at->GetPrevious()) return false;
    const Type* type = TypeOfWord(scope.GetRegistry(), at->GetText());
    if (!type) return false;
    Detail::Consume(source.position, at);
    scope.RegisterVariable(source, Detail::Consume(source.position, at).GetText(), type);
    cursor = at;
    return true;
  }

  /// The type a type word names, or null.
  static const Type* TypeOfWord(Detail::Bindings& registry, CStringView text) {
    const std::string word(text.GetData(), text.GetSize());
    if (word == "u8") return registry.GetUInt8();
    if (word == "i32") return registry.GetInt32();
    if (word == "s16") return Short(registry);
    if (word == "str") return registry.GetString();
    return nullptr;
  }

  /// A 2-byte value type, registered on first use.
  static const Type* Short(Detail::Bindings& registry) {
    const unsigned char zero[2] = {0, 0};
    const auto found = registry.GetTypes({Detail::kGlobalNamespace, Key32("Short")}, 1);
    if (!found.Empty()) return found[0].Get();
    return registry.RegisterValueType(0x5157, Detail::kGlobalNamespace, "Short", {zero, 2}, {});
  }

  static void Tick(Array<unsigned char>&) { ++ticks; }

  std::function<void(Scope& scope, Source& source)> onProbe;
  static inline unsigned int ticks = 0;
};

}  // namespace Vantor::VM::Testing
