/*
 * Compiles a foreach statement into a loop around an iterator kept in a hidden variable.
 * ParseForeach compiles the value first, then searches for an opBegin whose result some opNext
 * accepts, and emits the calls once such a pair is known. Iterator and loop variables are
 * registered in a ForeachScope whose destructor writes the closing instructions, so the loop is
 * complete only when that scope ends.
 */
#include "framework/script/compiler/Calls.h"
#include "framework/script/compiler/Emit.h"
#include "framework/script/compiler/Expressions.h"
#include "framework/script/compiler/Scope.h"
#include "framework/script/compiler/Tokens.h"
#include "framework/script/compiler/Variables.h"

// foreach [@T] (a, b : value) body calls two functions found by name: the
// value's "opBegin" gives an iterator, and the iterator's "opNext" fills the
// loop variables and answers whether there was another element.
//
//   value; opBegin; assign iterator
//   Marker continue
//   push iterator; push a; push b     each by address where opNext says so
//   opNext; JumpIfFalse8 done
//   body
//   Jump continue; Marker done        appended when the foreach scope ends

namespace Vantor::VM::Detail {

namespace {

constexpr Key32 kAtKey{"@"};
constexpr Key32 kOpBegin{"opBegin"};
constexpr Key32 kOpNext{"opNext"};
constexpr Key32 kIterator{"Iterator"};

// Jumps and markers are matched by the label's key value, so a jump can be emitted before its
// marker exists.
void EmitLabel(Code& code, VM::Source position, Opcode opcode, Key32 label) {
  Emit(code, position, opcode, label.GetValue());
}

}  // namespace

ForeachScope::~ForeachScope() {
  // The jump has to precede the marker; the other way round, leaving the loop would run straight
  // into the jump back.
  EmitLabel(GetCode(), mPosition, Opcode::Jump, mContinue);
  EmitLabel(GetCode(), mPosition, Opcode::Marker, mDone);
}

void CompilerImpl::ParseForeach(Source& source, Token*& cursor, Scope& scope) {
  const VM::Source position = source.position;
  CallHandler::Input begin(source, scope);
  if (IsSymbol(cursor, kAtKey)) CallHandler::ParseTArgs(begin, cursor);
  if (!IsBracket(cursor, kParenthesisKey)) SyntaxError::Throw(source, kErrorOperatorNotFound);
  // The cursor moves on to the body at once, while at walks the tokens inside the brackets.
  Token* at = FirstChild(Consume(source.position, cursor));
  Bindings& registry = scope.GetRegistry();
  Array<CStringView> names;
  for (;;) {
    if (!at || at->GetType() != Token::kIdentifier) SyntaxError::Throw(source, kErrorExpectedBrackets);
    // The list holds views, so the text is given storage that outlasts the temporary string.
    names.Append(registry.AquireStaticString(CString(Consume(source.position, at).GetText())));
    if (!IsSymbol(at, kCommaKey)) break;
    Consume(source.position, at);
  }
  if (!IsSymbol(at, kColonKey)) SyntaxError::Throw(source, kErrorExpectedColon);
  Consume(source.position, at);
  Code& code = scope.GetCode();
  const Type* type = at ? ParseExpression(source, at, scope, nullptr) : nullptr;
  if (!type || type == registry.GetVoid()) SyntaxError::Throw(source, kErrorOperatorNotFound);
  if (at) SyntaxError::Throw(source, kDefaultErrors[0]);

  begin.receiver = true;
  begin.Add(type);
  // Runs before opBegin is looked up, as the results of its candidates are taken as iterator
  // types. st_current names this compiler during the instantiation and is restored afterwards.
  if (begin.templateArguments.GetSize() == 1) {
    const Type* const argument = begin.templateArguments[0].type;
    CompilerImpl* const previous = st_current;
    st_current = this;
    scope.GetEnvironment().InstantiateTemplateType({type->name, kIterator},
                                                   ArrayViewOfType<const Type* const>(&argument, 1));
    st_current = previous;
  }
  const Function* start = nullptr;
  const Function* step = nullptr;
  for (const Function* candidate : CallHandler::Lookup(CStringView(), kOpBegin, begin, true)) {
    const Type* iterator = candidate->result.type;
    if (!iterator || candidate->parameters.Empty()) continue;
    CallHandler::Input next(source, scope);
    next.receiver = true;
    next.Add(iterator);
    // The loop variables have no types yet, so void fills their places and makes the argument
    // count right; the types come from the chosen opNext.
    for (unsigned int i = 0; i < names.GetSize(); ++i) next.Add(registry.GetVoid());
    for (const Function* found : CallHandler::Lookup(CStringView(), kOpNext, next, false)) {
      if (found->result.type != registry.GetBool()) continue;
      // One parameter is the iterator, so two names need three.
      if (found->parameters.GetSize() != names.GetSize() + 1) SyntaxError::Throw(source, kErrorInternalError);
      if (found->parameters[0].type != iterator) continue;
      step = found;
      break;
    }
    // The first opBegin with a fitting opNext wins, which keeps the two functions a matching pair.
    if (step) {
      start = candidate;
      break;
    }
  }
  if (!step) SyntaxError::Throw(source, kErrorOperatorNotFound);

  unsigned int count = 0;
  const Type* parameter = start->parameters[0].type;
  // The value is still on top of the stack, so its conversion to opBegin's parameter type must be
  // emitted before the call.
  if (ExpressionHandler::AutoCast(source, scope, type, parameter, count) != parameter)
    SyntaxError::Throw(source, kErrorInternalError);
  const Key32 continueLabel = MakeLabel("continue");
  const Key32 doneLabel = MakeLabel("done");
  // Created after the value is compiled, so the value cannot see the loop variables.
  ForeachScope loop(scope, position, continueLabel, doneLabel);
  // A unique name keeps the iterators of nested loops apart.
  const CString iteratorName = MakeUniqueName("iterator");
  const Variable iterator = loop.RegisterVariable(source, iteratorName.GetView(), start->result.type);
  CallHandler::EmitCall(begin, *start);
  AddAssignVariable(code, source.position, iterator);
  EmitLabel(code, source.position, Opcode::Marker, continueLabel);
  // Pushed first because the iterator is opNext's first parameter; the loop variables follow in
  // the order written.
  AddPushVariable(code, source.position, iterator, step->parameters[0].byAddress);
  for (unsigned int i = 0; i < names.GetSize(); ++i) {
    const Argument& slot = step->parameters[i + 1];
    const Variable variable = loop.RegisterVariable(source, names[i], slot.type);
    AddPushVariable(code, source.position, variable, slot.byAddress);
  }
  // Left without arguments, since they were pushed by hand above.
  CallHandler::Input next(source, loop);
  CallHandler::EmitCall(next, *step);
  EmitLabel(code, source.position, Opcode::JumpIfFalse8, doneLabel);
  ParseBody(source, cursor, loop);
}

}  // namespace Vantor::VM::Detail
