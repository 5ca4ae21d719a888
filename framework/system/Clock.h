#pragma once

#include <cstdint>

namespace Vantor::System {

/// Wall-clock seconds since 1970.
std::int64_t GetTime() noexcept;

}  // namespace Vantor::System
