// libFuzzer target: one input read as a stored sampler state (presets and
// host sessions come from anywhere): its first byte picks the chunk version
// (the current one, the two older ones, another), the rest is the chunk. The
// readers must stay inside the input, and whatever a chunk leaves must be a
// state that reads back as itself: encoded, decoded and encoded again, the
// same bytes. Each input ends with the refreshes that free the groups the
// decodes discarded, as the network's re-connects do; without them the
// discarded groups piled up until the run ran out of memory.

#include "audio/sampler/EngineDecoder.h"
#include "audio/sampler/fuzz/SamplerFuzzing.h"
#include "framework/core/Encoder.h"
#include "framework/core/fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t kVersions[4] = {Sampler::Class::kChunkVersion, Sampler::Engine::Decoder::kVersion2004,
                                        Sampler::Engine::Decoder::kVersion2000, 0x1000000u};
/// A map holds the groups it plays; a map and then a group go only at the
/// refresh after the one that replaced them.
constexpr int kRefreshesToFree = 3;

Vantor::Array<unsigned char> Encode(Sampler::Engine& engine, std::uint32_t& version) {
  Vantor::Array<unsigned char> state;
  Vantor::Data::Encoder encoder(state);
  version = engine.OnEncodeChunk(encoder);
  return state;
}

/// What the network's re-connects do between blocks, with no block played.
void Refresh(Sampler::ComponentImpl& component) {
  for (int i = 0; i < kRefreshesToFree; ++i) {
    Plexa::Engine::iComponent::ProcessFn function = nullptr;
    Vantor::Reference<Vantor::Object> map;
    component.OnRefresh(function, map);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Sampler::Fuzzing::Rig world;
  if (size == 0) return 0;
  Sampler::Engine& engine = *world.target;
  // A copy of exactly the chunk on the heap, so the sanitizer sees any read past it.
  const std::vector<unsigned char> bytes(data + 1, data + size);
  Vantor::Data::Decoder chunk(bytes.data(), bytes.data() + bytes.size());
  Vantor::WString error;
  engine.OnDecodeChunk(kVersions[data[0] & 3], chunk, true, error);

  std::uint32_t version = 0;
  const Vantor::Array<unsigned char> first = Encode(engine, version);
  Vantor::Data::Decoder again(first.GetView());
  Vantor::Fuzz::Check(engine.OnDecodeChunk(version, again, true, error), "a written state reads back");
  std::uint32_t secondVersion = 0;
  const Vantor::Array<unsigned char> second = Encode(engine, secondVersion);
  Vantor::Fuzz::Check(secondVersion == version && second == first.GetView(), "decode, encode, decode: the same state");
  Refresh(engine.GetComponent());
  return 0;
}
