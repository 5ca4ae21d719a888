#pragma once

#include "audio/network/Network.h"
#include "audio/sampler/Class.h"
#include "audio/sampler/Engine.h"
#include "audio/sampler/Map.h"
#include "framework/core/Object.h"

namespace Sampler::Testing {

/// A map that owns every sample and plays nothing.
class TestMap final : public Map {
 public:
  explicit TestMap(Component& component) : Map(component, 0) {}
  bool CheckOwnership(const DSP::Sample*) const override { return true; }
};

/// The product's engine the tests make: the test map, product data of its own.
class TestEngine final : public Engine {
  VANTOR_OBJECT_CLASS(TestEngine, Engine, "Sampler::Testing::TestEngine")

  TestEngine(Nodal::Network& network, Class& engineClass) : Engine(network, engineClass) {}

  Map& OnCreateMap() override { return *new (Vantor::Heap{}) TestMap(GetComponent()); }
  Nodal::Core::Access& Edit() noexcept { return GetAccess(); }
};

}  // namespace Sampler::Testing
