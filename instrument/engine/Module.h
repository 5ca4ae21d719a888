#pragma once

#include "audio/network/DocumentModule.h"
#include "audio/network/Integral32.h"
#include "framework/core/Array.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Key.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Tuple.h"
#include "instrument/engine/Class.h"
#include "instrument/engine/StandardComponent.h"
#include "instrument/engine/iComponent.h"
#include "shell/Analytics.h"

#include <cstdint>
#include <optional>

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

namespace Plexa {

/// What a module is for, as the content client files it; a module answers
/// it under (this type, the empty key).
enum class ModuleCategory : std::uint8_t {
  kNone = 0,
  kEventGenerator = 1,
  kEventProcessor = 2,
  kAudioGenerator = 3,
  kAudioProcessor = 4,
};

}  // namespace Plexa

namespace Plexa::Engine {

class PDC;

/// An instrument or effect module of the instrument framework: a document
/// module whose state is held by components, the built-in standard
/// component first, then the static components a derived module registers
/// in its constructor (RegisterStaticComponent_), then the dynamic
/// components enabled at run time, each named by a component key (its
/// type) and an instance key. Each time the network re-connects the module
/// it asks every component's iComponent for a process function and runs
/// those once per block, lower priorities first (among equal ones the
/// dynamic before the static, each table from its end). Stereo inputs that
/// arrive with different delays are lined up first, and the outputs report
/// the module's own delay plus the inputs'.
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

  /// The dynamic components by composite key (component key << 32 | instance key), ascending.
  using DynamicComponents = Vantor::Sequence<std::uint64_t, ComponentRef>;
  /// A network variable as the components hear it: the keyed call
  /// kSetVariableMessage with this argument.
  using Variable = Vantor::ObjectOf<Vantor::Tuple<Vantor::Key32, DSP::Integral32>>;
  static constexpr Vantor::Key32 kSetVariableMessage{0x2BFC2B74u};
  /// The class display name, answered into a wide string.
  static constexpr Vantor::Key32 kClassNameProperty{0x3E0C340Au};
  /// The name of the module's category, answered as a narrow text view.
  static constexpr Vantor::Key32 kModuleTypeProperty{0x6A2661EDu};
  /// The checksum of the encodings of the module's components, a 64-bit value.
  static constexpr Vantor::Key32 kChunkHashProperty{0xA01B37C2u};
  /// The module's own processing delay in frames, a 32-bit value a derived module answers.
  static constexpr Vantor::Key32 kProcessingDelayProperty{"ProcessingDelay"};
  /// A script text stored under "type" is the class's display name.
  static constexpr Vantor::Key32 kTypeProperty{"type"};
  /// The undo argument of every edit of the dynamic components: the key of "EnableComponent".
  static constexpr std::uint32_t kEnableComponentEdit = 0x7D73D05Fu;

  /// The module of engineClass on network, with its standard component; it
  /// does not run until its first connection.
  Module(Nodal::Network& network, const Class& engineClass);
  ~Module() override;

  /// An initialisation hook the plug-in instance calls after creating the engine.
  void Init(Nodal::Network& network);

  const Class& GetEngineClass() const noexcept { return *mClass; }
  /// The product id of the loaded preset; the root class's id at first.
  std::uint32_t GetProductID() const noexcept { return mProductID; }
  /// Keeps a named usage state of the module (ORV::Analytics::Instance);
  /// nothing when the module came without the shell library.
  void SetAnalyticsState(Vantor::CStringView name, Vantor::CStringView value);
  void ClearAnalyticsState(Vantor::CStringView name);
  /// Logs a named usage event of the module; nothing without the shell library.
  void LogAnalyticsEvent(Vantor::CStringView name);
  /// The module's analytics object; null without the shell library.
  const ORV::Analytics::Instance* GetAnalytics() const noexcept { return mAnalytics ? &*mAnalytics : nullptr; }
  void SetProductID(std::uint32_t id) noexcept { mProductID = id; }
  /// The module's id inside its parent, set by its owner; 0 after construction.
  std::uint32_t GetUID() const noexcept { return mUID; }
  void SetUID(std::uint32_t uid) noexcept { mUID = uid; }
  StandardComponent& GetStandardComponent() noexcept { return mStandard; }
  const StandardComponent& GetStandardComponent() const noexcept { return mStandard; }

  /// Adds a built-in component to the static table, after those before it.
  void RegisterStaticComponent_(Nodal::Component& component);
  /// The dynamic component of the pair, made (OnCreateComponent), reset and
  /// filed as one undoable step "Enable <class name>" when there is none.
  Nodal::Component& EnableComponent2(Vantor::Key32 component, Vantor::Key32 instance);
  /// Detaches the dynamic component of the pair as one undoable step
  /// "Disable <class name>"; nothing when there is none. While the chunk is
  /// read the removal waits for the reading's end.
  void DisableComponent2(Vantor::Key32 component, Vantor::Key32 instance);
  /// The dynamic component of the pair, else the static component whose
  /// class key is component and whose own key is instance, else null.
  Nodal::Component* QueryComponent(Vantor::Key32 component, Vantor::Key32 instance) const noexcept;
  /// Detaches every dynamic component as one undoable step "Clear
  /// Components", recorded also when there is none.
  void ClearDynamicComponents();
  const Vantor::Array<ComponentRef>& GetStaticComponents() const noexcept { return mStatic; }
  const DynamicComponents& GetDynamicComponents() const noexcept { return mDynamic; }

  /// Stores own and own + the inputs' delay (total) and makes the network
  /// re-connect when they changed.
  void ReportProcessingDelay(std::uint32_t own, std::uint32_t total);
  /// The latency of the module's stereo outputs: its own delay plus its inputs'.
  std::uint32_t GetTotalDelay() const noexcept { return static_cast<std::uint32_t>(mDelays >> 32); }
  std::uint32_t GetOwnDelay() const noexcept { return static_cast<std::uint32_t>(mDelays); }

  /// Opens the preset at path into the module (Nodal::Module::Open), finding
  /// the files it refers to beside it too; on success the label empties, so
  /// the document's name shows.
  bool Open(Vantor::WStringView path);
  /// Each stores the module's metadata in its property set first
  /// (iModuleMetaData::OnPrepareForSave), then saves as Nodal::Module does.
  bool Save(Vantor::WStringView path, bool embed);
  bool CollectAndSave(Vantor::WStringView path);
  /// Makes productId the module's product id, then Save: for publishing
  /// presets under another product.
  bool SaveWithProductID(Vantor::WStringView path, bool embed, std::uint32_t productId);
  /// Resets the standard component: the class's product id, no label, no
  /// dynamic components.
  void ClearPresetProductID();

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

  /// Answers the category, the class display name, the category's name,
  /// the metadata record and the chunk hash (the addresses above).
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
  /// A content-reference document (iContentReference.h) for the module's
  /// extension: its content is requested and the chunk's rest handed to
  /// OnSetProperty2 (kContentReferenceClass, a byte view); without a record
  /// store nothing is requested. True for such a document, also then. False
  /// for any other class, another extension, or a reference cut short.
  bool OnImportChunk(Vantor::Key32 documentClass, std::uint32_t version, Vantor::Data::Decoder& chunk, bool session,
                     Vantor::WString& error) override;
  /// Makes the dynamic component of the pair: the product's (Plexa::Callback
  /// kCreateComponentRequest), else an Unknown one that keeps its bytes.
  virtual Nodal::Component& OnCreateComponent(Vantor::Key32 component, Vantor::Key32 instance);
  /// A message from another module; false when not handled (the base).
  virtual bool OnMessage(Module& sender, Vantor::Key32 key, Vantor::ArrayViewOfType<const unsigned char> bytes);

  /// Whether the module chunk is being decoded.
  bool IsDecoding() const noexcept { return mDecoding; }

 public:
  /// The internals the module's source files share (ModulePrivate.h).
  struct Private;

 private:
  friend class StandardComponent;

  /// The dynamic-component edits' undo argument, as bytes.
  static Vantor::ArrayViewOfType<const unsigned char> GetEnableArgument() noexcept;
  /// Moves every dynamic component behind the last static one, ascending.
  void ReorderDynamicComponents();
  /// Settles what EnableComponent2 and DisableComponent2 noted while the chunk was read.
  void ResolvePendingComponents();
  /// The compensation of the streams of info (the module's own inputs when
  /// the streams did not change) and the delays it reports downstream.
  Vantor::Reference<PDC> Compensate(ConnectFlags flags, TProcessInfo<true>& info);
  /// Reports own delay + the inputs' on the stereo outputs, re-connecting those that change.
  void PublishDelays(std::uint32_t maxInputDelay);
  /// Re-connects the event outputs when the non-stereo inputs changed.
  void PublishEventInputs(TProcessInfo<true>& info);

  const Class* mClass;
  std::uint32_t mProductID;
  /// Kept only while the shell library runs (the plug-in instance starts it).
  std::optional<ORV::Analytics::Instance> mAnalytics;
  std::uint32_t mUID = 0;
  StandardComponent mStandard;
  Vantor::Array<ComponentRef> mStatic;
  DynamicComponents mDynamic;
  /// Total delay << 32 | own delay, as last reported.
  std::uint64_t mDelays = 0;
  std::uint64_t mEventInputHash = 0;
  bool mDecoding = false;
};

/// The counts of a module's pins: (event inputs, event outputs, other
/// inputs, other outputs), by exact stream class.
Vantor::Tuple<std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t> GetIO(const Nodal::Module& module);
/// The module's input (inputs true) or output pins whose stream class is
/// exactly streamClass, in pin order.
Vantor::Array<Nodal::Core::Pin*> CollectPins(Nodal::Module& module, bool inputs, const Vantor::ObjectClass* streamClass);
/// The first child engine module of parent with uid, or null.
Module* GetChildByID(const Module& parent, std::uint32_t uid);
/// Opens the class's initial preset; a class without one resets the module.
void Reset(Module& module);
/// The initial preset of the module's class.
Vantor::WStringView GetInitPreset(const Module& module) noexcept;

}  // namespace Plexa::Engine
