#pragma once

#include "framework/core/ObjectClass.h"

namespace Kerf::Editor {

/// The slice editor page, which drives the slice engine; built with the GUI.
class Editor;

/// The editor page's run-time class record: "Kerf::Editor" and its key.
/// Its parent is the object root until the framework's editor-page base
/// class exists. Defined once, so every unit that includes this sees the
/// same record, its type index taken at start-up.
extern const Vantor::ObjectClass kObjectType;

}  // namespace Kerf::Editor
