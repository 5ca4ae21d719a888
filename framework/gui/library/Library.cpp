#include "framework/gui/library/Library.h"

#include "framework/core/AutoNull.h"
#include "framework/core/Singleton.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/NullInstances.h"

namespace Vantor::GLX {

namespace {

using NullObjects = Vantor::Detail::AutoLibrary<kLibraryKey>;

// The null object is the library's: it serves the tree's slot and the
// styled object's.
Vantor::Detail::AutoNullInPlace<kLibraryKey, Library::NullObject, Object, Core::Object> gNullObject(kNullRankObject);

}  // namespace

unsigned int Library::st_num_objects = 0;

Library* library = nullptr;

Core::Desktop& Library::InitDesktop(File::ResourcePool& pool, const System::Renderer::Configuration& options) {
  Core::Desktop& desktop = Core::Desktop::Aquire(pool, options);
  Core::Context::Enter();
  return desktop;
}

Library::Library(File::ResourcePool& pool, const System::Renderer::Configuration& options)
    : mDesktop(InitDesktop(pool, options)), mRenderer(&mDesktop->GetRenderer()) {
  library = this;
  // Every null instance is made inside the start-up access.
  mNullObjects = &Vantor::Detail::The<NullObjects>::Aquire();
  Core::Context::Leave();
}

Library::~Library() {
  Core::Context scope;
  mNullObjects = nullptr;
}

Library& AquireLibrary(File::ResourcePool& pool, const System::Renderer::Configuration& options) {
  return Vantor::Detail::The<Library>::Aquire(pool, options);
}

}  // namespace Vantor::GLX
