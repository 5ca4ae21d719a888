/*
 * Turns the tokens of a function, method or constructor declaration into a ScriptFunction record
 * and compiles its body into that record's code. The three entry points read the parameter group
 * through AssumeArguments, copy it, find or make the record, and pass it on to
 * ExpectBodyOrPrototype, which either stops at a ";" or calls AssumeBody. AssumeBody opens a Body
 * scope on the function's own frame layout and lets the compiler parse statements in it; each
 * `return` comes back through Body::OnHandleExit. Parse and ParseMethod leave the cursor alone
 * until the tokens are known to be a declaration, and from then on an error throws.
 */
#include "framework/script/compiler/Functions.h"

#include "framework/script/compiler/Emit.h"
#include "framework/script/compiler/State.h"
#include "framework/script/compiler/Tokens.h"

namespace Vantor::VM::Detail {

namespace {

constexpr Key32 kAtKey{"@"};
constexpr Key32 kAuto{"auto"};
constexpr Key32 kInline{"inline"};
constexpr Key32 kReturn{"return"};
constexpr Key32 kThis{"this"};
constexpr Key32 kTypeof{"typeof"};
// The length is written by hand and must change with the text: it counts 40 characters.
constexpr CStringView kErrorNotPredeclared{"namespaced function must be pre-declared", 40};
/// Below the frame base: the return record (16 bytes) and the layout pointer (8).
constexpr int kFrameReserve = 24;

// The token type is compared as well as the key, because a quoted 'return' is keyed by the same
// text as the keyword. A null token, the end of a group, matches nothing.
bool IsKeyword(const Token* token, Key32 key) noexcept {
  return token && token->GetType() == Token::kKeyword && token->GetKey() == key;
}

// A parameter without a type adds 0 bytes. The sum becomes parameterSize, from which AssumeBody
// works out where the first argument lies.
unsigned int SizeOf(ArrayViewOfType<const Argument> parameters) noexcept {
  unsigned int size = 0;
  for (const Argument& parameter : parameters) size += parameter.type ? parameter.type->size : 0;
  return size;
}

/// After a parameter group: a body, a prototype's ";", else "expected
/// semicolon". A body names its parameters as its own declaration does,
/// whatever names a prototype gave them.
void ExpectBodyOrPrototype(CompilerImpl::Source& source, Token*& cursor, CompilerImpl::Scope& scope,
                           ScriptFunction& function, ArrayViewOfType<const Argument> declared) {
  if (IsBracket(cursor, kBraceKey)) {
    if (function.HasBody()) CompilerImpl::SyntaxError::Throw(source, CompilerImpl::kErrorDuplicateSymbol);
    // Must come before AssumeBody, which registers the names held in the record. After `T f(T a);`
    // the definition `T f(T b) { return b; }` finds the same record, still naming its parameter a;
    // without this copy b would be unknown in the body. For methods both lists begin with `this`,
    // so the indexes line up.
    for (unsigned int i = 0; i < declared.GetSize() && i < function.parameters.GetSize(); ++i)
      function.parameters[i].name = declared[i].name;
    Token& body = Consume(source.position, cursor);
    CompilerImpl::FunctionHandler::AssumeBody(source, FirstChild(body), scope, function);
    return;
  }
  if (!IsSymbol(cursor, kSemicolonKey)) CompilerImpl::SyntaxError::Throw(source, CompilerImpl::kErrorExpectedSemiColon);
  Consume(source.position, cursor);
}

/// Whether a group after `Type name` can be a parameter list: empty, or led
/// by `typeof`, by a type name or by a name followed by a name (a parameter
/// of an unknown type), none of them a variable or called. Otherwise
/// `Type name(3)`, `Type name(x)`, `Type name(f())` and
/// `Type name(N::f@T(x))` construct an object variable.
bool CanBeParameters(CompilerImpl::Source& source, Token* first, CompilerImpl::Scope& scope) {
  if (!first) return true;
  if (first->GetType() == Token::kKeyword) return first->GetKey() == kTypeof;
  // A variable in sight wins over a type of the same name, so `Type name(x)` stays a construction
  // whenever x can be found as a variable.
  if (first->GetType() != Token::kIdentifier || scope.FindVariable(first->GetKey())) return false;
  if (IsBracket(NextToken(*first), kParenthesisKey)) return false;
  // This is a trial read. ParseType advances source.position on success, so it is put back either
  // way and the caller reads the group again from its first token.
  const VM::Source position = source.position;
  Token* at = first;
  const bool type = scope.ParseType(source, at) != nullptr;
  source.position = position;
  if (type) return true;
  // Reached when the first name is no known type. `Type name(Missing x)` still counts as a
  // parameter list, so that AssumeArguments reports the missing type instead of the statement
  // being taken for a variable. In `N::f@T(x)` the read stops at "@", which is no identifier, and
  // the answer is false.
  VM::Source scratch = position;
  WrittenName written;
  at = first;
  return written.Read(scratch, at, false) && at && at->GetType() == Token::kIdentifier;
}

}  // namespace

// The cursor stands on the "@". Without parentheses exactly one type is read; with them the list
// is walked inside the group's own tokens while the outer cursor already stands behind the group.
// Types are appended, so whatever `into` held before stays in front.
void CompilerImpl::FunctionHandler::ParseTArgs(Source& source, Token*& cursor, Scope& scope, Array<Argument>& into) {
  Consume(source.position, cursor);
  const auto add = [&](Token*& at) {
    const Type* type = scope.ParseType(source, at);
    if (!type) SyntaxError::Throw(source, kDefaultErrors[0]);
    into.Append(Argument(type));
  };
  if (IsBracket(cursor, kParenthesisKey)) {
    Token& list = Consume(source.position, cursor);
    for (Token* at = FirstChild(list); at;) {
      add(at);
      if (!at) break;
      if (!IsSymbol(at, kCommaKey)) SyntaxError::Throw(source, kDefaultErrors[0]);
      Consume(source.position, at);
    }
  } else {
    add(cursor);
  }
  if (IsSymbol(cursor, kColonKey)) Consume(source.position, cursor);
}

// The array belongs to the compiler state and is cleared on entry. Callers therefore copy the
// result before they compile a body, since a declaration parsed in there would overwrite it. An
// empty group, with first null, gives an empty array. A parameter without a name keeps an empty
// key, which AssumeBody later skips.
Array<Argument>& CompilerImpl::FunctionHandler::AssumeArguments(Source& source, Token* first, Scope& scope) {
  Array<Argument>& arguments = scope.GetCompiler().GetState().arguments;
  arguments.Clear();
  for (Token* at = first; at;) {
    const Type* type = scope.ParseType(source, at);
    if (!type) SyntaxError::Throw(source, kErrorExpectedType);
    Argument parameter(type);
    if (at && at->GetType() == Token::kIdentifier) {
      parameter.name = Consume(source.position, at).GetKey();
      if (at && !IsSymbol(at, kCommaKey)) SyntaxError::Throw(source, kDefaultErrors[0]);
    } else if (at && !IsSymbol(at, kCommaKey)) {
      SyntaxError::Throw(source, kErrorExpectedName);
    }
    arguments.Append(parameter);
    if (at) Consume(source.position, at);
  }
  return arguments;
}

// The signature is a cheap first filter; the type lists are then compared in full, so two
// functions whose signatures happen to be equal are not mixed up. Parameter names play no part.
ScriptFunction* CompilerImpl::FunctionHandler::RetrieveExisting(CompilerImpl& compiler, Key32 nameSpace, Key32 name,
                                                                Arguments templateArguments, const Argument& result,
                                                                std::uint64_t signature, Arguments parameters) {
  ExecutableImpl& executable = *compiler.GetState().executable;
  for (auto& entry : executable.GetScriptFunctions({nameSpace, name})) {
    auto& function = const_cast<ScriptFunction&>(entry.value);
    if (function.signature != signature) continue;
    if (!SameTypes(function.templateArguments.GetView(), templateArguments)) continue;
    if (!SameTypes(function.parameters.GetView(), parameters)) continue;
    if (function.result.byAddress != result.byAddress) continue;
    // Result types clash only when both are known. `A f()` and `B f()` are two records, while
    // `auto f()` finds whichever of them comes first in the table.
    if (function.result.type && result.type && function.result.type != result.type) continue;
    return &function;
  }
  return nullptr;
}

// A record that exists is returned as it stands, with the result type it was first declared with.
// A new one gets its signature stored here, computed over template arguments and parameters but
// not the result, and later lookups depend on that value.
ScriptFunction& CompilerImpl::FunctionHandler::Retrieve(Source&, Scope& scope, Key32 nameSpace, CStringView name,
                                                        Arguments templateArguments, const Argument& result,
                                                        Arguments parameters) {
  const Key32 key(name);
  const std::uint64_t signature = Bindings::MakeSignature(templateArguments, parameters);
  CompilerImpl& compiler = scope.GetCompiler();
  if (ScriptFunction* existing =
          RetrieveExisting(compiler, nameSpace, key, templateArguments, result, signature, parameters))
    return *existing;
  ScriptFunction& function = compiler.GetState().executable->AddScriptFunction(nameSpace, key);
  function.text = scope.GetRegistry().AquireStaticString(CString(name));
  function.result = result;
  function.templateArguments = templateArguments;
  function.parameters = parameters;
  function.signature = signature;
  function.parameterSize = static_cast<unsigned short>(SizeOf(parameters));
  return function;
}

// Reads ahead with its own token pointer and moves source.position along with it. Up to the
// opening parenthesis a mismatch puts the position back and returns null, so that the caller can
// try the tokens as something else. An `auto` result is kept as a null type until the body settles
// it.
ScriptFunction* CompilerImpl::FunctionHandler::Parse(Source& source, Token*& cursor, Scope& scope) {
  Token* at = cursor;
  VM::Source position = source.position;
  const auto restore = [&]() -> ScriptFunction* {
    source.position = position;
    return nullptr;
  };
  if (IsKeyword(at, kInline)) Consume(source.position, at);
  Argument result;
  if (IsKeyword(at, kAuto)) {
    Consume(source.position, at);
  } else if (!(result.type = scope.ParseType(source, at))) {
    return restore();
  }
  if (!at || (at->GetType() != Token::kIdentifier && !IsKeyword(at, kAuto))) return restore();
  WrittenName written;
  if (!written.Read(source.position, at, true) || written.Empty()) return restore();
  Array<Argument> templateArguments;
  if (IsSymbol(at, kAtKey)) ParseTArgs(source, at, scope, templateArguments);
  if (!IsBracket(at, kParenthesisKey)) return restore();
  // Only object types can be constructed by `Type name(...)`, so only they need this test. For a
  // value type or `auto` the group is taken as parameters, and anything else in it is an error.
  if (result.type && result.type->IsObjectType() && !CanBeParameters(source, FirstChild(*at), scope)) return restore();
  Token& group = Consume(source.position, at);
  // The point of no return: the caller's cursor now stands behind the parameter group, and later
  // failures throw instead of returning null.
  cursor = at;
  const Array<Argument> parameters(AssumeArguments(source, FirstChild(group), scope).GetView());

  const auto parts = SplitNamespace(written.GetView());
  ScriptFunction* function = nullptr;
  // A qualified name can only refer to a function already declared. The qualifier is used as
  // written and not combined with the usings: `N::f` inside M looks in N, not in M::N. An
  // unqualified name is declared in the scope's own namespace.
  if (!parts.Get<0>().Empty()) {
    const std::uint64_t signature = Bindings::MakeSignature(templateArguments.GetView(), parameters.GetView());
    function = RetrieveExisting(scope.GetCompiler(), Key32(parts.Get<0>()), Key32(parts.Get<1>()),
                                templateArguments.GetView(), result, signature, parameters.GetView());
    if (!function) SyntaxError::Throw(source, kErrorNotPredeclared);
  } else {
    function = &Retrieve(source, scope, scope.GetKey(), parts.Get<1>(), templateArguments.GetView(), result,
                         parameters.GetView());
  }
  ExpectBodyOrPrototype(source, cursor, scope, *function, parameters.GetView());
  return function;
}

// The name must be directly followed by "(", so a field such as `Type name;` gives null and is
// left to the caller. Methods take neither template arguments nor a qualified name.
ScriptFunction* CompilerImpl::FunctionHandler::ParseMethod(Source& source, Token*& cursor, Scope& scope,
                                                           const Type* type) {
  Token* at = cursor;
  const VM::Source position = source.position;
  const Type* result = scope.ParseType(source, at);
  if (!result || !at || at->GetType() != Token::kIdentifier || !IsBracket(NextToken(*at), kParenthesisKey)) {
    source.position = position;
    return nullptr;
  }
  const CStringView name = Consume(source.position, at).GetText();
  Token& group = Consume(source.position, at);
  cursor = at;
  Array<Argument> parameters(AssumeArguments(source, FirstChild(group), scope).GetView());
  Argument self(type);
  self.name = kThis;
  // `this` goes in first, so it takes the lowest argument offset. It is also part of the identity:
  // methods of two classes with the same name and parameters stay separate records because their
  // first types differ.
  parameters.Insert(0, self);
  ScriptFunction& function = Retrieve(source, scope, scope.GetKey(), name, {}, Argument(result), parameters.GetView());
  ExpectBodyOrPrototype(source, cursor, scope, function, parameters.GetView());
  return &function;
}

ScriptFunction& CompilerImpl::FunctionHandler::AssumeConstructor(Source& source, Token*& cursor, Scope& scope,
                                                                 const Type* type) {
  if (!IsBracket(cursor, kParenthesisKey)) SyntaxError::Throw(source, kErrorExpectedBrackets);
  Token& group = Consume(source.position, cursor);
  const Array<Argument> parameters(AssumeArguments(source, FirstChild(group), scope).GetView());
  // All constructors share the name "opCreate"; the class as template argument tells those of
  // different classes in one namespace apart. Unlike a method, a constructor gets no `this`
  // parameter, and its result type is fixed to the class.
  const Argument made[] = {Argument(type)};
  ScriptFunction& function =
      Retrieve(source, scope, scope.GetKey(), "opCreate", ViewOf(made), Argument(type), parameters.GetView());
  ExpectBodyOrPrototype(source, cursor, scope, function, parameters.GetView());
  return function;
}

// The frame layout is kept in the compiler state under the function's address and is made on first
// use. Body writes into that layout and straight into function.code, so the code found after
// ParseScope is the finished body.
void CompilerImpl::FunctionHandler::AssumeBody(Source& source, Token* first, Scope& scope, ScriptFunction& function) {
  CompilerImpl& compiler = scope.GetCompiler();
  State& state = compiler.GetState();
  Reference<LayoutTemplateImpl<false>, false>& layout = state.layouts.Retrieve(&function);
  if (!layout.Get()) layout = new (Heap{}) LayoutTemplateImpl<false>();
  const Key32 key = compiler.MakeLabel("anon");
  Body body(scope, *layout, function, key);
  function.code.Reserve(16);

  // Arguments lie below the frame base in ascending order. With parameters of 8 and 4 bytes
  // parameterSize is 12: the first is at -36, the second at -28, and the area ends at -24, where
  // the reserve begins.
  int offset = -static_cast<int>(function.parameterSize) - kFrameReserve;
  for (const Argument& parameter : function.parameters) {
    Variable variable;
    variable.type = parameter.type;
    variable.word = Variable::MakeWord(Variable::kLocal, static_cast<short>(offset), false);
    // An unnamed parameter cannot be looked up, but its size is still added below, or the offsets
    // of those after it would be wrong.
    if (!parameter.name.IsEmpty()) body.RegisterParameter(source, parameter.name, variable);
    offset += parameter.type->size;
  }
  Token* cursor = first;
  compiler.ParseScope(source, cursor, body);

  const Type* none = scope.GetRegistry().GetVoid();
  const bool returned = !function.code.Empty() && function.code.GetLast().opcode == Opcode::Return;
  // Has to precede the check below: an `auto` body without any `return` becomes void here and so
  // gets its Return appended instead of an error.
  if (!function.result.type) function.result.type = none;
  if (!returned) {
    if (function.result.type != none) SyntaxError::Throw(source, kErrorExpectedReturn);
    Emit(function.code, source.position, Opcode::Return, reinterpret_cast<std::uintptr_t>(&function));
  }
  // The flag follows the object slots that local variables added to the frame. Object parameters
  // do not count, as RegisterParameter adds no slot.
  if (layout->layout.slots.Empty())
    function.variant |= ScriptFunction::kFrameWithoutObjects;
  else
    function.variant &= static_cast<unsigned char>(~ScriptFunction::kFrameWithoutObjects);
}

bool CompilerImpl::FunctionHandler::Body::OnHandleExit(Key32 keyword, Source& source, Token*& cursor) {
  if (keyword != kReturn) return false;
  ExpectReturn(source, cursor);
  return true;
}

void CompilerImpl::FunctionHandler::Body::ExpectReturn(Source& source, Token*& cursor) {
  // The innermost open scope is used rather than this one, so that a `return` inside a block sees
  // the variables of that block.
  Scope& current = *GetCompiler().GetState().current;
  const Type* type = ExpressionHandler::Parse(source, current, cursor, mFunction.result.type);
  if (mFunction.result.type && type != mFunction.result.type) TypeError::Throw(source, kDefaultErrors[1]);
  // In an `auto` function the first `return` fixes the result type. Later ones are parsed with it
  // as the expected type and throw if they yield another.
  mFunction.result.type = type;
  if (!IsSymbol(cursor, kSemicolonKey)) SyntaxError::Throw(source, kErrorExpectedSemiColon);
  Consume(source.position, cursor);
  Code& code = mFunction.code;
  if (!code.Empty() && code.GetLast().opcode == Opcode::Return &&
      code.GetLast().b == reinterpret_cast<std::uintptr_t>(&mFunction))
    return;
  Emit(code, source.position, Opcode::Return, reinterpret_cast<std::uintptr_t>(&mFunction));
}

}  // namespace Vantor::VM::Detail
