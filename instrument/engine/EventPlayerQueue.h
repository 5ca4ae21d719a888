#pragma once

#include "audio/network/Event.h"

#include <atomic>
#include <cstdint>

namespace Plexa::Engine {

/// An event with the player position it was taken at.
struct TimedControlEvent {
  std::uint32_t tick = 0;
  Nodal::ControlEvent event = Nodal::ControlEvent::Make(Nodal::kEventTypeNull, 0, 0, 0, 0.0f);
};

/// A 16-slot ring between one writer thread and one reader thread. Its read
/// count belongs to the ring, so a reader that takes over (the player's new
/// process data after a flag change) continues where the last one stopped.
/// A full ring refuses the new event: nothing unread is ever overwritten.
class EventPlayerRing {
 public:
  static constexpr unsigned int kSlots = 16;

  /// Writer: slot first, then the count. False, storing nothing, when full.
  bool Push(const TimedControlEvent& entry) noexcept {
    const std::uint32_t written = mWritten.load(std::memory_order_relaxed);
    if (written - mRead.load(std::memory_order_acquire) >= kSlots) return false;
    mSlots[written % kSlots] = entry;
    mWritten.store(written + 1, std::memory_order_release);
    return true;
  }
  /// Reader: the oldest unread entry into entry; false when none.
  bool Pop(TimedControlEvent& entry) noexcept {
    const std::uint32_t read = mRead.load(std::memory_order_relaxed);
    if (read == mWritten.load(std::memory_order_acquire)) return false;
    entry = mSlots[read % kSlots];
    mRead.store(read + 1, std::memory_order_release);
    return true;
  }
  /// Entries written and not yet read (either side).
  unsigned int GetUnread() const noexcept {
    return mWritten.load(std::memory_order_acquire) - mRead.load(std::memory_order_acquire);
  }
  std::uint32_t GetWriteCount() const noexcept { return mWritten.load(std::memory_order_acquire); }
  std::uint32_t GetReadCount() const noexcept { return mRead.load(std::memory_order_acquire); }
  /// The entry written as number count (the writer's view of unread slots).
  const TimedControlEvent& At(std::uint32_t count) const noexcept { return mSlots[count % kSlots]; }

 private:
  TimedControlEvent mSlots[kSlots];
  std::atomic<std::uint32_t> mWritten{0};
  std::atomic<std::uint32_t> mRead{0};
};

/// The notes the main thread hands to the player's next block. Every queued
/// note-on keeps one slot free for a note-off, so a queued note can always
/// be released: a note-on is refused unless it leaves room for its own
/// off and for those of the note-ons waiting before it.
class EventPlayerNoteQueue : public EventPlayerRing {
 public:
  /// Main thread. False when the event was refused (the queue is full).
  bool Queue(const Nodal::ControlEvent& event) noexcept {
    // The reader only moves forward: what it takes meanwhile only frees room.
    const std::uint32_t first = GetReadCount(), end = GetWriteCount();
    const unsigned int reserved = OpenNoteOns(first, end);
    const unsigned int free = kSlots - (end - first);
    if (event.type == Nodal::kEventTypeControlTrigger) {
      if (free < reserved + 2) return false;
    } else if (!(IsRelease(event.type) && Closes(first, end, event.number)) && free < reserved + 1) {
      return false;
    }
    return Push({0, event});
  }

 private:
  static bool IsRelease(std::uint8_t type) noexcept { return type == Nodal::kEventTypeControlRelease; }
  /// Whether a waiting note-on of note has no waiting note-off after it.
  bool Closes(std::uint32_t first, std::uint32_t end, std::uint16_t note) const noexcept {
    bool open = false;
    for (std::uint32_t i = first; i != end; ++i) {
      const Nodal::ControlEvent& event = At(i).event;
      if (event.number != note) continue;
      if (event.type == Nodal::kEventTypeControlTrigger) open = true;
      if (IsRelease(event.type)) open = false;
    }
    return open;
  }
  /// The waiting note-ons whose note-off is not waiting yet.
  unsigned int OpenNoteOns(std::uint32_t first, std::uint32_t end) const noexcept {
    unsigned int open = 0;
    for (std::uint32_t i = first; i != end; ++i) {
      const Nodal::ControlEvent& event = At(i).event;
      if (event.type == Nodal::kEventTypeControlTrigger) {
        bool closed = false;
        for (std::uint32_t j = i + 1; j != end && !closed; ++j)
          closed = IsRelease(At(j).event.type) && At(j).event.number == event.number;
        open += closed ? 0 : 1;
      }
    }
    return open;
  }
};

}  // namespace Plexa::Engine
