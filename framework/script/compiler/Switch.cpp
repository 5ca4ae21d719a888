#include "framework/script/SwitchTable.h"
#include "framework/script/compiler/Emit.h"
#include "framework/script/compiler/Expressions.h"
#include "framework/script/compiler/Scope.h"
#include "framework/script/compiler/Tokens.h"

// switch (value) { groups } compiles to one table-driven jump and a copy of
// each case body per case value:
//
//   value; Switch8 or Switch32 table;
//   Marker case_1; body; Jump exit;        one per case value, in order
//   Marker default; default body;          when there is a default
//   Marker exit
//
// The table lists {value, label} per case value and ends with the entry
// taken when nothing matches: {0xFFFFFFFF, default label or exit}.
//
// A case body in the content form (`case v:`) ends with a `break;` or a
// `return` at its own level. A `break` nested deeper (in an if, in a loop)
// jumps to the exit; a nested `return` is a plain return. After the first
// `case (v):` every later group is in the statement form: one block or one
// statement, no `break`.

namespace Vantor::VM::Detail {

namespace {

constexpr Key32 kCase{"case"};
constexpr Key32 kDefault{"default"};
constexpr Key32 kBreak{"break"};
constexpr Key32 kReturn{"return"};
constexpr Key32 kContinue{"continue"};
constexpr unsigned int kNoMatch = 0xFFFFFFFFu;

bool IsKeyword(const Token* token, Key32 key) noexcept {
  return token && token->GetType() == Token::kKeyword && token->GetKey() == key;
}

void EmitLabel(Code& code, VM::Source position, Opcode opcode, Key32 label) {
  Emit(code, position, opcode, label.GetValue());
}

/// A case body: shares the switch's storage and code; a nested `break`
/// jumps to the switch's exit.
class SwitchScope final : public CompilerImpl::Scope {
 public:
  SwitchScope(Scope& parent, Key32 exit)
      : Scope(parent.GetCompiler(), parent.HasGlobalStorage(), true, &parent, parent.GetLayout(), parent.GetCode(),
              parent.GetKey()),
        mExit(exit) {}

  bool OnHandleExit(Key32 keyword, CompilerImpl::Source& source, Token*& cursor) override {
    if (keyword == kReturn) return false;
    if (keyword == kContinue) CompilerImpl::SyntaxError::Throw(source, CompilerImpl::kErrorInvalidKeywordHere);
    if (!IsSymbol(cursor, kSemicolonKey))
      CompilerImpl::SyntaxError::Throw(source, CompilerImpl::kErrorExpectedSemiColon);
    Consume(source.position, cursor);
    EmitLabel(GetCode(), source.position, Opcode::Jump, mExit);
    return true;
  }

 private:
  Key32 mExit;
};

/// The pieces of one switch's compilation.
struct SwitchCompiler {
  CompilerImpl& compiler;
  CompilerImpl::Source& source;
  CompilerImpl::Scope& scope;
  SwitchTable& table;
  Key32 exit;

  /// One constant's 32-bit pattern appended to values; a constant of another
  /// size than 1 or 4 bytes gives none.
  void ReadValue(Token*& cursor, Array<unsigned int>& values) {
    Code& code = scope.GetCode();
    if (!compiler.ParseConstLiteral(source, scope, cursor))
      CompilerImpl::SyntaxError::Throw(source, CompilerImpl::kErrorExpectedConstant);
    const Instruction taken = code.GetLast();
    code.Pop();
    if (taken.a == 4) values.Append(static_cast<unsigned int>(taken.b));
    if (taken.a == 1) values.Append(static_cast<unsigned int>(taken.b & 0xFFu));
  }

  void Entry(unsigned int value) {
    const Key32 label = compiler.MakeLabel("marker");
    EmitLabel(scope.GetCode(), source.position, Opcode::Marker, label);
    table.GetEntries().Append({value, label.GetValue()});
  }

  /// `case v:` bodies: statements up to a `break;` or `return` at this level.
  void Content(Token*& cursor, unsigned int value) {
    Entry(value);
    SwitchScope body(scope, exit);
    while (cursor && !IsKeyword(cursor, kCase) && !IsKeyword(cursor, kDefault)) {
      if (IsKeyword(cursor, kBreak)) {
        Consume(source.position, cursor);
        if (!IsSymbol(cursor, kSemicolonKey))
          CompilerImpl::SyntaxError::Throw(source, CompilerImpl::kErrorExpectedSemiColon);
        Consume(source.position, cursor);
        return;
      }
      if (IsKeyword(cursor, kReturn)) {
        // The statement loop hands it to the function's return handling.
        compiler.ParseStatement(source, cursor, body);
        return;
      }
      compiler.ParseStatement(source, cursor, body);
    }
    CompilerImpl::SyntaxError::Throw(source, CompilerImpl::kErrorExpectedBreak);
  }

  /// `case (v):` bodies: one block or one statement.
  void Statement(Token*& cursor, unsigned int value) {
    Entry(value);
    if (IsBracket(cursor, kBraceKey)) {
      Token& block = Consume(source.position, cursor);
      if (Token* inner = FirstChild(block)) {
        SubScope nested(scope);
        compiler.ParseScope(source, inner, nested);
      }
      return;
    }
    compiler.ExpectStatement(source, cursor, scope);
  }

  void Body(bool statementForm, Token*& cursor, unsigned int value) {
    if (statementForm)
      Statement(cursor, value);
    else
      Content(cursor, value);
  }

  void ExpectColon(Token*& cursor) {
    if (!IsSymbol(cursor, kColonKey)) CompilerImpl::SyntaxError::Throw(source, kDefaultErrors[0]);
    Consume(source.position, cursor);
  }

  /// The case groups of the braced body.
  void Groups(Token* cursor) {
    bool statementForm = false;
    Array<unsigned int> values;
    while (IsKeyword(cursor, kCase)) {
      values.Clear();
      bool parenthesised = false;
      while (IsKeyword(cursor, kCase) && !parenthesised) {
        Consume(source.position, cursor);
        if (IsBracket(cursor, kParenthesisKey)) {
          Token* inner = FirstChild(Consume(source.position, cursor));
          ReadValue(inner, values);
          parenthesised = true;
        } else {
          ReadValue(cursor, values);
        }
        ExpectColon(cursor);
      }
      statementForm = statementForm || parenthesised;
      Token* const start = cursor;
      for (unsigned int value : values) {
        cursor = start;
        Body(statementForm, cursor, value);
        EmitLabel(scope.GetCode(), source.position, Opcode::Jump, exit);
      }
    }
    if (IsKeyword(cursor, kDefault)) {
      Consume(source.position, cursor);
      ExpectColon(cursor);
      Body(statementForm, cursor, kNoMatch);
    } else {
      table.GetEntries().Append({kNoMatch, exit.GetValue()});
    }
    if (cursor) CompilerImpl::SyntaxError::Throw(source, kDefaultErrors[0]);
  }
};

}  // namespace

void CompilerImpl::ParseSwitch(Source& source, Token*& cursor, Scope& scope) {
  if (!IsBracket(cursor, kParenthesisKey)) SyntaxError::Throw(source, kDefaultErrors[0]);
  Token* value = FirstChild(Consume(source.position, cursor));
  const Key32 exit = MakeLabel("marker");
  Code& code = scope.GetCode();
  const Type* type = value ? ParseExpression(source, value, scope, nullptr) : nullptr;
  if (!type || value) SyntaxError::Throw(source, kDefaultErrors[0]);
  Reference<SwitchTable> table = new (Heap{}) SwitchTable(code);
  mState->executable->AddReferencedObject(*table);
  const Bindings& registry = scope.GetRegistry();
  Opcode opcode = Opcode::Switch32;
  if (type == registry.GetUInt8()) {
    opcode = Opcode::Switch8;
  } else if (type == registry.GetString()) {
    unsigned int count = 0;
    if (ExpressionHandler::AutoCast(source, scope, type, registry.GetKey32(), count) != registry.GetKey32())
      SyntaxError::Throw(source, kErrorExpectedConstant);
  } else if (type != registry.GetInt32() && type != registry.GetKey32()) {
    SyntaxError::Throw(source, kErrorExpectedConstant);
  }
  Emit(code, source.position, opcode).SetPointer(table.Get());
  if (!IsBracket(cursor, kBraceKey)) SyntaxError::Throw(source, kDefaultErrors[0]);
  SwitchCompiler cases{*this, source, scope, *table, exit};
  cases.Groups(FirstChild(Consume(source.position, cursor)));
  EmitLabel(code, source.position, Opcode::Marker, exit);
}

}  // namespace Vantor::VM::Detail
