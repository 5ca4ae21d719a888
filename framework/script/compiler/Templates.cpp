/*
 * Keeps template declarations as token positions and compiles them later, on request.
 * ParseTemplate reads the placeholder list and passes the rest to a parser for a type, an impl
 * entry or a function. Types and functions get a record in the compiler's State and a callback
 * registered with the environment; an impl entry joins the record of its type, which must already
 * exist. The callbacks look the record up by namespace and name, bind the placeholders as local
 * types in a new scope and run the ordinary class or function parser over the kept tokens. They do
 * nothing unless a compilation is current.
 */
#include "framework/core/Conversions.h"
#include "framework/script/compiler/Functions.h"
#include "framework/script/compiler/State.h"
#include "framework/script/compiler/Tokens.h"

#include <atomic>

// Templates are kept as tokens and compiled per instance, when a type name
// or a call asks the environment for one:
//
//   template (T, U) struct Name { ... };      a template type, Name@(A, B)
//   template (T) impl Name method-or-ctor      compiled for every instance
//   template (T) T First@T(T a, auto b) {...}  a template function
//
// Placeholders are local type names. In a template function's signature a
// named one stands for an explicit template argument; a parameter written
// `auto` (or with a template instance type) is open: its type tokens are
// rewritten to the name of a placeholder "AUTO" + counter, bound to the
// call's argument type at instantiation.

namespace Vantor::VM::Detail {

namespace {

constexpr Key32 kTemplate{"template"};
constexpr Key32 kStruct{"struct"};
constexpr Key32 kObject{"object"};
constexpr Key32 kImpl{"impl"};
constexpr Key32 kAuto{"auto"};
constexpr Key32 kAtKey{"@"};
constexpr CStringView kErrorArgsMismatch{"explicit template args mismatch", 31};
constexpr CStringView kErrorTodo{"todo", 4};
/// An instance that needs itself (a struct holding its own instance, or
/// ever longer instance names) would nest without end: past this many
/// instances inside one another the declaration is refused.
constexpr unsigned int kMaxInstantiationDepth = 32;
/// Placeholders of known size; an open one has size 0.
constexpr unsigned char kPlaceholderSize = 4;

/// Numbers the open placeholders of every compilation; compilers on several
/// threads take numbers from it at once.
std::atomic<unsigned int> g_tidx{1};

bool IsKeyword(const Token* token, Key32 key) noexcept {
  return token && token->GetType() == Token::kKeyword && token->GetKey() == key;
}

std::uint64_t RecordKey(Key32 nameSpace, Key32 name) noexcept { return MakeSymbolKey(nameSpace, name); }

using SyntaxError = CompilerImpl::SyntaxError;
using State = CompilerImpl::State;

// Gives the one Type that stands for this key in the compilation's state, making it on first use.
// A second template using the same name T gets the same object back, so callers set size and name
// each time.
Type* Placeholder(State& state, Key32 key) {
  Reference<Type, false>& type = state.placeholders.Retrieve(key);
  if (!type.Get()) type = new (Heap{}) Type();
  return type.Get();
}

// Looks the type up by name but decides by identity: a real type that merely shares its name with
// a placeholder is not taken for one. Null is not a placeholder.
bool IsPlaceholder(State& state, const Type* type) {
  if (!type) return false;
  const Reference<Type, false>* found = state.placeholders.SearchValue(type->name, nullptr);
  return found && found->Get() == type;
}

/// Counts one instance being compiled; too many inside one another is an error.
struct Nesting {
  // With 31 instances open the next one brings depth to 32 and passes; one more would make 33 and
  // is refused. The count is taken back before the throw because the destructor does not run for
  // an object whose constructor throws.
  Nesting(State& state, const CompilerImpl::Source& source) : depth(state.instantiationDepth) {
    if (++depth <= kMaxInstantiationDepth) return;
    --depth;
    SyntaxError::Throw(source, CompilerImpl::kErrorInvalidSize);
  }
  ~Nesting() { --depth; }
  // A copy would decrement the shared counter a second time.
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;

  unsigned int& depth;
};

/// The source record of tokens kept by a template.
CompilerImpl::Source KeptSource(const Reference<Token, false>& root, unsigned char file, const Token& start) {
  // Errors raised while an instance compiles are placed by this position, so it starts at the kept
  // token in the declaring file, not at the use that asked for the instance.
  CompilerImpl::Source source;
  source.position.file = file;
  MoveTo(source.position, start);
  source.root = root;
  return source;
}

struct InstantiateType {
  // Compiles one instance of a template type under its full name. An unknown template or a wrong
  // number of arguments returns without declaring anything; errors in the template's body are
  // thrown.
  static void Call(TBindings&, Key32 nameSpace, CStringView name, TBindings::TypeList arguments) {
    // Only a compilation can compile an instance.
    if (!CompilerImpl::st_current || !CompilerImpl::st_current->GetState().current) return;
    CompilerImpl& compiler = *CompilerImpl::st_current;
    State& state = compiler.GetState();
    unsigned int length = 0;
    while (length < name.GetSize() && name[length] != '@') ++length;
    // The template's name is what precedes the first '@': "List@(int)" gives length 4 and "List".
    // A name without '@' is taken whole.
    const Key32 templateName(CStringView(name.GetData(), length));
    State::TemplateType* record = state.templateTypes.SearchValue(RecordKey(nameSpace, templateName), nullptr);
    if (!record || record->placeholders.GetSize() != arguments.GetSize()) return;
    SubScope scope(*state.current);
    // Bound by position: with `template (T, U)` and Name@(A, B), T becomes A and U becomes B for
    // everything parsed in this scope.
    for (unsigned int i = 0; i < arguments.GetSize(); ++i) scope.AddLocalType(record->placeholders[i], arguments[i]);
    CompilerImpl::Source source = KeptSource(record->root, record->file, *record->start);
    const Nesting nesting(state, source);
    Token* cursor = record->start;
    const Type* type = compiler.ParseClass(source, scope, cursor, nameSpace, name);
    if (!type) SyntaxError::Throw(source, CompilerImpl::kErrorInternalError);
    // Marks the type as an instance of this template. ParseTemplateFunction reads the key back to
    // recognise a parameter type that must be treated as open.
    const_cast<Type*>(type)->templateKey = MakeSymbolKey(nameSpace, templateName);
    // From here on the bare template name means this instance, so method and constructor
    // declarations below can write Name without its arguments.
    scope.AddLocalType(templateName, type);
    for (Token* entry : record->impls) {
      if (!type->IsObjectType()) SyntaxError::Throw(source, CompilerImpl::kErrorStructsCanNotHaveMethods);
      // Parsing moves a copy of the pointer; the entry in the record stays at its first token for
      // the next instance.
      Token* at = entry;
      MoveTo(source.position, *entry);
      // An entry is tried as a method first. When that declines, it has to start with an
      // identifier, which is consumed before the remainder is handled as a constructor.
      if (CompilerImpl::FunctionHandler::ParseMethod(source, at, scope, type)) continue;
      if (!at || at->GetType() != Token::kIdentifier) SyntaxError::Throw(source, kDefaultErrors[0]);
      Consume(source.position, at);
      CompilerImpl::FunctionHandler::AssumeConstructor(source, at, scope, type);
    }
  }
};

struct InstantiateTemplateFunction {
  // Compiles each recorded overload of the name whose parameter count and explicit argument count
  // both fit the call. Types are not compared here, so several overloads may be compiled for one
  // request.
  static void Call(TBindings&, Key32 nameSpace, CStringView name, TBindings::ArgumentList templateArguments,
                   TBindings::ArgumentList argumentTypes) {
    if (!CompilerImpl::st_current || !CompilerImpl::st_current->GetState().current) return;
    CompilerImpl& compiler = *CompilerImpl::st_current;
    State& state = compiler.GetState();
    const std::uint64_t key = RecordKey(nameSpace, Key32(name));
    // Follows the chain to its last scope. The instance is compiled beneath that one rather than
    // beneath the scope of the call that asked for it.
    CompilerImpl::Scope* oldest = state.current;
    while (oldest->GetNext()) oldest = oldest->GetNext();
    // Overloads share a key and are read as a run of neighbouring entries, so this relies on
    // Search returning the first of them.
    for (unsigned int i = state.templateFunctions.Search(key);
         i != decltype(state.templateFunctions)::kNotFound && i < state.templateFunctions.GetSize() &&
         state.templateFunctions[i].key == key;
         ++i) {
      const State::TemplateFunction& record = state.templateFunctions[i].value;
      if (record.parameters.GetSize() != argumentTypes.GetSize() ||
          record.templateArguments.GetSize() != templateArguments.GetSize())
        continue;
      CompilerImpl::Scope* const current = state.current;
      {
        SubScope scope(*oldest);
        // Size 0 marks the open parameters. For `First@T(T a, auto b)` only b's placeholder is
        // bound to its argument type here; T has a nonzero size and is bound from the explicit
        // arguments in the next loop.
        for (unsigned int p = 0; p < record.parameters.GetSize(); ++p)
          if (record.parameters[p].type->size == 0)
            scope.AddLocalType(record.parameters[p].type->name, argumentTypes[p].type);
        for (unsigned int t = 0; t < record.templateArguments.GetSize(); ++t)
          scope.AddLocalType(record.templateArguments[t].name, templateArguments[t].type);
        CompilerImpl::Source source = KeptSource(record.root, record.file, *record.start);
        const Nesting nesting(state, source);
        Token* cursor = record.start;
        CompilerImpl::FunctionHandler::Parse(source, cursor, scope);
      }
      // The block above has ended, so the instance's scope and its nesting count are gone before
      // the caller's scope becomes current again.
      state.current = current;
    }
  }
};

/// Skips the tokens of a declaration up to its `{` group and one `;` after.
void SkipBody(CompilerImpl::Source& source, Token*& cursor) {
  while (cursor && !IsBracket(cursor, kBraceKey)) Consume(source.position, cursor);
  if (!cursor) SyntaxError::Throw(source, kDefaultErrors[0]);
  // The braced group is a single token with the body as its children, so one step passes the whole
  // body.
  Consume(source.position, cursor);
}

// Stores the declaration and checks only its outline: a name, a braced group and a semicolon. The
// body is not parsed here, so mistakes inside it surface when an instance is compiled.
void ParseTemplateType(CompilerImpl::Source& source, Token*& cursor, CompilerImpl::Scope& scope,
                       const Array<Key32>& placeholders) {
  Token* const start = cursor;
  Consume(source.position, cursor);
  if (!cursor || cursor->GetType() != Token::kIdentifier) SyntaxError::Throw(source, CompilerImpl::kErrorExpectedName);
  const Token& name = Consume(source.position, cursor);
  State& state = scope.GetCompiler().GetState();
  State::TemplateType& record = state.templateTypes.Retrieve(RecordKey(scope.GetKey(), name.GetKey()));
  // Retrieve may hand back the record of an earlier declaration with this name; its impl entries
  // must not carry over to the new one.
  record.impls.Clear();
  record.root = source.root;
  record.file = source.position.file;
  // Points at the `struct` or `object` keyword, not at the name, because ParseClass reads the
  // declaration from there.
  record.start = start;
  record.placeholders = placeholders.GetView();
  const CStringView interned = scope.GetRegistry().AquireStaticString(CString(name.GetText()));
  scope.GetEnvironment().RegisterTemplateType(scope.GetKey(), interned, placeholders.GetSize(), &InstantiateType::Call);
  if (!IsBracket(cursor, kBraceKey)) SyntaxError::Throw(source, CompilerImpl::kErrorExpectedBrackets);
  Consume(source.position, cursor);
  if (!IsSymbol(cursor, kSemicolonKey)) SyntaxError::Throw(source, CompilerImpl::kErrorExpectedSemiColon);
  Consume(source.position, cursor);
}

// Adds one method or constructor to a template type of the same namespace. InstantiateType walks
// the list as it stands when an instance is compiled, in the order the entries were added.
void ParseImplEntry(CompilerImpl::Source& source, Token*& cursor, CompilerImpl::Scope& scope) {
  Consume(source.position, cursor);
  State& state = scope.GetCompiler().GetState();
  State::TemplateType* record =
      cursor && cursor->GetType() == Token::kIdentifier
          ? state.templateTypes.SearchValue(RecordKey(scope.GetKey(), cursor->GetKey()), nullptr)
          : nullptr;
  if (!record) SyntaxError::Throw(source, CompilerImpl::kErrorExpectedTemplateType);
  Consume(source.position, cursor);
  // The entry begins after the type's name, where ParseMethod expects to start.
  record->impls.Append(cursor);
  SkipBody(source, cursor);
}

/// Makes the type tokens from first up to last one identifier naming the placeholder.
void RewriteType(Token* first, Token* last, CStringView name) {
  for (Token* at = first; at != last;) {
    // The successor is read before Remove takes the token out of its list.
    Token* next = NextToken(*at);
    at->GetList()->Remove(*at);
    at = next;
  }
  // The last token is reused instead of replaced, so the caller's cursor, already past it, stays
  // valid. For `List@(int) b`, `List` and `@` are removed and the group token becomes the
  // identifier.
  last->SetType(Token::kIdentifier);
  last->SetText(name);
}

// Reads the signature once to learn the parameters, then records it for
// InstantiateTemplateFunction, which parses the same tokens again from the return type. Two
// parameter lists are built: the record's, with placeholder types, and the one shown to the
// environment, where null stands for a type left to the call.
void ParseTemplateFunction(CompilerImpl::Source& source, Token*& cursor, CompilerImpl::Scope& scope,
                           const Array<Key32>& placeholders) {
  State& state = scope.GetCompiler().GetState();
  Bindings& registry = scope.GetRegistry();
  TBindings& environment = scope.GetEnvironment();
  Token* const start = cursor;
  TemplatePlaceholderScope signature(scope);
  for (const Key32 key : placeholders) {
    Type* placeholder = Placeholder(state, key);
    // A nonzero size keeps named placeholders apart from open ones, which is the test used at
    // instantiation.
    placeholder->size = kPlaceholderSize;
    placeholder->name = key;
    signature.AddLocalType(key, placeholder);
  }
  if (IsKeyword(cursor, kAuto))
    Consume(source.position, cursor);
  else if (!signature.ParseType(source, cursor))
    SyntaxError::Throw(source, CompilerImpl::kErrorExpectedType);
  if (!cursor || cursor->GetType() != Token::kIdentifier) SyntaxError::Throw(source, CompilerImpl::kErrorExpectedName);
  const CStringView name = Consume(source.position, cursor).GetText();
  if (IsSymbol(cursor, kDelimiterKey)) SyntaxError::Throw(source, kErrorTodo);
  State::TemplateFunction record;
  if (IsSymbol(cursor, kAtKey))
    CompilerImpl::FunctionHandler::ParseTArgs(source, cursor, signature, record.templateArguments);
  if (!IsBracket(cursor, kParenthesisKey)) SyntaxError::Throw(source, CompilerImpl::kErrorExpectedBrackets);
  Token& group = Consume(source.position, cursor);
  Array<Argument> open;
  for (Token* at = FirstChild(group); at;) {
    Token* const first = at;
    Token* last = at;
    const Type* type = nullptr;
    bool isOpen = IsKeyword(at, kAuto);
    if (isOpen) {
      Consume(source.position, at);
    } else {
      type = signature.ParseType(source, at);
      if (!type) SyntaxError::Throw(source, kDefaultErrors[0]);
      // An instance type carries its template's two 32-bit keys packed in templateKey, low half
      // first. If they lead to a registered template, the parameter is open just like `auto`.
      isOpen = environment.GetTemplateType({Key32(static_cast<unsigned int>(type->templateKey)),
                                            Key32(static_cast<unsigned int>(type->templateKey >> 32))}) != nullptr;
    }
    // Finds the last token of the type, the one before the cursor. For `List@(int) b` last moves
    // from `List` to `@` to the group and stops, as b comes next; a one-token type leaves last
    // equal to first.
    for (Token* scan = first; NextToken(*scan) != at; scan = NextToken(*scan)) last = NextToken(*scan);
    Argument parameter(type);
    // A named placeholder converts from nothing: the call's argument type is
    // offered as it is, and the explicit argument decides at instantiation.
    Argument shown(IsPlaceholder(state, type) ? nullptr : type);
    if (isOpen) {
      // The counter gives each open parameter its own name, such as AUTO1 then AUTO2, so two
      // `auto` parameters can be bound to different types.
      CString placeholderName("AUTO");
      placeholderName.Append(ToCString(g_tidx.fetch_add(1)).GetView());
      const CStringView interned = registry.AquireStaticString(std::move(placeholderName));
      Type* placeholder = Placeholder(state, Key32(interned));
      placeholder->size = 0;
      placeholder->name = Key32(interned);
      signature.AddLocalType(Key32(interned), placeholder);
      // The kept tokens themselves change: a later parse of this signature meets an ordinary type
      // name that the instance's scope resolves.
      RewriteType(first, last, interned);
      parameter.type = placeholder;
      shown.type = nullptr;
    }
    if (!at || at->GetType() != Token::kIdentifier) SyntaxError::Throw(source, kDefaultErrors[0]);
    parameter.name = Consume(source.position, at).GetKey();
    record.parameters.Append(parameter);
    open.Append(shown);
    if (!at) break;
    if (!IsSymbol(at, kCommaKey)) SyntaxError::Throw(source, kDefaultErrors[0]);
    Consume(source.position, at);
  }
  // Each placeholder needs an explicit argument in the signature: `template (T) T First@T(...)`
  // has one of each, while leaving out `@T` gives 0 against 1 and is refused.
  if (record.templateArguments.GetSize() != placeholders.GetSize()) SyntaxError::Throw(source, kErrorArgsMismatch);
  if (!IsSymbol(cursor, kSemicolonKey) && !IsBracket(cursor, kBraceKey)) SyntaxError::Throw(source, kDefaultErrors[0]);
  Consume(source.position, cursor);
  const CStringView interned = registry.AquireStaticString(CString(name));
  environment.RegisterTemplateFunction(scope.GetKey(), interned, placeholders.GetSize(), open.GetView(),
                                       &InstantiateTemplateFunction::Call, ExternalFunction::Standard);
  // Pairs explicit arguments with placeholders by position; these are the names that get bound
  // when an instance is compiled.
  for (unsigned int i = 0; i < record.templateArguments.GetSize(); ++i)
    record.templateArguments[i].name = placeholders[i];
  record.root = source.root;
  record.file = source.position.file;
  record.start = start;
  *state.templateFunctions.Insert(RecordKey(scope.GetKey(), Key32(name))) = std::move(record);
}

}  // namespace

// Returns false with the cursor untouched when no `template` keyword is there, so the caller can
// try other declarations. Otherwise it consumes a whole declaration or throws.
bool CompilerImpl::ParseTemplate(Source& source, Token*& cursor, Scope& scope) {
  if (!IsKeyword(cursor, kTemplate)) return false;
  Consume(source.position, cursor);
  if (!IsBracket(cursor, kParenthesisKey)) SyntaxError::Throw(source, kErrorExpectedBrackets);
  Token& group = Consume(source.position, cursor);
  Array<Key32> placeholders;
  for (Token* at = FirstChild(group); at;) {
    if (at->GetType() != Token::kIdentifier) SyntaxError::Throw(source, kErrorExpectedType);
    placeholders.Append(Consume(source.position, at).GetKey());
    if (!at) break;
    if (!IsSymbol(at, kCommaKey)) SyntaxError::Throw(source, kDefaultErrors[0]);
    Consume(source.position, at);
    // A comma must be followed by another name, so `(T,)` is refused, whereas `()` gives an empty
    // list.
    if (!at) SyntaxError::Throw(source, kErrorExpectedType);
  }
  if (!cursor) SyntaxError::Throw(source, kDefaultErrors[0]);
  if (IsKeyword(cursor, kStruct) || IsKeyword(cursor, kObject))
    ParseTemplateType(source, cursor, scope, placeholders);
  else if (IsKeyword(cursor, kImpl))
    ParseImplEntry(source, cursor, scope);
  else
    ParseTemplateFunction(source, cursor, scope, placeholders);
  return true;
}

}  // namespace Vantor::VM::Detail
