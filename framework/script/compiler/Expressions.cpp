/*
 * Compiles one expression from sibling tokens straight into stack code, emitting while it reads,
 * and reports the type of the value left behind. ParseValue drives it: Primary compiles the
 * leading operand and answers with a Shape, which decides whether a chain, an operator and the
 * conversion by AutoCast still follow. Groups, right sides and initialisers recurse into Parse
 * with the same source, scope and code, so cursor and source.position have to advance together. A
 * variable is pushed before the parser knows whether it is assigned or incremented; Assign and
 * Postfix then alter that last instruction, so nothing may be emitted between the push and the
 * operator.
 */
#include "framework/script/compiler/Expressions.h"

#include "framework/script/compiler/Calls.h"
#include "framework/script/compiler/Emit.h"
#include "framework/script/compiler/State.h"
#include "framework/script/compiler/Tokens.h"
#include "framework/script/compiler/Variables.h"

#include <cstring>

namespace Vantor::VM::Detail {

namespace {

constexpr Key32 kAtKey{"@"};
constexpr Key32 kMinusKey{"-"};
constexpr Key32 kInvert{"invert"};
// Serves both as the value a literal is compared with, 2147483648, and as the four bytes pushed
// for it, which read as Int32 are -2147483648.
constexpr std::uint64_t kInt32MinimumBits = 0x80000000u;
constexpr Key32 kNotKey{"!"};
constexpr Key32 kIncrementKey{"++"};
constexpr Key32 kDecrementKey{"--"};
constexpr Key32 kAssignKey{"="};
constexpr Key32 kAuto{"auto"};
constexpr Key32 kNull{"null"};
constexpr Key32 kBind{"bind"};
constexpr Key32 kNew{"new"};
constexpr Key32 kBracketKey{"["};

/// The operator symbols and the functions they call.
struct BinaryOperator {
  Key32 symbol;
  Key32 name;
};

// The names are resolved like any function, so an operator works for a type when a function of
// that name accepts it. "=", "++" and "--" are absent because ParseValue tests for them itself,
// and "-" here is the binary use; as a prefix it calls "invert".
constexpr BinaryOperator kBinaryOperators[] = {
    {Key32("+"), Key32("opAdd")},
    {Key32("-"), Key32("opSubtract")},
    {Key32("*"), Key32("opMultiply")},
    {Key32("/"), Key32("opDivide")},
    {Key32("%"), Key32("mod")},
    {Key32("&"), Key32("band")},
    {Key32("|"), Key32("bor")},
    {Key32("<<"), Key32("bshl")},
    {Key32(">>"), Key32("bshr")},
    {Key32("=="), Key32("opEqual")},
    {Key32("!="), Key32("opInequal")},
    {Key32("<"), Key32("opLessThan")},
    {Key32("<="), Key32("opLessThanOrEqual")},
    {Key32(">"), Key32("opGreaterThan")},
    {Key32(">="), Key32("opGreaterThanOrEqual")},
    {Key32("+="), Key32("opAddAssign")},
    {Key32("-="), Key32("opSubtractAssign")},
    {Key32("*="), Key32("opMultiplyAssign")},
    {Key32("/="), Key32("opDivideAssign")},
};

// A null token, the end of the run, or a symbol outside the table gives null, which ParseValue
// takes as "no binary operator here".
const BinaryOperator* FindBinaryOperator(const Token* token) noexcept {
  if (!token || token->GetType() != Token::kSymbol) return nullptr;
  for (const BinaryOperator& entry : kBinaryOperators)
    if (entry.symbol == token->GetKey()) return &entry;
  return nullptr;
}

bool IsKeyword(const Token* token, Key32 key) noexcept {
  return token && token->GetType() == Token::kKeyword && token->GetKey() == key;
}

/// A type has a null value: Nullable, and its default bytes cover it, or it
/// has a null object or a factory.
bool HasNullValue(const Bindings& registry, const Type& type) {
  if (!(type.flags & Type::kNullable)) return false;
  if (type.IsObjectType()) return registry.GetNullObject(type) || type.factory;
  // Null copies size bytes out of the default value, so a shorter default must count as having no
  // null value.
  return type.defaultValue.GetSize() >= type.size;
}

}  // namespace

using Value = CompilerImpl::ExpressionHandler::Value;

struct CompilerImpl::ExpressionHandler::Private {
  using Input = CallHandler::Input;

  // isVariable stays false, which makes Assign and Postfix refuse the value. A null type may be
  // passed; ParseValue turns it into void.
  static Value Temporary(const Type* type) {
    Value value;
    value.variable.type = type;
    return value;
  }

  /// Resolves an operator over the input; "operator not found" when nothing fits.
  static const Type* Operator(Input& input, Key32 name) {
    const Type* result = CallHandler::Resolve(CStringView(), name, input);
    if (!result) throw SyntaxError{input.at, kErrorOperatorNotFound};
    return result;
  }

  /// Rows 2 and 4: an operator of everything up to the separator.
  static Value Prefix(Source& source, Scope& scope, Token*& cursor, Key32 name) {
    Consume(source.position, cursor);
    Input input(source, scope);
    if (name == kInvert && IsInt32Minimum(cursor)) {
      // 2147483648 is no Int32; its bits stand for the negated value, which
      // inverting leaves as it is.
      Consume(source.position, cursor);
      // Pushed directly, because the number has been consumed and Build is skipped on this branch;
      // the type added next tells the resolver what lies on the stack.
      EmitConstant(scope.GetCode(), source.position, kInt32MinimumBits, 4);
      input.Add(scope.GetRegistry().GetInt32());
    } else {
      // The operand takes in later operators as well: with a = 2 and b = 3, -a + b is -(a + b) and
      // gives -5, not 1.
      input.Build(cursor, 1);
    }
    return Temporary(Operator(input, name));
  }

  /// The number 2147483648 alone as the operand of a minus: "-2147483648".
  static bool IsInt32Minimum(const Token* cursor) noexcept {
    if (!cursor || cursor->GetType() != Token::kInteger || DecimalValue(cursor->GetText()) != kInt32MinimumBits)
      return false;
    // The number has to be the whole operand. In -2147483648 + 1 the next token is "+", so the
    // answer is false and Build compiles 2147483648 + 1 in the ordinary way.
    const Token* next = NextToken(*cursor);
    return !next || IsSymbol(next, kCommaKey) || IsSymbol(next, kColonKey) || IsSymbol(next, kSemicolonKey);
  }

  /// Row 3: "not" of the rest of the expression, by the operand's size.
  static Value Not(Source& source, Scope& scope, Token*& cursor) {
    Consume(source.position, cursor);
    Bindings& registry = scope.GetRegistry();
    // Since Parse runs to the separator, !a == b negates the comparison a == b. The boolean is a
    // wish: when AutoCast finds no conversion, Parse returns the operand's own type, which is why
    // the size is examined below.
    const Type* operand = Parse(source, scope, cursor, registry.GetBool());
    if (!operand || operand->IsObjectType() || operand->size == 0 || operand->size > 4)
      SyntaxError::Throw(source, kErrorExpectedBooleanExpression);
    if (operand->size == 2 || operand->size == 3) SyntaxError::Throw(source, kErrorOperatorNotFound);
    Input input(source, scope);
    // Four-byte operands are passed as Int32 whatever their type, and one-byte ones as the
    // boolean, so two overloads of "not" are enough.
    input.Add(operand->size == 1 ? registry.GetBool() : registry.GetInt32());
    if (Operator(input, Key32("not")) != registry.GetBool()) SyntaxError::Throw(source, kErrorOperatorNotFound);
    return Temporary(registry.GetBool());
  }

  /// Row 8: null [Type]; false when neither a type nor an expected one is there.
  static bool Null(Source& source, Scope& scope, Token*& cursor, const Type* expected, Value& value) {
    Consume(source.position, cursor);
    const Type* named = scope.ParseType(source, cursor);
    // A type written after null wins over the expected one; ParseValue then tries to convert from
    // the written type to the expected one.
    const Type* type = named ? named : expected;
    if (!type) return false;
    const Bindings& registry = scope.GetRegistry();
    if (!HasNullValue(registry, *type)) SyntaxError::Throw(source, kErrorNonNullableType);
    if (type->IsObjectType()) {
      Emit(scope.GetCode(), source.position, Opcode::intrinsicNullObject, type->index);
    } else {
      // A value past 8 bytes goes as several constants, 8 bytes at most each.
      for (unsigned int offset = 0; offset < type->size; offset += 8) {
        // A type of 12 bytes gives 8 bytes from offset 0 and then 4 from offset 8; a type of size
        // 0 emits nothing.
        const unsigned int size = type->size - offset < 8 ? type->size - offset : 8;
        // Cleared first because the last piece may fill fewer than 8 bytes, and the remaining ones
        // must not carry leftovers into the constant.
        std::uint64_t bytes = 0;
        std::memcpy(&bytes, type->defaultValue.GetData() + offset, size);
        EmitConstant(scope.GetCode(), source.position, bytes, size);
      }
    }
    value = Temporary(type);
    return true;
  }

  /// Row 16: a named native object through the usings.
  static bool External(Source& source, Scope& scope, Token*& cursor, Value& value) {
    // Reading goes on in copies of the cursor and position. When nothing is found the originals
    // are untouched, and Primary can try the same tokens as a call.
    Token* at = cursor;
    VM::Source position = source.position;
    WrittenName written;
    if (!written.Read(position, at, true)) return false;
    const auto parts = SplitNamespace(written.GetView());
    const CStringView qualifier = parts.Get<0>();
    const Key32 name(parts.Get<1>());
    const Bindings& registry = scope.GetRegistry();
    const TBindings& environment = scope.GetEnvironment();
    const ExternalObject* found = nullptr;
    const auto find = [&](Key32 nameSpace) {
      const auto objects = registry.GetExternalObjects(Bindings::Name{nameSpace, name}, 1);
      if (!objects.Empty()) found = &objects[0];
      return found != nullptr;
    };
    const Array<Key32>& usings = scope.GetUsings();
    // Runs from the last using to the first and stops at the first hit, so a later using hides an
    // earlier one. For a name qualified with A under the usings X and Y, the order is A inside Y,
    // A inside X, then A by itself; an unqualified name is sought in the usings alone.
    for (unsigned int i = usings.GetSize(); i-- > 0 && !found;) {
      if (qualifier.Empty()) {
        find(usings[i]);
        continue;
      }
      // Usings are held as keys, so their text has to be fetched before the qualifier can be
      // joined to it. A using without text is skipped.
      const CStringView outer = environment.GetNamespaceString(usings[i]);
      if (!outer.Empty()) find(Qualified(outer, qualifier));
    }
    if (!found && !qualifier.Empty()) find(Key32(qualifier));
    if (!found) return false;
    // Commits the copies, now that an object is known to exist.
    cursor = at;
    source.position = position;
    Emit(scope.GetCode(), source.position, Opcode::PushExternalObject, found->key);
    value.variable.type = found->type;
    value.variable.word = Variable::MakeWord(Variable::kExternal, 0, false);
    // Counts as a variable, yet a directly following "++" is still refused, because
    // PushExternalObject is not among the opcodes Postfix accepts.
    value.isVariable = true;
    return true;
  }

  /// What may follow a primary.
  enum Shape {
    kNothing,    // no primary: void, returned as is
    kOperand,    // operators and the conversion
    kChained,    // a chain, then operators and the conversion
    kConverted,  // only the conversion
    kFinal,      // returned as is
  };

  /// An identifier alone that names no type, template or constant: a
  /// variable or a call, never a declaration or a literal, so the attempts
  /// at those are skipped.
  static bool IsPlainName(Scope& scope, const Token& token) {
    if (token.GetType() != Token::kIdentifier) return false;
    const Token* next = NextToken(token);
    // A delimiter or "@" after the identifier makes it part of a longer name, which the tests by a
    // single key below could not judge.
    if (IsSymbol(next, kDelimiterKey) || IsSymbol(next, kAtKey)) return false;
    const Key32 name = token.GetKey();
    // The constant and type tables are asked by name without a namespace. A match merely turns the
    // short cut off, so the full attempts run and decide.
    return !scope.FindLocalType(name) && !HasEntriesNamed(scope.GetRegistry().GetTypeTable(), name) &&
           !HasEntriesNamed(scope.GetEnvironment().GetConstValues(), name);
  }

  /// Step 2: one primary.
  static Shape Primary(Source& source, Scope& scope, Token*& cursor, const Type* expected, Value& value) {
    Bindings& registry = scope.GetRegistry();
    CompilerImpl& compiler = scope.GetCompiler();
    Token* const token = cursor;
    if (!token) return kNothing;
    if (IsBracket(token, kParenthesisKey)) {
      Consume(source.position, cursor);
      Token* inner = FirstChild(*token);
      // The result is wrapped as a temporary even when the group holds just a variable, so (a) = b
      // and (a)++ are refused. An empty group is void.
      value = Temporary(inner ? Parse(source, scope, inner, expected) : registry.GetVoid());
      // Parse stops at a separator: for (a, b) it leaves inner on the comma, and that rest is
      // handed to the end check.
      compiler.ExpectEnd(source, inner);
      return kChained;
    }
    if (IsSymbol(token, kMinusKey)) return (value = Prefix(source, scope, cursor, kInvert)), kOperand;
    if (IsSymbol(token, kNotKey)) return (value = Not(source, scope, cursor)), kOperand;
    if (IsSymbol(token, kIncrementKey)) return (value = Prefix(source, scope, cursor, Key32("opPreInc"))), kOperand;
    if (IsSymbol(token, kDecrementKey)) return (value = Prefix(source, scope, cursor, Key32("opPreDec"))), kOperand;
    const bool plainName = IsPlainName(scope, *token);
    // Has to come before the literal, variable and call attempts, since a declaration starts with
    // a type name. On null the cursor has not moved, so token is still the current one for the
    // keyword tests that follow.
    if (const Type* declared = plainName ? nullptr : ParseVariableDeclaration(source, scope, cursor)) {
      value = Temporary(declared);
      return kOperand;
    }
    if (IsKeyword(token, kBind)) return (value = Temporary(ParseBind(source, scope, cursor))), kOperand;
    if (IsKeyword(token, kNew)) return (value = Temporary(ParseNew(source, scope, cursor, expected))), kOperand;
    if (IsKeyword(token, kNull) && Null(source, scope, cursor, expected, value)) return kOperand;
    // Null may have consumed its keyword and still returned false, so cursor can be past token or
    // at the end of the run. From here on the tests read cursor, not token.
    if (!cursor) return kNothing;
    if (cursor->GetType() == Token::kSingleQuoted) {
      value = Temporary(compiler.ParseConstLiteral(source, scope, cursor));
      return kOperand;
    }
    if (cursor->GetType() == Token::kDoubleQuoted) {
      const CStringView text = Consume(source.position, cursor).GetText();
      value = Temporary(compiler.PushStringLiteral(source, scope, text));
      return kOperand;
    }
    if (cursor->GetType() == Token::kKeyword && cursor->GetKey() != kAuto)
      SyntaxError::ThrowAt(source, *cursor, kErrorInvalidKeywordHere);
    if (const Type* constant = plainName ? nullptr : compiler.ParseConstLiteral(source, scope, cursor)) {
      value = Temporary(constant);
      return kOperand;
    }
    bool converted = false;
    if (IsBracket(cursor, kBraceKey)) {
      value = Temporary(ParseBraceList(source, scope, cursor, expected, converted));
      return converted ? kConverted : kFinal;
    }
    if (IsBracket(cursor, kBracketKey)) {
      value = Temporary(ParseBracket(source, scope, cursor, expected, converted));
      return converted ? kConverted : kFinal;
    }
    if (cursor->GetType() == Token::kIdentifier) {
      // Looked up before external objects and calls, so a variable hides both when they share its
      // name.
      if (const Variable* variable = scope.FindVariable(cursor->GetKey())) {
        Consume(source.position, cursor);
        AddPushVariable(scope.GetCode(), source.position, *variable, false);
        value.variable = *variable;
        value.isVariable = true;
        return kChained;
      }
    }
    if (External(source, scope, cursor, value)) return kChained;
    if (const Type* result = CallHandler::Parse(source, scope, cursor, nullptr)) {
      value = Temporary(result);
      return kChained;
    }
    if (cursor->GetType() == Token::kIdentifier) {
      // The identifier has not been consumed, so the error is moved to its token instead of
      // keeping source.position.
      SyntaxError unknown = compiler.MakeCustomError(source, kErrorTemplateUnknownSymbol, cursor->GetText());
      MoveTo(unknown.position, *cursor);
      unknown.Throw();
    }
    return kNothing;
  }

  /// Step 4, "=": the last push becomes the store of the right side.
  static const Type* Assign(Source& source, Scope& scope, Token*& cursor, const Value& left) {
    Consume(source.position, cursor);
    // A value that is no variable has the location of global 0: storing
    // through it would overwrite that global.
    if (!left.isVariable) SyntaxError::Throw(source, kErrorCanNotAssignTemporary);
    // Removed while the push is still the last instruction; after the right side is compiled, Pop
    // would cut into that code instead.
    scope.GetCode().Pop();
    const Type* right = Parse(source, scope, cursor, left.variable.type);
    // Parse has already tried the conversion, so a type that still differs means there is none.
    if (right != left.variable.type) TypeError::Throw(source, kDefaultErrors[1]);
    AddAssignVariable(scope.GetCode(), source.position, left.variable);
    // Assignment yields void, so assignments do not chain: in a = b = c the right side of the
    // first "=" is void, which does not match the type of a and raises the type error above.
    return scope.GetRegistry().GetVoid();
  }

  /// Step 4, postfix "++" or "--" on the push of a variable's value.
  static const Type* Postfix(Source& source, Scope& scope, Token*& cursor, const Value& left) {
    Code& code = scope.GetCode();
    // With no code emitted yet, NumOpcode serves as a value that matches none of the three pushes.
    const Opcode last = code.Empty() ? Opcode::NumOpcode : code.GetLast().opcode;
    if (!left.isVariable ||
        (last != Opcode::PushGlobalByValue && last != Opcode::PushLocalByValue && last != Opcode::PushMemberByValue))
      SyntaxError::Throw(source, kDefaultErrors[0]);
    if (left.memberOfTemporary) SyntaxError::Throw(source, kErrorCanNotAccessTemporaryMember);
    // Relies on the enumeration placing the address form of each of these three pushes directly
    // after its by-value form. Reordering the opcodes would break this silently.
    code.GetLast().opcode = static_cast<Opcode>(static_cast<unsigned int>(last) + 1);
    code.GetLast().a = 0;
    // Read before Consume moves the cursor off the symbol.
    const bool increment = IsSymbol(cursor, kIncrementKey);
    Consume(source.position, cursor);
    Input input(source, scope);
    input.Add(left.variable.type);
    return Operator(input, Key32(increment ? "opPostInc" : "opPostDec"));
  }

  /// Step 4, a binary operator: the right operand runs to the separator.
  static const Type* Binary(Source& source, Scope& scope, Token*& cursor, const Value& left, Key32 name) {
    Consume(source.position, cursor);
    Input input(source, scope);
    if (left.variable.type) {
      // The left operand is already on the stack, so it is described by its type alone and becomes
      // the receiver; Build adds the right operand after it.
      input.receiver = true;
      input.Add(left.variable.type);
      // The type does not tell that the left side is a member of an object living on the stack
      // alone, so the flag is handed over with it.
      input.arguments.GetLast().memberOfTemporary = left.memberOfTemporary;
    }
    // The right operand swallows later operators: 10 - 4 - 3 compiles 4 - 3 first and gives 9, not
    // 3.
    input.Build(cursor, 1);
    return Operator(input, name);
  }
};

const Type* CompilerImpl::ExpressionHandler::Parse(Source& source, Scope& scope, Token*& cursor,
                                                   const Type* expected) {
  return ParseValue(source, scope, cursor, expected).variable.type;
}

Value CompilerImpl::ExpressionHandler::ParseValue(Source& source, Scope& scope, Token*& cursor, const Type* expected) {
  const Nesting nesting(scope.GetCompiler().GetState(), source);
  if (IsSymbol(cursor, kAtKey)) {
    Consume(source.position, cursor);
    // Replaces the type the caller expected, so the result may differ from what was asked for.
    // Callers that need an exact type, such as Assign, compare it afterwards.
    expected = scope.ParseType(source, cursor);
    if (!expected) SyntaxError::Throw(source, kErrorExpectedType);
    if (IsSymbol(cursor, kColonKey)) Consume(source.position, cursor);
  }
  Value value;
  const Private::Shape shape = Private::Primary(source, scope, cursor, expected, value);
  // No conversion is tried here even if a type is expected; the caller sees void and has to judge
  // it.
  if (shape == Private::kNothing || !value.variable.type) return Private::Temporary(scope.GetRegistry().GetVoid());
  if (shape == Private::kFinal) return value;
  unsigned int conversions = 0;
  if (shape == Private::kConverted)
    return Private::Temporary(AutoCast(source, scope, value.variable.type, expected, conversions));
  if (shape == Private::kChained) {
    const Value chained = ParseChain(source, scope, cursor, expected, value);
    // A null type means that no chain followed. The value from Primary then keeps its location,
    // which Assign and Postfix need.
    if (chained.variable.type) value = chained;
  }
  if (IsSymbol(cursor, kAssignKey)) return Private::Temporary(Private::Assign(source, scope, cursor, value));
  // Only the path with neither operator nor conversion returns the value with its location; the
  // others below end in a temporary.
  const Type* type = value.variable.type;
  if (IsSymbol(cursor, kIncrementKey) || IsSymbol(cursor, kDecrementKey))
    type = Private::Postfix(source, scope, cursor, value);
  else if (const BinaryOperator* binary = FindBinaryOperator(cursor))
    type = Private::Binary(source, scope, cursor, value, binary->name);
  else if (!expected || expected == type)
    return value;
  // The expected type is applied to the operator's result. Binary does not pass it down to the
  // operands.
  return Private::Temporary(AutoCast(source, scope, type, expected, conversions));
}

const Type* CompilerImpl::ExpressionHandler::ParseVariableDeclaration(Source& source, Scope& scope,
                                                                      Token*& cursor) {
  if (IsKeyword(cursor, kAuto)) {
    Consume(source.position, cursor);
    if (!cursor || cursor->GetType() != Token::kIdentifier) SyntaxError::Throw(source, kErrorExpectedName);
    const CStringView name = Consume(source.position, cursor).GetText();
    if (!IsSymbol(cursor, kAssignKey)) SyntaxError::Throw(source, kErrorExpectedAssignmentOperator);
    Consume(source.position, cursor);
    // Compiled before the name is registered, because the variable's type comes from this value.
    // The initialiser therefore cannot refer to the new variable.
    const Type* type = Parse(source, scope, cursor, nullptr);
    if (!type || type->size == 0) SyntaxError::Throw(source, kDefaultErrors[0]);
    const Variable variable = scope.RegisterVariable(source, name, type);
    AddAssignVariable(scope.GetCode(), source.position, variable);
    // The store takes the value off the stack, so it is pushed again to give the declaration a
    // value as an expression.
    AddPushVariable(scope.GetCode(), source.position, variable, false);
    return type;
  }
  const Type* type = scope.ParseType(source, cursor);
  if (!type) return nullptr;
  for (;;) {
    // Once a type has been read there is no way back to another reading of the tokens: a name must
    // follow.
    if (!cursor || cursor->GetType() != Token::kIdentifier) SyntaxError::Throw(source, kErrorExpectedName);
    // Registered ahead of its initialiser, unlike with auto, since the type is already known.
    const Variable variable = scope.RegisterVariable(source, Consume(source.position, cursor).GetText(), type);
    // An initialiser is stored, an object without one is constructed, and any other type without
    // one gets no store here.
    if (IsSymbol(cursor, kAssignKey)) {
      Consume(source.position, cursor);
      if (Parse(source, scope, cursor, type) != type) TypeError::Throw(source, kDefaultErrors[1]);
      AddAssignVariable(scope.GetCode(), source.position, variable);
    } else if (type->IsObjectType()) {
      // A null cursor asks for construction without arguments, the second attempt when the tokens
      // after the name did not yield one.
      Token* none = nullptr;
      if (!ParseConstructor(source, scope, cursor, type) && !ParseConstructor(source, scope, none, type))
        SyntaxError::Throw(source, kErrorNonNewableType);
      AddAssignVariable(scope.GetCode(), source.position, variable);
    }
    if (!IsSymbol(cursor, kCommaKey)) {
      AddPushVariable(scope.GetCode(), source.position, variable, false);
      return type;
    }
    // The comma belongs to the declaration, so another name must follow. T a = x, b = y stores
    // both variables but pushes only b.
    Consume(source.position, cursor);
  }
}

void CompilerImpl::InstructionsRestorePoint::Rollback() {
  // Measured before SetSize changes it. With count 10 and a size of 7, entries 7 to 9 are cleared;
  // instructions popped or altered below the restore point do not come back.
  const unsigned int size = code.GetSize();
  code.SetSize(count);
  if (size < count) std::memset(static_cast<void*>(code.GetData() + size), 0, (count - size) * sizeof(Instruction));
}

const Type* CompilerImpl::ParseExpression(Source& source, Token*& cursor, Scope& scope, const Type* target) {
  return ExpressionHandler::Parse(source, scope, cursor, target);
}

// On true the declared variable's value is left on the stack for the caller to deal with.
bool CompilerImpl::ParseVariableDeclaration(Source& source, Token*& cursor, Scope& scope) {
  return ExpressionHandler::ParseVariableDeclaration(source, scope, cursor) != nullptr;
}

}  // namespace Vantor::VM::Detail

namespace Vantor::VM::Detail {

const CompilerImpl::State::InheritanceInfo& RetrieveInheritanceInfo(CompilerImpl& compiler, const Type* type) {
  CompilerImpl::State::InheritanceInfo& info = compiler.GetState().inheritance.Retrieve(type);
  // Each completed way through this function that finds a type adds a namespace, so a non-empty
  // list marks an entry that was built before.
  if (!info.namespaces.Empty()) return info;
  if (!type->objectClass) {
    info.types.Append(type);
    info.namespaces.Append(type->nameSpace);
    return info;
  }
  const Bindings& registry = **compiler.GetState().bindings;
  Key32 previous = kZeroKey;
  // Walks from the type's own class up to its bases; a class with no entry in the type table is
  // passed over.
  for (const ObjectClass* record = type->objectClass; record; record = record->GetParent()) {
    for (const auto& entry : registry.GetTypeTable()) {
      const Type* candidate = entry.value.Get();
      if (candidate->id != record->GetTypeIndex()) continue;
      info.types.Append(candidate);
      // Namespaces are put in front while types are appended, so the two lists run in opposite
      // directions. For C and B in Y with base A in X, types are C, B, A and namespaces X, Y; only
      // neighbouring repeats are merged.
      if (candidate->nameSpace != previous) info.namespaces.Insert(0, candidate->nameSpace);
      previous = candidate->nameSpace;
      break;
    }
  }
  return info;
}

const Type* CompilerImpl::ExpressionHandler::AutoCast(Source& source, Scope& scope, const Type* from,
                                                      const Type* target, unsigned int& count) {
  if (!target || from == target || !from) return from == target ? target : from;
  // Raised before any attempt, so it does not prove success; callers compare the returned type
  // with the target.
  ++count;
  Bindings& registry = scope.GetRegistry();
  Code& code = scope.GetCode();
  if (target == registry.GetVoid()) {
    // Void is handled before "opCast" is looked up, and a value of size zero needs no discard.
    if (from->size)
      Emit(code, source.position, from->IsObjectType() ? Opcode::DiscardObject : Opcode::DiscardVariable, from->size,
           from->size);
    return target;
  }
  {
    CallHandler::Input input(source, scope);
    input.receiver = true;
    input.Add(from);
    input.AddTArg(target);
    // Comes before the built-in rules, so a cast function takes precedence over inheritance and
    // widening. The type returned is the function's own result.
    if (const Type* result = CallHandler::Resolve(CStringView(), Key32("opCast"), input)) return result;
  }
  if (from->IsObjectType()) {
    for (const Type* base : RetrieveInheritanceInfo(scope.GetCompiler(), from).types)
      if (base == target) return target;
    if (target != registry.GetBool()) return from;
    // The null object has to be on the stack before opInequal can be resolved. If that fails or
    // does not give a boolean, the rollback removes the push and the stack holds just the original
    // object again.
    InstructionsRestorePoint before(code);
    Emit(code, source.position, Opcode::intrinsicNullObject, from->index);
    CallHandler::Input input(source, scope);
    input.receiver = true;
    input.Add(from);
    input.Add(from);
    if (CallHandler::Resolve(CStringView(), Key32("opInequal"), input) == target) return target;
    before.Rollback();
    return from;
  }
  if (from == registry.GetUInt8() && target == registry.GetInt32()) {
    // The byte is already on the stack, and three zero bytes complete it: 200 is C8, and C8 00 00
    // 00 read as a little-endian Int32 is 200.
    EmitConstant(code, source.position, 0, 3);
    return target;
  }
  return from;
}

}  // namespace Vantor::VM::Detail
