#include "audio/timestretch/FftPlayer.h"

#include "audio/timestretch/FftAnalysis.h"
#include "audio/timestretch/NullPlayer.h"
#include "audio/timestretch/Properties.h"

#include <cmath>

namespace Chrona {

namespace {

/// Grains of N samples overlap N / 512 at a time at the shortest hop, four to a record.
constexpr std::uint32_t kPointsPerRecord = 512;

void InitGrainRecord(FftPlayer::GrainRecord& record, std::uint32_t points) {
  record.samples = Vantor::Array<DSP::FFT::Complex>(4 * points + 2);
  for (int lane = 0; lane < 4; ++lane) {
    record.laneOffsets[lane] = lane * static_cast<std::int32_t>(points);
    record.laneMasks[lane] = static_cast<std::int32_t>(4 * points - 1);
    record.laneLimits[lane] = static_cast<float>(points);
  }
}

}  // namespace

FftPlayer::FftPlayer(const Plan& plan, bool stride4) : fft(&plan), flags(stride4 ? kStride4 : 0) {
  const std::uint32_t points = plan.size;
  for (unsigned int channel = 0; channel < 2; ++channel) {
    synthPhases[channel] = Vantor::Array<float>(points);
    storedResetRows[channel] = Vantor::Array<std::uint16_t>(points / 8);
    grainStore[channel] = Vantor::Array<GrainRecord>(points / kPointsPerRecord);
    for (GrainRecord& record : grainStore[channel]) InitGrainRecord(record, points);
  }
  frameCache.work = Vantor::Array<float>(2 * points);
  for (auto& slot : frameCache.slots) slot.bins = Vantor::Array<DSP::FFT::Complex>(2 * points);
}

FftPlayer::~FftPlayer() = default;

void FftPlayer::ClearSample() {
  analysis = Vantor::Reference<const Analysis>();
  regionStart = 0.0;
  regionLength = 1.0;
  flags &= static_cast<std::uint8_t>(~kHasAnalysis);
}

void FftPlayer::SetSample(const Analysis& bound, double start, double length) {
  if (!bound.IsA<FftAnalysis>()) {
    analysis = Vantor::Reference<const Analysis>();
    flags &= static_cast<std::uint8_t>(~kHasAnalysis);
    return;
  }
  // Retained before the old one goes, so binding the same analysis again is safe.
  analysis = Vantor::Reference<const Analysis>(bound);
  const auto& fftAnalysis = static_cast<const FftAnalysis&>(bound);
  regionStart = std::floor(start * fftAnalysis.rateRatio);
  regionLength = std::floor(length * fftAnalysis.rateRatio);
  flags = static_cast<std::uint8_t>((flags & (kCubic | kStride4)) | kHasAnalysis | (fftAnalysis.loop ? kLoop : 0) |
                                    (fftAnalysis.sample.stereo ? kTwoChannel : 0));
  for (const GrainBank& bank : grainBanks)
    for (unsigned int i = 0; i < bank.count; ++i)
      for (float& lane : bank.records[i].lanePositions) lane = kParked;
}

// No parameter is taken yet: each arrives with the render that reads it.
void FftPlayer::SetParameter(Vantor::Key32, DataType, const void*) {}

// Only the silent entry points exist so far, so every state binds them at its stride.
void FftPlayer::Bind(Bindings& bindings) {
  bindings.SetPosition = &NullPlayer::SetPosition;
  bindings.GetPosition = &NullPlayer::GetPosition;
  if (flags & kStride4) {
    bindings.RenderMono = &NullRenderMono<true>;
    bindings.RenderStereo = &NullRenderStereo<true>;
  } else {
    bindings.RenderMono = &NullRenderMono<false>;
    bindings.RenderStereo = &NullRenderStereo<false>;
  }
}

template <bool Stride4>
bool FftPlayer::NullRenderMono(Player&, unsigned int count, float* out) noexcept {
  constexpr unsigned int kStride = Stride4 ? 4 : 1;
  for (unsigned int i = 0; i < count; ++i) out[i * kStride] = 0.0f;
  return false;
}

template <bool Stride4>
bool FftPlayer::NullRenderStereo(Player&, unsigned int count, float* left, float* right) noexcept {
  constexpr unsigned int kStride = Stride4 ? 8 : 1;
  for (unsigned int i = 0; i < count; ++i) {
    left[i * kStride] = 0.0f;
    right[i * kStride] = 0.0f;
  }
  return false;
}

template bool FftPlayer::NullRenderMono<false>(Player&, unsigned int, float*) noexcept;
template bool FftPlayer::NullRenderMono<true>(Player&, unsigned int, float*) noexcept;
template bool FftPlayer::NullRenderStereo<false>(Player&, unsigned int, float*, float*) noexcept;
template bool FftPlayer::NullRenderStereo<true>(Player&, unsigned int, float*, float*) noexcept;

Player* Player::Create(const Properties& properties) {
  Library& library = Detail::UseLibrary();
  const bool stride4 = Detail::ReadProperty(properties, Detail::kPlayerStride) == 4;
  return new (Vantor::Heap{}) FftPlayer(library.sharedPlan, stride4);
}

}  // namespace Chrona
