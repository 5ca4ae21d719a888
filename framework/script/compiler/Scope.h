#pragma once

#include "framework/core/List.h"
#include "framework/core/Sequence.h"
#include "framework/core/Tuple.h"
#include "framework/script/compiler/State.h"

namespace Vantor::VM::Detail {

/// The compiler's view of one lexical region while it is parsed: where its
/// variables live (globals or a function frame), the code array and the
/// layout that receive what it compiles, the namespaces searched for names,
/// its local type names, and how it answers the exit keywords. Scopes live
/// on the machine stack for the region's parse; each links itself at the
/// front of the state's live scopes and becomes the current one.
///
///   kind                      global storage  nested  exit keywords
///   GlobalScope               true            false   error
///   SubScope                  as parent       true    not handled
///   NamespaceScope            as parent       true    not handled
///   StaticScope               as global scope true    not handled
///   ForeachScope              as parent       true    not handled
///   SwitchScope               as parent       true    break: to the exit;
///                                                     return: passed on;
///                                                     continue: error
///   TemplatePlaceholderScope  as parent       true    not handled
///
/// "Not handled" passes the keyword to the next older scope; the oldest is
/// always the global scope, so an unhandled keyword ends in "keyword invalid
/// here". Function bodies (return), switch case bodies (SwitchScope, in
/// Switch.cpp) and the expression parser's render scopes come with their
/// constructs.
class CompilerImpl::Scope : public Item<Scope, ListPolicy<false, true>> {
 public:
  using LocalType = Tuple<Key32, const Type*>;
  using Variables = Sequence<Key32, Variable>;

  Scope(CompilerImpl& compiler, bool globalStorage, bool nested, Scope* parent, LayoutTemplateImpl<false>& layout,
        Code& code, Key32 key);
  /// Makes the parent the current scope again.
  ~Scope() override;
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

  /// Answers break, continue or return (the cursor stands after it): true
  /// when handled, false to ask the next older scope. The base throws
  /// "keyword invalid here".
  virtual bool OnHandleExit(Key32 keyword, Source& source, Token*& cursor);

  /// Makes nameSpace the first namespace searched here (removing it from
  /// where it stood).
  void RegisterUsing(Key32 nameSpace);
  /// The innermost scope, from this one towards older ones, that is not nested.
  Scope& GetRoot();
  /// The function body this scope belongs to, or null at global level.
  Scope* GetOwner();

  /// A new variable of type in this scope: "duplicate symbol" when the name
  /// is here already (an enclosing scope's is hidden).
  Variable RegisterVariable(const Source& source, CStringView name, const Type* type);
  /// A parameter of a function body: "duplicate symbol" when the name is here already.
  void RegisterParameter(const Source& source, Key32 name, const Variable& variable);
  /// The variable of the name, from this scope outwards through the scopes
  /// of the current function and the global ones; null when none has it.
  const Variable* FindVariable(Key32 name);
  /// The local type name, newest first; null when there is none.
  const Type* FindLocalType(Key32 name) const;
  /// A registered type by its written name ("A::B::T" or "T"), through the
  /// usings, newest first; local type names first for a simple name.
  const Type* FindType(CStringView written) const;
  /// Reads a type name at cursor; null (cursor unmoved) when it names none.
  ///
  ///   Name, A::B::Name     local type names, then registered types, through the usings
  ///   Name@T, Name@(T, U)  the instance of the template type Name
  ///   typeof(expression)   the expression's type; its code is dropped again
  ///   typeof(e)[N]         the N-th type argument of the instance e's type is
  const Type* ParseType(Source& source, Token*& cursor);
  void AddLocalType(Key32 name, const Type* type) { mLocalTypes.Append(LocalType{name, type}); }

  CompilerImpl& GetCompiler() const noexcept { return mCompiler; }
  TBindings& GetEnvironment() const noexcept { return mEnvironment; }
  Bindings& GetRegistry() const noexcept { return mRegistry; }
  LayoutTemplateImpl<false>& GetLayout() const noexcept { return mLayout; }
  Code& GetCode() const noexcept { return mCode; }
  Scope* GetParent() const noexcept { return mParent; }
  bool HasGlobalStorage() const noexcept { return mGlobalStorage; }
  bool IsNested() const noexcept { return mNested; }
  Key32 GetKey() const noexcept { return mKey; }
  const Array<Key32>& GetUsings() const noexcept { return *mUsings; }
  const Variables& GetVariables() const noexcept { return mVariables; }

 private:
  /// Name@... at cursor (on the "@"): the instance, or null when no
  /// template type has the name.
  const Type* ParseTemplateInstance(Source& source, Token*& cursor, CStringView written);
  const Type* ParseTypeof(Source& source, Token*& cursor);

  CompilerImpl& mCompiler;
  Vantor::Detail::Allocator& mAllocator;
  /// Held by the compiler's state for the compilation.
  TBindings& mEnvironment;
  Bindings& mRegistry;
  LayoutTemplateImpl<false>& mLayout;
  Code& mCode;
  Scope* mParent;
  bool mGlobalStorage;
  bool mNested;
  Key32 mKey;
  /// Searched from the last entry to the first: the parent's until this
  /// scope changes them (most scopes, an expression's among them, do not),
  /// then a copy of its own.
  const Array<Key32>* mUsings;
  Array<Key32> mOwnUsings;
  /// Searched from the last entry to the first.
  Array<LocalType> mLocalTypes;
  Variables mVariables;
};

/// The scope of a compilation's globals and main code.
class GlobalScope final : public CompilerImpl::Scope {
 public:
  GlobalScope(CompilerImpl& compiler, LayoutTemplateImpl<false>& layout, Code& code)
      : Scope(compiler, true, false, nullptr, layout, code, kGlobalNamespace) {}
};

/// A block nested in another scope, sharing its storage and code.
class SubScope final : public CompilerImpl::Scope {
 public:
  explicit SubScope(Scope& parent)
      : Scope(parent.GetCompiler(), parent.HasGlobalStorage(), true, &parent, parent.GetLayout(), parent.GetCode(),
              parent.GetKey()) {}
  /// A block in a block (not a copy: scopes are never copied).
  explicit SubScope(SubScope& parent) : SubScope(static_cast<Scope&>(parent)) {}
  bool OnHandleExit(Key32, CompilerImpl::Source&, Token*&) override { return false; }
};

/// The body of a namespace block: its key is the namespace's.
class NamespaceScope final : public CompilerImpl::Scope {
 public:
  NamespaceScope(Scope& parent, Key32 nameSpace)
      : Scope(parent.GetCompiler(), parent.HasGlobalStorage(), true, &parent, parent.GetLayout(), parent.GetCode(),
              nameSpace) {}
  bool OnHandleExit(Key32, CompilerImpl::Source&, Token*&) override { return false; }
};

/// A static declaration inside a function: stored among the globals, its
/// initialisation in the main code, its names looked up as where it stands.
class StaticScope final : public CompilerImpl::Scope {
 public:
  StaticScope(Scope& current, Scope& global)
      : Scope(current.GetCompiler(), global.HasGlobalStorage(), true, &current, global.GetLayout(), global.GetCode(),
              current.GetKey()) {}
  bool OnHandleExit(Key32, CompilerImpl::Source&, Token*&) override { return false; }
};

/// The scope of a foreach loop's hidden iterator, its loop variables and
/// its body. Whenever it ends, also when an error unwinds the compilation, it
/// closes the loop: "Jump" to its continue label, "Marker" of its done label.
class ForeachScope final : public CompilerImpl::Scope {
 public:
  ForeachScope(Scope& parent, VM::Source position, Key32 continueLabel, Key32 doneLabel)
      : Scope(parent.GetCompiler(), parent.HasGlobalStorage(), true, &parent, parent.GetLayout(), parent.GetCode(),
              parent.GetKey()),
        mPosition(position),
        mContinue(continueLabel),
        mDone(doneLabel) {}
  ~ForeachScope() override;
  bool OnHandleExit(Key32, CompilerImpl::Source&, Token*&) override { return false; }

 private:
  VM::Source mPosition;
  Key32 mContinue;
  Key32 mDone;
};

/// The scope in which a template's parameters name their placeholder types.
class TemplatePlaceholderScope final : public CompilerImpl::Scope {
 public:
  explicit TemplatePlaceholderScope(Scope& parent)
      : Scope(parent.GetCompiler(), parent.HasGlobalStorage(), true, &parent, parent.GetLayout(), parent.GetCode(),
              parent.GetKey()) {}
  bool OnHandleExit(Key32, CompilerImpl::Source&, Token*&) override { return false; }
};

}  // namespace Vantor::VM::Detail
