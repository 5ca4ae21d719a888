#include "audio/sampler/EngineX.h"

namespace Sampler {

void EngineX::GetParameters(Descriptions) {}

void EngineX::Prepare(Group&) {}

EngineX& EngineX::Aquire(Vantor::Data::Dynamic& module, Vantor::Key32 key) {
  Vantor::Object* stored = nullptr;
  module.OnQueryObject(AddressOf(key), stored);
  if (stored && stored->IsA<EngineX>()) return static_cast<EngineX&>(*stored);
  Vantor::Reference<Vantor::Object> made(new (Vantor::Heap{}) Standard());
  EngineX& engine = static_cast<EngineX&>(*made);
  module.OnStoreObject(Vantor::Address::Of<Standard>(key), made);
  return engine;
}

}  // namespace Sampler
