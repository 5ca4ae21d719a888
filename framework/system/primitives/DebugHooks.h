#pragma once

// Hooks to a debugger console and break. Without a debugger attached they do
// nothing: the text is discarded. A debug handler (a test, a developer build)
// can be installed to see the text.

namespace Vantor::System {

using DebugHandler = void (*)(const char* text);

void DebugLog(const char* text) noexcept;
void DebugPause() noexcept;
void DebugBreak(const char* text) noexcept;

/// Routes DebugLog and DebugBreak text to handler (null discards it again);
/// returns the handler that was installed before.
DebugHandler SetDebugHandler(DebugHandler handler) noexcept;

}  // namespace Vantor::System
