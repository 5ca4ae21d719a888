#pragma once

#include "audio/dsp/EnvelopeAHDSR.h"
#include "audio/network/Event.h"
#include "audio/network/EventStream.h"
#include "audio/network/VoiceManager.h"
#include "audio/sampler/Component.h"
#include "audio/sampler/EngineX.h"
#include "audio/sampler/Global.h"
#include "audio/sampler/Map.h"
#include "audio/sampler/VoiceBlock.h"
#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/core/Tuple.h"

#include <cstdint>

namespace Nodal {
class ExtIn;
}

namespace Sampler {

class Engine;
class GroupImpl;

/// The sampler component of an engine: the data its engine builds and
/// keeps at the network's rates, the undo dispatch of its edits, and the
/// user interface's way to play notes (an eight-entry ring that a later
/// block drains).
class ComponentImpl final : public Component {
  VANTOR_OBJECT_CLASS(ComponentImpl, Component, "Sampler::ComponentImpl")

  /// The map of a new component: it plays nothing.
  class NullMap;
  /// One control smoother: its time in milliseconds and its per-step factor.
  struct Smoother {
    float time;
    float coefficient;
  };
  /// One tempo-sync entry: ticks per LFO cycle and cycles per quarter note.
  using SyncPair = Vantor::Tuple<float, float>;
  using VoiceManager = Nodal::VoiceManager<VoiceBlock>;

  /// The sampler's own event types, after the network's.
  static constexpr std::uint8_t kEventTypeGroupTrigger = 9;
  static constexpr std::uint8_t kEventTypeGroupRelease = 10;
  static constexpr std::uint8_t kEventTypePanic = 11;
  static constexpr unsigned int kNoteRingSize = 8;
  static constexpr unsigned int kSmoothers = 3;
  static constexpr unsigned int kSyncPairs = 8;
  static constexpr unsigned int kRenderStateSize = 1024;
  static constexpr unsigned int kMaxOutputs = 8;
  /// The context keys of its own edits' records.
  static constexpr std::uint32_t kSetNumOutput = 0xA9422C72u;
  static constexpr std::uint32_t kSetPolyphony = 0x1D4D6AA3u;

  /// Made by its engine, which sets up the rest (Engine.h).
  ComponentImpl(Nodal::Core::Access& access, Class& engineClass);
  ~ComponentImpl() override;

  void SetNumOutput(std::uint32_t count) override;
  void SetPolyphony(std::uint32_t polyphony) override;
  std::uint32_t GetPolyphony() const override { return static_cast<std::uint32_t>(mPolyphony); }
  void Panic() override;
  void PlayNote(std::uint8_t key, float velocity) override;
  void ReleaseNote(std::uint8_t key) override;
  void PlayGroup(Group& group, float velocity) override;
  void ReleaseGroup(Group& group) override;
  void UpdateMap(Nodal::Core::Access& access) override;
  void ChokeVoicesRT(Nodal::Core::Access& access) noexcept override;

  Vantor::WString GetClassName() const override { return {}; }
  /// The keyed calls of the module (its variables among them) need no answer.
  Vantor::Object& operator()(Vantor::Key32 key, Vantor::Object& argument) override;

  /// 8 outputs, the configured polyphony, then cleared with a new group 0.
  void OnReset() override;
  void OnDecode(std::uint16_t version, Vantor::Data::Decoder& decoder, bool undo) override;
  std::uint16_t OnEncode(Vantor::Data::Encoder& encoder) const override;
  /// The handler of the context's key writes the images and replays them;
  /// a key without a handler records nothing.
  void OnBeginTransaction(Vantor::Data::Decoder& context, Vantor::Data::Encoder& before) override;
  void OnEndTransaction(Vantor::Data::Decoder& context, Vantor::Data::Encoder& after) override;
  void OnUndo(Vantor::Data::Decoder& decoder, bool redo) override;

  /// Every zone and group leaves, as one transaction "Clear"; the group
  /// counter returns to 0; session flags stay.
  void Clear();
  /// group leaves the network and the group list for the list of discarded
  /// groups, which keeps it until its voices are done; a new map follows.
  void DiscardGroup(GroupImpl& group);
  /// The discarded groups that wait for deletion.
  GroupList& GetDiscardedGroups() noexcept { return mDiscarded; }

  Engine& GetEngine() const noexcept;
  Global& GetTables() const noexcept { return *mTables; }
  VoiceManager& GetVoiceManager() noexcept { return mVoices; }
  const VoiceManager& GetVoiceManager() const noexcept { return mVoices; }
  Standard& GetStandardEngine() const noexcept { return *mStandard; }
  Map& GetCurrentMap() const noexcept { return *mCurrentMap; }
  void SetCurrentMap(Map& map) noexcept { mCurrentMap = &map; }
  /// Every map built, oldest first.
  Vantor::Array<Vantor::Reference<Map>>& GetMaps() noexcept { return mMaps; }
  /// The network's host input module, or null when the network has none.
  Nodal::ExtIn* GetHostInput() const noexcept { return mHostInput; }
  void SetHostInput(Nodal::ExtIn* hostInput) noexcept { mHostInput = hostInput; }
  Nodal::EventStream& GetOwnEvents() const noexcept { return *mOwnEvents; }

  std::uint16_t TakeGroupIndex() noexcept { return mNextGroupIndex++; }
  std::uint16_t GetNextGroupIndex() const noexcept { return mNextGroupIndex; }
  std::uint8_t GetNumOutput() const noexcept { return mOutputs; }
  std::uint32_t GetSessionFlags() const noexcept { return mSessionFlags; }
  void SetSessionFlags(std::uint32_t flags) noexcept { mSessionFlags = flags; }

  /// The smoothers and the gate envelope for the placeholder rates, until
  /// the network delivers its own.
  void SetUpPlaceholders() noexcept;
  /// The rate the network delivers (SampleRate): the quarter rate, the
  /// smoothers and the gate envelope follow it.
  void SetSampleRate(float rate) noexcept;
  float GetSampleRate() const noexcept { return mSampleRate; }
  float GetControlRate() const noexcept { return mControlRate; }
  /// The ticks per quarter note the network delivers (PPQ).
  void SetTicksPerQuarter(float ticks) noexcept;
  float GetTicksPerQuarterInverse() const noexcept { return mRcpTicksPerQuarter; }
  const SyncPair& GetSyncPair(unsigned int index) const noexcept { return mSync[index]; }
  float GetTempo() const noexcept { return mTempo; }
  const Smoother& GetSmoother(unsigned int index) const noexcept { return mSmoothers[index]; }
  /// The amplitude envelope a voice of a group without one plays with.
  const VoiceBlock::Envelope::Parameters& GetGateEnvelope() const noexcept { return mGateEnvelope; }
  std::uint32_t GetRandomState() const noexcept { return mRandomState; }
  /// Notes and groups posted by the user interface and not yet handled.
  unsigned int GetNumPosted() const noexcept { return mRingWrites - mRingReads; }
  const Nodal::ControlEvent& GetPosted(unsigned int index) const noexcept;

  /// The smoothers' factor for a time t in milliseconds at quarter rate q:
  /// 1 - 0.01^(1 / n), n = max(1, t q / 1000) steps.
  static float SmootherCoefficient(float time, float quarterRate) noexcept;
  /// The per-step factor of an envelope fade of seconds at rate steps per
  /// second (5 % left at its end): the table exponential of log2 0.05 /
  /// max(rate x seconds - 1, 1).
  static float FadeMultiplier(float seconds, float rate) noexcept;

 private:
  /// Fills the next ring entry and asks for a refresh, which drains it.
  void Post(std::uint8_t type, std::uint16_t id, std::uint16_t number, float value) noexcept;
  /// The handler of the key that starts decoder, or null.
  const TransactionHandler* FindHandler(Vantor::Data::Decoder& decoder) const;

  Vantor::Reference<Global> mTables;
  Nodal::ExtIn* mHostInput = nullptr;
  float mSampleRate = 4.0f;
  float mControlRate = 1.0f;
  float mRcpTicksPerQuarter = 1.0f;
  float mTempo = 2.0f;
  SyncPair mSync[kSyncPairs];
  std::uint32_t mRandomState = 0;
  Vantor::Reference<Nodal::EventStream> mOwnEvents;
  std::uint8_t mOutputs = kMaxOutputs;
  std::int32_t mPolyphony = 32;
  std::uint32_t mSessionFlags = 0;
  std::uint16_t mNextGroupIndex = 0;
  VoiceManager mVoices;
  Vantor::Reference<Standard> mStandard;
  Smoother mSmoothers[kSmoothers];
  VoiceBlock::Envelope::Parameters mGateEnvelope;
  alignas(16) unsigned char mRenderState[kRenderStateSize] = {};
  Nodal::ControlEvent mRing[kNoteRingSize] = {};
  /// Advanced atomically after its entry is written; the read count is the audio thread's.
  unsigned int mRingWrites = 0;
  unsigned int mRingReads = 0;
  Vantor::Reference<Map> mCurrentMap;
  Vantor::Array<Vantor::Reference<Map>> mMaps;
  GroupList mDiscarded;
};

/// The map of a new component: no group plays; it owns the null sample only.
class ComponentImpl::NullMap final : public Map {
  VANTOR_OBJECT_CLASS(NullMap, Map, "Sampler::ComponentImpl::NullMap")
 public:
  explicit NullMap(Component& component) : Map(component, 0) {}
  bool CheckOwnership(const DSP::Sample* sample) const override;
};

}  // namespace Sampler
