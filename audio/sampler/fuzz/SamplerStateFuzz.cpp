// libFuzzer target: one input read as a stored sampler state (presets and
// host sessions come from anywhere): its first byte picks the chunk version
// (the current one, the two older ones, another), the rest is the chunk. The
// readers must stay inside the input, and what a chunk cut short leaves must
// still encode and decode again.

#include "audio/sampler/EngineDecoder.h"
#include "audio/sampler/fuzz/SamplerFuzzing.h"
#include "framework/core/Encoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t kVersions[4] = {Sampler::Class::kChunkVersion, Sampler::Engine::Decoder::kVersion2004,
                                        Sampler::Engine::Decoder::kVersion2000, 0x1000000u};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Sampler::Fuzzing::Rig world;
  if (size == 0) return 0;
  // A copy of exactly the chunk on the heap, so the sanitizer sees any read past it.
  const std::vector<unsigned char> bytes(data + 1, data + size);
  Vantor::Data::Decoder chunk(bytes.data(), bytes.data() + bytes.size());
  Vantor::WString error;
  world.target->OnDecodeChunk(kVersions[data[0] & 3], chunk, true, error);

  Vantor::Array<unsigned char> state;
  Vantor::Data::Encoder encoder(state);
  const std::uint32_t version = world.target->OnEncodeChunk(encoder);
  Vantor::Data::Decoder again(state.GetView());
  if (!world.target->OnDecodeChunk(version, again, true, error)) __builtin_trap();
  return 0;
}
