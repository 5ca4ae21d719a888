#pragma once

#include "framework/script/ExecutableImpl.h"
#include "framework/script/Library.h"
#include "framework/script/binder/CoreLibrary.h"

#include <initializer_list>

// What the script fuzz targets decode against: an environment with the core
// bindings and a context of a program of no sources linked against it.

namespace Vantor::VM::Fuzz {

struct FuzzProgram {
  FuzzProgram() { BindCore(*environment); }

  /// Links the program, named by path, against the environment as bound so
  /// far and makes its context.
  void Link(const wchar_t* path = L"main.txt") {
    executable = Executable::Create(*environment);
    executable->GetSourcePaths().Append(WString(path));
    executable->Link({}, {});
    context = executable->CreateContext();
  }

  /// The instance of the global template name over arguments.
  const Detail::Type* Instance(const char* name, std::initializer_list<const Detail::Type*> arguments) {
    return environment->InstantiateTemplateType({Detail::kGlobalNamespace, Key32(name)},
                                                {arguments.begin(), static_cast<unsigned int>(arguments.size())});
  }

  Reference<Library> library{&AquireLibrary()};
  Reference<TBindings> environment = TBindings::Create();
  Reference<Detail::ExecutableImpl> executable;
  Reference<Context> context;
};

}  // namespace Vantor::VM::Fuzz
