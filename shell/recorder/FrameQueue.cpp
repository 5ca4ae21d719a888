/*
 * Carries captured frames from the capturing thread to the recording task through a ring of slots.
 * The producer owns the write count and the consumer the read count; each publishes its count only
 * after it is done with the slot, which hands the slot to the other side. A separate event count
 * lets the consumer sleep without missing a frame or a wake.
 */
#include "shell/recorder/FrameQueue.h"

namespace ORV {

// Width and height are in points, so density counts twice: 800 x 600 at density 2 and 3 bytes a
// pixel is 5,760,000. An unknown format, a size that is not positive or a count above 32 bits
// gives 0.
unsigned int FrameByteCount(const Vantor::System::BitmapInfo& info) noexcept {
  const unsigned int format = static_cast<unsigned int>(info.format);
  if (format >= sizeof(Vantor::System::kBPP) || info.width <= 0 || info.height <= 0 || info.density <= 0) return 0;
  const auto density = static_cast<unsigned long long>(info.density);
  const unsigned long long count = density * density * static_cast<unsigned long long>(info.width) *
                                   static_cast<unsigned long long>(info.height) * Vantor::System::kBPP[format];
  return count > 0xFFFFFFFFull ? 0u : static_cast<unsigned int>(count);
}

namespace {

/// The low 16 bits of x truncated toward zero; beyond the 64-bit range, 0.
std::int16_t LowBits(float x) noexcept {
  // Written so that NaN fails the test as well. Within the range 70000.9 becomes 70000 and then
  // 4464, its low 16 bits.
  if (!(x > -9.2e18f && x < 9.2e18f)) return 0;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<long long>(x)));
}

}  // namespace

MouseState MakeMouseState(unsigned int cursor, float x, float y) noexcept { return {cursor, LowBits(x), LowBits(y)}; }

void FrameQueue::CopyHeader(const QueuedFrame& from, QueuedFrame& to) noexcept {
  to.time = from.time;
  to.info = from.info;
  to.mouse = from.mouse;
}

void FrameQueue::Init(const QueuedFrame& element) {
  // Dropping what is unread first makes the loop go through all the slots, wherever the counters
  // stand.
  mReadCount.store(mWriteCount.load(std::memory_order_relaxed), std::memory_order_relaxed);
  while (mWriteCount.load(std::memory_order_relaxed) - mReadCount.load(std::memory_order_relaxed) < kSlots) {
    QueuedFrame& slot = mSlots[mWriteCount.load(std::memory_order_relaxed) % kSlots];
    // A buffer of exactly the element's size, never shared with another slot.
    Vantor::Array<unsigned char> buffer;
    buffer.Reserve(element.pixels.GetSize());
    buffer.Append(element.pixels.GetView());
    CopyHeader(element, slot);
    slot.pixels = std::move(buffer);
    mWriteCount.fetch_add(1, std::memory_order_seq_cst);
  }
  mReadCount.store(mWriteCount.load(std::memory_order_relaxed), std::memory_order_release);
}

bool FrameQueue::Put(QueuedFrame& frame) noexcept {
  const std::uint32_t write = mWriteCount.load(std::memory_order_relaxed);
  // Unsigned subtraction stays right across the wrap: a write count of 2 and a read count of
  // 0xFFFFFFFE make 4 unread. The acquire pairs with the release in Take, so the consumer's
  // exchange is over before the slot is written again.
  if (write - mReadCount.load(std::memory_order_acquire) >= kSlots) return false;
  QueuedFrame& slot = mSlots[write % kSlots];
  CopyHeader(frame, slot);
  slot.pixels.Swap(frame.pixels);
  mWriteCount.fetch_add(1, std::memory_order_seq_cst);
  Wake();
  return true;
}

void FrameQueue::Wake() noexcept {
  mEvents.fetch_add(1, std::memory_order_release);
  mEvents.notify_one();
}

bool FrameQueue::Take(QueuedFrame& frame) noexcept {
  const std::uint32_t read = mReadCount.load(std::memory_order_relaxed);
  if (read == mWriteCount.load(std::memory_order_acquire)) return false;
  QueuedFrame& slot = mSlots[read % kSlots];
  CopyHeader(slot, frame);
  slot.pixels.Swap(frame.pixels);
  mReadCount.store(read + 1, std::memory_order_release);
  return true;
}

void FrameQueue::SetCountsForTesting(std::uint32_t count) noexcept {
  mWriteCount.store(count, std::memory_order_release);
  mReadCount.store(count, std::memory_order_release);
}

}  // namespace ORV
