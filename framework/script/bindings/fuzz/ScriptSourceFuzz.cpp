// Script sources over any bytes, compiled against the core library and run:
// the bytes up to the first zero are the main file, the rest an included
// file "inc.txt". Whatever they hold, the build gives either a linked
// executable and no error, or an executable that is not linked and quits at
// once, with exactly one published error. A linked program runs with a stop
// requested, so that a loop ends at its first jump back and a call at once,
// under a small request limit, so that no native allocates much; then each
// of its first script functions runs the same way in a context of its own,
// with null arguments. Every code array of a linked program has a stack map
// that follows it. Nothing it does may crash, hang or leak.

#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/core/fuzz/FuzzCheck.h"
#include "framework/script/ExecutableImpl.h"
#include "framework/script/Library.h"
#include "framework/script/RequestLimit.h"
#include "framework/script/Stack.h"
#include "framework/script/binder/CoreLibrary.h"
#include "framework/script/compiler/Build.h"
#include "framework/script/compiler/TextFile.h"

#include <cstddef>
#include <cstring>

namespace {

using namespace Vantor;

constexpr wchar_t kMain[] = L"main.txt";
constexpr wchar_t kIncluded[] = L"inc.txt";
/// What one native may allocate for a fuzzed program.
constexpr std::uint64_t kRequestLimit = 1 << 20;
/// The script functions run after the main code.
constexpr unsigned int kFunctionsRun = 8;
/// Arguments of at most 255 bytes each stay far within the value stack.
constexpr unsigned int kMaxParameters = 16;

struct Setup {
  Setup()
      : files(&File::AquireLibrary(Vantor::AquireLibrary())),
        library(&VM::AquireLibrary()),
        environment(VM::TBindings::Create()),
        fileSystem(File::FileSystem::Create(true)),
        pool(File::ResourcePool::Create("Fuzz", *fileSystem)),
        compiler(VM::Compiler::Create(*pool)) {
    VM::BindCore(*environment);
    VM::SetRequestLimit(kRequestLimit);
  }

  /// Files text as the source at path, in place of what was there.
  void Source(WStringView path, const char* text, std::size_t size) {
    Reference<VM::Detail::TextFile> file = new (Heap{}) VM::Detail::TextFile();
    file->GetValue() = ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(text),
                                                            static_cast<unsigned int>(size));
    pool->InsertToken(path, 1, VM::Detail::SourceFileType(), *file);
  }

  /// Whether the source at path holds a published compile error.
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

/// A context of executable whose main code ran with a stop requested.
Reference<VM::Context> Stopped(const VM::Executable& executable) {
  Reference<VM::Context> context = executable.CreateContext();
  context->RequestStop();
  context->Run();
  return context;
}

/// Pushes the null value of each parameter, as native code calling with
/// nothing would: the null object of an object, zero bytes of a value (a
/// variable by address points at zero bytes that outlive the call).
void PushNulls(VM::Context& context, const VM::Detail::ScriptFunction& function, unsigned char (&zeros)[256]) {
  VM::Detail::ValueStack& stack = context.GetStack();
  for (const VM::Detail::Argument& parameter : function.parameters) {
    const VM::Detail::Type& type = *parameter.type;
    if (parameter.byAddress) {
      VM::Detail::Push(stack, static_cast<void*>(zeros));
    } else if (type.IsObjectType()) {
      Object* null = context.GetNull(&type);
      null->Retain();
      VM::Detail::Push(stack, null);
    } else {
      const unsigned int top = stack.GetSize();
      stack.SetSizeForOverwrite(top + type.size);
      std::memset(stack.GetData() + top, 0, type.size);
    }
  }
}

/// Runs each of the executable's first script functions once with a stop
/// requested, in a context of its own whose globals keep their first bytes.
void RunFunctions(VM::Executable& executable) {
  unsigned int run = 0;
  for (const auto& entry : static_cast<VM::Detail::ExecutableImpl&>(executable).GetScriptFunctionTable()) {
    if (run++ == kFunctionsRun) return;
    const VM::Detail::ScriptFunction& function = entry.value;
    if (function.parameters.GetSize() > kMaxParameters) continue;
    Reference<VM::Context> context = executable.CreateContext();
    context->RequestStop();
    VM::Detail::ValueStack& stack = context->GetStack();
    const unsigned int before = stack.GetSize();
    unsigned char zeros[256] = {};
    PushNulls(*context, function, zeros);
    context->DoCall(function);
    // Completed or refused, the call leaves its result: an object owns a count.
    const VM::Detail::Type* result = function.result.type;
    if (result && result->IsObjectType() && stack.GetSize() >= before + 8)
      VM::Detail::Pop<Object*>(stack)->Release();
    stack.SetSizeForOverwrite(before);
  }
}

/// Whether the stack maps of every code array of executable follow their
/// code: one that does not gives an abort in it nothing to release.
bool IsMapped(VM::Executable& executable) {
  auto& impl = static_cast<VM::Detail::ExecutableImpl&>(executable);
  if (!impl.GetMainStackMap().IsFollowed()) return false;
  for (const auto& entry : impl.GetScriptFunctionTable())
    if (!entry.value.stackMap.IsFollowed()) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  static Setup& setup = *new Setup();
  if (size > (1u << 16)) return 0;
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
    Fuzz::Check(IsMapped(executable), "a linked program has code its stack maps do not follow");
    Stopped(executable);
    RunFunctions(executable);
  } else {
    Fuzz::Check(errors == 1, "a failed build published other than one error");
    const VM::Detail::Code& code = static_cast<VM::Detail::ExecutableImpl&>(executable).GetMainCode();
    Fuzz::Check(code.GetSize() == 1 && code[0].opcode == VM::Opcode::Quit, "a failed build does more than quit");
  }
  return 0;
}
