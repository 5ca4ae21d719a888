#pragma once

#include "audio/network/Library.h"
#include "framework/core/Array.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Signal.h"
#include "framework/core/file/FileSystem.h"
#include "instrument/app/Instance.h"
#include "instrument/app/SoundPack.h"
#include "services/quarry/Session.h"
#include "shell/tether/Product.h"

namespace Plexa {

/// Whether the search paths must be rebuilt: set by storing the user folder
/// lists, by installing a sound pack, by registering a search path and when
/// the process-wide state is built; cleared only by the rebuild.
extern bool g_pathschanged;

/// The process-wide state of the framework, in static storage: built by the
/// first Instance (Aquire), destroyed with the last reference, built again
/// by the next. It keeps the network and sample libraries alive, registers
/// the content client's services for engine modules (their metadata, their
/// content references), starts the content client and keeps its record-store
/// session, and decides the locators of the shell's file system. After a
/// rebuild the file system asks, in this order:
///
///   1. the edited resources of the development environment
///   2. plain file paths
///   3. cloud paths (the online client's locator)
///   4. the installed sound packs, in reverse name order
///   5. the registered search paths, in reverse folder order
///   6. the products' factory folders, the last product first
///   7. the user content folders, the last first
///   8. the embedded resources
///
/// Main thread.
class GlobalImpl : public Instance::Global {
  VANTOR_OBJECT_CLASS(GlobalImpl, Instance::Global, "Plexa::GlobalImpl")
 public:
  /// Whatever the settings hold, the first rebuild runs: a state built after
  /// the last one went finds an empty locator list.
  GlobalImpl();
  ~GlobalImpl() override;

  /// The state, built when there is none; the caller gets no retain. Needs
  /// the shell library.
  static GlobalImpl& Aquire();
  static bool Exists() noexcept;

  void RegisterSearchPath(Vantor::WStringView folder, Vantor::Key32 key) override;
  Vantor::Array<Vantor::Reference<SoundPack>> GetSoundPacks() const override;

  /// Rebuilds the locator list, under the file system's lock, when
  /// g_pathschanged is set; otherwise returns at once, logging nothing. The
  /// argument (a settings notification) is not used.
  void RebuildPaths(unsigned int notification);

 private:
  /// Makes a search path over folder and puts it in front.
  void AttachSearchPath(const Vantor::File::FileSystem::Lock& lock, Vantor::WStringView folder, Vantor::Key32 key);
  /// Opens the installed packs whose files are there and attaches them by name.
  void AttachSoundPacks(const Vantor::File::FileSystem::Lock& lock);

  Vantor::Reference<Nodal::Library, false> mNetworkLibrary;
  Vantor::Reference<Vantor::Object, false> mSampleLibrary;
  Vantor::Reference<Quarry::Session> mSession;
  Vantor::SignalListener<unsigned int> mChangeListener;
  Vantor::Sequence<Vantor::WString, Vantor::Key32> mRegisteredPaths;
  Vantor::Array<Vantor::Reference<tether::Product>> mProducts;
  Vantor::Array<Vantor::Reference<Vantor::File::FileSystem::Locator>> mPathLocators;
  Vantor::Reference<Vantor::File::FileSystem::Locator> mCloudLocator;
  Vantor::Array<Vantor::Reference<SoundPack>> mSoundPacks;
};

/// The packs of the process-wide state; none while no instance exists.
Vantor::Array<Vantor::Reference<SoundPack>> GetSoundPacks();

}  // namespace Plexa
