/*
 * Hands debug text to one process-wide handler, exchanged atomically.
 */
#include "framework/system/primitives/DebugHooks.h"

namespace Vantor::System {

namespace {
DebugHandler gDebugHandler = nullptr;
}

void DebugLog(const char* text) noexcept {
  // The pointer is loaded once, so a handler removed meanwhile cannot make this a null call.
  if (DebugHandler handler = __atomic_load_n(&gDebugHandler, __ATOMIC_ACQUIRE)) handler(text);
}

void DebugPause() noexcept {}

void DebugBreak(const char* text) noexcept { DebugLog(text); }

DebugHandler SetDebugHandler(DebugHandler handler) noexcept {
  return __atomic_exchange_n(&gDebugHandler, handler, __ATOMIC_ACQ_REL);
}

}  // namespace Vantor::System
