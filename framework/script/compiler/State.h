#pragma once

#include "framework/core/List.h"
#include "framework/core/Sequence.h"
#include "framework/script/String.h"
#include "framework/script/compiler/CompilerImpl.h"

#include <memory>

namespace Vantor::VM::Detail {

/// What one compilation shares between its parts. Rebuilt from nothing at
/// the start of every compilation; its containers live on the
/// compilation's own block allocator, dropped as a whole with the state.
struct CompilerImpl::State {
  using LiveScopes = List<Scope, ListPolicy<false, true>>;
  /// (two keys, the String) of a text constant, by its 64-bit key.
  struct StringConstant {
    Key32 first;
    Key32 second;
    String* string = nullptr;
  };

  State(IDE::Client& client, Vantor::Detail::Allocator& allocator) noexcept
      : client(&client),
        allocator(&allocator),
        included(allocator),
        strings(allocator),
        layouts(allocator),
        inheritance(allocator),
        conversions(allocator),
        instantiations(allocator),
        templateTypes(allocator),
        templateFunctions(allocator),
        placeholders(allocator),
        arguments(allocator),
        resolved(allocator),
        argumentCodes(allocator) {}
  /// Out of line, where scopes are complete.
  ~State();

  /// Not owned: the caller of Compile holds it.
  IDE::Client* client;
  /// Declared first, so it outlives every container below.
  Reference<Vantor::Detail::Allocator, false> allocator;
  /// Every file of this compilation by its pool token: none compiles twice.
  Sequence<const void*, bool> included;
  /// The path of the source being compiled, held by its pool token.
  WStringView path;
  /// The null environment outside a compilation.
  Reference<TBindings> bindings;
  Sequence<std::uint64_t, StringConstant> strings;
  Reference<ExecutableImpl, false> executable;
  /// The frame layouts of the script functions.
  Sequence<const ScriptFunction*, Reference<LayoutTemplateImpl<false>, false>> layouts;
  /// A type and its base types, and the namespaces of their methods.
  struct InheritanceInfo {
    Array<const Type*> types;
    Array<Key32> namespaces;
  };
  /// What a conversion between two types yields and costs.
  struct Conversion {
    const Type* yields = nullptr;
    unsigned int cost = 0;
  };

  /// By type, built on first use.
  Sequence<const Type*, InheritanceInfo> inheritance;
  /// By parameter type id << 32 | argument type id.
  Sequence<std::uint64_t, Conversion> conversions;
  /// A template function instantiated for the types of a call.
  struct Instantiation {
    const void* function = nullptr;
    Array<Argument> templateArguments;
    Array<Argument> parameters;
  };
  /// Instantiations made, by the hash of their types: several may share one.
  Sequence<std::uint64_t, Instantiation> instantiations;
  /// A template type: where its declaration and impl entries are kept.
  struct TemplateType {
    /// Keeps the declaring file's tokens alive.
    Reference<Token, false> root;
    unsigned char file = 0;
    Token* start = nullptr;
    Array<Token*> impls;
    Array<Key32> placeholders;
  };
  /// A template function: its declaration and signature.
  struct TemplateFunction {
    Reference<Token, false> root;
    unsigned char file = 0;
    Token* start = nullptr;
    Array<Argument> parameters;
    /// Their name keys are the placeholder keys, in order.
    Array<Argument> templateArguments;
  };
  /// By name key << 32 | namespace key.
  Sequence<std::uint64_t, TemplateType> templateTypes;
  /// By the same key, one per declaration.
  Sequence<std::uint64_t, TemplateFunction> templateFunctions;
  /// The stand-ins of placeholder names while a template signature is read.
  Sequence<Key32, Reference<Type, false>> placeholders;
  /// The parameters of the declaration being read, refilled for each one.
  Array<Argument> arguments;
  /// A call resolved before: what decided it, and the function it chose
  /// (none: nothing fitted). A call alike made while the tables searched
  /// have not grown chooses the same.
  struct ResolvedCall {
    /// The usings in view and the receiver's type (none for a function),
    /// from which the namespaces searched follow.
    Array<Key32> usings;
    const Type* receiver = nullptr;
    /// The types of the arguments, then of the template arguments.
    Array<const Type*> types;
    /// The sizes of the script function, intrinsic and native tables.
    unsigned int tables[3] = {};
    const Function* chosen = nullptr;
  };
  /// By name key << 32 | the signature's halves folded.
  Sequence<std::uint64_t, ResolvedCall> resolved;
  /// The codes of call arguments, kept with their buffers for the next
  /// calls' arguments, so an argument allocates nothing once a few calls
  /// ran: the calls compiled inside one another take them in turn from the
  /// first argumentCodesTaken, and give them back in reverse. Held by
  /// pointer, so a nested call that adds one moves none an argument is
  /// being rendered into.
  Array<std::unique_ptr<Code>> argumentCodes;
  unsigned int argumentCodesTaken = 0;
  /// The template instances being compiled inside one another.
  unsigned int instantiationDepth = 0;
  /// The regions, expressions and type names being parsed inside one another.
  unsigned int depth = 0;
  /// Counts down per compiler-made name, so names never repeat.
  unsigned int labelCounter = 0xFFFFFFFF;
  /// Innermost first: the newest scope is the list's first item.
  LiveScopes scopes;
  Scope* current = nullptr;
};

/// One level of the parser's recursion (a region of statements, an
/// expression, a type name) while it lives. Expressions and type names nest
/// without brackets (a right operand holds the rest of the line, Name@T names
/// an instance of an instance), and each level takes a few frames of the
/// machine stack: past the tokeniser's bracket limit the source is refused as
/// brackets nested too deep are, so that no source can exhaust the stack.
class CompilerImpl::Nesting {
 public:
  static constexpr unsigned int kMaxDepth = File::Detail::Tokeniser::kMaxDepth;

  Nesting(State& state, const Source& source) : mDepth(++state.depth) {
    if (mDepth <= kMaxDepth) return;
    --mDepth;
    Raise(source.position, kErrorStageParse, CString(File::Detail::Tokeniser::kErrorScopeTooDeep));
  }
  ~Nesting() { --mDepth; }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;

 private:
  unsigned int& mDepth;
};

}  // namespace Vantor::VM::Detail
