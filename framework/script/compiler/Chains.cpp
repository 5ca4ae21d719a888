/*
 * Compiles what may follow a value in an expression (member, element, invocation) and builds
 * values from "new" and brace lists. ParseChain takes the links from left to right, handing each
 * one the Value of the link before, whose code is already in the scope. Calls gather an Input and
 * go through CallHandler, while a struct member rewrites the last instruction, so no code may be
 * emitted between a struct value and the access to its member. Malformed input throws; an empty
 * Value from ParseChain or a null type from ParseConstructor means the tokens were not taken.
 */
#include "framework/script/compiler/Calls.h"
#include "framework/script/compiler/Emit.h"
#include "framework/script/compiler/Expressions.h"
#include "framework/script/compiler/State.h"
#include "framework/script/compiler/Tokens.h"
#include "framework/script/compiler/Variables.h"

// Chains after a value, construction and brace lists. Every one of them is a
// call by a fixed name, resolved like any other:
//
//   a.m(x)      the method m with a as its first argument
//   a.x         an object's member pushed by value; a struct's member by
//               narrowing the instruction that pushed the struct
//   a[i]        opGet(a, i), or opGet@Expected(a, i) first
//   a[i] = v    opSet(a, i, v)
//   f(x)        opInvoke(f, x) on a function object
//   new T(x)    opCreate@T(x), else T's factory when there is no argument
//   {k : v}     opCreateMap(k, v, ...)
//   {a, b}      the members of the expected struct, in order, then padding
//
// A struct member edits the last instruction instead of emitting one:
//
//   last instruction                  edit
//   Push{Global,Local,Member}By*      B += member offset, A = member size
//   CallFn, CallFnObject,             the result selection: byte 4 (offset)
//   ReturnExternalMember              += member offset, byte 5 = member size

namespace Vantor::VM::Detail {

namespace {

constexpr Key32 kDotKey{"."};
constexpr Key32 kBracketKey{"["};
constexpr Key32 kAtKey{"@"};
constexpr Key32 kAssignKey{"="};
constexpr Key32 kCommaOnly[] = {kCommaKey};

using Value = CompilerImpl::ExpressionHandler::Value;
using Input = CompilerImpl::CallHandler::Input;

Value Result(const Type* type, std::uint64_t word = 0) {
  Value value;
  value.variable.type = type;
  value.variable.word = word;
  return value;
}

bool IsOneOf(Opcode opcode, std::initializer_list<Opcode> opcodes) noexcept {
  for (const Opcode known : opcodes)
    if (opcode == known) return true;
  return false;
}

/// Whether something besides the stack holds the object value: a variable,
/// an external object, a member of an object so held, or a group around one.
bool IsHeld(const Value& value, const Code& code) noexcept {
  // A member is held only if its owner is, which MemberAccess passes along in memberOfTemporary.
  // In f().a.b the last instruction before a is a call, so a is marked as a member of a temporary,
  // and b inherits the mark from a.
  if (value.isVariable) return value.variable.GetStorage() != Variable::kMember || !value.memberOfTemporary;
  if (code.Empty()) return false;
  return IsOneOf(code.GetLast().opcode,
                 {Opcode::PushGlobalObject, Opcode::PushLocalObject, Opcode::PushExternalObject});
}

// The first type of the inheritance list with a member of this name decides. If that entry has no
// type, the search ends with null instead of trying the next candidate.
const Member* FindMember(CompilerImpl& compiler, const Type* type, Key32 name) {
  for (const Type* candidate : RetrieveInheritanceInfo(compiler, type).types)
    for (const Member& member : candidate->members)
      if (member.name == name) return member.variable.type ? &member : nullptr;
  return nullptr;
}

// Never returns null: when no function fits it throws, a TypeError if typed is set and a
// SyntaxError otherwise, so callers use the result unchecked.
const Type* Operator(Input& input, Key32 name, bool typed) {
  const Type* result = CompilerImpl::CallHandler::Resolve(CStringView(), name, input);
  if (result) return result;
  if (typed) CompilerImpl::TypeError::Throw(input.source, CompilerImpl::kErrorOperatorNotFound);
  CompilerImpl::SyntaxError::Throw(input.source, CompilerImpl::kErrorOperatorNotFound);
}

/// `.` Name: a method call, an object's member or a struct's member.
Value MemberAccess(CompilerImpl::Source& source, CompilerImpl::Scope& scope, Token*& cursor, const Value& value) {
  Consume(source.position, cursor);
  const Type* type = value.variable.type;
  // The method call is tried first. When the tokens are no call the cursor has not moved, so the
  // same name can then be looked up as a data member.
  if (const Type* result = CompilerImpl::CallHandler::Parse(source, scope, cursor, type)) return Result(result);
  if (!cursor || cursor->GetType() != Token::kIdentifier)
    CompilerImpl::SyntaxError::Throw(source, CompilerImpl::kErrorExpectedMemberOrMethod);
  const Detail::Member* member = FindMember(scope.GetCompiler(), type, cursor->GetKey());
  if (!member) CompilerImpl::SyntaxError::Throw(source, CompilerImpl::kErrorExpectedMemberOrMethod);
  Consume(source.position, cursor);
  Code& code = scope.GetCode();
  if (type->IsObjectType()) {
    // Must be asked before AddPushVariable, since IsHeld judges by the last instruction and the
    // push would replace the one that produced the object.
    const bool held = IsHeld(value, code);
    AddPushVariable(code, source.position, member->variable, false);
    Value result = Result(member->variable.type, member->variable.word);
    result.isVariable = true;
    result.memberOfTemporary = !held;
    return result;
  }
  // The cast reads the 16-bit offset as unsigned, so it is not sign-extended when widened.
  const unsigned int offset = static_cast<unsigned short>(member->variable.GetOffset());
  const unsigned int size = member->variable.type->size;
  const Opcode last = code.Empty() ? Opcode::NumOpcode : code.GetLast().opcode;
  if (IsOneOf(last, {Opcode::PushGlobalByValue, Opcode::PushGlobalByAdr, Opcode::PushLocalByValue,
                     Opcode::PushLocalByAdr, Opcode::PushMemberByValue, Opcode::PushMemberByAdr})) {
    // The push is narrowed in place. For a struct of 16 bytes pushed from offset 32, its 4-byte
    // member at offset 8 turns B from 32 into 40 and A from 16 into 4. Nested structs repeat this,
    // so their offsets add up. The result keeps the storage kind of the struct, with the shifted
    // offset.
    Instruction& push = code.GetLast();
    push.b += offset;
    push.a = size;
    Value result = value;
    result.variable.type = member->variable.type;
    result.variable.word =
        Variable::MakeWord(value.variable.GetStorage(), static_cast<short>(value.variable.GetOffset() + offset),
                           member->variable.IsReadOnly());
    return result;
  }
  if (IsOneOf(last, {Opcode::CallFn, Opcode::CallFnObject, Opcode::ReturnExternalMember})) {
    Instruction& call = code.GetLast();
    // Bits 0 to 7 hold the offset and bits 8 to 15 the size; the bits above stay as they were. A
    // call returning 16 bytes has 0x1000 here, and selecting a 4-byte member at offset 8 makes it
    // 0x0408. The offset is added to the one already there, so a further member access narrows the
    // selection again.
    call.a = (call.a & ~0xFFFFu) | ((size & 0xFF) << 8) | (((call.a & 0xFF) + offset) & 0xFF);
    // The struct exists only as the call's result, so an assignment to its member would have
    // nowhere to go and is rejected here.
    if (IsSymbol(cursor, kAssignKey)) {
      Consume(source.position, cursor);
      CompilerImpl::SyntaxError::Throw(source, CompilerImpl::kErrorCanNotAssignTemporary);
    }
    return Result(member->variable.type);
  }
  CompilerImpl::SyntaxError::Throw(source, CompilerImpl::kErrorCanNotAccessTemporaryMember);
}

/// `[` arguments `]` [= value]: opSet, or opGet with the expected type tried first.
Value Element(CompilerImpl::Source& source, CompilerImpl::Scope& scope, Token*& cursor, const Type*& expected,
              const Value& value) {
  Token& group = Consume(source.position, cursor);
  Input input(source, scope);
  input.receiver = true;
  input.Add(value.variable.type);
  Token* first = FirstChild(group);
  if (IsSymbol(first, kAtKey)) CompilerImpl::CallHandler::ParseTArgs(input, first);
  // Recorded before the expected type may be added below: template arguments written in the
  // brackets take precedence over the expected type.
  const bool written = !input.templateArguments.Empty();
  input.Build(first, ~0u);
  const std::uint64_t word = Variable::MakeWord(Variable::kMember, 0, false);
  if (IsSymbol(cursor, kAssignKey)) {
    Consume(source.position, cursor);
    // The new value becomes the last argument, so a[2] = 5 resolves opSet(a, 2, 5). It ends at a
    // comma, which leaves the rest of an enclosing argument list to its own parser.
    input.Add(cursor, ViewOf(kCommaOnly));
    return Result(Operator(input, Key32("opSet"), false), word);
  }
  if (expected && !written) {
    input.AddTArg(expected);
    if (const Type* result = CompilerImpl::CallHandler::Resolve(CStringView(), Key32("opGet"), input)) {
      // Clears the caller's pointer: the expected type has been used up by this link, and a later
      // link of the chain must not ask for it again.
      expected = nullptr;
      return Result(result, word);
    }
    // Without this the plain lookup below would still carry the expected type as a template
    // argument. The list can be emptied whole because nothing was written in it.
    input.templateArguments.Clear();
  }
  return Result(Operator(input, Key32("opGet"), true), word);
}

/// `(` arguments `)` after a function object: opInvoke.
Value Invoke(CompilerImpl::Source& source, CompilerImpl::Scope& scope, Token*& cursor, const Value& value) {
  if (!value.variable.type->IsObjectType())
    CompilerImpl::SyntaxError::Throw(source, CompilerImpl::kErrorOperatorNotFound);
  Token& group = Consume(source.position, cursor);
  Input input(source, scope);
  input.receiver = true;
  input.Add(value.variable.type);
  Token* first = FirstChild(group);
  input.Build(first, ~0u);
  return Result(Operator(input, Key32("opInvoke"), false));
}

}  // namespace

Value CompilerImpl::ExpressionHandler::ParseChain(Source& source, Scope& scope, Token*& cursor, const Type*& expected,
                                                  const Value& value) {
  Value current = value;
  bool chained = false;
  for (;;) {
    if (IsSymbol(cursor, kDotKey))
      current = MemberAccess(source, scope, cursor, current);
    else if (IsBracket(cursor, kBracketKey))
      current = Element(source, scope, cursor, expected, current);
    else if (IsBracket(cursor, kParenthesisKey))
      current = Invoke(source, scope, cursor, current);
    else
      break;
    chained = true;
    if (!current.variable.type) break;
  }
  // A default Value tells the caller that no link followed, as opposed to a chain that ended in a
  // result.
  return chained ? current : Value{};
}

const Type* CompilerImpl::ExpressionHandler::ParseConstructor(Source& source, Scope& scope, Token*& cursor,
                                                              const Type* type) {
  Token* const start = cursor;
  const VM::Source position = source.position;
  SubScope construction(scope);
  // Brings the type's own namespace into view, so that an opCreate declared beside the type is
  // found from any calling scope.
  construction.RegisterUsing(type->nameSpace);
  Token* braces = nullptr;
  if (IsBracket(cursor, kBraceKey)) braces = &Consume(source.position, cursor);
  Token* group = braces;
  if (IsBracket(cursor, kParenthesisKey)) group = &Consume(source.position, cursor);
  Input input(source, construction);
  input.AddTArg(type);
  Token* first = group ? FirstChild(*group) : nullptr;
  input.Build(first, ~0u);
  const Type* result = CallHandler::Resolve(CStringView(), Key32("opCreate"), input);
  if (result == type) return type;
  // The factory takes no arguments, so it stands in for opCreate only when none were given and the
  // type is marked as default constructible. The type's address travels in the instruction as its
  // immediate.
  if (input.arguments.Empty() && type->factory && (type->flags & Type::kDefaultCtr)) {
    Emit(construction.GetCode(), source.position, Opcode::intrinsicNewObject, reinterpret_cast<std::uintptr_t>(type));
    return type;
  }
  // Cursor and position go back together, so the caller sees the tokens as if nothing had been
  // read.
  cursor = start;
  source.position = position;
  return nullptr;
}

const Type* CompilerImpl::ExpressionHandler::ParseNew(Source& source, Scope& scope, Token*& cursor,
                                                      const Type* expected) {
  Consume(source.position, cursor);
  // A written type wins over the expected one. A bare "new", or "new" followed directly by its
  // arguments, needs an expected type and throws a TypeError without one.
  const Type* type = expected;
  if (cursor && cursor->GetType() == Token::kIdentifier) {
    type = scope.ParseType(source, cursor);
    if (!type) SyntaxError::Throw(source, kErrorExpectedType);
  } else if (!type) {
    TypeError::Throw(source, kDefaultErrors[1]);
  }
  const Type* made = type->IsObjectType() ? ParseConstructor(source, scope, cursor, type) : nullptr;
  if (!made) SyntaxError::Throw(source, kErrorNonNewableType);
  return made;
}

// Sets converted to tell the two forms apart: true for key:value pairs, where the type is whatever
// opCreateMap returns, and false for a struct, where the result is expected itself.
const Type* CompilerImpl::ExpressionHandler::ParseBraceList(Source& source, Scope& scope, Token*& cursor,
                                                            const Type* expected, bool& converted) {
  Token& group = Consume(source.position, cursor);
  Input input(source, scope);
  Token* first = FirstChild(group);
  if (input.Build(first, ~0u)) {
    converted = true;
    return Operator(input, Key32("opCreateMap"), false);
  }
  converted = false;
  if (!expected) TypeError::Throw(source, kErrorCanNotDeduceType);
  if (expected->IsObjectType()) SyntaxError::Throw(source, kErrorCanNotBraceInitaliseObjects);
  if (input.arguments.GetSize() != expected->members.GetSize()) TypeError::Throw(source, kDefaultErrors[1]);
  unsigned int total = 0;
  for (unsigned int i = 0; i < input.arguments.GetSize(); ++i) {
    Input::Arg& element = input.arguments[i];
    const Type* type = expected->members[i].variable.type;
    // A deferred element is compiled now, with its member's type as the expected type. An element
    // without tokens keeps a null type and fails the comparison below.
    if (!element.type) {
      element.code->Clear();
      RenderScope render(scope, *element.code);
      Token* at = element.first;
      element.type = at ? Parse(source, render, at, type) : nullptr;
    }
    // Types must be identical, as no conversion is emitted here. The elements' bytes go on the
    // stack in member order and have to match the struct's layout exactly.
    if (element.type != type) TypeError::Throw(source, kDefaultErrors[1]);
    if (element.code) scope.GetCode().Append(*element.code);
    total += type->size;
  }
  // Structs are stored in a power of two of bytes. Three 4-byte members push 12 bytes for a size
  // of 16, so 4 bytes of padding follow.
  if (total < expected->size) Emit(scope.GetCode(), source.position, Opcode::PushPadding, 0, expected->size - total);
  return expected;
}

}  // namespace Vantor::VM::Detail
