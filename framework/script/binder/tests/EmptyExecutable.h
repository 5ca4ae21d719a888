#pragma once

#include "framework/script/Executable.h"
#include "framework/script/ExecutableImpl.h"

namespace Vantor::VM::Detail {

/// An executable over registry with path as its one source and no code,
/// linked; its contexts run nothing.
inline Reference<ExecutableImpl> LinkEmptyExecutable(const Bindings& registry, const wchar_t* path = L"main.txt") {
  Reference<ExecutableImpl> executable = Executable::Create(registry);
  executable->GetSourcePaths().Append(WString(path));
  executable->Link({}, {});
  return executable;
}

}  // namespace Vantor::VM::Detail
