#pragma once

#include "framework/core/Allocator.h"
#include "framework/core/List.h"
#include "framework/core/Sequence.h"
#include "framework/core/Tokeniser.h"
#include "framework/script/Error.h"
#include "framework/script/ExecutableImpl.h"
#include "framework/script/Library.h"
#include "framework/script/compiler/Compiler.h"
#include "framework/script/compiler/Errors.h"
#include "framework/script/compiler/LayoutTemplate.h"
#include "framework/script/compiler/Tokens.h"

#include <memory>

namespace Vantor::VM::Detail {

using Token = File::Detail::Tokeniser::Token;

/// The compiler: one pass over the token tree of each source file, emitting
/// instructions into the executable while it registers what the source
/// declares. There is no syntax tree. Each construct has its own part:
///
///   Driver.cpp      Compile: the entry, one source file, includes, errors
///   Scope.h         the lexical regions and the order names are looked up in
///   Variables.h     registration of variables and their push and assign
///   Statements.cpp  the statement loop, directives, control flow, labels
///   Expressions.h   expressions, implicit conversions, inheritance records
///   Literals.cpp    numbers, key and string literals, named constants
///   Calls.h         calls and operators: collection, ranking, emission
///   Chains.cpp      member chains, construction, brace and bracket lists
///   Binding.cpp     bind, anonymous functions, function objects
///   Functions.h     function declarations, frames, bodies and return
///   Classes.cpp     structs, classes, namespaces and impl
///   Templates.cpp   template types and functions, compiled per instance
///
/// Errors inside are exceptions: ErrorType<false> (syntax) and
/// ErrorType<true> (types) at the parser's position, and Error from FAIL for
/// emission errors. The entry turns the first one into a published Error.
class CompilerImpl : public Compiler {
  VANTOR_OBJECT_CLASS(CompilerImpl, Compiler, "VM::Detail::CompilerImpl")
 public:
  class Scope;
  struct State;
  class ExpressionHandler;
  class CallHandler;
  class FunctionHandler;
  struct InstructionsRestorePoint;
  class Nesting;

#define VANTOR_VM_COMPILER_ERROR_CONSTANT(name, text) \
  static constexpr CStringView kError##name = kCompilerErrors[static_cast<unsigned int>(CompilerError::k##name)];
  VANTOR_VM_COMPILER_ERRORS(VANTOR_VM_COMPILER_ERROR_CONSTANT)
#undef VANTOR_VM_COMPILER_ERROR_CONSTANT

  /// The most source files one compilation can hold: an instruction keeps
  /// the file index in one byte.
  static constexpr unsigned int kMaxFiles = 256;
  /// Timing labels keep this many bytes.
  static constexpr unsigned int kLabelSize = 128;

  /// The type `auto` stands for until a declaration deduces it.
  struct PlaceholderType : Type {
    PlaceholderType() noexcept {
      nameSpace = kGlobalNamespace;
      name = Key32("auto");
      text = CStringView("auto");
      flags = kDefaultCtr | kAssignable | kNullable;
    }
  };

  /// The parser's position: the line and file of the token last consumed,
  /// and the root of the file's token tree, kept alive while parsing.
  struct Source {
    VM::Source position;
    Reference<Token, false> root;
  };

  /// An error the parsing code throws: where, and a text it does not own (a
  /// table entry or a kept error text). kType false is the syntax class,
  /// true the type class, which call resolution may catch to try another
  /// candidate.
  template <bool kType>
  struct ErrorType {
    [[noreturn]] static void Throw(const Source& source, CStringView message) { throw ErrorType{source.position, message}; }
    /// Throws at token, one of source's file: the token the error is about.
    [[noreturn]] static void ThrowAt(const Source& source, const Token& token, CStringView message) {
      ErrorType error{source.position, message};
      MoveTo(error.position, token);
      throw error;
    }
    [[noreturn]] void Throw() const { throw ErrorType(*this); }

    VM::Source position;
    CStringView message = kDefaultErrors[kType ? 1 : 0];
  };
  using SyntaxError = ErrorType<false>;
  using TypeError = ErrorType<true>;

  explicit CompilerImpl(File::ResourcePool& pool);
  ~CompilerImpl() override;

  Executable& Compile(WStringView path, TBindings& bindings, IDE::Client& client) override;

  /// Compiles one source file into scope; a file this compilation compiled
  /// already emits nothing. at is the position of the including directive.
  /// True when the pool found the file.
  bool Compile(WStringView path, Scope& scope, VM::Source at);

  /// An error of text with every "[P1]" replaced by parameter; the text is
  /// kept until the next compilation, as long as the error can live.
  SyntaxError MakeCustomError(const Source& source, CStringView text, CStringView parameter);
  /// Refuses the tokens from cursor to end (null: the end of the list), which
  /// follow an expression that is complete: skipped, "a < 2 && a > 0" was
  /// "a < 2". Nothing when cursor is at end; end itself when the expression
  /// read past it.
  void ExpectEnd(const Source& source, const Token* cursor, const Token* end = nullptr);

  /// The state of the compilation running (or of the last one).
  State& GetState() noexcept { return *mState; }
  const Type& GetPlaceholderType() const noexcept { return mPlaceholder; }

  // The statements.

  /// Compiles statements from cursor to the end of its token list into scope.
  const Type* ParseScope(Source& source, Token*& cursor, Scope& scope);
  /// Compiles the one statement at cursor (not null) into scope.
  void ParseStatement(Source& source, Token*& cursor, Scope& scope);
  /// `switch` (value) { case groups }, the cursor after the keyword.
  void ParseSwitch(Source& source, Token*& cursor, Scope& scope);
  /// `foreach` [@ types] (names : value) body, the cursor after the keyword.
  void ParseForeach(Source& source, Token*& cursor, Scope& scope);
  /// Compiles the condition and branches after `if`, and any else chain.
  void ParseIf(Source& source, Token*& cursor, Scope& scope, Key32 exitLabel);
  /// A struct or class declaration at cursor: its registered type, or null
  /// (nothing consumed) when none starts there. An empty name is the name
  /// the source gives.
  const Type* ParseClass(Source& source, Scope& scope, Token*& cursor, Key32 nameSpace, CStringView name);
  /// A template declaration at cursor: false (nothing consumed) when none.
  bool ParseTemplate(Source& source, Token*& cursor, Scope& scope);
  /// `namespace` Name { statements }, the cursor after the keyword.
  void ParseNamespace(Source& source, Token*& cursor, Scope& scope);
  /// `impl` Class method-or-constructor, the cursor after the keyword.
  void ParseImpl(Source& source, Token*& cursor, Scope& scope);
  /// Compiles one expression statement and its semicolon.
  void ExpectStatement(Source& source, Token*& cursor, Scope& scope);
  /// A new unique label of word, interned; its key names it in the code.
  Key32 MakeLabel(CStringView word);
  /// Compiles a condition; its jumps are the 32-bit ones when true.
  bool ParseCondition(Source& source, Token*& cursor, Scope& scope, const Token* end = nullptr);

  // The expression parser's entries the statements use. An expression is
  // compiled towards target (void: the value may be dropped); the result is
  // its type, or null when the tokens at cursor hold no expression.

  virtual const Type* ParseExpression(Source& source, Token*& cursor, Scope& scope, const Type* target);
  /// A variable declaration with its initialisation; false when there is none.
  virtual bool ParseVariableDeclaration(Source& source, Token*& cursor, Scope& scope);

  /// A number, key literal or named constant at cursor: one "PushConst"
  /// and its type; null (cursor unmoved) when there is none.
  const Type* ParseConstLiteral(Source& source, Scope& scope, Token*& cursor);
  /// The push of the String constant of text, one per text and compilation.
  const Type* PushStringLiteral(Source& source, Scope& scope, CStringView text);
  /// A new compiler-made name: word and the next value of the label counter.
  CString MakeUniqueName(CStringView word);
  /// The compiler whose template instantiators run, for those that compile.
  static inline thread_local CompilerImpl* st_current = nullptr;

 private:
  /// The source and the timing of one compile, logged at its end.
  void Log(CStringView label, double start) const;
  /// The entry's steps 7 to 9: the global scope, the main file, the link.
  void CompileAndLink(WStringView path);
  /// Empties the executable and publishes the error.
  void Fail(const Error& error);
  /// Resolves an included path against the including file and compiles it.
  void Include(const Source& source, Scope& scope, CStringView text);
  /// One directive line; only in scopes with global storage.
  void ParseDirective(Source& source, const Token& directive, Scope& scope);
  /// When cursor is keyword: consumes it, runs parse on what follows and
  /// returns true.
  bool ParseKeyword(Key32 keyword, void (CompilerImpl::*parse)(Source&, Token*&, Scope&), Source& source,
                    Token*& cursor, Scope& scope);
  void ParseFor(Source& source, Token*& cursor, Scope& scope);
  void ParseWhile(Source& source, Token*& cursor, Scope& scope);
  void ParseStatic(Source& source, Token*& cursor, Scope& scope);
  void ParseUsing(Source& source, Token*& cursor, Scope& scope);
  void ParseTypedef(Source& source, Token*& cursor, Scope& scope);
  /// The statements of a braced block in a new sub-scope; nothing when empty.
  void ParseBlock(Source& source, const Token& block, Scope& scope);
  /// A braced block in a new sub-scope, or one expression statement.
  void ParseBody(Source& source, Token*& cursor, Scope& scope);
  /// Asks the live scopes, innermost first, to handle an exit keyword.
  void HandleExit(Key32 keyword, Source& source, Token*& cursor);

  Reference<Library> mLibrary;
  PlaceholderType mPlaceholder;
  const File::Detail::Tokeniser& mTokeniser;
  std::unique_ptr<State> mState;
  /// Every text MakeCustomError built this compilation.
  Array<CString> mKeptErrors;
};

}  // namespace Vantor::VM::Detail
