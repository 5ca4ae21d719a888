#pragma once

#include "framework/core/Array.h"
#include "framework/script/Context.h"

// The one rule for every path a script names: a processor or a view its
// program sets, a file it opens, writes, copies, lists or deletes. The path
// is taken from the folder of the script's main file (an absolute path as it
// stands), resolved on the disk (links followed, "." and ".." applied), and
// used only when it leads to that folder or inside it; otherwise it is
// refused and the log says so, naming the path as the script gave it:
//
//   program.txt: path outside the script's folder: ../secret.txt
//
// A script whose main file is not on the disk (run from memory, without an
// absolute path) is held to no folder: its paths are used as given.

namespace Vantor::FileVM {

/// The start of the refusal's text after the script's file name.
inline constexpr char kOutsideFolder[] = ": path outside the script's folder: ";

/// Where path, named by the script whose main file is at script, leads
/// under the rule; empty, the refusal logged on VM::log, when it leads out.
WString ReachFrom(WStringView script, WStringView path);
/// ReachFrom for the code context runs: from its executable's main file.
WString Reach(const VM::Context& context, WStringView path);

}  // namespace Vantor::FileVM
