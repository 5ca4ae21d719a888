#include "framework/gui/opengl/linux/PinLoadedModules.h"

#include <dlfcn.h>
#include <link.h>

#include <cstddef>

namespace Vantor::System::Linux {

namespace {

int Pin(dl_phdr_info* info, std::size_t, void*) {
  // The program itself has no name; the virtual shared object cannot be opened.
  if (!info->dlpi_name || !*info->dlpi_name) return 0;
  // Loaded already, so this only marks the module never to be unloaded; the
  // handle is kept open for the same reason.
  dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  return 0;
}

}  // namespace

void PinLoadedModules() noexcept { dl_iterate_phdr(&Pin, nullptr); }

}  // namespace Vantor::System::Linux
