/*
 * Turns a written call into instructions: it reads the name, the template types and the arguments,
 * picks a function and emits its call. Parse gathers the arguments in an Input, each compiled
 * ahead into a buffer borrowed from the compiler's State. Resolve then recalls an earlier choice
 * or instantiates templates, collects candidates namespace by namespace and takes the cheapest by
 * conversion cost. After that ApplyCall appends the buffered codes with their conversions and
 * emits the call. An argument that has no type on its own stays a run of tokens, compiled anew
 * against each parameter it is tried on. Conversions, choices and instantiations are remembered in
 * State.
 */
#include "framework/script/compiler/Calls.h"

#include "framework/script/compiler/Emit.h"
#include "framework/script/compiler/State.h"
#include "framework/script/compiler/Tokens.h"
#include "framework/script/compiler/Variables.h"

#include <cstring>

namespace Vantor::VM::Detail {

namespace {

constexpr Key32 kAtKey{"@"};
constexpr Key32 kReinterpret{"reinterpret"};
constexpr Key32 kArgumentEnds[] = {kCommaKey, kColonKey};
constexpr Key32 kCommaOnly[] = {kCommaKey};
constexpr Key32 kColonOnly[] = {kColonKey};
constexpr char kMatchingFunctionNotFound[] = "'[P1]' matching function not found";
constexpr CStringView kErrorAmbiguousFunctionCall{"ambiguous function call", 23};

bool IsOneOf(const Token* token, ArrayViewOfType<const Key32> keys) noexcept {
  for (const Key32 key : keys)
    if (IsSymbol(token, key)) return true;
  return false;
}

bool IsPush(Opcode opcode, Opcode global) noexcept {
  const unsigned int first = static_cast<unsigned int>(global);
  const unsigned int at = static_cast<unsigned int>(opcode);
  // Global, local and member forms stand 5 opcodes apart in the table.
  return at == first || at == first + 5 || at == first + 10;
}

}  // namespace

// Helpers without state of their own: what they share lies in the Input of the call or in the
// compiler's State.
struct CompilerImpl::CallHandler::Private {
  using Name = Bindings::Name;

  /// The namespaces in view, searched from the last: the usings and, for a
  /// method, the namespaces of the receiver's inheritance record and its
  /// type's name key; each once, where it first appears. The scope's usings
  /// themselves when no receiver adds to them, else storage, filled.
  static const Array<Key32>& Namespaces(const Input& input, Array<Key32>& storage) {
    const Array<Key32>& usings = input.scope.GetUsings();
    const Type* receiver = ReceiverOf(input);
    if (!receiver) return usings;
    const Array<Key32>& inherited = RetrieveInheritanceInfo(input.scope.GetCompiler(), receiver).namespaces;
    Array<Key32>& keys = storage;
    keys.Reserve(usings.GetSize() + inherited.GetSize() + 1);
    keys.Append(usings.GetView());
    const auto add = [&keys](Key32 key) {
      for (const Key32 known : keys)
        if (known == key) return;
      keys.Append(key);
    };
    for (const Key32 key : inherited) add(key);
    // The receiver's own key is added last and so is searched first. Usings {A, B}, inherited {B,
    // C} and a receiver type D give {A, B, C, D}, walked as D, C, B, A.
    add(receiver->name);
    return keys;
  }

  /// The type whose namespaces a method call searches too; null for a function call.
  static const Type* ReceiverOf(const Input& input) noexcept {
    // Relies on Parse adding the receiver as argument 0, ahead of the written arguments.
    return input.receiver && !input.arguments.Empty() ? input.arguments[0].type : nullptr;
  }

  using Candidates = Array<const Function*>;

  // The kind has to be tested first: the cast to ExternalFunction is valid for that kind alone.
  static bool IsVariadic(const Function& function) noexcept {
    return function.kind == Function::kExternalFunction &&
           static_cast<const ExternalFunction&>(function).GetSubType() != ExternalFunction::Standard;
  }

  /// The functions of one name in every namespace, from the three tables:
  /// a name's entries lie together, as it is the high half of their keys.
  struct Named {
    // The natives' range starts at namespace 0 of the name and spans 2^32 keys, which is the whole
    // low half and therefore each namespace the name can be in.
    Named(const Input& input, Key32 name)
        : script(input.scope.GetCompiler().GetState().executable->GetScriptFunctionsNamed(name)),
          intrinsics(input.scope.GetRegistry().GetIntrinsics(Name{kGlobalNamespace, name})),
          natives(input.scope.GetRegistry().GetExternalFunctions(Name{Key32(0u), name}, std::uint64_t{1} << 32)) {}

    Range<Executable::ScriptFunctions> script;
    /// Intrinsics are all in the global namespace.
    Range<Bindings::Intrinsics> intrinsics;
    Range<Bindings::ExternalFunctions> natives;
  };

  /// Iterators over the entries of a name's run that are in one namespace.
  template <class Iterator>
  struct Run {
    Iterator first;
    Iterator last;
    Iterator begin() const noexcept { return first; }
    Iterator end() const noexcept { return last; }
  };

  /// The entries of named (a name in every namespace) in nameSpace: the
  /// namespace is the keys' low half, so its entries lie together.
  template <class Table>
  static auto InNamespace(const Range<Table>& named, Key32 nameSpace) {
    const auto namespaceOf = [](const auto& entry) { return static_cast<unsigned int>(entry.key); };
    auto first = named.begin();
    unsigned int count = named.GetSize();
    // A lower-bound search, so the entries must be sorted by key. For namespaces 10, 20, 30, 30,
    // 40 and a search for 30: half is 2 and 30 is not less, so count becomes 2; then half is 1 and
    // 20 is less, so first moves to 2 and count to 0. The scan after the loop carries last on to
    // 4.
    while (count > 0) {
      const unsigned int half = count / 2;
      if (namespaceOf(*(first + half)) < nameSpace.GetValue()) {
        first = first + (half + 1);
        count -= half + 1;
      } else {
        count = half;
      }
    }
    auto last = first;
    while (last != named.end() && namespaceOf(*last) == nameSpace.GetValue()) ++last;
    return Run<decltype(first)>{first, last};
  }

  /// Whether function's parameters are the arguments' types, one for one.
  static bool TakesExactly(const Input& input, const Function& function) noexcept {
    if (function.parameters.GetSize() != input.arguments.GetSize()) return false;
    for (unsigned int i = 0; i < input.arguments.GetSize(); ++i)
      if (function.parameters[i].type != input.arguments[i].type) return false;
    return true;
  }

  /// The candidates of (namespace, name) in the three tables; an exact match
  /// goes first and ends the search (true). The signature only sorts out: two
  /// lists of types may hash alike, so the types themselves decide.
  static bool Get(const Input& input, const Named& named, Key32 nameSpace, std::uint64_t signature,
                  Candidates& list) {
    const unsigned int count = input.arguments.GetSize();
    bool exact = false;
    const auto offer = [&](const Function& function) {
      if (exact) return;
      // The low half of a signature stands for the template arguments, the high half for the
      // parameters. Comparing the low halves is a cheap refusal before the types are compared one
      // by one.
      if (static_cast<unsigned int>(function.signature) != static_cast<unsigned int>(signature)) return;
      if (!SameTypes(function.templateArguments.GetView(), input.templateArguments.GetView())) return;
      if (function.parameters.GetSize() != count && !IsVariadic(function)) return;
      if (function.signature == signature && TakesExactly(input, function)) {
        // Put in front of candidates from namespaces searched earlier, so an exact match further
        // out still beats a nearer function that needs conversions.
        list.Insert(0, &function);
        exact = true;
        return;
      }
      list.Append(&function);
    };
    for (const auto& entry : InNamespace(named.script, nameSpace)) offer(entry.value);
    for (const auto& entry : InNamespace(named.intrinsics, nameSpace)) offer(entry.value);
    for (const auto& entry : InNamespace(named.natives, nameSpace)) offer(entry.value);
    // True ends the walk in ForEachNamespace, so namespaces further out are not searched after an
    // exact match.
    return exact;
  }

  /// Calls visit with each namespace key of keys (Namespaces) in search
  /// order, the qualified form of a namespace text and then the text alone;
  /// visit returns true to stop.
  template <class Visit>
  static void ForEachNamespace(const Input& input, const Array<Key32>& keys, CStringView nameSpace, Visit visit) {
    const TBindings& environment = input.scope.GetEnvironment();
    for (unsigned int i = keys.GetSize(); i-- > 0;) {
      Key32 key = keys[i];
      if (!nameSpace.Empty()) {
        const CStringView outer = environment.GetNamespaceString(key);
        // A namespace without text has nothing to qualify with; the plain text gets its own visit
        // after the loop. With keys {A} and the text "B", the visits are B inside A, then B alone.
        if (outer.Empty()) continue;
        key = Qualified(outer, nameSpace);
      }
      if (visit(key)) return;
    }
    if (!nameSpace.Empty()) visit(Key32(nameSpace));
  }

  static Candidates Collect(const Input& input, const Array<Key32>& keys, CStringView nameSpace, Key32 name,
                            std::uint64_t signature) {
    Candidates list;
    // Built here, after the callers have run InstantiateTemplates, so that functions registered by
    // an instantiator lie within the ranges.
    const Named named(input, name);
    ForEachNamespace(input, keys, nameSpace, [&](Key32 key) { return Get(input, named, key, signature, list); });
    return list;
  }

  /// The type of an argument, a deferred one compiled apart against expected.
  static const Type* TypeOf(Input& input, const Input::Arg& argument, const Type* expected) {
    if (argument.type) return argument.type;
    if (!argument.first) return nullptr;
    // Just the type is wanted here, so the code is thrown away. ApplyCall compiles the tokens
    // again, into the real code, once a function is chosen.
    Code scratch;
    ExpressionHandler::RenderScope render(input.scope, scratch);
    // A copy of the cursor, so argument.first still marks the start when the next candidate is
    // tried.
    Token* cursor = argument.first;
    return ExpressionHandler::Parse(input.source, render, cursor, expected);
  }

  /// What converting a value of type from to type to yields and costs,
  /// learnt once per compilation by a conversion that is rolled back.
  static State::Conversion Convert(Input& input, const Type* to, const Type* from) {
    if (!from) return {};
    if (from == to) return {to, 0};
    State& state = input.scope.GetCompiler().GetState();
    // The direction is part of the key: to id 3 from id 7 is 3 << 32 | 7, a different entry from 7
    // << 32 | 3.
    const std::uint64_t key = static_cast<std::uint64_t>(to->id) << 32 | from->id;
    if (const State::Conversion* known = state.conversions.SearchValue(key, nullptr)) return *known;
    // Entered before the trial, so that a conversion asked for inside it fails.
    state.conversions.Retrieve(key) = {from, 0};
    // AutoCast emits instructions as it works out the cost, so the trial has to be undone;
    // otherwise each candidate tried would leave conversions behind in the scope's code.
    InstructionsRestorePoint before(input.scope.GetCode());
    unsigned int cost = 0;
    const Type* yields = ExpressionHandler::AutoCast(input.source, input.scope, from, to, cost);
    before.Rollback();
    // Looked up again instead of keeping a reference from before the trial, since conversions
    // tried inside AutoCast can add entries to the same table.
    State::Conversion& entry = *state.conversions.SearchValue(key, nullptr);
    entry = {yields, cost};
    return entry;
  }

  /// The cost of calling function with the input's arguments; false when it does not fit.
  static bool Cost(Input& input, const Function& function, unsigned int& total) {
    // Adds to total rather than setting it, so a caller that compares costs must start from 0.
    // When the result is false, total may hold the costs of the arguments before the one that
    // failed.
    const unsigned int parameters = function.parameters.GetSize();
    const bool variadic = IsVariadic(function);
    // A variadic function without parameters is refused, which also keeps the modulo below from
    // dividing by zero.
    if (variadic ? parameters == 0 : parameters != input.arguments.GetSize()) return false;
    for (unsigned int i = 0; i < input.arguments.GetSize(); ++i) {
      // A variadic function's parameters repeat over the arguments: with 2 parameters, arguments 0
      // to 3 are matched against parameters 0, 1, 0, 1.
      const Type* parameter = function.parameters[variadic ? i % parameters : i].type;
      const State::Conversion conversion = Convert(input, parameter, TypeOf(input, input.arguments[i], parameter));
      if (conversion.yields != parameter) return false;
      total += conversion.cost;
    }
    return true;
  }

  /// The first candidate of cost 0, else the cheapest, which must be the
  /// only one of its cost; null when none fits.
  static const Function* Choose(Input& input, const Candidates& candidates) {
    const Function* cheapest = nullptr;
    unsigned int lowest = 0;
    bool tied = false;
    for (const Function* function : candidates) {
      unsigned int cost = 0;
      if (!Cost(input, *function, cost)) continue;
      // Returning at once means that functions of cost 0 are never ambiguous: the first in search
      // order wins, so a nearer namespace hides one further out.
      if (cost == 0) return function;
      if (!cheapest || cost < lowest) {
        cheapest = function;
        lowest = cost;
        // A new lowest cost clears a tie among dearer ones. Costs 3, 3, 1 choose the third
        // function and 1, 3, 3 the first, whereas 3, 3 is ambiguous.
        tied = false;
      } else if (cost == lowest) {
        tied = true;
      }
    }
    if (tied) TypeError::Throw(input.source, kErrorAmbiguousFunctionCall);
    return cheapest;
  }

  /// Whether a call like this one is remembered, and under which key: one
  /// of a simple name without template functions, every argument's type known.
  static bool IsMemorable(const Input& input, CStringView nameSpace, Key32 name, std::uint64_t signature,
                          std::uint64_t& key) {
    // The namespace text is not part of the key, and a name with template functions has to pass
    // through InstantiateTemplates, so neither kind of call is remembered. A deferred argument
    // rules it out too, as its type depends on the parameter it meets.
    if (!nameSpace.Empty() || input.scope.GetEnvironment().HasTemplateFunctions(name)) return false;
    for (const Input::Arg& argument : input.arguments)
      if (!argument.type) return false;
    // The name fills the high half and the signature, folded to 32 bits, the low half. Different
    // calls can therefore share a key, and Matches has to compare the calls themselves.
    key = static_cast<std::uint64_t>(name.GetValue()) << 32 |
          static_cast<unsigned int>(signature ^ (signature >> 32));
    return true;
  }

  static void TableSizes(const Input& input, unsigned int (&sizes)[3]) {
    const Bindings& registry = input.scope.GetRegistry();
    // The sizes stamp the state of the tables. A function added later changes one of them, so
    // choices made before it no longer match and the search runs again with the new function in
    // view.
    sizes[0] = input.scope.GetCompiler().GetState().executable->GetScriptFunctionTable().GetSize();
    sizes[1] = registry.GetIntrinsicTable().GetSize();
    sizes[2] = registry.GetExternalFunctionTable().GetSize();
  }

  static bool Matches(const State::ResolvedCall& call, const Input& input) {
    unsigned int sizes[3];
    TableSizes(input, sizes);
    if (std::memcmp(sizes, call.tables, sizeof(sizes)) != 0) return false;
    if (call.receiver != ReceiverOf(input) || !(call.usings == input.scope.GetUsings())) return false;
    const unsigned int count = input.arguments.GetSize();
    // One list holds the argument types followed by the template types: two arguments and one
    // template type make three entries, with the template type at index 2.
    if (call.types.GetSize() != count + input.templateArguments.GetSize()) return false;
    for (unsigned int i = 0; i < count; ++i)
      if (call.types[i] != input.arguments[i].type) return false;
    for (unsigned int i = 0; i < input.templateArguments.GetSize(); ++i)
      if (call.types[count + i] != input.templateArguments[i].type) return false;
    return true;
  }

  /// The choice remembered for a call like this one; false when there is none.
  static bool Recall(const Input& input, std::uint64_t key, const Function*& chosen) {
    const auto& resolved = input.scope.GetCompiler().GetState().resolved;
    // Entries of equal key lie side by side from the insertion point on, so the scan can stop at
    // the first other key.
    for (unsigned int at = resolved.InsertionPoint(key); at < resolved.GetSize() && resolved[at].key == key; ++at) {
      if (!Matches(resolved[at].value, input)) continue;
      // The choice may be null, remembered for a call that nothing fitted. That is why success is
      // told by the return value and not by chosen.
      chosen = resolved[at].value.chosen;
      return true;
    }
    return false;
  }

  static void Remember(const Input& input, std::uint64_t key, const Function* chosen) {
    // Adds an entry even when the key is present, as calls with the same key but other types,
    // usings or table sizes are kept beside each other.
    State::ResolvedCall& call = *input.scope.GetCompiler().GetState().resolved.Insert(key);
    call.usings = input.scope.GetUsings().GetView();
    call.receiver = ReceiverOf(input);
    for (const Input::Arg& argument : input.arguments) call.types.Append(argument.type);
    for (const Argument& argument : input.templateArguments) call.types.Append(argument.type);
    TableSizes(input, call.tables);
    call.chosen = chosen;
  }

  /// Whether function has not yet been instantiated for these types, which
  /// it is then noted as: a hash of other types may share the key.
  static bool FirstInstantiation(Input& input, std::uint64_t key, const void* function, const Array<Argument>& types) {
    auto& made = input.scope.GetCompiler().GetState().instantiations;
    for (unsigned int at = made.InsertionPoint(key); at < made.GetSize() && made[at].key == key; ++at) {
      const State::Instantiation& known = made[at].value;
      if (known.function == function && SameTypes(known.parameters.GetView(), types.GetView()) &&
          SameTypes(known.templateArguments.GetView(), input.templateArguments.GetView()))
        return false;
    }
    // Noted before the caller runs the instantiator, so an equal request arising inside it counts
    // as already made.
    State::Instantiation& noted = *made.Insert(key);
    noted.function = function;
    noted.templateArguments = input.templateArguments.GetView();
    noted.parameters = types.GetView();
    return true;
  }

  /// Instantiates the template functions of the name that fit the call, once per key.
  static void InstantiateTemplates(Input& input, const Array<Key32>& keys, CStringView nameSpace, Key32 name,
                                   std::uint64_t signature) {
    TBindings& environment = input.scope.GetEnvironment();
    if (!environment.HasTemplateFunctions(name)) return;
    // The templates are gathered first and instantiated after the walk, so functions registered by
    // an instantiator cannot disturb the iteration over the namespaces.
    Array<const TBindings::TemplateFunction*> templates;
    ForEachNamespace(input, keys, nameSpace, [&](Key32 key) {
      for (const auto& entry : environment.GetTemplateFunctions({key, name})) {
        const TBindings::TemplateFunction& function = entry.value;
        // Template types are not deduced: the call must write as many as the template declares.
        if (function.templateArguments != input.templateArguments.GetSize()) continue;
        if (function.parameters.GetSize() != input.arguments.GetSize() &&
            function.subType == ExternalFunction::Standard)
          continue;
        templates.Append(&function);
      }
      // False keeps the walk going: unlike Get, this considers the templates of all the namespaces
      // in view.
      return false;
    });
    const unsigned int templateKey = static_cast<unsigned int>(signature);
    for (const TBindings::TemplateFunction* function : templates) {
      const unsigned int parameters = function->parameters.GetSize();
      if (!parameters) continue;
      Array<Argument> types;
      bool fits = true;
      for (unsigned int i = 0; i < input.arguments.GetSize() && fits; ++i) {
        // Chooses the parameter for argument i: one for one, cycling through all parameters, or
        // alternating between the first two. In the last case arguments 0 to 3 ask for 0, 1, 0, 1,
        // and the modulo in the next statement brings 1 back to 0 when there is a single
        // parameter.
        const unsigned int at = function->subType == ExternalFunction::Standard ? i
                                : function->subType == ExternalFunction::Varadic ? i % parameters
                                                                                  : i % 2;
        const Argument& parameter = function->parameters[at % parameters];
        const Type* type = TypeOf(input, input.arguments[i], parameter.type);
        // A parameter with a type requires the argument to convert to it. One without a type takes
        // whatever type the argument has, and that type is what the template is instantiated with.
        if (parameter.type) fits = Convert(input, parameter.type, type).yields == parameter.type;
        else fits = type != nullptr;
        types.Append(Argument(parameter.type ? parameter.type : type, parameter.byAddress));
      }
      if (!fits) continue;
      // Variadic arguments must come in whole groups: with 2 parameters, 4 arguments pass and 3 do
      // not.
      if (types.GetSize() != parameters &&
          (function->subType == ExternalFunction::Standard || types.GetSize() % parameters != 0))
        continue;
      // The shift keeps the half that stands for the parameter types. Together with the template
      // types and the function's own key it makes the key for FirstInstantiation.
      const std::uint64_t hash = Bindings::MakeSignature({}, types.GetView()) >> 32;
      const std::uint64_t key = ((hash << 32) | templateKey) * 33 + function->key;
      if (!FirstInstantiation(input, key, function, types)) continue;
      // The instantiator is not passed a compiler, so st_current names this one while it runs. The
      // previous value is put back afterwards for whoever set it.
      CompilerImpl* const previous = CompilerImpl::st_current;
      CompilerImpl::st_current = &input.scope.GetCompiler();
      function->instantiator(environment, Key32(static_cast<unsigned int>(function->key)), function->name,
                             input.templateArguments.GetView(), types.GetView());
      CompilerImpl::st_current = previous;
    }
  }

  // Expects a function that passed Cost for this input, or a recalled one. Arguments are emitted
  // in written order, each followed directly by its conversion, so that they lie on the stack as
  // the parameters do.
  static const Type* ApplyCall(Input& input, const Function& function) {
    Scope& scope = input.scope;
    const VM::Source position = input.at;
    const bool variadic = function.kind == Function::kExternalFunction &&
                          static_cast<const ExternalFunction&>(function).GetSubType() != ExternalFunction::Standard;
    const unsigned int parameters = function.parameters.GetSize();
    for (unsigned int i = 0; i < input.arguments.GetSize(); ++i) {
      const Argument& parameter = function.parameters[variadic && parameters ? i % parameters : i];
      Input::Arg& argument = input.arguments[i];
      bool memberOfTemporary = argument.memberOfTemporary;
      if (argument.type) {
        if (argument.code) scope.GetCode().Append(*argument.code);
        unsigned int count = 0;
        // The cost went into the choice already; here count just fills the parameter that AutoCast
        // asks for.
        ExpressionHandler::AutoCast(input.source, scope, argument.type, parameter.type, count);
      } else if (argument.first) {
        Token* cursor = argument.first;
        memberOfTemporary =
            ExpressionHandler::ParseValue(input.source, scope, cursor, parameter.type).memberOfTemporary;
      }
      // Must come before the next argument is emitted, because it inspects and may rewrite the
      // last instruction.
      if (parameter.byAddress) ResolveTemporaryReference(input, parameter.type, memberOfTemporary);
    }
    // The number of arguments goes on top of them: three variadic arguments are followed by the
    // constant 3. It counts arguments, not groups.
    if (variadic) EmitConstant(scope.GetCode(), position, input.arguments.GetSize(), 4);
    return EmitByKind(scope, position, function);
  }

  /// The call instruction of function by its kind, its arguments pushed.
  static const Type* EmitByKind(Scope& scope, VM::Source position, const Function& function) {
    // The instructions for external and script functions carry raw addresses, so the functions
    // must stay where they are for as long as the code can run.
    const Type* result = function.result.type;
    switch (function.kind) {
      case Function::kIntrinsic: {
        const Intrinsic& intrinsic = static_cast<const Intrinsic&>(function);
        Emit(scope.GetCode(), position, intrinsic.GetOpcode(), intrinsic.immediate, intrinsic.second);
        break;
      }
      case Function::kExternalFunction: {
        const ExternalFunction& native = static_cast<const ExternalFunction&>(function);
        // A fast function is called through its binder directly; the other form hands over the
        // whole ExternalFunction.
        if (native.fast)
          Emit(scope.GetCode(), position, Opcode::CallExternalFast, reinterpret_cast<std::uintptr_t>(native.binder));
        else
          Emit(scope.GetCode(), position, Opcode::CallExternal, reinterpret_cast<std::uintptr_t>(&native));
        // A result that is not an object but has members needs a second instruction. Its size is
        // stored from bit 8 upward, so 12 bytes are written as 3072.
        if (result && !result->IsObjectType() && !result->members.Empty())
          Emit(scope.GetCode(), position, Opcode::ReturnExternalMember, reinterpret_cast<std::uintptr_t>(&native),
               static_cast<unsigned int>(result->size) << 8);
        break;
      }
      default:
        Emit(scope.GetCode(), position, Opcode::CallFn, reinterpret_cast<std::uintptr_t>(&function),
             static_cast<unsigned int>(result ? result->size : 0) << 8);
    }
    return result;
  }

  /// Makes the value just pushed addressable for a by-address parameter of type.
  static void ResolveTemporaryReference(Input& input, const Type* type, bool memberOfTemporary) {
    Instruction* last = nullptr;
    // The scope's own code may still be empty when the value was pushed by an enclosing one, so
    // the search goes outward until it finds code or has looked at a scope that is not nested.
    for (Scope* scope = &input.scope; scope && !last; scope = scope->IsNested() ? scope->GetNext() : nullptr)
      if (!scope->GetCode().Empty()) last = &scope->GetCode().GetLast();
    const Opcode opcode = last ? last->opcode : Opcode::NumOpcode;
    // "PushMemberByAdr" releases the object: when nothing else holds it, the
    // address would point into freed memory.
    if (memberOfTemporary && (opcode == Opcode::PushMemberByValue || opcode == Opcode::PushMemberByAdr ||
                              opcode == Opcode::PushMemberObject))
      SyntaxError::Throw(input.source, kErrorCanNotAccessTemporaryMember);
    if (IsPush(opcode, Opcode::PushGlobalByAdr)) return;
    if (type->IsObjectType()) {
      if (IsPush(opcode, Opcode::PushGlobalObject)) {
        // The three push forms follow each other as value, address, object. Subtracting 1 from the
        // object form gives the address form, just as adding 1 to the value form does further
        // down.
        last->opcode = static_cast<Opcode>(static_cast<unsigned int>(opcode) - 1);
        last->a = 0;
        return;
      }
      // An object that comes from a call or an external push has no script variable whose address
      // could be pushed, so it gets one.
      if (opcode == Opcode::PushExternalObject || opcode == Opcode::CallExternalFast ||
          opcode == Opcode::CallExternal || opcode == Opcode::CallExternalX)
        return MakeTemporary(input, type);
      SyntaxError::Throw(input.source, kErrorInternalError);
    }
    if (IsPush(opcode, Opcode::PushGlobalByValue)) {
      // The operand a holds the number of bytes pushed. If that is not the parameter's size, the
      // variable cannot stand in for the parameter and a temporary of the right type is used.
      if (last->a != type->size) return MakeTemporary(input, type);
      // Rewriting the push hands over the variable itself, so what the function writes through the
      // address reaches it. Writes to a temporary do not reach the argument.
      last->opcode = static_cast<Opcode>(static_cast<unsigned int>(opcode) + 1);
      last->a = 0;
      return;
    }
    // Any other value on the stack (a constant, a call's result, an
    // intrinsic's such as the sum in "-(a + b)") is stored in a temporary.
    if (opcode == Opcode::NumOpcode) SyntaxError::Throw(input.source, kErrorInternalError);
    MakeTemporary(input, type);
  }

  /// A variable for the value on the stack, which is stored into it; its address is pushed.
  static void MakeTemporary(Input& input, const Type* type) {
    Scope& scope = input.scope;
    // The registry keeps the text because name is a mere view, and the string from MakeUniqueName
    // is gone after this statement.
    const CStringView name = scope.GetRegistry().AquireStaticString(scope.GetCompiler().MakeUniqueName("temp"));
    const Variable temporary = scope.RegisterVariable(input.source, name, type);
    // The store has to come first: it takes the value off the stack, and the address pushed next
    // lands in its place.
    AddAssignVariable(scope.GetCode(), input.source.position, temporary);
    AddPushVariable(scope.GetCode(), input.source.position, temporary, true);
  }

  /// reinterpret@T(x): the bytes of x typed T.
  static const Type* Reinterpret(Input& input) {
    // Emits the argument and no conversion: the bytes stay on the stack as they are, and returning
    // target changes how the code after it reads them.
    if (input.templateArguments.GetSize() != 1 || input.arguments.GetSize() != 1)
      SyntaxError::Throw(input.source, kErrorExpectedType);
    const Type* target = input.templateArguments[0].type;
    if (target->IsObjectType()) TypeError::Throw(input.source, kDefaultErrors[1]);
    Input::Arg& argument = input.arguments[0];
    const Type* type = argument.type;
    if (type) {
      if (argument.code) input.scope.GetCode().Append(*argument.code);
    } else {
      Token* cursor = argument.first;
      type = cursor ? ExpressionHandler::Parse(input.source, input.scope, cursor, nullptr) : nullptr;
    }
    // The sizes must agree, as the bytes are not touched: a 4-byte value can become another 4-byte
    // type but not an 8-byte one.
    if (!type || type->size != target->size) TypeError::Throw(input.source, kDefaultErrors[1]);
    return target;
  }
};

void CompilerImpl::CallHandler::Input::Add(const Type* type) {
  // The argument gets neither code nor tokens: its value must be on the stack already, as a
  // receiver's is, and ApplyCall adds no more than its conversion.
  Arg& argument = *arguments.Insert(arguments.GetSize());
  argument.type = type;
}

// Calls nest on the C++ stack: every call inside an argument has given its
// codes back before the next argument takes one, so they come back in reverse.
CompilerImpl::CallHandler::Input::~Input() { scope.GetCompiler().GetState().argumentCodesTaken -= mTaken; }

Code& CompilerImpl::CallHandler::Input::TakeCode() {
  State& state = scope.GetCompiler().GetState();
  // The buffers are held by pointer, so a Code& given out earlier stays valid when the array
  // grows. In f(g(1), 2), f takes buffer 0, g takes 1 and returns it, and the argument 2 takes 1
  // again.
  if (state.argumentCodesTaken == state.argumentCodes.GetSize()) state.argumentCodes.Append(std::make_unique<Code>());
  Code& code = *state.argumentCodes[state.argumentCodesTaken++];
  ++mTaken;
  // A buffer that was given back still holds the instructions of its last use.
  code.Clear();
  return code;
}

void CompilerImpl::CallHandler::Input::Add(Token*& cursor, ArrayViewOfType<const Key32> terminators) {
  Arg& argument = *arguments.Insert(arguments.GetSize());
  argument.code = &TakeCode();
  argument.first = cursor;
  // A bracketed group is one token with children, so the comma inside g(1, 2) does not end an
  // argument of the outer call. A semicolon ends it whatever the terminators are.
  Token* end = cursor;
  while (end && !IsOneOf(end, terminators) && !IsSymbol(end, kSemicolonKey)) end = NextToken(*end);
  {
    ExpressionHandler::RenderScope render(scope, *argument.code);
    Token* at = cursor;
    // Compiled without an expected type, as the function is not chosen yet.
    const ExpressionHandler::Value value = ExpressionHandler::ParseValue(source, render, at, nullptr);
    scope.GetCompiler().ExpectEnd(source, at, end);
    const Type* type = value.variable.type;
    if (type && type->size) {
      argument.type = type;
      argument.memberOfTemporary = value.memberOfTemporary;
    } else {
      // Without a type of some size the argument stays deferred: its code is dropped, type stays
      // unset, and first lets TypeOf and ApplyCall compile it once a parameter type is known.
      argument.code->Clear();
    }
  }
  // The cursor stops on the terminator, not behind it, so that Build can tell a comma from a
  // colon.
  cursor = end;
}

void CompilerImpl::CallHandler::Input::AddTArg(const Type* type) { templateArguments.Append(Argument(type)); }

// Returns true for a list of pairs and false for a plain or empty one. In "a: 1, b: 2" the
// arguments become a, 1, b, 2 in one flat list. Apart from the check for 1, maxCount limits the
// comma form alone.
bool CompilerImpl::CallHandler::Input::Build(Token*& first, unsigned int maxCount) {
  if (!first) return false;
  // The first argument may end at either sign, because the sign found there decides which form the
  // list has.
  Add(first, ViewOf(kArgumentEnds));
  if (maxCount == 1) return false;
  if (IsSymbol(first, kCommaKey)) {
    while (IsSymbol(first, kCommaKey) && arguments.GetSize() < maxCount) {
      Consume(source.position, first);
      // A comma at the end of a plain list is accepted; the pair form below throws for it.
      if (!first) break;
      Add(first, ViewOf(kCommaOnly));
    }
    return false;
  }
  if (!IsSymbol(first, kColonKey)) return false;
  Consume(source.position, first);
  for (;;) {
    if (!first) SyntaxError::Throw(source, kErrorExpectedVariable);
    Add(first, ViewOf(kCommaOnly));
    if (!first) return true;
    if (!IsSymbol(first, kCommaKey)) SyntaxError::Throw(source, kErrorExpectedVariable);
    Consume(source.position, first);
    if (!first) SyntaxError::Throw(source, kErrorExpectedVariable);
    Add(first, ViewOf(kColonOnly));
    if (!IsSymbol(first, kColonKey)) SyntaxError::Throw(source, kErrorExpectedVariable);
    Consume(source.position, first);
  }
}

// Folds the argument types the way a function's signature is folded, so that an exact match can be
// spotted by comparing numbers. A deferred argument counts as void; TakesExactly still refuses it,
// its type being null.
std::uint64_t CompilerImpl::CallHandler::Input::GetSignature() const {
  const Type* none = scope.GetRegistry().GetVoid();
  unsigned int parameters = Key32::kEmpty;
  for (const Arg& argument : arguments) parameters = Bindings::AddToSignature(parameters, argument.type ? argument.type : none);
  const auto templates = static_cast<unsigned int>(Bindings::MakeSignature(templateArguments.GetView(), {}));
  return static_cast<std::uint64_t>(parameters) << 32 | templates;
}

// Starts on the "@" and accepts one type, as in f@T(x), or a list in parentheses, as in f@(A,
// B)(x). One colon may follow the types, and the cursor is then left where Parse expects the
// argument group.
void CompilerImpl::CallHandler::ParseTArgs(Input& input, Token*& cursor) {
  Consume(input.source.position, cursor);
  if (IsBracket(cursor, kParenthesisKey)) {
    Token& list = Consume(input.source.position, cursor);
    for (Token* at = FirstChild(list); at;) {
      const Type* type = input.scope.ParseType(input.source, at);
      if (!type) SyntaxError::Throw(input.source, kDefaultErrors[0]);
      input.AddTArg(type);
      if (!at) break;
      if (!IsSymbol(at, kCommaKey)) SyntaxError::Throw(input.source, kDefaultErrors[0]);
      Consume(input.source.position, at);
    }
  } else {
    const Type* type = input.scope.ParseType(input.source, cursor);
    if (!type) SyntaxError::Throw(input.source, kDefaultErrors[0]);
    input.AddTArg(type);
  }
  if (IsSymbol(cursor, kColonKey)) Consume(input.source.position, cursor);
}

Array<const Function*> CompilerImpl::CallHandler::Lookup(CStringView nameSpace, Key32 name, Input& input,
                                                         bool fitting) {
  Array<Key32> storage;
  const Array<Key32>& keys = Private::Namespaces(input, storage);
  const std::uint64_t signature = input.GetSignature();
  Private::InstantiateTemplates(input, keys, nameSpace, name, signature);
  Array<const Function*> candidates = Private::Collect(input, keys, nameSpace, name, signature);
  // Without fitting, the result holds functions whose name, template types and argument count suit
  // the call, or just one more exact function in front of them. With it, those whose arguments do
  // not convert are left out, but no cheapest is chosen and ambiguity is not an error.
  if (!fitting) return candidates;
  Array<const Function*> fit;
  unsigned int cost = 0;
  for (const Function* candidate : candidates)
    if (Private::Cost(input, *candidate, cost)) fit.Append(candidate);
  return fit;
}

// The caller must have pushed the arguments in their final types, and for a variadic function
// their number too, since neither is added here as it is in ApplyCall.
const Type* CompilerImpl::CallHandler::EmitCall(Input& input, const Function& function) {
  return Private::EmitByKind(input.scope, input.at, function);
}

const Type* CompilerImpl::CallHandler::Resolve(CStringView nameSpace, Key32 name, Input& input) {
  const std::uint64_t signature = input.GetSignature();
  std::uint64_t key = 0;
  const bool memorable = Private::IsMemorable(input, nameSpace, name, signature, key);
  const Function* chosen = nullptr;
  if (!memorable || !Private::Recall(input, key, chosen)) {
    Array<Key32> storage;
    const Array<Key32>& keys = Private::Namespaces(input, storage);
    Private::InstantiateTemplates(input, keys, nameSpace, name, signature);
    chosen = Private::Choose(input, Private::Collect(input, keys, nameSpace, name, signature));
    // A null choice is remembered as well, so the same call fails without another search until a
    // table grows or the usings change.
    if (memorable) Private::Remember(input, key, chosen);
  }
  // A recalled choice passes through here too, since the conversions and argument codes belong to
  // this call. Null tells Parse that no function fitted.
  return chosen ? Private::ApplyCall(input, *chosen) : nullptr;
}

const Type* CompilerImpl::CallHandler::Parse(Source& source, Scope& scope, Token*& cursor, const Type* receiver) {
  // Reading works on copies up to the check for "@" or a parenthesis. If this is no call, cursor
  // and source.position are unchanged and the caller can try another reading; after that point,
  // bad syntax throws.
  Token* at = cursor;
  VM::Source position = source.position;
  WrittenName written;
  if (!written.Read(position, at, true) || !at) return nullptr;
  if (!IsSymbol(at, kAtKey) && !IsBracket(at, kParenthesisKey)) return nullptr;
  source.position = position;
  Input input(source, scope);
  if (IsSymbol(at, kAtKey)) ParseTArgs(input, at);
  if (!IsBracket(at, kParenthesisKey)) SyntaxError::Throw(source, kDefaultErrors[0]);
  Token& group = Consume(source.position, at);
  // The caller's cursor moves behind the whole group at once; the arguments are then read from the
  // group's children.
  cursor = at;
  if (receiver) {
    input.receiver = true;
    input.Add(receiver);
  }
  Token* first = FirstChild(group);
  // No limit on the number of arguments. Whether they were written as pairs is ignored, so a call
  // with pairs is matched as a flat list.
  input.Build(first, ~0u);
  const auto parts = SplitNamespace(written.GetView());
  const Key32 name(parts.Get<1>());
  if (const Type* result = Resolve(parts.Get<0>(), name, input)) return result;
  // Tried after the lookup has failed, so a function named reinterpret that fits the call takes
  // precedence.
  if (parts.Get<0>().Empty() && name == kReinterpret) return Private::Reinterpret(input);
  SyntaxError unmatched = scope.GetCompiler().MakeCustomError(source, kMatchingFunctionNotFound, written.GetView());
  // Reading the arguments has moved source.position on, so the error is placed at input.at, the
  // position the call's own instructions carry.
  unmatched.position = input.at;
  unmatched.Throw();
}

}  // namespace Vantor::VM::Detail
