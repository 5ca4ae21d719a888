/*
 * Builds a script, runs its initialisation and reports what went wrong in either step.
 * BuildAndRunImpl goes from compiler to executable to context, and the context carries the client
 * and the budgets. Errors of binding and of running end in the PublishError that takes a Source,
 * which writes a log line first and then hands a record to the pool's entry of the source file.
 * The lookup of that entry and the hand-over share one file system lock.
 */
#include "framework/script/compiler/Build.h"

#include "framework/core/Conversions.h"
#include "framework/core/TypeIndex.h"
#include "framework/script/Error.h"
#include "framework/script/Library.h"
#include "framework/script/Log.h"
#include "framework/script/compiler/TextFile.h"
#include "framework/system/DebugPrint.h"

namespace Vantor::VM {

const Detail::Type* InstantiateTuple(TBindings& bindings, TBindings::TypeList types) {
  return bindings.InstantiateTemplateType(TBindings::Name{kGlobal, Key32("Tuple")}, types);
}

namespace Detail {

Address ClientAddress() noexcept { return Address(RunTimeTypeIndex<IDE::Client>::value, Key32()); }

Reference<Context> BuildAndRunImpl(WStringView path, Compiler& compiler, TBindings& bindings, const Type&,
                                   IDE::Client& client, const Budgets& budgets) {
  Executable& executable = compiler.Compile(path, bindings, client);
  Reference<Context> context = executable.CreateContext();
  Reference<Object> held(client);
  // Stored before Run, so the initialisation already finds the client at its address.
  context->OnStoreObject(ClientAddress(), held);
  context->SetBudget(budgets.firstRun);
  context->Run();
  context->SetBudget(budgets.call);
  PublishRunError(compiler.GetResourcePool(), *context);
  // Tested after the run; on a failed build the new context is dropped for the library's null
  // context.
  if (executable) return context;
  return Reference<Context>(AquireLibrary().GetNullContext());
}

CString DescribePosition(WStringView path, Source position) {
  CString said = ToCString(path);
  said.Append(CStringView(":"));
  said.Append(ToCString(position.line + 1u).GetView());
  if (position.column != Source::kNoColumn) {
    said.Append(CStringView(":"));
    said.Append(ToCString(position.column + 1u).GetView());
  }
  return said;
}

void PublishError(File::ResourcePool& pool, WStringView path, Source position, CString&& stage, CString&& message) {
  // The script's own failure, also for a user with no IDE open.
  CString said = DescribePosition(path, position);
  said.Append(CStringView(": "));
  said.Append(stage.GetView());
  said.Append(CStringView(": "));
  said.Append(message.GetView());
  // The log line is complete before the lookup, because the record below moves stage and message
  // away.
  Debug::Detail::Print(log, Debug::kLogFailure, said.GetView());
  const File::FileSystem::Lock lock(pool.GetFileSystem());
  File::ResourcePool::Token* token = pool.Query(lock, SourceFileType(), path);
  if (!token) return;
  Reference<IDE::ErrorRecord> record =
      new (Heap{}) IDE::ErrorRecord(WString(path), position.line, std::move(stage), std::move(message));
  (*token->object)(TextFile::kSetError, *record);
}

void PublishError(File::ResourcePool& pool, WStringView path, unsigned int line, CString&& stage,
                  CString&& message) {
  Source position;
  // Clamped, since a plain cast would wrap: 70000 would become 4464 instead of 65535.
  position.line = static_cast<unsigned short>(line > 0xFFFF ? 0xFFFF : line);
  PublishError(pool, path, position, std::move(stage), std::move(message));
}

void PublishBindError(File::ResourcePool& pool, WStringView path, CString&& message) {
  PublishError(pool, path, Source{0, 0, 0}, CString("bind"), std::move(message));
}

void PublishRunError(File::ResourcePool& pool, Context& context) {
  Object* stored = context.GetError();
  if (!stored || !stored->IsA<Error>()) return;
  const Error& error = static_cast<const Error&>(*stored);
  const Array<WString>& paths = context.GetExecutable().GetSourcePaths();
  const unsigned int file = error.GetSource().file;
  if (file >= paths.GetSize()) return;
  // Fresh strings are made because PublishError takes its texts over, while the error stays stored
  // in the context.
  PublishError(pool, paths[file].GetView(), error.GetSource(), CString(error.GetStage()),
               CString(error.GetMessage()));
}

}  // namespace Detail
}  // namespace Vantor::VM
