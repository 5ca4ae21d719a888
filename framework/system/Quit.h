#pragma once

#include <atomic>

namespace Vantor::System {

/// Ends the application from any thread or call depth: the main loop ends
/// once the call it is in returns, and the application terminates. Where no
/// application runs (a plug-in build, whose host owns the loop) it does
/// nothing.
void Quit() noexcept;

/// Whether the user asked the application to quit (a SIGINT, SIGTERM or
/// SIGHUP of the standalone application) and its main loop has not taken
/// the request yet: code that keeps the main thread busy looks, and
/// returns. False where no application runs. Main thread; it may make a
/// system call.
bool IsQuitPending() noexcept;

using QuitFunction = void (*)() noexcept;
using QuitPendingFunction = bool (*)() noexcept;

/// What Quit calls: the standalone application sets it when it launches;
/// until then, and in the plug-ins always, it is null and Quit does nothing.
extern std::atomic<QuitFunction> gQuitFunction;
/// What IsQuitPending asks, set with gQuitFunction; null: never pending.
extern std::atomic<QuitPendingFunction> gQuitPendingFunction;

}  // namespace Vantor::System
