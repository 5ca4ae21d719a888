#pragma once

#include "framework/core/Library.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/script/Context.h"
#include "framework/script/Library.h"
#include "framework/script/TBindings.h"
#include "framework/script/compiler/Compiler.h"
#include "framework/script/testing/MemoryLocator.h"
#include "framework/script/testing/RecordingClient.h"

#include <string>
#include <vector>

namespace Vantor::VM::Testing {

/// What a published error record holds, empty when there is none.
struct PublishedError {
  std::wstring path;
  unsigned int line = 0;
  std::string stage;
  std::string message;

  bool Empty() const noexcept { return stage.empty() && message.empty(); }
};

/// Builds and runs script sources against an environment holding the core
/// library (BindCore) and every binding set the program links (BindingSet),
/// reading them from memory (Source) before the disk.
/// While it lives it captures the lines of the "VM/Script" namespace (the
/// scripts' own printing) and of "VM" (timing and context messages).
///
///   ScriptHarness harness;
///   harness.Source(L"main.txt", "...");
///   Reference<Context> context = harness.BuildAndRun(L"main.txt");
///   harness.Error(L"main.txt").message
///
/// One harness at a time: the capture is process-wide.
class ScriptHarness {
 public:
  ScriptHarness();
  ~ScriptHarness();
  ScriptHarness(const ScriptHarness&) = delete;
  ScriptHarness& operator=(const ScriptHarness&) = delete;

  /// Files a source in memory under path; the pool forgets what it loaded
  /// from there before.
  void Source(WStringView path, CStringView text);
  /// Compiles path; the executable belongs to the compiler until the next
  /// build. The IDE client then holds the files of this build only.
  Executable& Build(WStringView path);
  /// The same with another compiler over GetPool().
  Executable& Build(WStringView path, Compiler& compiler);
  /// Compiles, runs the initialisation and returns the context (the null
  /// context when the build failed).
  Reference<Context> BuildAndRun(WStringView path);
  Reference<Context> BuildAndRun(WStringView path, Compiler& compiler);
  /// The error record published for path, through the IDE client.
  PublishedError Error(WStringView path) const;

  /// The "VM/Script" lines and the "VM" lines since the harness began (or
  /// since ClearLines).
  static const std::vector<std::string>& ScriptLines() noexcept;
  static const std::vector<std::string>& MachineLines() noexcept;
  static void ClearLines() noexcept;

  TBindings& GetEnvironment() const noexcept { return *mEnvironment; }
  Compiler& GetCompiler() const noexcept { return *mCompiler; }
  File::ResourcePool& GetPool() const noexcept { return *mPool; }
  RecordingClient& GetClient() const noexcept { return *mClient; }

 private:
  Reference<Vantor::Library, false> mCore;
  /// Held while binding sets are bound: the platform library.
  Reference<Object, false> mSystem;
  Reference<Object, false> mFiles;
  Reference<Library> mLibrary;
  Reference<TBindings> mEnvironment;
  Reference<File::FileSystem> mFileSystem;
  Reference<MemoryLocator> mMemory;
  Reference<File::ResourcePool> mPool;
  Reference<Compiler> mCompiler;
  Reference<RecordingClient> mClient;
};

/// Builds text as "main.txt" against environment with a file system, pool
/// and compiler of its own, for threads that each build alone, and runs the
/// initialisation in a context the caller does not keep; false when the
/// build fails.
bool BuildAndRunAlone(TBindings& environment, CStringView text);

}  // namespace Vantor::VM::Testing
