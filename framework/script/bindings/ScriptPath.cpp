/*
 * Resolves a path named by a script against the folder of its main file; Reach finds that file in
 * the running context and leaves the decision to ReachFrom, where an empty result from the disk
 * lookup means refusal and is logged.
 */
#include "framework/script/bindings/ScriptPath.h"

#include "framework/core/UTF8.h"
#include "framework/core/file/DiskPath.h"
#include "framework/core/file/Path.h"
#include "framework/script/Executable.h"
#include "framework/script/Log.h"
#include "framework/system/DebugPrint.h"

namespace Vantor::FileVM {

WString ReachFrom(WStringView script, WStringView path) {
  if (script.Empty() || script[0] != L'/') return WString(path);
  const auto parts = File::SplitFilename(script);
  WString reached = File::ResolveOnDiskInside(parts.Get<0>(), path);
  if (!reached.Empty()) return reached;
  CString said;
  EncodeUTF8(parts.Get<1>(), said);
  said.Append(CStringView(kOutsideFolder));
  CString given;
  EncodeUTF8(path, given);
  said.Append(given.GetView());
  Debug::Detail::Print(VM::log, Debug::kLogFailure, said.GetView());
  return WString();
}

WString Reach(const VM::Context& context, WStringView path) {
  // Source 0 counts as the main file; with no sources the empty view makes ReachFrom return path
  // unchanged.
  const Array<WString>& sources = context.GetExecutable().GetSourcePaths();
  return ReachFrom(sources.Empty() ? WStringView() : sources[0].GetView(), path);
}

}  // namespace Vantor::FileVM
