#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"

// The user's script: a program file named by the environment's KERF_SCRIPT,
// run by one script component on every slice engine the product makes.

namespace Kerf {
class Engine;
}
namespace Plexa::Engine {
class VantorVM;
}

namespace Kerf::Editor {

/// The environment variable that names the program file.
inline constexpr const char* kScriptVariable = "KERF_SCRIPT";

/// The program's absolute path (symbolic links resolved); empty when the
/// variable is unset or empty, or names no file.
Vantor::WString GetScriptProgram();
/// What the terminal tells a user whose variable names no file: "script
/// not found: " and the name; empty otherwise.
Vantor::CString GetScriptProblem();
/// The folder that holds path, ending in "/"; empty for a path without one.
Vantor::WString FolderOf(Vantor::WStringView path);
/// With a program, gives engine its script host and enables its script
/// component outside the undo history: in the application at the next tick
/// of the main timer, unless a session decoded into the engine brought it
/// before (its program then runs once, not once more for a component the
/// restore replaced), in a plug-in at once; nothing without one.
void AttachScript(Engine& engine);
/// The engine's script component, or null.
Plexa::Engine::VantorVM* GetScript(Engine& engine);

}  // namespace Kerf::Editor
