#pragma once

#include "audio/network/DocumentNetwork.h"
#include "audio/network/Library.h"
#include "framework/core/Library.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/ResourcePool.h"

#include <utility>

namespace Plexa::Engine::Testing {

/// A document network with the libraries it needs held, for the programs
/// that build engine modules without a test fixture (fuzz targets,
/// benchmarks, shared rigs).
class EngineNetwork {
 public:
  /// A new module of type T on the network, attached under the root; T
  /// gives its edit handle through Edit().
  template <class T, class... Arguments>
  T& Add(Arguments&&... arguments) {
    T& module = *new (Vantor::Heap{}) T(*network, std::forward<Arguments>(arguments)...);
    module.Attach(network->GetRoot().GetAccess(module.Edit()));
    return module;
  }

  Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  Vantor::Reference<Vantor::Object, false> files{&Vantor::File::AquireLibrary(*core)};
  Vantor::Reference<Vantor::File::FileSystem> fileSystem = Vantor::File::FileSystem::Create(true);
  Vantor::Reference<Vantor::File::ResourcePool> pool =
      Vantor::File::ResourcePool::Create(Vantor::CStringView("Samples"), *fileSystem);
  Vantor::Reference<Nodal::Library> library{&Nodal::AquireLibrary(*pool)};
  Vantor::Reference<Nodal::Network, false> network{new (Vantor::Heap{}) Nodal::Network(*pool)};
};

}  // namespace Plexa::Engine::Testing
