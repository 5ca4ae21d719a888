#pragma once

#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/tests/MessageBoxCounter.h"
#include "framework/gui/render/tests/RecordingRenderer.h"

#include <gtest/gtest.h>

namespace Vantor::GLX::Testing {

/// The libraries under the GUI library, and a GUI library whose desktop
/// draws through the recording renderer in the platform renderer's place.
/// Message boxes are counted, never shown.
class LibraryTest : public ::testing::Test {
 protected:
  /// The GUI library; a desktop made here when there is none.
  Library& Aquire(const System::Renderer::Configuration& options = System::Renderer::Configuration()) {
    if (!Core::Desktop::Exists()) Core::Desktop::Aquire(*mPool, renderer);
    return AquireLibrary(*mPool, options);
  }
  static Core::Object& Null() { return *Vantor::Detail::NullInstance<Core::Object>::instance; }

  Reference<Vantor::Object, false> mCore{&Vantor::AquireLibrary()};
  Reference<Vantor::Object, false> mFiles{&File::AquireLibrary(Vantor::AquireLibrary())};
  Reference<File::ResourcePool> mPool{File::ResourcePool::Create("Library tests", *File::FileSystem::Create(true))};
  /// Outlives every desktop of the test.
  RecordingRenderer renderer;
  MessageBoxCounter messageBoxes;
};

}  // namespace Vantor::GLX::Testing
