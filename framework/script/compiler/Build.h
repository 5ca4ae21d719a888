#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/ide/client/Client.h"
#include "framework/script/Budget.h"
#include "framework/script/Context.h"
#include "framework/script/TBindings.h"
#include "framework/script/compiler/Compiler.h"

namespace Vantor::VM {

/// The tuple instance type over types ("Tuple" of the global namespace).
const Detail::Type* InstantiateTuple(TBindings& bindings, TBindings::TypeList types);

namespace Detail {

/// Compiles path, makes a context of the result with client stored in it,
/// runs the program's initialisation and returns the context; when the
/// program did not build, the script library's null context (the error is
/// published then). An initialisation that aborts publishes its run-time
/// error. The initialisation runs under budgets.firstRun, and the context
/// keeps budgets.call for its calls (Budget.h). type does not enter the
/// build.
Reference<Context> BuildAndRunImpl(WStringView path, Compiler& compiler, TBindings& bindings, const Type& type,
                                   IDE::Client& client, const Budgets& budgets = Budgets());

/// Logs "path:line:column: stage: message", line and column counted from 1
/// (without the column when the position has none), and attaches the error
/// record {path, line, stage, message} to the pool's entry of the source
/// file at path, under the file system's lock; a path the pool holds no
/// source for changes nothing more and leaves both texts.
void PublishError(File::ResourcePool& pool, WStringView path, Source position, CString&& stage, CString&& message);

/// The same for an error that knows its line only.
void PublishError(File::ResourcePool& pool, WStringView path, unsigned int line, CString&& stage,
                  CString&& message);

/// A program's handler that is not there: message as a "bind" error placed
/// at the start of the file at path (line 0), which has no place of it.
void PublishBindError(File::ResourcePool& pool, WStringView path, CString&& message);

/// How a message names its place: "path:line:column" from 1, or
/// "path:line" when position has no column.
CString DescribePosition(WStringView path, Source position);

/// Publishes the error of context's aborted run ("runtime" and its
/// message, at its line) for the source file it happened in: the log and
/// the IDE show it as they show a compile error. Nothing without one. Call
/// on the main thread after a run or call that aborted.
void PublishRunError(File::ResourcePool& pool, Context& context);

/// Where a context built here holds its IDE client.
Address ClientAddress() noexcept;

}  // namespace Detail
}  // namespace Vantor::VM
