#pragma once

#include "audio/network/DocumentModule.h"
#include "audio/network/Integral32.h"
#include "framework/core/Array.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Key.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/core/Tuple.h"
#include "instrument/engine/Class.h"
#include "instrument/engine/StandardComponent.h"
#include "instrument/engine/iComponent.h"

#include <cstdint>

// The module chunk (the module's part of its documents and session state)
// is the state blocks of the module's components in component-list order
// (Nodal::Component's block layout), the standard component's first; its
// version is the class's chunk version. A chunk of any other version is the
// legacy form, one block per component in the same order:
//
//   offset  size  field
//   ------  ----  ----------------------------------------------------------
//   0       4     L: bytes of component data after the header
//   4       8     (skipped)
//   12      L     the data, read by the component's OnDecode with version 0

namespace Plexa::Engine {

/// An instrument or effect module of the instrument framework: a document
/// module whose state is held by components, the built-in standard
/// component first, then the static components a derived module registers
/// in its constructor (RegisterStaticComponent_). Each time the network
/// re-connects the module it asks every component's iComponent for a
/// process function and runs those once per block, lower priorities first
/// (equal ones: the one registered last first).
///
///   MyEngine::MyEngine(Nodal::Network& network) : Module(network, kClass) {
///     RegisterStaticComponent_(*new (Vantor::Heap{}) MyComponent(GetAccess()));
///   }
///
/// Main thread, except the block function.
class Module : public Nodal::Module {
  VANTOR_OBJECT_CLASS(Module, Nodal::Module, "Module")

  /// One component of the module's tables.
  struct ComponentRef {
    Vantor::Reference<Nodal::Component> component;
    iComponent* interface = nullptr;
    /// What OnRefresh chose at the last connection; null: the component does not process.
    iComponent::ProcessFn entry = nullptr;
    /// What runs in the following blocks; a process function may replace it.
    iComponent::ProcessFn current = nullptr;
    Vantor::Reference<Vantor::Object> data;
  };

  /// A network variable as the components hear it: the keyed call
  /// kSetVariableMessage with this argument.
  using Variable = Vantor::ObjectOf<Vantor::Tuple<Vantor::Key32, DSP::Integral32>>;
  static constexpr Vantor::Key32 kSetVariableMessage{0x2BFC2B74u};
  /// The class display name, answered into a wide string.
  static constexpr Vantor::Key32 kClassNameProperty{0x3E0C340Au};
  /// A script text stored under "type" is the class's display name.
  static constexpr Vantor::Key32 kTypeProperty{"type"};

  /// The module of engineClass on network, with its standard component; it
  /// does not run until its first connection.
  Module(Nodal::Network& network, const Class& engineClass);
  ~Module() override;

  /// An initialisation hook the plug-in instance calls after creating the engine.
  void Init(Nodal::Network& network);

  const Class& GetEngineClass() const noexcept { return *mClass; }
  /// The product id of the loaded preset; the root class's id at first.
  std::uint32_t GetProductID() const noexcept { return mProductID; }
  void SetProductID(std::uint32_t id) noexcept { mProductID = id; }
  /// The module's id inside its parent, set by its owner; 0 after construction.
  std::uint32_t GetUID() const noexcept { return mUID; }
  void SetUID(std::uint32_t uid) noexcept { mUID = uid; }
  StandardComponent& GetStandardComponent() noexcept { return mStandard; }
  const StandardComponent& GetStandardComponent() const noexcept { return mStandard; }

  /// Adds a built-in component to the static table, after those before it.
  void RegisterStaticComponent_(Nodal::Component& component);
  /// The static component whose class key is component and whose own key is instance, or null.
  Nodal::Component* QueryComponent(Vantor::Key32 component, Vantor::Key32 instance) const noexcept;
  const Vantor::Array<ComponentRef>& GetStaticComponents() const noexcept { return mStatic; }

  /// Decodes the standard component from a legacy chunk at the decoder's
  /// position (as version 0) and notifies; the decoder ends after its data.
  void ImportRasChunk(Vantor::Data::Decoder& decoder);
  /// Reads one legacy component block (layout above) into component and
  /// notifies. The decoder continues at the block's end whatever the
  /// component read; a block longer than the data fails the decoder and is
  /// not read.
  static void LegacyImportComponentChunk(Nodal::Component& component, Vantor::Data::Decoder& decoder, bool session);
  /// Decodes component's data, without a block header, as version 0 and notifies.
  static void LegacyDecodeComponent(Nodal::Component& component, Vantor::Data::Decoder& decoder, bool session);

  /// Answers the class display name (kClassNameProperty into a wide string).
  void OnGetProperty2(Vantor::Address address, void* value) override;
  /// A script text stored under "type" first takes the class's display name.
  void OnStoreObject(Vantor::Address address, Vantor::Reference<Vantor::Object>& object) override;
  /// Hands the variable to every component (kSetVariableMessage).
  void OnSetVariable(Vantor::Key32 key, DSP::Integral32 value) override;
  /// Asks every component for its process function and builds the block
  /// function that runs them; none when no component processes.
  void OnConnect(ConnectFlags flags, TProcessInfo<true>& info) override;

  /// The class's preset extension.
  Vantor::WStringView OnGetFileExtension() const override;
  /// The components' blocks; the class's chunk version.
  std::uint32_t OnEncodeChunk(Vantor::Data::Encoder& encoder) const override;
  /// Resets every component, in list order.
  void OnResetComponents() override;
  /// The chunk of the class's version block by block, also the blocks of
  /// components attached by an earlier block's decode; any other version
  /// in the legacy form. True.
  bool OnDecodeChunk(std::uint32_t version, Vantor::Data::Decoder& chunk, bool session,
                     Vantor::WString& error) override;
  /// A message from another module; false when not handled (the base).
  virtual bool OnMessage(Module& sender, Vantor::Key32 key, Vantor::ArrayViewOfType<const unsigned char> bytes);

  /// Whether the module chunk is being decoded.
  bool IsDecoding() const noexcept { return mDecoding; }

 private:
  class ProcessData;

  const Class* mClass;
  std::uint32_t mProductID;
  std::uint32_t mUID = 0;
  StandardComponent mStandard;
  Vantor::Array<ComponentRef> mStatic;
  bool mDecoding = false;
};

}  // namespace Plexa::Engine
