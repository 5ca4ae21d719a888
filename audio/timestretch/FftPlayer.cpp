#include "audio/timestretch/FftPlayer.h"

#include "audio/timestretch/FftAnalysis.h"
#include "audio/timestretch/NullPlayer.h"
#include "audio/timestretch/Properties.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Chrona {

namespace {

/// Grains of N samples overlap N / 512 at a time at the shortest hop, four to a record.
constexpr std::uint32_t kPointsPerRecord = 512;

bool IsFinitePositive(float value) { return value > 0.0f && std::isfinite(value); }

void InitGrainRecord(FftPlayer::GrainRecord& record, std::uint32_t points) {
  record.samples = DSP::FFT::Buffer(4 * points + 2);
  std::fill_n(record.samples.GetData(), record.samples.GetSize(), DSP::FFT::Complex(0.0f, 0.0f));
  for (int lane = 0; lane < 4; ++lane) {
    record.laneOffsets[lane] = lane * static_cast<std::int32_t>(points);
    record.laneMasks[lane] = static_cast<std::int32_t>(4 * points - 1);
    record.laneLimits[lane] = static_cast<float>(points);
  }
}

}  // namespace

FftPlayer::FftPlayer(const Library& library, bool stride4)
    : fft(&library.sharedPlan), binTable(library.binTable), flags(stride4 ? kStride4 : 0) {
  const std::uint32_t points = fft->size;
  for (unsigned int channel = 0; channel < 2; ++channel) {
    synthPhases[channel] = Vantor::Array<float>(points);
    storedResetRows[channel] = Vantor::Array<std::uint16_t>(points / 8);
    grainStore[channel] = Vantor::Array<GrainRecord>(points / kPointsPerRecord);
    for (GrainRecord& record : grainStore[channel]) InitGrainRecord(record, points);
  }
  frameCache.work = Vantor::Array<float>(2 * points);
  for (auto& slot : frameCache.slots) {
    slot.bins = DSP::FFT::Buffer(2 * points);
    std::fill_n(slot.bins.GetData(), slot.bins.GetSize(), DSP::FFT::Complex(0.0f, 0.0f));
  }
  // The lane choice divides by the records in use, so a player positioned
  // before its host's first choice must already have some.
  ChooseHopSize(0);
}

FftPlayer::~FftPlayer() = default;

void FftPlayer::ClearSample() {
  analysis = Vantor::Reference<const Analysis>();
  regionStart = 0.0;
  regionLength = 1.0;
  flags &= static_cast<std::uint8_t>(~kHasAnalysis);
  EmptyFrameCache();
}

void FftPlayer::SetSample(const Analysis& bound, double start, double length) {
  // The cache is keyed by frame index alone: frames of the old analysis must not play.
  EmptyFrameCache();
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

void FftPlayer::EmptyFrameCache() {
  for (auto& slot : frameCache.slots) slot.frame = kNoFrame;
}

void FftPlayer::SetParameter(Vantor::Key32 key, DataType type, const void* value) {
  const unsigned int pair = key.GetValue();
  if (type == kFloat32) {
    const float v = *static_cast<const float*>(value);
    if (pair == kSampleRateKey.GetValue()) SetSampleRate(v);
    if (pair == kPitchKey.GetValue()) SetPitch(v);
    if (pair == kSpeedKey.GetValue()) SetSpeed(static_cast<double>(outputRatio * v));
    if (pair == kNormalisedSpeedKey.GetValue()) SetSpeed(static_cast<double>(NormalisedSpeed(v) * outputRatio));
    if (pair == kAmpKey.GetValue()) amp = v;
    if (pair == kPanKey.GetValue()) SetPan(v);
  } else if (type == kFloat64 && pair == kSpeedKey.GetValue()) {
    SetSpeed(static_cast<double>(outputRatio) * *static_cast<const double*>(value));
  } else if (type == kInt32 && pair == kHopSizeKey.GetValue()) {
    const std::int32_t choice = *static_cast<const std::int32_t*>(value);
    // The tables have three rows; anything else would read past them.
    if (choice >= -1 && choice <= 1) ChooseHopSize(choice);
  }
}

// A rate of zero or a pitch at or below zero would never end a frame step.
void FftPlayer::SetSampleRate(float rate) {
  const float ratio = 44100.0f / rate;
  if (!IsFinitePositive(rate) || !IsFinitePositive(ratio)) return;
  outputRatio = ratio;
  pitch = ratio;
  speed = static_cast<double>(ratio);
}

void FftPlayer::SetPitch(float ratio) {
  const float step = outputRatio * ratio;
  if (!IsFinitePositive(ratio) || !IsFinitePositive(step)) return;
  pitch = step;
  flags = static_cast<std::uint8_t>(ratio <= 1.1f ? flags & ~kCubic : flags | kCubic);
  outputHop = static_cast<float>(grainHop) / pitch;
}

void FftPlayer::SetSpeed(double value) {
  if (std::isfinite(value)) speed = value;
}

// 2 to the 4 b |b| with b = 2v - 1: a whole power of two times a cubic for the fraction.
float FftPlayer::NormalisedSpeed(float v) {
  const float b = 2.0f * v - 1.0f;
  const float e = 4.0f * b * std::fabs(b);
  // No number in gives none out, which SetSpeed ignores; cast to an int it would be undefined.
  if (!std::isfinite(e)) return std::numeric_limits<float>::quiet_NaN();
  const float whole = std::nearbyint(e);
  const float f = e - whole;
  const float fraction = ((0.056f * f + 0.242f) * f + 0.693f) * f + 1.0f;
  // ldexp is exact; out of the float range it gives infinity or zero, not a wrapped exponent.
  return std::ldexp(1.0f, static_cast<int>(std::clamp(whole, -1000.0f, 1000.0f))) * fraction;
}

void FftPlayer::SetPan(float v) {
  constexpr float kThird = 0.33333334f;
  panLeft = (kThird - v * kThird) * (v + 3.0f);
  panRight = (v * kThird + kThird) * (3.0f - v);
}

void FftPlayer::ChooseHopSize(int choice) {
  const unsigned int row = static_cast<unsigned int>(choice + 1);
  const std::uint32_t points = fft->size;
  grainHop = kHopSizes[row];
  preRoll = kPreRolls[row];
  normGain = 1.0f / (static_cast<float>((points / 2) / grainHop) * static_cast<float>(points)) * kGainCorrection[row];
  for (unsigned int channel = 0; channel < 2; ++channel)
    grainBanks[channel] = GrainBank{grainStore[channel].GetData(), (points / grainHop) / 4};
}

void FftPlayer::OnGetProperty2(Vantor::Address address, void* out) {
  if (out != nullptr && address == Vantor::Address::Of<float>(kOutputHopKey)) *static_cast<float*>(out) = outputHop;
}

double FftPlayer::GetPosition(const Player& player) noexcept {
  const auto& self = static_cast<const FftPlayer&>(player);
  return (self.position - self.regionStart) / static_cast<const FftAnalysis&>(*self.analysis).rateRatio;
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
  return new (Vantor::Heap{}) FftPlayer(library, stride4);
}

}  // namespace Chrona
