#pragma once

#include "instrument/engine/Module.h"
#include "instrument/engine/iContentReference.h"
#include "instrument/engine/tests/EngineNetwork.h"

// The engine module of the engine's fuzz targets, one per program on a
// network of its own, as a host keeps its instance.

namespace Plexa::Engine::Testing {

inline const Class kFuzzClass(1, L"Fuzz", Vantor::Key32("Fuzz"), 1, 0x3000000, L"fz");

/// Notes the rest of a content reference's chunk it is handed.
class FuzzEngine final : public Module {
 public:
  explicit FuzzEngine(Nodal::Network& network) : Module(network, kFuzzClass) {}
  Nodal::Core::Access& Edit() noexcept { return GetAccess(); }
  void OnSetProperty2(Vantor::Address address, const void* value) override {
    if (address == Vantor::Address::Of<Vantor::ArrayViewOfType<const unsigned char>>(kContentReferenceClass)) {
      rest = *static_cast<const Vantor::ArrayViewOfType<const unsigned char>*>(value);
      ++handed;
    }
    Module::OnSetProperty2(address, value);
  }

  Vantor::ArrayViewOfType<const unsigned char> rest;
  unsigned int handed = 0;
};

struct FuzzWorld {
  EngineNetwork network;
  FuzzEngine& engine = network.Add<FuzzEngine>();
};

}  // namespace Plexa::Engine::Testing
