#include "framework/system/EventBanks.h"

#include "framework/system/AudioPlugin.h"

namespace Vantor::System {

namespace {

constexpr unsigned int kDamper = 64;
constexpr unsigned int kAllSoundOff = 120;
constexpr unsigned int kAllNotesOff = 123;

}  // namespace

bool EventBanks::IsRelease(std::uint64_t event) noexcept {
  using EventBuffer = AudioPlugin::EventBuffer;
  if (EventBuffer::IsParameter(event)) return false;
  const std::uint32_t bytes = EventBuffer::GetMidiBytes(event);
  const unsigned int kind = bytes & 0xF0u;
  const unsigned int first = (bytes >> 8) & 0xFFu;
  const unsigned int second = (bytes >> 16) & 0xFFu;
  switch (kind) {
    case 0x80:
      return true;
    case 0x90:
      return second == 0;
    case 0xB0:
      return (first == kDamper && second < 64) || first == kAllSoundOff || first == kAllNotesOff;
    default:
      return false;
  }
}

bool EventBanks::Write(std::uint64_t event) noexcept {
  const unsigned int limit = IsRelease(event) ? kBankSize : kBankSize - kReleaseReserve;
  std::uint32_t state = mWrite.load(std::memory_order_acquire);
  do {
    if ((state & ~kBankBit) >= limit) {
      mDropped.fetch_add(1, std::memory_order_relaxed);
      return false;
    }
  } while (!mWrite.compare_exchange_weak(state, state + 1, std::memory_order_acquire, std::memory_order_acquire));
  // The slot is this writer's alone; the taker waits for its stored count.
  const unsigned int bank = state >> 31;
  mBanks[bank][state & ~kBankBit] = event;
  mStored[bank].fetch_add(1, std::memory_order_release);
  return true;
}

unsigned int EventBanks::CountTaken(const std::uint64_t* events, unsigned int count, unsigned int used) noexcept {
  unsigned int taken = 0;
  for (unsigned int i = 0; i < count; ++i)
    if (used + taken < (IsRelease(events[i]) ? kBankSize : kBankSize - kReleaseReserve)) ++taken;
  return taken;
}

unsigned int EventBanks::WriteBlock(const std::uint64_t* events, unsigned int count) noexcept {
  std::uint32_t state = mWrite.load(std::memory_order_acquire);
  unsigned int taken = 0;
  do {
    taken = CountTaken(events, count, state & ~kBankBit);
  } while (taken != 0 &&
           !mWrite.compare_exchange_weak(state, state + taken, std::memory_order_acquire, std::memory_order_acquire));
  if (taken != count) mDropped.fetch_add(count - taken, std::memory_order_relaxed);
  if (taken == 0) return 0;
  // The slots from state on are this writer's; the same rule as CountTaken picks the events that fill them.
  const unsigned int bank = state >> 31;
  const unsigned int first = state & ~kBankBit;
  unsigned int stored = 0;
  for (unsigned int i = 0; i < count && stored < taken; ++i)
    if (first + stored < (IsRelease(events[i]) ? kBankSize : kBankSize - kReleaseReserve))
      mBanks[bank][first + stored++] = events[i];
  mStored[bank].fetch_add(taken, std::memory_order_release);
  return taken;
}

ArrayViewOfType<const std::uint64_t> EventBanks::Take() noexcept {
  std::uint32_t state = mWrite.load(std::memory_order_acquire);
  // Only this thread changes the bank bit; the other bank is the one handed
  // out last time, complete when it was taken, so no writer counts in it.
  const std::uint32_t bank = state & kBankBit;
  const unsigned int index = bank >> 31;
  mStored[index ^ 1].store(0, std::memory_order_relaxed);
  // Each round ends or sees writers get further, which a full bank bounds.
  for (;;) {
    const std::uint32_t count = state & ~kBankBit;
    if (mStored[index].load(std::memory_order_acquire) != count) {
      const std::uint32_t now = mWrite.load(std::memory_order_acquire);
      // The same slots taken and not all stored: a writer is filling one.
      if (now == state) return {};
      state = now;
      continue;
    }
    // A failure means a writer took a slot meanwhile: check again.
    if (mWrite.compare_exchange_weak(state, bank ^ kBankBit, std::memory_order_acq_rel, std::memory_order_acquire))
      return {mBanks[index], count};
  }
}

}  // namespace Vantor::System
