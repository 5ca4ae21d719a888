// Script sources over any bytes: the bytes up to the first zero are the main
// file, the rest an included file "inc.txt". Whatever they hold, the build
// gives either a linked executable and no error, or an executable that is
// not linked and quits at once, with exactly one published error. A linked
// program runs with a stop requested, so that a loop ends at its first jump
// back.

#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/core/fuzz/FuzzCheck.h"
#include "framework/script/ExecutableImpl.h"
#include "framework/script/Library.h"
#include "framework/script/compiler/Build.h"
#include "framework/script/compiler/TextFile.h"

#include <cstddef>

namespace {

using namespace Vantor;

constexpr wchar_t kMain[] = L"main.txt";
constexpr wchar_t kIncluded[] = L"inc.txt";

struct Setup {
  Setup()
      : files(&File::AquireLibrary(Vantor::AquireLibrary())),
        library(&VM::AquireLibrary()),
        environment(VM::TBindings::Create()),
        fileSystem(File::FileSystem::Create(true)),
        pool(File::ResourcePool::Create("Fuzz", *fileSystem)),
        compiler(VM::Compiler::Create(*pool)) {}

  /// Files text as the source at path, in place of what was there.
  void Source(WStringView path, const char* text, std::size_t size) {
    Reference<VM::Detail::TextFile> file = new (Heap{}) VM::Detail::TextFile();
    file->GetValue() = ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(text),
                                                            static_cast<unsigned int>(size));
    pool->InsertToken(path, 1, VM::Detail::SourceFileType(), *file);
  }

  /// Whether the source at path holds a published error.
  bool HasError(WStringView path) {
    const File::FileSystem::Lock lock(*fileSystem);
    File::ResourcePool::Token* token = pool->Query(lock, VM::Detail::SourceFileType(), path);
    return token && (*token->object)(VM::Detail::TextFile::kGetError, Vantor::Detail::gNullObject).IsA<IDE::ErrorRecord>();
  }

  Reference<Object, false> files;
  Reference<VM::Library> library;
  Reference<VM::TBindings> environment;
  Reference<File::FileSystem> fileSystem;
  Reference<File::ResourcePool> pool;
  Reference<VM::Compiler> compiler;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  static Setup& setup = *new Setup();
  if (size > (1u << 20)) return 0;
  std::size_t split = 0;
  while (split < size && data[split]) ++split;
  const char* text = reinterpret_cast<const char*>(data);
  setup.Source(kMain, text, split);
  const std::size_t rest = split < size ? split + 1 : size;
  setup.Source(kIncluded, text + rest, size - rest);

  IDE::Client& client = *Vantor::Detail::NullInstance<IDE::Client>::instance;
  VM::Executable& executable = setup.compiler->Compile(kMain, *setup.environment, client);
  const unsigned int errors = setup.HasError(kMain) + setup.HasError(kIncluded);
  if (executable) {
    Fuzz::Check(errors == 0, "a linked program published an error");
    Reference<VM::Context> context = executable.CreateContext();
    context->RequestStop();
    context->Run();
  } else {
    Fuzz::Check(errors == 1, "a failed build published other than one error");
    const VM::Detail::Code& code = static_cast<VM::Detail::ExecutableImpl&>(executable).GetMainCode();
    Fuzz::Check(code.GetSize() == 1 && code[0].opcode == VM::Opcode::Quit, "a failed build does more than quit");
  }
  return 0;
}
