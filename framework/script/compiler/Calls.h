#pragma once

#include "framework/script/compiler/Expressions.h"

namespace Vantor::VM::Detail {

/// Turns calls into code: calls by name, and the operator calls of the
/// expression parser. It gathers the arguments (each compiled apart, in a
/// RenderScope), collects the functions of the name from the namespaces in
/// view, and emits the arguments, temporaries for by-address parameters and
/// the call instruction of the chosen function's kind:
///
///   kind                      instruction        A                  B
///   intrinsic                 its opcode         second immediate   immediate
///   native, fast              CallExternalFast   0                  binder entry
///   native                    CallExternal       0                  function record
///   script function           CallFn             result size << 8   function record
///
/// A native's struct result is followed by "ReturnExternalMember"; a
/// variadic native gets the argument count as a 4-byte constant after its
/// arguments.
///
/// Resolution: the template functions of the name that fit are instantiated
/// (once per key and compilation); the functions of the name are collected
/// from the namespaces in view, the last used first, the search ending at a
/// function whose signature matches exactly; then each is costed by the
/// conversions its arguments need (dry runs, cached per pair of types). The
/// first of cost 0 wins, else the cheapest; two cheapest of one cost are an
/// "ambiguous function call".
class CompilerImpl::CallHandler {
 public:
  /// The call under construction.
  struct Input {
    struct Arg {
      /// Null while deferred: the argument is compiled against its parameter later.
      const Type* type = nullptr;
      Token* first = nullptr;
      /// The argument's code, one of the compilation's argument codes (State);
      /// null for a value on the stack already.
      Code* code = nullptr;
      /// A member of an object only the stack holds: it has no address.
      bool memberOfTemporary = false;
    };

    /// The call stands where source is now: at its name, or its operator.
    Input(Source& source, Scope& scope) noexcept : source(source), scope(scope), at(source.position) {}
    /// Gives the arguments' codes back to the compilation.
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    /// An argument whose value is on the stack already.
    void Add(const Type* type);
    /// Compiles one argument from cursor up to a token of terminators (or
    /// ";", or the end); the cursor stops there.
    void Add(Token*& cursor, ArrayViewOfType<const Key32> terminators);
    void AddTArg(const Type* type);
    /// The arguments of a list from first, at most maxCount; true for the
    /// key:value form. With a limit of one the terminator stays for the caller.
    bool Build(Token*& first, unsigned int maxCount);

    std::uint64_t GetSignature() const;

    Source& source;
    Scope& scope;
    /// Where the call's instruction and its errors are placed: arguments
    /// move source on, often to another line.
    const VM::Source at;
    bool receiver = false;
    Array<Argument> templateArguments;
    Array<Arg> arguments;

   private:
    /// The next of the compilation's argument codes, emptied.
    Code& TakeCode();

    /// How many argument codes this call took.
    unsigned int mTaken = 0;
  };

  /// A call at cursor: its result type, or null (cursor unmoved) when the
  /// tokens are no call. receiver is the object's type of a method call.
  static const Type* Parse(Source& source, Scope& scope, Token*& cursor, const Type* receiver);
  /// Resolves the name over the namespaces in view and emits the call:
  /// its result type, or null when nothing fits.
  static const Type* Resolve(CStringView nameSpace, Key32 name, Input& input);
  /// The candidates of the name over the namespaces in view, once the
  /// template instantiators ran; an exact match first. With fitting, only
  /// those the arguments convert to.
  static Array<const Function*> Lookup(CStringView nameSpace, Key32 name, Input& input, bool fitting);
  /// The call of function by its kind, its arguments pushed already.
  static const Type* EmitCall(Input& input, const Function& function);
  /// "@" Type or "@" (Type, ...) at cursor into the input's template
  /// arguments, and a ":" right after.
  static void ParseTArgs(Input& input, Token*& cursor);

 private:
  struct Private;
};

}  // namespace Vantor::VM::Detail
