/*
 * Sets up what a script build needs (libraries, bindings, file system, pool, compiler and client)
 * and redirects the two log namespaces into process-wide line lists. A test files text with
 * Source, which the pool loads through the memory locator when a build asks for it. Errors travel
 * back through the client: the build adds file objects to it, and Error asks the one for the path
 * for its record. BuildAndRunAlone does without the harness and makes its own file system, pool
 * and compiler for each call.
 */
#include "framework/script/testing/ScriptHarness.h"

#include "framework/core/Conversions.h"
#include "framework/core/file/FileLocator.h"
#include "framework/core/file/Library.h"
#include "framework/script/BindingSet.h"
#include "framework/script/Log.h"
#include "framework/script/binder/CoreLibrary.h"
#include "framework/script/compiler/Build.h"
#include "framework/script/compiler/TextFile.h"
#include "framework/system/Library.h"

#include <mutex>

namespace Vantor::VM::Testing {

namespace {

std::vector<std::string> gScriptLines;
std::vector<std::string> gMachineLines;
/// Compilers on several threads log at once.
std::mutex gLinesLock;

void CaptureScript(Key32, Debug::LogType, CStringView text) {
  const std::lock_guard<std::mutex> locked(gLinesLock);
  gScriptLines.emplace_back(text.GetData(), text.GetSize());
}
void CaptureMachine(Key32, Debug::LogType, CStringView text) {
  const std::lock_guard<std::mutex> locked(gLinesLock);
  gMachineLines.emplace_back(text.GetData(), text.GetSize());
}

std::string Narrow(const CString& text) { return std::string(text.GetData(), text.GetSize()); }

}  // namespace

// The members are initialised in the order of their declaration, which matters here: the pool is
// made over the file system and the compiler over the pool.
ScriptHarness::ScriptHarness()
    : mCore(&Vantor::AquireLibrary()),
      mFiles(&File::AquireLibrary(*mCore)),
      mLibrary(&AquireLibrary()),
      mEnvironment(TBindings::Create()),
      mFileSystem(File::FileSystem::Create(true)),
      mMemory(new (Heap{}) MemoryLocator()),
      mPool(File::ResourcePool::Create("Scripts", *mFileSystem)),
      mCompiler(Compiler::Create(*mPool)),
      mClient(new (Heap{}) RecordingClient()) {
  BindCore(*mEnvironment);
  // The sets of the units the program links; their system folders come from
  // the platform library.
  if (BindingSet::GetFirst()) {
    mSystem = &System::AquireLibrary();
    BindingSet::BindAll(*mEnvironment, *mPool);
  }
  const File::FileSystem::Lock lock(*mFileSystem);
  // Attached ahead of the standard locator, so that a source filed in memory is found before a
  // file on disk with the same path.
  mMemory->Attach(lock, false);
  File::CreateStandardLocator()->Attach(lock, false);
  // The lists outlive a harness, so lines left by an earlier one are dropped before capture
  // begins.
  ClearLines();
  log_client.SetOutput(&CaptureScript);
  log.SetOutput(&CaptureMachine);
}

ScriptHarness::~ScriptHarness() {
  // Capture stops first, so nothing logged during the teardown reaches the lists. Then the
  // compiler goes before the pool it was made over, and the pool before the file system is
  // cleared.
  log_client.SetOutput(&Debug::Namespace::Discard);
  log.SetOutput(&Debug::Namespace::Discard);
  mCompiler = Reference<Compiler>();
  mPool = Reference<File::ResourcePool>();
  mFileSystem->Clear();
}

void ScriptHarness::Source(WStringView path, CStringView text) {
  mMemory->Set(path, text);
  // Without this the pool could go on serving the text it loaded earlier from the same path.
  mPool->Discard(Detail::SourceFileType(), path);
}

Executable& ScriptHarness::Build(WStringView path) { return Build(path, *mCompiler); }

Executable& ScriptHarness::Build(WStringView path, Compiler& compiler) {
  // Otherwise Error could answer with a record from an earlier build.
  mClient->ClearFiles();
  return compiler.Compile(path, *mEnvironment, *mClient);
}

Reference<Context> ScriptHarness::BuildAndRun(WStringView path) { return BuildAndRun(path, *mCompiler); }

Reference<Context> ScriptHarness::BuildAndRun(WStringView path, Compiler& compiler) {
  mClient->ClearFiles();
  return Detail::BuildAndRunImpl(path, compiler, *mEnvironment, *(*mEnvironment)->GetVoid(), *mClient);
}

PublishedError ScriptHarness::Error(WStringView path) const {
  PublishedError error;
  const IDE::ErrorRecord* record = mClient->GetError(path);
  if (!record) return error;
  const auto& value = record->GetValue();
  error.path.assign(value.Get<0>().GetData(), value.Get<0>().GetSize());
  error.line = value.Get<1>();
  error.stage = Narrow(value.Get<2>());
  error.message = Narrow(value.Get<3>());
  return error;
}

const std::vector<std::string>& ScriptHarness::ScriptLines() noexcept { return gScriptLines; }
const std::vector<std::string>& ScriptHarness::MachineLines() noexcept { return gMachineLines; }

void ScriptHarness::ClearLines() noexcept {
  gScriptLines.clear();
  gMachineLines.clear();
}

bool BuildAndRunAlone(TBindings& environment, CStringView text) {
  // The null client stands in because the caller learns only whether the build succeeded.
  IDE::Client& client = *Vantor::Detail::NullInstance<IDE::Client>::instance;
  Reference<File::FileSystem> files = File::FileSystem::Create(true);
  Reference<File::ResourcePool> pool = File::ResourcePool::Create("Alone", *files);
  Reference<Detail::TextFile> file = new (Heap{}) Detail::TextFile();
  file->GetValue() = ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(text.GetData()),
                                                          static_cast<unsigned int>(text.GetSize()));
  // No locator is attached to this file system, so the text is put into the pool directly, under
  // the path that Compile asks for.
  pool->InsertToken(L"main.txt", 1, Detail::SourceFileType(), *file);
  Reference<Compiler> compiler = Compiler::Create(*pool);
  Executable& program = compiler->Compile(L"main.txt", environment, client);
  if (!program) return false;
  // The executable belongs to the compiler, which stays alive until this function returns; the
  // context is released at the end of this statement.
  program.CreateContext()->Run();
  return true;
}

}  // namespace Vantor::VM::Testing
