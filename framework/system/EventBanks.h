#pragma once

#include "framework/core/ArrayView.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace Vantor::System {

/// The two banks of 128 event words through which writer threads (MIDI input,
/// a plug-in host's parameter thread) hand events to the audio thread. Writers
/// fill one bank while the client reads the other; at the start of each block
/// the audio thread takes the bank written so far (Take) and writers go on in
/// the other one.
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

  /// Stores event for the next block; false when it was dropped. Any thread
  /// but the audio thread. Writers are serialised among themselves; the audio
  /// thread never waits for them.
  bool Write(std::uint64_t event) noexcept;

  /// The events written since the last call, oldest first, valid until the
  /// next call; writers continue in the other bank. Audio thread, once per
  /// block: no lock, no allocation.
  ArrayViewOfType<const std::uint64_t> Take() noexcept;

  /// Events dropped since construction.
  unsigned int GetDroppedCount() const noexcept { return mDropped.load(std::memory_order_relaxed); }

  /// True for the events that end sounds, which may use the reserved slots:
  /// MIDI note-off, note-on with velocity 0, damper release, all sound off
  /// and all notes off.
  static bool IsRelease(std::uint64_t event) noexcept;

 private:
  /// In the write word: the bank writers fill; below it, its event count.
  static constexpr std::uint32_t kBankBit = 0x80000000u;

  std::uint64_t mBanks[2][kBankSize] = {};
  /// Writers move the count forward only after their event is stored, and
  /// only if the audio thread has not taken the bank meanwhile (compare and
  /// exchange); the audio thread swaps banks with one exchange. So a taken
  /// bank holds exactly the events counted, and a late store lands in a slot
  /// nobody reads.
  std::atomic<std::uint32_t> mWrite{0};
  std::atomic<std::uint32_t> mDropped{0};
  std::mutex mWriters;
};

}  // namespace Vantor::System
