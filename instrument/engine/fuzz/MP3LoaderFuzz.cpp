// libFuzzer target: one input loaded as an MP3 file (user files, downloaded
// loops). The loader must stay inside the input and give either nothing or
// a stereo sample at an MPEG-1 rate of finite values, no longer than the
// input's frames hold, whatever its gapless fields claim (GaplessInfo.h);
// loading the same bytes twice gives the same sample.

#include "framework/core/file/MemoryReader.h"
#include "framework/core/fuzz/FuzzCheck.h"
#include "instrument/engine/SampleLoaders.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

/// Samples per channel of an MPEG-1 Layer III frame.
constexpr unsigned int kFrameLength = 1152;
/// Bytes of the smallest MPEG-1 Layer III frame: a free-format one may hold
/// no more than its header and a mono frame's side information.
constexpr std::size_t kSmallestFrame = 4 + 17;

struct Loaded {
  bool loaded = false;
  float rate = 0.0f;
  unsigned int channels = 0;
  unsigned int frames = 0;
  std::vector<float> samples;
};

Loaded Load(const std::vector<unsigned char>& bytes) {
  Loaded out;
  DSP::Sample sample(Vantor::WString(), 1.0f, 1, 1);
  Vantor::File::InStream stream =
      Vantor::File::ReadMemory({bytes.data(), static_cast<unsigned int>(bytes.size())});
  out.loaded = Plexa::Engine::LoadMP3(stream, sample);
  if (!out.loaded) return out;
  out.rate = sample.GetRate();
  out.channels = sample.GetChannels();
  out.frames = sample.GetFrames();
  for (unsigned int c = 0; c < out.channels; ++c)
    out.samples.insert(out.samples.end(), sample.GetPlane(c), sample.GetPlane(c) + out.frames);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the input on the heap, so the sanitizer sees any read past it.
  const std::vector<unsigned char> bytes(data, data + size);
  const Loaded first = Load(bytes);
  if (!first.loaded) return 0;
  Vantor::Fuzz::Check(first.channels == 2, "a loaded MP3 is stereo");
  Vantor::Fuzz::Check(first.rate == 32000.0f || first.rate == 44100.0f || first.rate == 48000.0f,
                      "at the rate of an MPEG-1 frame");
  Vantor::Fuzz::Check(first.frames <= (size / kSmallestFrame + 1) * kFrameLength, "no more than the frames hold");
  for (const float value : first.samples) Vantor::Fuzz::Check(std::isfinite(value), "of finite samples");
  const Loaded second = Load(bytes);
  Vantor::Fuzz::Check(second.rate == first.rate && second.frames == first.frames &&
                          std::memcmp(second.samples.data(), first.samples.data(), first.samples.size() * 4) == 0,
                      "the same bytes load as the same sample");
  return 0;
}
