#pragma once

#include <cstdint>

namespace Quarry {

/// The record store's process-wide session. It does not exist in this
/// program yet: nothing is awake and nobody is signed in to it.
class Session {
 public:
  /// Whether the session exists.
  static bool IsAwake() noexcept;
  /// The user the session signed in, 0 for nobody.
  static std::uint32_t GetUserID() noexcept;
};

}  // namespace Quarry
