#pragma once

#include "framework/core/Array.h"
#include "framework/system/BitmapInfo.h"

#include <atomic>
#include <cstdint>

namespace ORV {

/// The mouse as a frame saw it: the cursor shape and the pointer in window
/// points, truncated toward zero and cut to their low 16 bits.
struct MouseState {
  std::uint32_t cursor = 0;
  std::int16_t x = 0;
  std::int16_t y = 0;

  bool operator==(const MouseState&) const = default;
};
static_assert(sizeof(MouseState) == 8);

/// The state of cursor at window point (x, y).
MouseState MakeMouseState(unsigned int cursor, float x, float y) noexcept;

/// One captured frame: its time in seconds since recording began, the
/// description of its pixels (a capture may change size while frames wait),
/// its pixels and the mouse.
struct QueuedFrame {
  double time = 0.0;
  Vantor::System::BitmapInfo info{};
  Vantor::Array<unsigned char> pixels;
  MouseState mouse{};
};

/// The byte count of a capture described by info.
unsigned int FrameByteCount(const Vantor::System::BitmapInfo& info) noexcept;

/// A lock-free ring of 256 frames between one producer and one consumer.
/// Frames change hands by exchanging pixel arrays, so once every slot holds
/// a buffer of the capture's size, nothing is allocated while recording.
/// The counters only ever count up, wrapping at 2^32.
///
/// The consumer sleeps while there is nothing to take: it notes the event
/// count, takes what there is, and waits for the count to move, which every
/// Put and every Wake does. Neither side takes a lock.
class FrameQueue {
 public:
  static constexpr unsigned int kSlots = 256;

  /// Fills every slot with a buffer of its own copied from element's pixels
  /// and leaves nothing unread. No producer or consumer may run meanwhile.
  void Init(const QueuedFrame& element);

  /// The producer: false, touching nothing, when 256 frames are unread.
  /// Otherwise the slot takes frame's time, description and mouse, and
  /// frame's pixel array in exchange for the slot's.
  bool Put(QueuedFrame& frame) noexcept;
  /// The consumer: false when nothing is unread; otherwise the oldest frame
  /// goes into frame, whose pixel array stays behind in the slot.
  bool Take(QueuedFrame& frame) noexcept;

  /// Puts and wakes so far; the consumer reads it before it takes frames.
  std::uint32_t GetEvents() const noexcept { return mEvents.load(std::memory_order_acquire); }
  /// The consumer: sleeps until the event count is no longer seen.
  void WaitForEvent(std::uint32_t seen) const noexcept { mEvents.wait(seen, std::memory_order_acquire); }
  /// Ends the consumer's wait without a frame, so it looks at its stage.
  void Wake() noexcept;

  unsigned int GetUnread() const noexcept {
    return mWriteCount.load(std::memory_order_acquire) - mReadCount.load(std::memory_order_acquire);
  }
  std::uint32_t GetWriteCount() const noexcept { return mWriteCount.load(std::memory_order_acquire); }
  std::uint32_t GetReadCount() const noexcept { return mReadCount.load(std::memory_order_acquire); }
  const QueuedFrame& GetSlot(unsigned int index) const noexcept { return mSlots[index % kSlots]; }
  /// Moves both counters to count, the ring empty; for tests of the wrap.
  void SetCountsForTesting(std::uint32_t count) noexcept;

 private:
  static void CopyHeader(const QueuedFrame& from, QueuedFrame& to) noexcept;

  QueuedFrame mSlots[kSlots];
  std::atomic<std::uint32_t> mWriteCount{0};
  std::atomic<std::uint32_t> mReadCount{0};
  std::atomic<std::uint32_t> mEvents{0};
};

}  // namespace ORV
