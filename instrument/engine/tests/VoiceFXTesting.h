#pragma once

#include "instrument/engine/voicefx/VoiceFX.h"

#include "framework/system/tests/VecReference.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <new>
#include <random>
#include <vector>

namespace Plexa::Engine::VoiceFX::Testing {

namespace Reference = Vantor::Vec::Testing;

/// An effect built in memory of its own as the voice-effect processor builds
/// it, called through the callbacks its constructor filled.
template <class T>
class Built {
 public:
  explicit Built(float rate = 44100.0f, unsigned int options = 0) {
    Nodal::VoiceFX::Map::Construct<T>(mMemory, rate, options, callbacks);
  }
  ~Built() { Nodal::VoiceFX::Map::Destruct<T>(mMemory); }
  Built(const Built&) = delete;
  Built& operator=(const Built&) = delete;

  T& operator*() noexcept { return *std::launder(reinterpret_cast<T*>(mMemory)); }
  T* operator->() noexcept { return &**this; }

  /// Update with the slot's two values, the lanes' modulation and pitch.
  void Update(float value0, float value1, V4 modulation0 = V4{}, V4 pitch = V4{}, V4 modulation1 = V4{}) {
    const float values[2] = {value0, value1};
    const V4 modulation[2] = {modulation0, modulation1};
    callbacks.Update(mMemory, pitch, values, modulation);
  }
  void InitVoice(std::uint32_t lane) { callbacks.InitVoice(mMemory, lane); }
  void Mono(std::vector<V4>& samples) {
    callbacks.ProcessMono(mMemory, samples.data(), static_cast<unsigned int>(samples.size()));
  }
  void Stereo(std::vector<StereoV4>& samples) {
    callbacks.ProcessStereo(mMemory, samples.data(), static_cast<unsigned int>(samples.size()));
  }

  Callbacks callbacks = Callbacks::kDefault;

 private:
  alignas(16) unsigned char mMemory[sizeof(T)];
};

inline V4 Lanes(float a, float b, float c, float d) { return V4{a, b, c, d}; }

/// Whether every lane of a has the bits of the float expected gives for it.
template <class Expected>
::testing::AssertionResult SameBits(V4 a, Expected expected) {
  for (unsigned int lane = 0; lane < 4; ++lane) {
    const float want = expected(lane);
    if (std::bit_cast<unsigned int>(a[lane]) != std::bit_cast<unsigned int>(want))
      return ::testing::AssertionFailure() << "lane " << lane << ": " << a[lane] << " instead of " << want;
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult SameBits(V4 a, V4 b) {
  return SameBits(a, [&](unsigned int lane) { return b[lane]; });
}

/// count samples of noise in [-amplitude, amplitude], different per lane.
inline std::vector<V4> Noise(unsigned int count, float amplitude = 1.0f, unsigned int seed = 7) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<float> uniform(-amplitude, amplitude);
  std::vector<V4> samples(count);
  for (V4& sample : samples)
    sample = V4{uniform(generator), uniform(generator), uniform(generator), uniform(generator)};
  return samples;
}

/// Left and right noise of different seeds.
inline std::vector<StereoV4> StereoNoise(unsigned int count, float amplitude = 1.0f) {
  const std::vector<V4> left = Noise(count, amplitude, 11);
  const std::vector<V4> right = Noise(count, amplitude, 13);
  std::vector<StereoV4> samples(count);
  for (unsigned int i = 0; i < count; ++i) samples[i] = {left[i], right[i]};
  return samples;
}

}  // namespace Plexa::Engine::VoiceFX::Testing
