#pragma once

#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/gui/library/Object.h"

namespace Vantor::GLX {

/// Stores on object, as its delegate under id, a function that runs only
/// for messages with that id and answers for them; others pass. Delegates
/// run in ascending key order, so the key decides where it runs among them.
/// Replaces a delegate stored under id before.
void SetEventHandler(Object& object, Key32 id, const Object::Delegate& handler);
/// The same with a function of no arguments; the message counts as taken.
void SetEventHandlerVoid(Object& object, Key32 id, const FnOfType<void()>& handler);

}  // namespace Vantor::GLX
