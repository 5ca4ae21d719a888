#pragma once

#include <atomic>
#include <cstdint>

namespace Nodal::Detail {

/// The process-wide note-id counter that every producer of notes draws from
/// (host inputs, the sampler's note queue), so a note's trigger and release
/// carry one id no other held note has. Atomic, because the audio threads of
/// several instances draw at once.
inline std::atomic<std::uint16_t> g_packetid{0};

/// The next note id: the counter advances by one modulo 32768 and the id is
/// that value with bit 15 set, so ids run 0x8001 ... 0xFFFF, 0x8000, 0x8001
/// ... (audio thread: lock-free).
inline std::uint16_t NewPacketId() noexcept {
  const auto drawn = static_cast<std::uint16_t>(g_packetid.fetch_add(1, std::memory_order_relaxed) + 1);
  return static_cast<std::uint16_t>((drawn & 0x7FFFu) | 0x8000u);
}

}  // namespace Nodal::Detail
