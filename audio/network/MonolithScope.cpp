/*
 * Opens a monolith archive as a locator and attaches it to a file system on construction. The
 * destructor finds that file system again through the locator itself, so the scope stores no
 * second reference.
 */
#include "audio/network/MonolithScope.h"

#include "audio/network/DocumentModule.h"
#include "audio/network/DocumentNetwork.h"
#include "framework/core/Allocator.h"
#include "shell/LegacyMonolith.h"

namespace Nodal::Detail {

MonolithScope::MonolithScope(Vantor::File::FileSystem& fileSystem, Vantor::WStringView fileName, bool monolith) {
  if (!monolith) return;
  mLocator = new (Vantor::Heap{})
      ORV::LegacyMonolith(fileName, false);
  const Vantor::File::FileSystem::Lock lock(fileSystem);
  mLocator->Attach(lock, true);
}

MonolithScope::MonolithScope(const Module& module)
    : MonolithScope(module.GetNetwork().GetFileSystem(), module.GetFileName(), module.IsMonolith()) {}

MonolithScope::~MonolithScope() {
  Vantor::File::FileSystem& fileSystem = mLocator->GetFileSystem();
  // The null file system stands for a locator attached nowhere, so there is nothing to lock or
  // detach.
  if (&fileSystem == Vantor::Detail::NullInstance<Vantor::File::FileSystem>::instance) return;
  const Vantor::File::FileSystem::Lock lock(fileSystem);
  mLocator->Detach(lock);
}

}  // namespace Nodal::Detail
