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
///        and among them: bind Name   new [Type]   { list }   [ list ] or an
///        anonymous function
///   3  after a group, a variable, an external object or a call: a chain of
///      .member, .method(...), [elements] and (arguments) (ParseChain)
///   4  one operator: binary, assignment, postfix ++/--
///   5  the conversion to the expected type
///
/// Brace and bracket lists end the expression; a struct list and an
/// anonymous function are not even converted.
class CompilerImpl::ExpressionHandler {
 public:
  class RenderScope;

  /// The value just compiled: its type and where it lives. A value that is
  /// no variable (a literal, a call's result) has the location word 0 and
  /// variable false.
  struct Value {
    Variable variable;
    bool isVariable = false;
    /// A member of an object that only the stack holds (a call's or new's
    /// result): pushing its address would release the object under it.
    bool memberOfTemporary = false;
  };

  static const Type* Parse(Source& source, Scope& scope, Token*& cursor, const Type* expected);
  /// Parse, with where the value lives.
  static Value ParseValue(Source& source, Scope& scope, Token*& cursor, const Type* expected);
  /// The chain after value: its last value, or a null type when none
  /// follows. An element access that used the expected type clears it.
  static Value ParseChain(Source& source, Scope& scope, Token*& cursor, const Type*& expected, const Value& value);
  /// The construction of type from the argument group at cursor (none is no
  /// arguments): type, or null with the cursor put back.
  static const Type* ParseConstructor(Source& source, Scope& scope, Token*& cursor, const Type* type);
  /// `new` [Type] [arguments], the cursor on the keyword.
  static const Type* ParseNew(Source& source, Scope& scope, Token*& cursor, const Type* expected);
  /// A `{` list: a map literal (converted is set) or a struct of the expected type.
  static const Type* ParseBraceList(Source& source, Scope& scope, Token*& cursor, const Type* expected,
                                    bool& converted);
  /// A `[` group: an array literal (converted is set) or an anonymous function.
  static const Type* ParseBracket(Source& source, Scope& scope, Token*& cursor, const Type* expected, bool& converted);
  /// `bind` Name [@ targs] [{ values }], the cursor on the keyword.
  static const Type* ParseBind(Source& source, Scope& scope, Token*& cursor);
  /// Binds the values on the stack, of the types bound, to the last
  /// parameters of function: the function-object type, or null when "Fn"
  /// has no instance for what stays unbound.
  static const Type* ParseBind_Apply(Source& source, Scope& scope, const Function& function, Array<const Type*>& bound);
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
