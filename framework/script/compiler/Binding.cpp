#include "framework/script/ContainerType.h"
#include "framework/script/compiler/Calls.h"
#include "framework/script/compiler/Emit.h"
#include "framework/script/compiler/Functions.h"
#include "framework/script/compiler/State.h"
#include "framework/script/compiler/Tokens.h"
#include "framework/script/compiler/Variables.h"

// Function objects: `bind` of a named function, anonymous functions and the
// code that binds values to the last parameters of either. The bound values
// are pushed first, in parameter order; then
//
//   BindFnObject   A byte 4: the storage kind   B: the function record
//   Data           A 3                          B: the function-object type
//   Data           A 3                          B: the number M of bound values
//   Data x M       A 0                          B: a bound value's type, the last first
//
// The function-object type is "Fn"@(result, the parameters left unbound).
// An anonymous function [captures] [Type | auto] (parameters) { body } is a
// script function "anon" + 8 hex digits whose parameters end with the
// captures, which it binds to the captured variables' values.

namespace Vantor::VM::Detail {

namespace {

constexpr Key32 kAtKey{"@"};
constexpr Key32 kAuto{"auto"};
constexpr CStringView kErrorBindToReference{"cannot bind to reference param", 30};

using Input = CompilerImpl::CallHandler::Input;

bool IsKeyword(const Token* token, Key32 key) noexcept {
  return token && token->GetType() == Token::kKeyword && token->GetKey() == key;
}

/// Visits the namespaces a written name may stand in, as for external
/// objects; visit returns true to stop. True when it stopped.
template <class Visit>
bool ForEachNamespace(const CompilerImpl::Scope& scope, CStringView qualifier, Visit visit) {
  const Array<Key32>& usings = scope.GetUsings();
  const TBindings& environment = scope.GetEnvironment();
  for (unsigned int i = usings.GetSize(); i-- > 0;) {
    if (qualifier.Empty()) {
      if (visit(usings[i])) return true;
      continue;
    }
    const CStringView outer = environment.GetNamespaceString(usings[i]);
    if (!outer.Empty() && visit(Qualified(outer, qualifier))) return true;
  }
  return !qualifier.Empty() && visit(Key32(qualifier));
}

/// Whether the template arguments written at cursor (none without "@")
/// match those of function; the cursor moves past them.
bool MatchTArgs(CompilerImpl::Source& source, CompilerImpl::Scope& scope, Token*& cursor, const Function& function) {
  Array<Argument> written;
  if (IsSymbol(cursor, kAtKey)) CompilerImpl::FunctionHandler::ParseTArgs(source, cursor, scope, written);
  if (written.GetSize() != function.templateArguments.GetSize()) return false;
  for (unsigned int i = 0; i < written.GetSize(); ++i) {
    const Argument& parameter = function.templateArguments[i];
    if (parameter.type && parameter.type != written[i].type) return false;
    if (parameter.byAddress != written[i].byAddress) return false;
  }
  return true;
}

/// The function a `bind` names: script functions first, then natives.
const Function* FindBound(CompilerImpl::Source& source, CompilerImpl::Scope& scope, Token*& cursor) {
  Token* at = cursor;
  VM::Source position = source.position;
  WrittenName written;
  if (!written.Read(position, at, true)) return nullptr;
  const auto parts = SplitNamespace(written.GetView());
  const Key32 name(parts.Get<1>());
  const Function* found = nullptr;
  Token* after = at;
  const auto offer = [&](const Function& function) {
    Token* targs = at;
    if (!MatchTArgs(source, scope, targs, function)) return false;
    found = &function;
    after = targs;
    return true;
  };
  const ExecutableImpl& executable = *scope.GetCompiler().GetState().executable;
  const Bindings& registry = scope.GetRegistry();
  const bool hit = ForEachNamespace(scope, parts.Get<0>(),
                                    [&](Key32 nameSpace) {
                                      for (const auto& entry : executable.GetScriptFunctions({nameSpace, name}))
                                        if (offer(entry.value)) return true;
                                      return false;
                                    }) ||
                   ForEachNamespace(scope, parts.Get<0>(), [&](Key32 nameSpace) {
                     for (const auto& entry : registry.GetExternalFunctions(Bindings::Name{nameSpace, name}, 1))
                       if (offer(entry.value)) return true;
                     return false;
                   });
  if (!hit) return nullptr;
  cursor = after;
  source.position = position;
  return found;
}

/// The array literal of a `[` group: opCreateArray of its elements.
const Type* ArrayLiteral(CompilerImpl::Source& source, CompilerImpl::Scope& scope, Token& group) {
  Input input(source, scope);
  Token* first = FirstChild(group);
  if (IsSymbol(first, kAtKey)) CompilerImpl::CallHandler::ParseTArgs(input, first);
  input.Build(first, ~0u);
  const Type* result = CompilerImpl::CallHandler::Resolve(CStringView(), Key32("opCreateArray"), input);
  if (!result) CompilerImpl::SyntaxError::Throw(source, CompilerImpl::kErrorOperatorNotFound);
  return result;
}

/// [captures] [Type | auto] (parameters) { body }, the cursor after the captures.
const Type* AnonymousFunction(CompilerImpl::Source& source, CompilerImpl::Scope& scope, Token*& cursor,
                              Token& captures) {
  Array<Argument> captured;
  for (Token* at = FirstChild(captures); at;) {
    if (IsSymbol(at, kCommaKey)) {
      Consume(source.position, at);
      continue;
    }
    const Variable* variable = at->GetType() == Token::kIdentifier ? scope.FindVariable(at->GetKey()) : nullptr;
    if (!variable) CompilerImpl::SyntaxError::Throw(source, CompilerImpl::kErrorExpectedVariable);
    Argument parameter(variable->type);
    parameter.name = Consume(source.position, at).GetKey();
    AddPushVariable(scope.GetCode(), source.position, *variable, false);
    captured.Append(parameter);
  }
  Argument result;
  if (IsKeyword(cursor, kAuto)) {
    Consume(source.position, cursor);
  } else if (!IsBracket(cursor, kParenthesisKey)) {
    result.type = scope.ParseType(source, cursor);
    if (!result.type) CompilerImpl::SyntaxError::Throw(source, CompilerImpl::kErrorExpectedAnonFunction);
  }
  if (!IsBracket(cursor, kParenthesisKey))
    CompilerImpl::SyntaxError::Throw(source, CompilerImpl::kErrorExpectedAnonFunction);
  Token& group = Consume(source.position, cursor);
  Array<Argument> parameters(
      CompilerImpl::FunctionHandler::AssumeArguments(source, FirstChild(group), scope).GetView());
  parameters.Append(captured.GetView());
  if (!IsBracket(cursor, kBraceKey)) CompilerImpl::SyntaxError::Throw(source, CompilerImpl::kErrorExpectedAnonFunction);
  Token& body = Consume(source.position, cursor);

  CompilerImpl& compiler = scope.GetCompiler();
  const CStringView name = scope.GetRegistry().AquireStaticString(compiler.MakeUniqueName("anon"));
  ScriptFunction& function =
      CompilerImpl::FunctionHandler::Retrieve(source, scope, scope.GetKey(), name, {}, result, parameters.GetView());
  CompilerImpl::FunctionHandler::AssumeBody(source, FirstChild(body), scope, function);
  Array<const Type*> bound;
  for (const Argument& capture : captured) bound.Append(capture.type);
  const Type* type = CompilerImpl::ExpressionHandler::ParseBind_Apply(source, scope, function, bound);
  if (!type) CompilerImpl::SyntaxError::Throw(source, CompilerImpl::kErrorExpectedAnonFunction);
  return type;
}

}  // namespace

const Type* CompilerImpl::ExpressionHandler::ParseBracket(Source& source, Scope& scope, Token*& cursor, const Type*,
                                                          bool& converted) {
  Token& group = Consume(source.position, cursor);
  converted = !cursor || cursor->GetType() == Token::kSymbol;
  if (converted) return ArrayLiteral(source, scope, group);
  return AnonymousFunction(source, scope, cursor, group);
}

const Type* CompilerImpl::ExpressionHandler::ParseBind(Source& source, Scope& scope, Token*& cursor) {
  Consume(source.position, cursor);
  const Function* function = FindBound(source, scope, cursor);
  if (!function)
    scope.GetCompiler()
        .MakeCustomError(source, kErrorTemplateUnknownSymbol, cursor ? cursor->GetText() : CStringView())
        .Throw();
  Array<const Type*> bound;
  if (IsBracket(cursor, kBraceKey) && FirstChild(*cursor)) {
    Token& values = Consume(source.position, cursor);
    for (Token* at = FirstChild(values); at;) {
      const Type* type = Parse(source, scope, at, nullptr);
      if (!type || type->size == 0) SyntaxError::Throw(source, kErrorExpectedType);
      bound.Append(type);
      if (!at) break;
      if (!IsSymbol(at, kCommaKey)) SyntaxError::Throw(source, kDefaultErrors[0]);
      Consume(source.position, at);
    }
  }
  const Type* type = ParseBind_Apply(source, scope, *function, bound);
  // Fn takes at most six parameters: a function with more unbound has no
  // function-object type, which the caller could not use.
  if (!type) SyntaxError::Throw(source, kErrorArgumentsMismatch);
  return type;
}

const Type* CompilerImpl::ExpressionHandler::ParseBind_Apply(Source& source, Scope& scope, const Function& function,
                                                             Array<const Type*>& bound) {
  const ArrayViewOfType<const Argument> parameters = function.parameters;
  const unsigned int count = parameters.GetSize();
  const unsigned int boundCount = bound.GetSize();
  for (const Argument& parameter : parameters)
    if (parameter.byAddress) SyntaxError::Throw(source, kErrorBindToReference);
  if (boundCount > count) SyntaxError::Throw(source, kDefaultErrors[0]);
  const unsigned int first = count - boundCount;
  if (boundCount == 1) {
    unsigned int conversions = 0;
    if (AutoCast(source, scope, bound[0], parameters[first].type, conversions) != parameters[first].type)
      TypeError::Throw(source, kDefaultErrors[1]);
  } else {
    for (unsigned int j = 0; j < boundCount; ++j)
      if (bound[j] != parameters[first + j].type) TypeError::Throw(source, kDefaultErrors[1]);
  }
  for (unsigned int j = 0; j < boundCount; ++j) bound[j] = parameters[first + j].type;
  const ContainerType kind = ChooseContainerType(bound, [](const Type* type) { return type; });

  Array<const Type*> signature;
  signature.Append(function.result.type);
  for (unsigned int i = 0; i < first; ++i) signature.Append(parameters[i].type);
  const Type* type =
      scope.GetEnvironment().InstantiateTemplateType(TBindings::Name{kGlobal, Key32("Fn")}, signature.GetView());
  if (!type) return nullptr;
  Code& code = scope.GetCode();
  Emit(code, source.position, Opcode::BindFnObject, reinterpret_cast<std::uintptr_t>(&function), kind);
  Emit(code, source.position, Opcode::Data, reinterpret_cast<std::uintptr_t>(type), 3);
  Emit(code, source.position, Opcode::Data, boundCount, 3);
  for (unsigned int j = boundCount; j-- > 0;)
    Emit(code, source.position, Opcode::Data, reinterpret_cast<std::uintptr_t>(bound[j]), 0);
  return type;
}

}  // namespace Vantor::VM::Detail
