/*
 * Builds what all script components of the process share: a file pool, one binding set for
 * programs, one for processors, and a compiler. The constructor takes the libraries first, then
 * fills the sets in stages, and the destructor lets go in an order that keeps each part's sources
 * alive. Components reach the single instance through Aquire.
 */
#include "framework/core/Library.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/file/FileLocator.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/script/Library.h"
#include "framework/script/binder/CoreLibrary.h"
#include "framework/script/bindings/DataVM.h"
#include "framework/script/bindings/FileVM.h"
#include "instrument/script/NodalVM.h"
#include "instrument/script/PlexaVM.h"
#include "instrument/script/VantorVMImpl.h"
#include "shell/Library.h"

namespace Plexa::Engine {

namespace {

using Shared = Vantor::Detail::The<VantorVMImpl::Bindings>;

/// Without the shell the sources are plain files, read through a pool of the bindings' own.
Vantor::Reference<Vantor::File::ResourcePool> OwnPool() {
  Vantor::Reference<Vantor::File::FileSystem> files = Vantor::File::FileSystem::Create(true);
  {
    // Attaching needs the lock, and the inner block releases it before the pool is made over the
    // files.
    const Vantor::File::FileSystem::Lock lock(*files);
    Vantor::File::CreateStandardLocator()->Attach(lock, false);
  }
  return Vantor::File::ResourcePool::Create("Scripts", *files);
}

}  // namespace

VantorVMImpl::Bindings& VantorVMImpl::Bindings::Aquire() { return Shared::Aquire(); }

bool VantorVMImpl::Bindings::Exists() noexcept { return Shared::IsAwake(); }

VantorVMImpl::Bindings::Bindings()
    : mLibrary(&Vantor::VM::AquireLibrary()), mNetworkLibrary(&NodalVM::AquireLibrary()) {
  if (ORV::Library::Exists()) {
    mPool = Vantor::Reference<Vantor::File::ResourcePool>(&ORV::global->GetResourcePool());
  } else {
    // Held only without the shell. As a member it outlives the destructor's body, and so the pool
    // released there.
    mOwnFiles = Vantor::Reference<Vantor::Object, false>(&Vantor::File::AquireLibrary(Vantor::AquireLibrary()));
    mPool = OwnPool();
  }
  Vantor::Reference<Vantor::VM::TBindings> interface = Vantor::VM::TBindings::Create();
  Vantor::VM::BindCore(*interface);
  // Cloned before the file and data names are bound, so processors get the core names without
  // them. Moving this line down would hand file access to code that runs on the audio thread.
  mProcessor = interface->Clone();
  Vantor::FileVM::Bind(*mPool, *interface, Vantor::DataVM::Bind(*interface));
  PlexaVM::Bind(NodalVM::kDomainProgram, *interface);
  PlexaVM::Bind(NodalVM::kDomainProcessor, *mProcessor);
  const Vantor::VM::Detail::Bindings& registry = *interface;
  // Looked up only after the binds above, which register the types.
  mByteArray = registry.GetTypeByRTTID(Vantor::RunTimeTypeIndex<Bytes>::value);
  mByte = registry.GetTypeByRTTID(Vantor::RunTimeTypeIndex<Vantor::ObjectOf<unsigned char>>::value);
  mInterface = std::move(interface);
  mCompiler = Vantor::VM::Compiler::Create(*mPool);
}

VantorVMImpl::Bindings::~Bindings() {
  // The sets' types come from the libraries: they go first.
  mCompiler = Vantor::Reference<Vantor::VM::Compiler>();
  mProcessor = Vantor::Reference<Vantor::VM::TBindings>();
  mInterface = Vantor::Reference<Vantor::VM::TBindings>();
  // Released after the compiler that was created on it.
  mPool = Vantor::Reference<Vantor::File::ResourcePool>();
}

}  // namespace Plexa::Engine
