#pragma once

#include <cstdint>

namespace Vantor::System {

/// Wall-clock seconds since 1970.
std::int64_t GetTime() noexcept;

/// Milliseconds of a steady high-resolution clock since an arbitrary origin;
/// callable from any thread.
double GetHighResTime() noexcept;

}  // namespace Vantor::System
