#pragma once

#include "framework/script/compiler/Expressions.h"

namespace Vantor::VM::Detail {

/// Declares script functions, finds an earlier declaration of one again and
/// compiles bodies. Free functions, methods (a hidden first parameter `this`)
/// and constructors ("opCreate"@Class returning the class) are all one
/// ScriptFunction record each; a prototype and its definition share it.
///
///   [inline] (auto | Type) Name [@ targs] ( [Type [name] {, Type [name]}] ) ; | { body }
///
/// The frame of a call, relative to the frame base the offsets count from:
///
///   -(24 + parameter size) .. -24   the arguments, in parameter order
///   -24 .. 0                        the return record and the layout pointer
///   0 ..                            the locals, as the frame layout places them
///
/// A body ends in "Return": a void (or still `auto`) body gets one appended;
/// any other must end in one itself, else "expected return". Only the last
/// instruction counts, so an if whose branches all return does not end one.
class CompilerImpl::FunctionHandler {
 public:
  class Body;
  using Arguments = ArrayViewOfType<const Argument>;

  /// A function declaration at cursor: its record, or null (cursor restored)
  /// when the tokens declare none.
  static ScriptFunction* Parse(Source& source, Token*& cursor, Scope& scope);
  /// A method of type: null (cursor restored) when the tokens declare none.
  static ScriptFunction* ParseMethod(Source& source, Token*& cursor, Scope& scope, const Type* type);
  /// A constructor of type whose parameter group stands at cursor.
  static ScriptFunction& AssumeConstructor(Source& source, Token*& cursor, Scope& scope, const Type* type);
  /// The parameters of a group from its first token, in the compiler's one
  /// argument array: valid until the next call.
  static Array<Argument>& AssumeArguments(Source& source, Token* first, Scope& scope);
  /// The function of that identity, made when there is none.
  static ScriptFunction& Retrieve(Source& source, Scope& scope, Key32 nameSpace, CStringView name,
                                  Arguments templateArguments, const Argument& result, Arguments parameters);
  /// The function of that identity among the executable's, or null. A result
  /// of null type (`auto`) matches any result.
  static ScriptFunction* RetrieveExisting(CompilerImpl& compiler, Key32 nameSpace, Key32 name,
                                          Arguments templateArguments, const Argument& result, std::uint64_t signature,
                                          Arguments parameters);
  /// Compiles the body whose first token is first (null when empty).
  static void AssumeBody(Source& source, Token* first, Scope& scope, ScriptFunction& function);
  /// "@" Type or "@" (Type, ...) after a name, and a ":" right after.
  static void ParseTArgs(Source& source, Token*& cursor, Scope& scope, Array<Argument>& into);
};

/// The scope of a function body: its own frame and code; it answers `return`.
class CompilerImpl::FunctionHandler::Body final : public CompilerImpl::Scope {
 public:
  Body(Scope& parent, LayoutTemplateImpl<false>& layout, ScriptFunction& function, Key32 key)
      : Scope(parent.GetCompiler(), false, false, &parent, layout, function.code, key), mFunction(function) {}

  bool OnHandleExit(Key32 keyword, Source& source, Token*& cursor) override;
  /// One `return` statement, the cursor after the keyword.
  void ExpectReturn(Source& source, Token*& cursor);

  ScriptFunction& GetFunction() const noexcept { return mFunction; }

 private:
  ScriptFunction& mFunction;
};

}  // namespace Vantor::VM::Detail
