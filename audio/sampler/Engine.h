#pragma once

#include "audio/network/DocumentModule.h"
#include "audio/network/DocumentNetwork.h"
#include "audio/network/ParamValues.h"
#include "audio/sampler/Class.h"
#include "audio/sampler/ComponentImpl.h"
#include "audio/sampler/Map.h"
#include "framework/core/Array.h"
#include "framework/core/Decoder.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/State.h"
#include "framework/core/Tuple.h"
#include "instrument/engine/Module.h"

#include <cstdint>

namespace Sampler {

class Group;
class Zone;

/// A sampler engine module: an instrument-framework engine with one
/// sampler component, one event input and eight stereo outputs (buses 0 to
/// 7). Abstract: the product derives its engine and supplies the maps that
/// decide which groups a note plays.
///
/// It answers the framework's queries about itself (page headings, content
/// type, parameter-set names) and follows the network's SampleRate and PPQ
/// variables, rebuilding the rate-dependent state of its groups and voices.
/// Main thread, except where marked.
class Engine : public Plexa::Engine::Module {
  VANTOR_OBJECT_CLASS(Engine, Plexa::Engine::Module, "Sampler::Engine")

  using Headings = Vantor::Sequence<Vantor::Key32, Vantor::WStringView>;
  using LegacyGroupComponents = Vantor::Sequence<std::uint64_t, Vantor::Key32>;
  using LegacyChunks = Vantor::ArrayViewOfType<const Vantor::Tuple<std::uint64_t, Vantor::Data::Decoder>>;
  /// The readers of the sampler's stored states (EngineDecoder.h).
  class Decoder;

  static constexpr Vantor::Key32 kSampleRate{0xF1036873u};
  static constexpr Vantor::Key32 kPPQ{0x0B8811D6u};
  /// The keys of the legacy maps the engine answers copies of.
  static constexpr Vantor::Key32 kLegacyGroupComponents{0x565E36C5u};
  static constexpr Vantor::Key32 kLegacyParameterNames{0xC9972E49u};
  /// Control smoothing times in milliseconds, in smoother order.
  static constexpr float kSmoothingTimes[ComponentImpl::kSmoothers] = {125.0f, 100.0f, 12.5f};
  /// The release of the gate envelope and the fade of a choked voice, in seconds.
  static constexpr float kGateRelease = 0.015f;
  static constexpr float kChoke = 0.025f;

  /// An engine of engineClass on network: the component, its tables (made
  /// when the class has none), eight outputs, the null map and group 0.
  Engine(Nodal::Network& network, Class& engineClass);
  ~Engine() override;

  /// The map the component plays from now on; the component asks for one
  /// whenever it refreshes.
  virtual Map& OnCreateMap() = 0;
  /// What a new group keeps as its product data; the shared null object by default.
  virtual Vantor::Object& OnCreateGroupData(Group& group);
  /// Audio thread: the group's values after its first six (the product's
  /// own parameters) whenever its Main page changed. Does nothing by default.
  virtual void OnSetCustomParameters(Group& group, Nodal::Param::Values values) noexcept;
  /// Imports a chunk of a version the engine does not read itself; false by default.
  virtual bool OnImportLegacy(std::uint32_t version, LegacyChunks chunks, bool session, Vantor::WString& error);
  /// The sampler's chunk, also its two older versions; other versions as
  /// keyed blocks to OnImportLegacy. False for damaged data. Files nothing.
  bool OnDecodeChunk(std::uint32_t version, Vantor::Data::Decoder& chunk, bool session,
                     Vantor::WString& error) override;

  void SetNumOutput(std::uint32_t count) { mComponent->SetNumOutput(count); }
  void Panic() { mComponent->Panic(); }
  void PlayNote(std::uint8_t key, float velocity) { mComponent->PlayNote(key, velocity); }
  void ReleaseNote(std::uint8_t key) { mComponent->ReleaseNote(key); }
  void PlayGroup(Group& group, float velocity) { mComponent->PlayGroup(group, velocity); }
  void ReleaseGroup(Group& group) { mComponent->ReleaseGroup(group); }
  /// Audio thread.
  void ChokeVoicesRT(Nodal::Core::Access& access) noexcept { mComponent->ChokeVoicesRT(access); }

  /// Bits the product gives meaning to (its map choice); saved with the
  /// state and kept by Clear. Notifies the module.
  void SetSessionFlags(std::uint32_t flags);
  std::uint32_t GetSessionFlags() const noexcept { return mComponent->GetSessionFlags(); }
  /// The component's change count, which observers compare.
  Vantor::State& GetState() const noexcept { return *mComponent; }
  const ComponentImpl::VoiceManager& GetVoiceManager() const noexcept { return mComponent->GetVoiceManager(); }
  /// The keys held and their velocities, which the audio thread writes and
  /// the user interface reads without a lock.
  const ComponentImpl::Keyboard& GetKeyboard() const noexcept { return mComponent->GetKeyboard(); }
  ComponentImpl& GetComponent() const noexcept { return *mComponent; }
  /// Every zone and group leaves, as one undoable step.
  void Clear() { mComponent->Clear(); }

  /// The file of every zone whose sample loaded as audio, as a sample.
  void OnCollectResources(ResourceMap& resources) const override;
  /// Zones whose file moved play the new file (ResolveMissing); zones
  /// whose file was taken away are discarded.
  void OnRelocateResources(const RelocationMap& relocations) override;
  /// The parameter-set names (Plexa::kParameterSetNamesKey), rebuilt at
  /// every query; any other address from the object store.
  void OnQueryObject(Vantor::Address address, Vantor::Object*& object) override;
  /// The page headings, the content type and copies of the legacy maps;
  /// the engine module's answers for the rest.
  void OnGetProperty2(Vantor::Address address, void* value) override;
  /// The components hear every variable; SampleRate and PPQ also rebuild
  /// the rate-dependent state. With the network locked.
  void OnSetVariable(Vantor::Key32 key, DSP::Integral32 value) override;

 private:
  friend class ComponentImpl;

  void OnSampleRate(float rate);
  void AddHeadings(Headings& headings) const;
  /// Adds or removes buses (stereo output pins) behind the last one until
  /// there are count, under the network lock; other outputs stay behind them.
  void SetOutputPins(unsigned int count);

  ComponentImpl* mComponent;
};

/// The file of every zone of module whose sample is missing, as a sample:
/// what the user is asked to find again, which CollectResources leaves out.
/// None when module is no sampler engine.
void CollectMissingSamples(const Nodal::Module& module, Nodal::Module::ResourceMap& resources);

/// Replaces zone by a new zone on sample with the old one's settings (its
/// remembered trim and loop when it had them), as the file of a missing
/// sample is found elsewhere.
void ResolveMissing(Zone& zone, DSP::Sample& sample);

}  // namespace Sampler
