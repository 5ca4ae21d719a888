#pragma once

#include "audio/network/Library.h"
#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/ResourcePool.h"

namespace Nodal {

/// The libraries a benchmark's network objects need, held while it runs:
/// a member declared before the objects made from them.
struct HeldLibraries {
  Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  Vantor::Reference<Vantor::Object> files{&Vantor::File::AquireLibrary(*core)};
  Vantor::Reference<Vantor::File::ResourcePool> pool =
      Vantor::File::ResourcePool::Create(Vantor::CStringView("Samples"), *Vantor::File::FileSystem::Create(true));
  Vantor::Reference<Library> library{&AquireLibrary(*pool)};
};

}  // namespace Nodal
