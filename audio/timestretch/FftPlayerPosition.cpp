#include "audio/timestretch/FftPlayerRender.h"

#include <algorithm>

namespace Chrona {

// The newest of preRoll frame steps ends at the requested position; each
// earlier grain is moved on as if it had been playing since its step, so the
// next block starts with the grains overlapping as in steady play.
template <bool Loop, bool TwoChannel>
void FftPlayer::SetPosition(Player& player, double at) noexcept {
  auto& self = static_cast<FftPlayer&>(player);
  const auto& bound = static_cast<const FftAnalysis&>(*self.analysis);
  // The analysis decides, not the instance: a stereo analysis's second
  // channel forgets its history even under a one-channel member.
  for (unsigned int channel = 0; channel < (bound.sample.stereo ? 2u : 1u); ++channel)
    std::fill(self.storedResetRows[channel].begin(), self.storedResetRows[channel].end(), kNoReset);
  self.storedFullReset = kNoReset;
  float remaining = static_cast<float>(self.preRoll - 1) * self.outputHop;
  self.position = bound.rateRatio * at + self.regionStart - static_cast<double>(remaining) * self.speed;
  self.beforeEnd = true;
  if (self.preRoll == 0) {
    self.countdown = self.outputHop;
    return;
  }
  remaining = remaining + self.outputHop;
  for (std::uint32_t step = 0; step < self.preRoll; ++step) {
    const std::uint32_t counter = self.frameCounter;
    Render::FrameStep<Loop, TwoChannel>(self);
    remaining = remaining - self.outputHop;
    for (unsigned int channel = 0; channel < (TwoChannel ? 2u : 1u); ++channel) {
      const GrainBank& bank = self.grainBanks[channel];
      const std::uint32_t grain = counter % (4 * bank.count);
      GrainRecord& record = bank.records[grain / 4];
      record.lanePositions[grain % 4] += record.laneSteps[grain % 4] * remaining;
    }
    Render::Advance<Loop>(self, self.speed * static_cast<double>(self.outputHop));
  }
  self.countdown = static_cast<double>(self.outputHop);
}

template void FftPlayer::SetPosition<false, false>(Player&, double) noexcept;
template void FftPlayer::SetPosition<true, false>(Player&, double) noexcept;
template void FftPlayer::SetPosition<false, true>(Player&, double) noexcept;
template void FftPlayer::SetPosition<true, true>(Player&, double) noexcept;

}  // namespace Chrona
