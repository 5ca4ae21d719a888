#pragma once

#include "framework/system/AudioPlugin.h"
#include "instrument/app/Instance.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

// An instance played as a host plays it, for the tests that listen to what a
// loaded loop sounds like.

namespace Kerf::Testing {

/// The left channel of frames rendered in blocks of 64, key down at velocity
/// 127 at the first frame and up at frame held (a multiple of 64) when that
/// is within them; else up after them, and releaseBlocks blocks more, unheard.
inline std::vector<float> RenderNote(Plexa::Instance& instance, unsigned char key, unsigned int held,
                                     unsigned int frames, unsigned int releaseBlocks) {
  using HostEvents = Vantor::System::AudioPlugin::EventBuffer;
  constexpr unsigned int kBlock = 64;
  instance.OnSetSampleRate(44100.0f);
  instance.OnSetIO(2, 2);
  instance.OnSetBufferSize(kBlock);
  instance.GetNetwork().Refresh();
  std::vector<float> silence(kBlock), left(kBlock), right(kBlock), played;
  const float* inputs[2] = {silence.data(), silence.data()};
  float* outputs[2] = {left.data(), right.data()};
  const std::uint64_t note = HostEvents::MakeMidiEvent(0, 0, 0x90, key, 127);
  const std::uint64_t release = HostEvents::MakeMidiEvent(0, 0, 0x80, key, 0);
  for (unsigned int done = 0; done < frames; done += kBlock) {
    HostEvents in, out;
    in.events = done == 0 ? &note : &release;
    in.count = done == 0 || done == held ? 1 : 0;
    instance.OnProcess(kBlock, in, out, inputs, outputs);
    played.insert(played.end(), left.begin(), left.end());
  }
  if (held < frames) return played;
  HostEvents in, out;
  in.events = &release;
  in.count = 1;
  for (unsigned int i = 0; i < releaseBlocks; ++i) {
    instance.OnProcess(kBlock, in, out, inputs, outputs);
    in.count = 0;
  }
  return played;
}

/// The left channel of frames rendered in blocks of 64 with key held from
/// the first frame; then the release and releaseBlocks blocks more, unheard.
inline std::vector<float> RenderHeldKey(Plexa::Instance& instance, unsigned char key, unsigned int frames,
                                        unsigned int releaseBlocks = 1) {
  return RenderNote(instance, key, frames, frames, releaseBlocks);
}

/// The normalised correlation of count samples of a and b; 0 when either is silent.
inline double Correlation(const float* a, const float* b, std::size_t count) {
  double ab = 0.0, aa = 0.0, bb = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    ab += double(a[i]) * b[i];
    aa += double(a[i]) * a[i];
    bb += double(b[i]) * b[i];
  }
  return aa > 0.0 && bb > 0.0 ? ab / std::sqrt(aa * bb) : 0.0;
}

}  // namespace Kerf::Testing
