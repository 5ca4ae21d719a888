#pragma once

#include <atomic>

namespace Vantor::System {

/// Ends the application from any thread or call depth: the main loop ends
/// once the call it is in returns, and the application terminates. Where no
/// application runs (a plug-in build, whose host owns the loop) it does
/// nothing.
void Quit() noexcept;

using QuitFunction = void (*)() noexcept;

/// What Quit calls: the standalone application sets it when it launches;
/// until then, and in the plug-ins always, it is null and Quit does nothing.
extern std::atomic<QuitFunction> gQuitFunction;

}  // namespace Vantor::System
