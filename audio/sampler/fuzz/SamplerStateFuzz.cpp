// libFuzzer target: one input read as a stored sampler state (presets and
// host sessions come from anywhere): its first byte picks the chunk version
// (the current one, the two older ones, another), the rest is the chunk. The
// readers must stay inside the input, and what a chunk cut short leaves must
// still encode and decode again.

#include "audio/dsp/Library.h"
#include "audio/dsp/Sample.h"
#include "audio/network/DocumentNetwork.h"
#include "audio/network/Library.h"
#include "audio/sampler/Class.h"
#include "audio/sampler/Engine.h"
#include "audio/sampler/Global.h"
#include "audio/sampler/Group.h"
#include "audio/sampler/Map.h"
#include "audio/sampler/EngineDecoder.h"
#include "audio/sampler/Zone.h"
#include "framework/core/Encoder.h"
#include "framework/core/Allocator.h"
#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/ResourcePool.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using Vantor::Reference;

void Configure(Sampler::Config& config) {
  config.groupName = L"Slice";
  config.maxVoices = 8;
  config.hasXyPad = 1;
  config.modEnvCount = 3;
  config.lfoCount = 3;
}

Sampler::Class& FuzzClass() {
  static Sampler::Class kind(1, L"Fuzz", Vantor::Key32("Fuzz"), 1, L"fuz", &Configure);
  return kind;
}

class NoMap final : public Sampler::Map {
 public:
  explicit NoMap(Sampler::Component& component) : Map(component, 0) {}
  bool CheckOwnership(const DSP::Sample*) const override { return false; }
};

class Target final : public Sampler::Engine {
 public:
  explicit Target(Nodal::Network& network) : Engine(network, FuzzClass()) {}
  Sampler::Map& OnCreateMap() override { return *new (Vantor::Heap{}) NoMap(GetComponent()); }
  Nodal::Core::Access& Edit() { return GetAccess(); }
};

/// The libraries and a network with one attached engine.
struct World {
  World() {
    target = new (Vantor::Heap{}) Target(*network);
    target->Attach(network->GetRoot().GetAccess(target->Edit()));
  }

  Reference<Vantor::Object> files{&Vantor::File::AquireLibrary(Vantor::AquireLibrary())};
  Reference<Vantor::File::FileSystem> fileSystem = Vantor::File::FileSystem::Create(true);
  Reference<Vantor::File::ResourcePool> pool =
      Vantor::File::ResourcePool::Create(Vantor::CStringView("Fuzz"), *fileSystem);
  Reference<Vantor::Object> samples = DSP::AquireLibrary(*pool, &DSP::Sample::Create);
  Reference<Nodal::Library> library{&Nodal::AquireLibrary(*pool)};
  Reference<Nodal::Network, false> network{new (Vantor::Heap{}) Nodal::Network(*pool)};
  Target* target = nullptr;
};

constexpr std::uint32_t kVersions[4] = {Sampler::Class::kChunkVersion, Sampler::Engine::Decoder::kVersion2004,
                                        Sampler::Engine::Decoder::kVersion2000, 0x1000000u};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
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
