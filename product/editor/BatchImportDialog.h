#pragma once

#include "framework/gui/library/Object.h"
#include "framework/gui/tree/Object.h"
#include "product/engine/BatchImport.h"

// Where the batch import starts: the shell's wizard with a new import page.
// Main thread only.

namespace Kerf {

class Engine;

/// The wizard over parent's window (not modal), titled "Import REX" or
/// "Import RMX" by kind, showing a new import page for engine, animated.
void ShowBatchImportDialog(Vantor::GLX::Object& parent, Engine& engine, BatchImport kind);

/// ShowBatchImportDialog over the nearest main view above page (the page
/// itself when it lies in none): what the editor's "Batch Import" items run.
void ShowBatchImportOnMainView(Vantor::GLX::Object& page, Engine& engine, BatchImport kind);

}  // namespace Kerf
