#pragma once

#include "framework/core/Array.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/ide/client/Client.h"
#include "framework/script/Executable.h"
#include "framework/script/TBindings.h"

namespace Vantor::VM {

/// Turns a script file and what it includes into a linked executable. Made
/// over the resource pool it reads sources from:
///
///   Reference<Compiler> compiler = Compiler::Create(pool);
///   Executable& program = compiler->Compile(L"scripts/main.txt", *environment, *client);
///
/// Compile never throws a script error: the first error of a compilation is
/// published to the failing file's entry in the pool (and so to the IDE
/// client), and the executable returned quits at once. The executable
/// belongs to the compiler until its next Compile; retain it to keep it.
/// One thread at a time.
class Compiler : public Object {
  VANTOR_OBJECT_CLASS(Compiler, Object, "VM::Compiler")
 public:
  /// A new compiler; the script library must exist while it does.
  static Reference<Compiler> Create(File::ResourcePool& pool);

  virtual Executable& Compile(WStringView path, TBindings& bindings, IDE::Client& client) = 0;

  File::ResourcePool& GetResourcePool() const noexcept { return mPool; }

 protected:
  /// The pool is not retained: its owner outlives every compilation.
  explicit Compiler(File::ResourcePool& pool) noexcept : mPool(pool) {}

 private:
  File::ResourcePool& mPool;
};

}  // namespace Vantor::VM
