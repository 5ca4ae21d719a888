#pragma once

#include "framework/script/TBindings.h"

namespace Vantor::GLXVM {

/// Makes the GUI toolkit visible to scripts in the namespace "GLX": its
/// constants, the value types "Point", "Size", "Rect" and "Margin" with their
/// boxes, Array<Float32>, "Style", the GUI "Object" with its methods
/// (BindObject), the placement, query and transition functions, the
/// message handlers and desktop listeners (BindEvents), "ViewPort",
/// and "CreateLayout", "CreateObject" (widgets by kind) and "Init". Call it with the GUI library acquired (the
/// types take its null objects as their null values), after the core and
/// data bindings; binding another environment shares one library object.
/// Main thread.
void Bind(VM::TBindings& environment);

/// Registers the GUI "Object" in nameSpace, its navigation and iterator, its
/// callback setters and its methods; "Point", "Size", "Rect", "Style" and
/// "Dynamic" must be registered before (a missing one raises a "Bind"
/// error). Scripts that create an "Object" get a GLXVM::Object. Returns the type.
const VM::Detail::Type* BindObject(VM::TBindings& environment, Key32 nameSpace);

}  // namespace Vantor::GLXVM
