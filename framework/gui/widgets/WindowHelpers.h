#pragma once

#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/gui/widgets/Window.h"
#include "framework/system/KeyCode.h"

// Helpers that act on a top-level window: hot keys on its root and the
// full-screen switch. Main thread only.

namespace Vantor::GLX {

/// Runs callback whenever the window gets a key-down of code, whatever
/// modifiers are held, before any view sees the press: a view that takes it
/// does not keep it from the hot key. The press goes on as if the hot key
/// were not there. The two flags are kept with the hot key and do not
/// restrict it. Stored on the window's root under key.
void SetHotKey(Window& window, Key32 key, System::KeyCode code, FnOfType<void()> callback, bool a, bool b);
void ClearHotKey(Window& window, Key32 key);
/// Full screen from windowed and windowed from full screen.
void ToggleFullScreen(Window& window);

namespace Detail {

/// The window's hot keys of code, run by the window as a press arrives.
void RunHotKeys(Window& window, System::KeyCode code);

/// Forwards the messages of id that reach from to to, then up to's
/// ancestors, as if to had emitted them; set on from under id.
void BeginForwarding(GLX::Object& from, GLX::Object& to, Key32 id);

}  // namespace Detail

}  // namespace Vantor::GLX
