#pragma once

#include "framework/core/Reference.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/system/Renderer.h"

namespace Vantor::GLX {

/// The GUI toolkit's process-wide library: it lives from the first editor
/// opening of the process to the end of the last editor closing (Detail::The
/// over it). While it lives it holds the desktop, and through it the system
/// renderer, and every null instance the toolkit's groups registered under
/// kLibraryKey, made in one graphics access at start-up. Main thread.
class Library : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Library, Vantor::Object, "GLX::Library")
 public:
  /// The null object: the parent of every root, its own parent.
  class NullObject;

  /// The desktop, built from pool and options unless it exists, with
  /// graphics access opened for start-up; the caller closes it
  /// (Core::Context::Leave) and gets no retain.
  static Core::Desktop& InitDesktop(File::ResourcePool& pool, const System::Renderer::Configuration& options);

  Library(File::ResourcePool& pool, const System::Renderer::Configuration& options);
  ~Library() override;

  Core::Desktop& GetDesktop() const noexcept { return *mDesktop; }
  System::Renderer& GetRenderer() const noexcept { return *mRenderer; }

  /// Living GLX::Objects.
  static unsigned int st_num_objects;

 private:
  Reference<Core::Desktop> mDesktop;
  System::Renderer* mRenderer;
  Reference<Vantor::Object, false> mNullObjects;
};

class Library::NullObject final : public GLX::Object {};

/// The library, built with pool and options when there is none (a later
/// call's arguments are not used); the caller retains it, and the last
/// release destroys it.
Library& AquireLibrary(File::ResourcePool& pool, const System::Renderer::Configuration& options);

/// The library; valid while it lives.
extern Library* library;

}  // namespace Vantor::GLX
