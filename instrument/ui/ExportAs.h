#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Function.h"
#include "instrument/engine/Module.h"

namespace Plexa {

/// Writes the module to the chosen path; true when the file was written.
using SaveFunction = Vantor::FnOfType<bool(Vantor::WStringView path)>;

/// The save dialog titled title for files of extension, proposing the
/// module's own file, or, for a module without one, with another extension
/// or in factory content, its name (else its label) in its preset folder,
/// which is made on disk first. The chosen path goes to save; returns it
/// when save wrote it, else (cancelled, failed) an empty path. Main thread.
Vantor::WString ExportAs(Engine::Module& module, Vantor::WStringView title, Vantor::WStringView extension,
                         const SaveFunction& save);

}  // namespace Plexa
