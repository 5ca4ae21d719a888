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
  const std::lock_guard<std::mutex> writers(mWriters);
  const unsigned int limit = IsRelease(event) ? kBankSize : kBankSize - kReleaseReserve;
  std::uint32_t state = mWrite.load(std::memory_order_acquire);
  for (;;) {
    const std::uint32_t count = state & ~kBankBit;
    if (count >= limit) {
      mDropped.fetch_add(1, std::memory_order_relaxed);
      return false;
    }
    mBanks[state >> 31][count] = event;
    // A failure means the audio thread took the bank: state now names the
    // other one and the store above sits past what the taker counted.
    if (mWrite.compare_exchange_weak(state, state + 1, std::memory_order_release, std::memory_order_acquire))
      return true;
  }
}

ArrayViewOfType<const std::uint64_t> EventBanks::Take() noexcept {
  // Only this thread changes the bank bit, so the next state is known before
  // the exchange; writers change only the count.
  const std::uint32_t bank = mWrite.load(std::memory_order_relaxed) & kBankBit;
  const std::uint32_t taken = mWrite.exchange(bank ^ kBankBit, std::memory_order_acq_rel);
  return {mBanks[taken >> 31], taken & ~kBankBit};
}

}  // namespace Vantor::System
