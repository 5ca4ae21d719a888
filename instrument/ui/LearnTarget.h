#pragma once

#include "audio/network/Integral32.h"

#include <cstdint>

namespace Plexa {

/// The parameter an assignment editor waits to learn a MIDI controller for, named by its value cell, which no
/// other parameter shares; null while none learns. The editor sets it, and every control compares the change
/// count once a frame, so that the control of that parameter shows it is waiting. Main thread.
class LearnTarget {
 public:
  static void Set(const DSP::Integral32* cell) noexcept;
  static const DSP::Integral32* Get() noexcept;
  /// Counts every change of the target.
  static std::uint32_t GetChangeCount() noexcept;
};

}  // namespace Plexa
