#pragma once

namespace Vantor::System::Linux {

/// Keeps every module the process has loaded, the GL driver and what GLX
/// loaded with it among them, until the process ends. GLX unloads them when
/// the last display that used it closes, as the platform's connection does
/// at the application's end: Mesa's software driver then loses 128 bytes,
/// and the thread-local storage of the unloaded modules is left behind in a
/// state the leak check of an instrumented build crashes on.
void PinLoadedModules() noexcept;

}  // namespace Vantor::System::Linux
