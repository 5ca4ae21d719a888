#pragma once

#include "framework/core/ArrayView.h"

#include <atomic>
#include <cstdint>

namespace Vantor::System {

/// The two banks of 128 event words through which writers (MIDI input, a
/// plug-in host's parameter thread, a plug-in host's event call on the audio
/// thread itself) hand events to the audio thread. Writers fill one bank
/// while the client reads the other; at the start of each block the audio
/// thread takes the bank written so far (Take) and writers go on in the other
/// one. Nobody takes a lock or waits: writers and the taker meet in
/// compare-exchanges only.
///
/// A bank never wraps: once it is full, further events of that block are
/// dropped and counted. The last kReleaseReserve slots take only events that
/// end sounds (note-offs and the like), so a flood of notes cannot leave a
/// note hanging because its note-off found no room.
class EventBanks {
 public:
  static constexpr unsigned int kBankSize = 128;
  static constexpr unsigned int kReleaseReserve = 16;

  EventBanks() = default;
  EventBanks(const EventBanks&) = delete;
  EventBanks& operator=(const EventBanks&) = delete;

  /// Stores event for the next block; false when it was dropped. Any thread,
  /// the audio thread too: no lock, no allocation, no system call.
  bool Write(std::uint64_t event) noexcept;
  /// Stores count events, oldest first, exactly as that many Writes would,
  /// with one exchange for all of them instead of two per event: the events
  /// a host hands over in one call. Returns how many were stored. Any
  /// thread, as Write.
  unsigned int WriteBlock(const std::uint64_t* events, unsigned int count) noexcept;

  /// The events written since the last call, oldest first, valid until the
  /// next call; writers continue in the other bank. While a writer on
  /// another thread is between taking its slot and filling it, the bank
  /// stays with the writers and the block gets no events: they come with the
  /// next one, late but whole. Audio thread, once per block: no lock, no
  /// allocation.
  ArrayViewOfType<const std::uint64_t> Take() noexcept;

  /// Events dropped since construction.
  unsigned int GetDroppedCount() const noexcept { return mDropped.load(std::memory_order_relaxed); }

  /// True for the events that end sounds, which may use the reserved slots:
  /// MIDI note-off, note-on with velocity 0, damper release, all sound off
  /// and all notes off.
  static bool IsRelease(std::uint64_t event) noexcept;

 private:
  /// How many of events the bank takes after used stored ones.
  static unsigned int CountTaken(const std::uint64_t* events, unsigned int count, unsigned int used) noexcept;

  /// In the write word: the bank writers fill; below it, its event count.
  static constexpr std::uint32_t kBankBit = 0x80000000u;

  std::uint64_t mBanks[2][kBankSize] = {};
  /// A writer first takes its slot by moving the count forward (compare and
  /// exchange), so no two writers share one, then stores its event and
  /// counts it in its bank's stored count. The taker swaps banks only when
  /// every slot taken is stored and nobody took another meanwhile (compare
  /// and exchange from the state it checked), so a taken bank is complete
  /// and no writer touches it until it is handed back.
  std::atomic<std::uint32_t> mWrite{0};
  std::atomic<std::uint32_t> mStored[2] = {0, 0};
  std::atomic<std::uint32_t> mDropped{0};
};

}  // namespace Vantor::System
