#pragma once

namespace Quarry {
class Database;
}

namespace Kerf {

/// The name of the documentation writer's text file of Kerf's script
/// names: "Kerf-doc.txt" in the caches folder.
inline constexpr const char* kScriptDocumentationName = "Kerf";

/// Documents every name a script of Kerf's sees into database: a program's,
/// then a processor's, then a view's (a name is written once, in the first
/// context that has it). Main thread.
void DocumentScripts(Quarry::Database& database);

}  // namespace Kerf
