#pragma once

#include "audio/network/DocumentNetwork.h"
#include "framework/core/Array.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/system/AudioPlugin.h"
#include "instrument/engine/Class.h"
#include "shell/Instance.h"

namespace Plexa {

class SoundPack;

/// The framework's plug-in instance, the product's client of every host.
/// The first instance of a process builds the framework's process-wide
/// state (the search paths of the shell's file system, the installed sound
/// packs), every instance holds it, and the last one to go takes it along;
/// a later instance builds it anew. Each instance owns a document network,
/// on the shell library's resource pool, whose message queue carries the
/// notifications meant for the user (PostGlobalNotification).
///
/// Main thread.
class Instance : public ORV::Instance {
  VANTOR_OBJECT_CLASS(Instance, ORV::Instance, "Plexa::Instance")
 public:
  class Global;

  /// An instance of engineClass's product for host, the vendor given.
  Instance(Vantor::System::Instance& host, const Engine::Class& engineClass, Vantor::WStringView vendor);
  /// Drops the network, then the process-wide state.
  ~Instance() override;

  /// The process-wide state, shared by every instance.
  Global& GetGlobal() const noexcept { return *mGlobal; }
  Nodal::Network& GetNetwork() const noexcept { return *mNetwork; }
  /// Whether the deliverable is a plug-in (not the standalone application).
  bool IsPluginMode() const noexcept { return mPluginMode; }

  /// Answers the network under kInstanceNetworkProperty, for
  /// PostGlobalNotification.
  void OnGetProperty2(Vantor::Address address, void* value) override;

 private:
  bool mPluginMode;
  Vantor::Reference<Global, false> mGlobal;
  Vantor::Reference<Nodal::Network, false> mNetwork;
};

/// What instances and the user interface ask of the process-wide state.
class Instance::Global : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Global, Vantor::Object, "Plexa::Instance::Global")
 public:
  /// Adds folder, with key as its locator's key, to the search paths (a
  /// folder registered before takes the new key) and rebuilds them.
  virtual void RegisterSearchPath(Vantor::WStringView folder, Vantor::Key32 key) = 0;
  /// The attached sound packs, in name order.
  virtual Vantor::Array<Vantor::Reference<SoundPack>> GetSoundPacks() const = 0;
};

}  // namespace Plexa
