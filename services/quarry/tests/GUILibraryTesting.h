#pragma once

#include "framework/core/Reference.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/render/tests/RecordingRenderer.h"
#include "framework/gui/tree/Desktop.h"

namespace Quarry::Testing {

/// The GUI library over a recording renderer, for views made inside one test;
/// its members go in the reverse of their order.
struct GUILibrary {
  explicit GUILibrary(const char* name)
      : pool(Vantor::File::ResourcePool::Create(name, *Vantor::File::FileSystem::Create(true))) {
    Vantor::GLX::Core::Desktop::Aquire(*pool, renderer);
    library = &Vantor::GLX::AquireLibrary(*pool, Vantor::System::Renderer::Configuration());
  }

  Vantor::Reference<Vantor::File::ResourcePool> pool;
  Vantor::GLX::Testing::RecordingRenderer renderer;
  Vantor::Reference<Vantor::GLX::Library, false> library;
};

}  // namespace Quarry::Testing
