#pragma once

#include "framework/system/DebugNamespace.h"
#include "framework/system/Profiler.h"

namespace Chrona {

/// The time-stretch library's debug namespace, "Chrona".
extern Vantor::Debug::Namespace log;

/// The debug clock in milliseconds, which the library's timing lines use;
/// the debug library switches it on the main thread, so it is read atomically.
inline double DebugClock() noexcept {
  return __atomic_load_n(&Vantor::Debug::Detail::GetHighResTime, __ATOMIC_RELAXED)();
}

}  // namespace Chrona
