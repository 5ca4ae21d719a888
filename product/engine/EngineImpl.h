#pragma once

#include "audio/sampler/Config.h"
#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Signal.h"
#include "framework/system/Graphic.h"
#include "instrument/engine/iDrumMap.h"
#include "product/engine/Engine.h"
#include "product/engine/Playback.h"
#include "product/engine/Properties.h"
#include "product/engine/SliceData.h"
#include "product/engine/Slicer.h"

#include <cstdint>

namespace Kerf {

/// The slice engine. Slices are the sampler's groups in start order; what
/// the audio thread plays is the key map the sampler builds from the slice
/// map at each refresh.
class EngineImpl final : public Engine, public Plexa::Engine::iDrumMap {
  VANTOR_OBJECT_CLASS(EngineImpl, Engine, "Kerf::EngineImpl")
  using Vantor::Object::operator new;
  using Vantor::Object::operator delete;

  using Transients = Vantor::Array<Slicer::Transient>;
  using SliceFn = Transients (*)(EngineImpl& engine, const SliceData& settings);
  struct SliceMode {
    Vantor::WStringView label;
    SliceFn function;
  };
  /// By mode byte (SliceData::GetMode).
  static const SliceMode kSliceFns[4];
  /// The grid values in order; the settings offer a run of them.
  static constexpr SliceGrid kGrids[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  static constexpr Vantor::System::Colour kColour{184.0f / 255.0f, 235.0f / 255.0f, 27.0f / 255.0f, 1.0f};
  /// The key of the slice engine's class name: the tag of the transients it detected.
  static constexpr Vantor::Key32 kDetectedTag{"Kerf"};
  static constexpr Vantor::Key32 kREXTag{0x0B8818F4u};
  /// REX files play decoded at twice their frames; slice positions are in those frames.
  static constexpr std::uint32_t kREXResolution = 2;
  /// Where note learning keeps its marker object.
  static constexpr Vantor::Key32 kNoteLearnKey{0xEAE2F90Eu};
  /// Slices this short or shorter go when the outermost step closes.
  static constexpr std::int32_t kShortestSlice = 3;

  explicit EngineImpl(Nodal::Network& network);
  ~EngineImpl() override;

  static void OnInitGlobal(Sampler::Config& config);

  static EngineImpl& Of(Engine& engine) noexcept { return static_cast<EngineImpl&>(engine); }
  static const EngineImpl& Of(const Engine& engine) noexcept { return static_cast<const EngineImpl&>(engine); }

  // Kerf::Engine
  void SetMode(std::uint8_t mode) override;
  std::uint8_t GetMode() const override;
  void SetRootKey(std::uint8_t key) override;
  std::uint8_t GetRootKey() const override;
  void SetSample(DSP::Sample& sample, bool reslice) override;
  DSP::Sample& GetSample() const override;
  Sampler::Zone& GetSampleRef() const override;
  float GetResolution() const override;
  void SetNumBeats(double beats) override;
  double GetNumBeats() const override;
  double GetBPM() const override;
  void EnablePoly(bool on) override;
  bool PolyEnabled() const override;
  void Detect(float sensitivity) override;
  Vantor::Reference<Detection> PrepareDetect(float sensitivity) override;
  void Split(SliceGrid grid, bool split) override;
  void Manual() override;
  SliceSettings GetSliceSettings() const override;
  Sampler::Group& AddSlice(std::int32_t position, bool copySettings) override;
  void RemoveSlice(Sampler::Group& group, bool choke) override;
  const SliceMap& GetSlices() const override;
  void Enable(Sampler::Group& group, bool on) override;
  bool HasLength(Sampler::Group& group) const override;
  void ClearLength(Sampler::Group& group) override;
  void SetLoopFlag(Sampler::Group& group, LoopFlags flag, bool on) override;
  void EnableTail(Sampler::Group& group, bool on) override;
  void SetChokeGroup(Sampler::Group& group, std::uint8_t chokeGroup) override;
  void EnableWhiteKeysOnly(bool on) override;
  bool WhiteKeysOnly() const override;
  void ClearNote(Sampler::Group& group) override;
  void SetNote(Sampler::Group& group, std::uint16_t key) override;
  void StartNoteLearn(Sampler::Group& group) override;
  void CancelNoteLearn() override;
  bool IsNoteLearning() const override;
  Sampler::Group& GetLastPlayed() const override;
  void SetEventOutput(bool on) override;
  bool HasEventOutput() const override;

  // Plexa::Engine::iSampler
  void GetRegions(Vantor::Array<Vantor::Data::Dynamic>& regions) const override;
  void SetRegions(const Vantor::Array<Vantor::Data::Dynamic>& regions) override;
  void SetSample(const DSP::Sample& sample) override;

  // Plexa::Engine::iDrumMap
  KeyRange GetKeyRange() const override { return mKeyRange; }
  void SetFocus(Vantor::Key32 key) override;
  Vantor::Key32 GetFocus() const override { return mFocus; }
  Vantor::Array<Element> GetElements() const override { return mElements; }

  // Sampler::Engine
  Sampler::Map& OnCreateMap() override;
  void OnResetComponents() override;

  // Properties, sample slot, import and relocation (EngineProperties.cpp)
  static constexpr Vantor::Key32 kREXRenderingKey{0xDB03F856u};
  static constexpr Vantor::Key32 kContentKey{"content"};
  void OnGetProperty2(Vantor::Address address, void* value) override;
  void OnStoreObject(Vantor::Address address, Vantor::Reference<Vantor::Object>& object) override;
  void OnQueryObject(Vantor::Address address, Vantor::Object*& object) override;
  bool OnImport(Vantor::WStringView fileName, Vantor::WString& error) override;
  void OnRelocateResources(const RelocationMap& relocations) override;
  /// Presets of earlier versions (Importer.h); false, nothing changed, for data that falls short.
  bool OnImportLegacy(std::uint32_t version, LegacyChunks chunks, bool session, Vantor::WString& error) override;
  class Importer;
  /// A preset or session state is one rebuild: purged once it is read, not zone by zone.
  bool OnDecodeChunk(std::uint32_t version, Vantor::Data::Decoder& chunk, bool session, Vantor::WString& error) override;
  /// The slices as MIDI notes per tick of the trim range (Sampler::Engine's
  /// PPQ); leaves loop play.
  void GetSliceEvents(Vantor::Sequence<unsigned int, Vantor::Array<unsigned int>>& events);

  /// Runs the mode of settings (unless its list, starts, is found already)
  /// and makes the groups match the list, as one step named after the mode:
  /// with clear every group goes first, else groups of surviving starts
  /// stay. Stores settings, edited 0.
  static void Apply(EngineImpl& engine, SliceData settings, bool clear, const Transients* starts = nullptr);
  static Transients ApplyDetect(EngineImpl& engine, const SliceData& settings);
  static Transients ApplyGrid(EngineImpl& engine, const SliceData& settings);
  static Transients ApplySplit(EngineImpl& engine, const SliceData& settings);
  static Transients ApplyManual(EngineImpl& engine, const SliceData& settings);
  /// The trim start, then the zero crossing within 512 frames of every
  /// further multiple of segment inside the trim; at most trim length / 4
  /// entries, so no slice is short enough for the cleanup.
  static Transients Divide(const DSP::Sample& sample, std::int32_t trimStart, std::int32_t trimLength,
                           double segment);
  /// The segment of grid index grid over trimLength frames: the split
  /// version ignores beats.
  template <bool kSplit>
  static double CalculateSplitSegmentLength(SliceGrid grid, std::int32_t trimLength, double beats);
  /// Whether sample's transients came from a REX file; gives a sample
  /// without transient metadata an empty, untagged entry.
  static bool IsREX(DSP::Sample& sample);

  /// One undo record of group's settings described label (none when
  /// empty): stores value, counts a change and updates the key map.
  void SetSliceProperty(Sampler::Group& group, Vantor::Key32 key, std::int32_t value, Vantor::WStringView label);
  void SetSliceProperty(Sampler::Group& group, Vantor::Key32 key, std::uint32_t value, Vantor::WStringView label);
  void ClearSliceProperty(Sampler::Group& group, Vantor::Key32 key, Vantor::WStringView label);
  /// Marks the slicing as edited by hand.
  void SetDirtyFlag();
  /// Counts a change and asks the sampler for a new key map at once.
  void UpdateKeyMap();
  /// Asks for a new key map at the next network refresh.
  void RequestRefresh();
  /// Silences every voice when any slice loops.
  void StopLoopingVoices();
  /// The Tail a slice without one has.
  std::int32_t GetTailDefault() const noexcept { return mTailDefault; }
  unsigned int GetNesting() const noexcept { return mNesting; }
  /// The key maps' renderings and the group they played last.
  Playback& GetPlayback() noexcept { return mPlayback; }
  /// The module's own edit handle.
  Nodal::Core::Access& Edit() noexcept { return GetAccess(); }

 private:
  friend class Engine::Transaction;

  /// Builds the slice map from the groups and gives every slice its key.
  void BuildSliceMap() const;
  /// The current slice map, moved out of its cache, which reads stale:
  /// the next GetSlices builds it anew.
  SliceMap TakeSlices();
  /// The module's change signal: a slice's settings, an undo or a preset
  /// changed something, so the slice map is stale.
  void OnRegistryNotification(unsigned int code);
  /// The first zone plays (with discardZones the only one left); renderings
  /// nothing holds go. Discarding waits for a whole decode: the change
  /// signal also carries zones being made, by a decode or an undo.
  void Purge(bool discardZones);
  /// Detaches the registry listener for its lifetime: the engine's own zone changes are no outside change.
  /// Pauses nest: the outermost reconnects.
  struct ListenerPause {
    explicit ListenerPause(EngineImpl& engine) : engine(engine), connected(engine.mRegistryListener.GetList() != nullptr) {
      engine.GetChangeSignal().Remove(engine.mRegistryListener);
    }
    ~ListenerPause() {
      if (connected) engine.GetChangeSignal().Add(engine.mRegistryListener);
    }
    EngineImpl& engine;
    bool connected;
  };
  /// A new zone on the null sample: the engine's zone while it has no sample.
  Sampler::Zone* CreateSilentZone();
  /// Removes the slices of kShortestSlice frames or fewer.
  void RemoveShortSlices();
  template <class T>
  void StoreSliceProperty(Sampler::Group& group, Vantor::Key32 key, T value, Vantor::WStringView label);

  mutable Vantor::Reference<Sampler::Zone> mZone;
  unsigned int mNesting = 0;
  mutable SliceMap mSlices;
  mutable unsigned int mSlicesState;
  std::int32_t mTailDefault = 1;
  Vantor::Reference<Sampler::Group> mLastPlayed;
  Playback mPlayback;
  Vantor::Array<Element> mElements;
  KeyRange mKeyRange{kDefaultRootKey, 0};
  /// No slice.
  Vantor::Key32 mFocus{0xFFFFFFFFu};
  Vantor::SignalListener<unsigned int> mRegistryListener;
};

/// As one step "Clear Groups": every group of engine discarded.
void ClearGroups(Sampler::Engine& engine, bool choke = false);

}  // namespace Kerf
