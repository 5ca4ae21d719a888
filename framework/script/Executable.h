#pragma once

#include "framework/core/Array.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/core/Tuple.h"
#include "framework/script/Bindings.h"
#include "framework/script/ScriptFunction.h"

namespace Vantor::VM {

class Context;

namespace Detail {
class ExecutableImpl;
}

/// The product of one compilation: main code, script functions, layouts,
/// the objects the code points at, and the source files. Immutable once
/// linked, and shared by every context made from it.
class Executable : public Object {
  VANTOR_OBJECT_CLASS(Executable, Object, "VM::Executable")
 public:
  using ScriptFunctions = Sequence<std::uint64_t, Detail::ScriptFunction>;

  /// A new, unlinked executable over the registry: one empty layout record,
  /// no code, no functions, no source paths.
  static Reference<Detail::ExecutableImpl> Create(const Detail::Bindings& registry);

  /// The script functions of (namespace, name), overloads included.
  virtual Detail::Range<ScriptFunctions> GetScriptFunctions(Tuple<Key32, Key32> name) const = 0;
  /// Linked: the program may run.
  virtual explicit operator bool() const = 0;
  /// A new execution context of the program; the caller takes the first count.
  virtual Reference<Context> CreateContext() const = 0;

  const Detail::Bindings& GetBindings() const noexcept { return mRegistry; }
  /// One path per compiled file, in the order first compiled; an
  /// instruction's file index indexes it.
  Array<WString>& GetSourcePaths() noexcept { return mSourcePaths; }
  const Array<WString>& GetSourcePaths() const noexcept { return mSourcePaths; }

  // References, so each names the table's own text rather than a copy the compiler may place apart.
#define VANTOR_VM_OPCODE_VIEW(name) \
  static constexpr const CStringView& kOpcode_##name = kOpcodes[static_cast<unsigned int>(Opcode::name)];
  VANTOR_VM_OPCODES(VANTOR_VM_OPCODE_VIEW)
#undef VANTOR_VM_OPCODE_VIEW

 protected:
  /// Holds a count on the registry for the executable's life.
  explicit Executable(const Detail::Bindings& registry) noexcept;
  ~Executable() override;

 private:
  const Detail::Bindings& mRegistry;
  Array<WString> mSourcePaths;
};

}  // namespace Vantor::VM
