#include "framework/core/Library.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/script/Library.h"
#include "framework/script/binder/CoreLibrary.h"
#include "framework/script/compiler/Compiler.h"
#include "framework/script/compiler/TextFile.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

// Every thread that compiles binds its own environment (a script thread's
// "opCreate" binds on its calling thread): environments bound, compiled
// against and run at once on several threads share nothing. Each
// registration once wrote its parameters' descriptors into one process-wide
// buffer, so natives of one environment came out typed by another's records
// (which dangle once it ends), and builds failed with "'Print' matching
// function not found".

namespace Vantor::VM::Detail {
namespace {

constexpr wchar_t kMain[] = L"main.txt";
constexpr char kProgram[] =
    "Int32 Sum(Int32 n) {"
    "  Array@Int32 values;"
    "  for (Int32 i = 0; i < n; i++) values.Push(i);"
    "  Int32 total = 0;"
    "  foreach (v : values) total = total + v;"
    "  return total + ToInt32(Join(\"1\", \"0\"));"
    "}";

/// How one thread's environment went; empty when all was well.
std::string BindCompileAndRun() {
  Reference<TBindings> environment = TBindings::Create();
  BindCore(*environment);
  const Bindings& registry = *environment;
  for (const auto& entry : registry.GetExternalFunctionTable())
    for (const Argument& parameter : entry.value.parameters)
      if (parameter.type && registry.GetTypeByRTTID(parameter.type->id) != parameter.type)
        return "a native typed by another environment's records";

  Reference<File::FileSystem> files = File::FileSystem::Create(true);
  Reference<File::ResourcePool> pool = File::ResourcePool::Create("Threads", *files);
  Reference<TextFile> source = new (Heap{}) TextFile();
  source->GetValue() = ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(kProgram),
                                                            sizeof kProgram - 1);
  pool->InsertToken(kMain, 1, SourceFileType(), *source);
  Reference<Compiler> compiler = Compiler::Create(*pool);
  Executable& executable = compiler->Compile(kMain, *environment, *Vantor::Detail::NullInstance<IDE::Client>::instance);
  if (!executable) return "the build failed";
  Reference<Context> context = executable.CreateContext();
  context->Run();
  const auto sum = executable.GetScriptFunctions({kGlobalNamespace, Key32("Sum")});
  if (sum.GetSize() != 1) return "no Sum";
  Push(context->GetStack(), 100);
  if (!context->DoCall(sum[0])) return "the call aborted";
  const int result = Pop<int>(context->GetStack());
  return result == 4960 ? std::string() : "Sum gave " + std::to_string(result);
}

TEST(ConcurrentBinding, TwoToEightThreadsBindCompileAndRunCorrectly) {
  // The libraries are the host's, acquired before any thread starts.
  const Reference<Object, false> files(&File::AquireLibrary(Vantor::AquireLibrary()));
  const Reference<Library> library(&AquireLibrary());
  for (unsigned int round = 0; round < 400; ++round) {
    const unsigned int count = 2 + round % 7;
    std::vector<std::string> outcomes(count);
    std::vector<std::thread> threads;
    for (unsigned int i = 0; i < count; ++i)
      threads.emplace_back([&outcomes, i] { outcomes[i] = BindCompileAndRun(); });
    for (std::thread& thread : threads) thread.join();
    for (unsigned int i = 0; i < count; ++i)
      ASSERT_EQ(outcomes[i], "") << "round " << round << ", thread " << i << " of " << count;
  }
}

}  // namespace
}  // namespace Vantor::VM::Detail
