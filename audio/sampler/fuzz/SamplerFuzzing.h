/*
 * Constructing a Rig brings up the file, sample and node libraries and then a network, and its
 * constructor puts one Target engine on that network and attaches it to the root. Input then
 * reaches the sampler through the rig's target, either its component or its chunk decoder.
 */
#pragma once

// What the sampler's fuzz targets share: a small sampler class, a product
// engine that plays nothing, and the libraries a network needs.

#include "audio/dsp/Library.h"
#include "audio/dsp/Sample.h"
#include "audio/network/DocumentNetwork.h"
#include "audio/network/Library.h"
#include "audio/sampler/Class.h"
#include "audio/sampler/Engine.h"
#include "audio/sampler/Map.h"
#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/ResourcePool.h"

namespace Sampler::Fuzzing {

using Vantor::Reference;

inline void Configure(Sampler::Config& config) {
  config.groupName = L"Slice";
  config.maxVoices = 8;
  config.hasXyPad = 1;
  config.modEnvCount = 3;
  config.lfoCount = 3;
}

inline Sampler::Class& FuzzClass() {
  // Built on the first call and shared by every Target after it, so all engines see the same
  // configuration.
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
  // Rig passes this access to the network's root when it attaches the engine.
  Nodal::Core::Access& Edit() { return GetAccess(); }
};

/// The libraries and a network with one attached engine.
struct Rig {
  Rig() {
    target = new (Vantor::Heap{}) Target(*network);
    target->Attach(network->GetRoot().GetAccess(target->Edit()));
  }

  // Declaration order matters from here down: the pool dereferences the file system, and the
  // libraries and the network take the pool. Destruction runs in reverse, so the network reference
  // goes before what it was built on.
  Reference<Vantor::Object> files{&Vantor::File::AquireLibrary(Vantor::AquireLibrary())};
  Reference<Vantor::File::FileSystem> fileSystem = Vantor::File::FileSystem::Create(true);
  Reference<Vantor::File::ResourcePool> pool =
      Vantor::File::ResourcePool::Create(Vantor::CStringView("Fuzz"), *fileSystem);
  Reference<Vantor::Object> samples = DSP::AquireLibrary(*pool, &DSP::Sample::Create);
  Reference<Nodal::Library> library{&Nodal::AquireLibrary(*pool)};
  Reference<Nodal::Network, false> network{new (Vantor::Heap{}) Nodal::Network(*pool)};
  // A plain pointer, set in the constructor body once the network exists; Rig does not delete it.
  Target* target = nullptr;
};

}  // namespace Sampler::Fuzzing
