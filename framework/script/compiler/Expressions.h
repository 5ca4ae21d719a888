#pragma once

#include "framework/script/compiler/Scope.h"

namespace Vantor::VM::Detail {

/// The expression parser. One Parse consumes one expression from a run of
/// sibling tokens, emits its code into the scope and returns the type of the
/// value it leaves (void when none). There is no precedence: a binary
/// operator's right operand runs to the next "," ":" or ";" of its level, so
/// a - b - c is a - (b - c). Operators are calls of functions with fixed names
/// resolved like any call (CallHandler), with the operand types as arguments.
///
/// Steps of Parse:
///   1  "@" Type [":"]     the expected type of the rest
///   2  one primary, the first of these rows that applies:
///        ( group   - operand   ! operand   ++/-- operand   a declaration
///        null [Type]   'key'   "text"   another keyword: "keyword invalid here"
///        a number or named constant   a variable   an external object
///        a call   another identifier: "unknown symbol"   else nothing (void)
///   3  member and element chains join here
///   4  one operator: binary, assignment, postfix ++/--
///   5  the conversion to the expected type joins here
class CompilerImpl::ExpressionHandler {
 public:
  class RenderScope;

  /// Expressions nest without brackets (a right operand holds the rest of
  /// the line), and each level is a few frames of the machine stack: a
  /// source nesting deeper is a syntax error.
  static constexpr unsigned int kMaxDepth = 200;

  /// The value just compiled: its type and where it lives. A value that is
  /// no variable (a literal, a call's result) has the location word 0 and
  /// variable false.
  struct Value {
    Variable variable;
    bool isVariable = false;
  };

  static const Type* Parse(Source& source, Scope& scope, Token*& cursor, const Type* expected);
  /// The implicit conversion of the value on the stack from type source to
  /// target, counting a conversion in count: the target type when it worked,
  /// else the source type (the caller decides).
  ///
  ///   equal types, or no target    nothing
  ///   void                         the value is dropped
  ///   an "opCast"@target(source)   its call
  ///   object to a base type        nothing
  ///   object to the boolean type   opInequal against its null object
  ///   UInt8 to Int32               three zero bytes pushed
  static const Type* AutoCast(Source& source, Scope& scope, const Type* from, const Type* target,
                              unsigned int& count);
  /// `auto` name = value, or Type name [= value] {, name [= value]}: the
  /// declared type, its value the last variable; null (cursor unmoved) when
  /// no declaration starts at cursor.
  static const Type* ParseVariableDeclaration(Source& source, Scope& scope, Token*& cursor);

 private:
  struct Private;
};

/// The type and its base types that have script types, most derived first,
/// and the namespaces their methods are registered in, the base's first;
/// built once per type and compilation.
const CompilerImpl::State::InheritanceInfo& RetrieveInheritanceInfo(CompilerImpl& compiler, const Type* type);

/// A scope whose code goes to an array of its own while names are found and
/// variables registered as in its parent: for code compiled apart (call
/// arguments) or thrown away.
class CompilerImpl::ExpressionHandler::RenderScope final : public CompilerImpl::Scope {
 public:
  RenderScope(Scope& parent, Code& code)
      : Scope(parent.GetCompiler(), parent.HasGlobalStorage(), true, &parent, parent.GetLayout(), code,
              parent.GetKey()) {}
};

/// The length of an instruction array, to go back to after code compiled only
/// to learn a type or a cost.
struct CompilerImpl::InstructionsRestorePoint {
  explicit InstructionsRestorePoint(Code& code) noexcept : code(code), count(code.GetSize()) {}

  /// Drops what was emitted since; an array that became shorter grows back
  /// with instructions of zero bytes.
  void Rollback();

  Code& code;
  unsigned int count;
};

}  // namespace Vantor::VM::Detail
