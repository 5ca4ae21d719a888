#pragma once

#include "audio/dsp/EnvelopeAHDSR.h"
#include "audio/network/Event.h"
#include "audio/network/EventStream.h"
#include "audio/network/VoiceManager.h"
#include "audio/sampler/Component.h"
#include "audio/sampler/EngineX.h"
#include "audio/sampler/Global.h"
#include "audio/sampler/BufferInfo.h"
#include "audio/sampler/GroupImpl.h"
#include "audio/sampler/Map.h"
#include "audio/sampler/VoiceBlockImpl.h"
#include "framework/core/Array.h"
#include "framework/core/Random.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/TBinder.h"
#include "framework/core/Tuple.h"

#include <atomic>
#include <cstdint>
#include <utility>

namespace Vantor::System::Common {
class Callback;
}

namespace Nodal {
class ExtIn;
}

namespace Sampler {

class Engine;

/// The sampler component of an engine: the data its engine builds and
/// keeps at the network's rates, the undo dispatch of its edits, the user
/// interface's way to play notes (an eight-entry ring that a later block
/// drains), and the engine's real-time processing.
///
/// Each re-connect of the engine module runs OnRefresh (main thread): every
/// group's changed parts are refreshed and a new map built; the next block
/// runs the prepare step (OnPrepareRt), which takes the map and the groups'
/// new processors, drains the ring and chooses the block routine
/// (OnProcessRt) for the blocks that follow. A block: the outputs cleared,
/// the voices that ended freed (the activity pass), then the events in time
/// order, every active group rendering the span before each event offset.
/// The events and their handlers:
///
///   type  event            handler
///   ----  ---------------  -------------------------------------------------
///   0     null             nothing
///   1     clock            OnEventClock<map wants clock>: tempo, tick
///   2     note on          OnEventTrigger<false>: the current map's OnNoteOn
///   3     aftertouch       nothing
///   4     note off         OnEventRelease<false>: OnNoteOff unless sustained
///   5     choke            nothing
///   6     controller       OnEventController: 0, 1, 128 kept; 64 the pedal
///   7     program change   nothing
///   8     automation       nothing
///   9     group trigger    OnEventTrigger<true>: OnTriggerGroup by index
///   10    group release    OnEventRelease<true>: OnReleaseGroup by index
///   11    panic            OnEventPanic: ChokeVoicesRT
///   12-   -                ignored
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
  using VoiceManager = Sampler::VoiceManager;
  using ProcessInfo = Plexa::Engine::iComponent::ProcessInfo;
  using EventHandler = void (*)(ComponentImpl& component, const Nodal::Event& event) noexcept;
  using VoiceBlockRenderFn = VoiceBlock::RenderFn;
  /// What the user interface reads without a lock: +1 on every note on and
  /// off, the keys held (key k in bit k mod 64 of word k / 64) and their
  /// velocities (0 while up).
  struct Keyboard {
    std::uint32_t changes = 0;
    std::uint64_t held[2] = {};
    float velocity[128] = {};
  };
  /// A group started by a group trigger and the map that started it.
  struct GroupTrigger {
    Map* map;
    Group* group;
  };
  using GroupTriggers = Vantor::Sequence<std::uint16_t, GroupTrigger, Vantor::StandardCompare, true>;

  /// The sampler's own event types, after the network's.
  static constexpr std::uint8_t kEventTypeAutomation = 8;
  static constexpr std::uint8_t kEventTypeGroupTrigger = 9;
  static constexpr std::uint8_t kEventTypeGroupRelease = 10;
  static constexpr std::uint8_t kEventTypePanic = 11;
  static constexpr unsigned int kNoteRingSize = 8;
  static constexpr unsigned int kSmoothers = 3;
  static constexpr unsigned int kSyncPairs = 8;
  /// What an LFO's "Mult" ("Half", "Dot", "One", "Tripl", "Dbl") does to a
  /// synced LFO: its rate factor and its length factor.
  static constexpr float kLfoUnit[5][2] = {{0.5f, 2.0f}, {0.6666667f, 1.5f}, {1.0f, 1.0f}, {1.5f, 0.6666667f},
                                           {2.0f, 0.5f}};
  static constexpr unsigned int kVoiceBufferSize = 64;
  static constexpr unsigned int kMaxOutputs = 8;
  static constexpr unsigned int kEventTypes = 12;
  /// Room made ahead in the group-trigger table and the component's own
  /// event stream, so that no ordinary block allocates.
  static constexpr unsigned int kReservedGroupTriggers = 256;
  static constexpr unsigned int kReservedEvents = 256;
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
  /// Main thread, at every re-connect of the engine module: the refresh
  /// (see above); the prepare step with the new map follows.
  void OnRefresh(ProcessFn& function, Vantor::Reference<Vantor::Object>& data) override;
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

  // Where the groups stand (GroupPositions.cpp). A group's position is kept
  // once found: appends leave it, and the moves and removals made here
  // carry it along.

  /// The group's position in the group list, walked from the last position
  /// known and from both ends at once, whichever reaches it first.
  std::uint16_t PositionOf(const Group& group) noexcept;
  /// Moves a listed group to position, counted without it (at or beyond the
  /// end: to the end), as Item::SetIndex does; a group in another list moves
  /// there as Item::SetIndex moves it.
  void MoveGroup(Group& group, std::uint32_t position) noexcept;
  /// The listed group of id, or null; the group a record was last made
  /// about is found without a search.
  GroupImpl* FindGroup(std::uint16_t id) noexcept;
  void NoteEdited(GroupImpl& group) noexcept { mEdited = &group; }

  /// Sends every group's components to the top of the module's list, in
  /// group order; while a GroupOrder holds it, once at its end.
  void OrderParts();
  void HoldPartOrder() noexcept { ++mOrderHolds; }
  void ReleasePartOrder();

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
  void SetNextGroupIndex(std::uint16_t index) noexcept { mNextGroupIndex = index; }
  /// Whether the last OnDecode found its block damaged; cleared by asking.
  bool TakeDecodeFailure() noexcept { return std::exchange(mDecodeFailed, false); }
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
  const SyncPair& GetSyncPair(unsigned int index) const noexcept { return mSyncDivisions[index]; }
  float GetTempo() const noexcept { return mTempo; }
  const Smoother& GetSmoother(unsigned int index) const noexcept { return mSmoothers[index]; }
  /// The amplitude envelope a voice of a group without one plays with.
  const VoiceBlockState::Envelope::Parameters& GetGateEnvParams() const noexcept { return mGateEnvParams; }
  /// The voices' random generator: seeded once from the clock when the
  /// component is made, then advanced only by voice starts; tests set it.
  std::uint32_t GetRandomState() const noexcept { return mRandomState; }
  void SetRandomState(std::uint32_t state) noexcept { mRandomState = state; }
  /// Audio thread: the two random values of a voice start, from two steps
  /// of the framework's generator on the component's own state (the
  /// framework's global one is left alone), each scaled to just past -1 to 1.
  void DrawPairRt(float (&values)[2]) noexcept {
    const std::uint32_t once = Vantor::RandomStep(mRandomState);
    const std::uint32_t twice = Vantor::RandomStep(once);
    mRandomState = twice;
    values[0] = ToRandomValue(once);
    values[1] = ToRandomValue(twice);
  }
  /// Notes and groups posted by the user interface and not yet handled,
  /// in the ring and then waiting behind it.
  unsigned int GetNumPosted() const noexcept;
  const Nodal::ControlEvent& GetPosted(unsigned int index) const noexcept;
  /// Main thread: moves waiting posts into the ring as far as it has room,
  /// asking for a refresh when it moved any. The component does so itself
  /// at every post, every refresh and every main-thread tick while posts wait.
  void FeedRing();

  const Keyboard& GetKeyboard() const noexcept { return mKeyboard; }
  bool IsPedalDown() const noexcept { return mPedal != 0; }
  /// Audio thread data: the controller values (pitch bend, mod wheel, channel pressure, 0).
  const Vantor::Vec::TypeV4& GetControllers() const noexcept { return mControllers; }
  std::uint32_t GetSongTick() const noexcept { return mSongTick; }
  const GroupTriggers& GetGroupTriggers() const noexcept { return mGroupTriggers; }
  GroupImpl::TokenList& GetActiveGroups() noexcept { return mActiveGroups; }
  /// The highest bus any group of the current map plays on, plus one.
  std::uint8_t GetOutputsUsed() const noexcept { return mOutputsUsed; }
  Vantor::Vec::TypeV4* GetVoiceBuffer() noexcept { return mVoiceBuffer; }
  /// The group of the last voice created.
  GroupImpl* GetCurrentGroup() const noexcept { return mCurrentGroup; }
  void SetCurrentGroup(GroupImpl& group) noexcept { mCurrentGroup = &group; }

  /// The process routines (audio thread): the prepare step and the block
  /// routine, multiple when more than one output is used.
  static void OnPrepareRt(ProcessInfo& info) noexcept;
  template <bool kMultiple>
  static void OnProcessRt(ProcessInfo& info) noexcept;

  /// The voice-block render family (ComponentImplRender.cpp): flags 0 two
  /// channels, 1 fade-out, 2-3 the loop mode, 4 the engine renders, 5 voice
  /// effects, 6 send 1, 7 send 2; index the group's block bits OR the low
  /// byte of the block's render-flag word.
  template <bool... kFlags>
  static void OnProcessVoiceBlockRt(GroupImpl& group, VoiceBlockImpl& block, const BufferInfo& info,
                                    unsigned int frames) noexcept;
  struct OnProcessVoiceBlockRtBinder {
    using Function = VoiceBlockRenderFn;
    template <bool... kFlags>
    static constexpr Function Bind() noexcept {
      return &OnProcessVoiceBlockRt<kFlags...>;
    }
  };
  static VoiceBlockRenderFn VoiceBlockRoutine(unsigned int index) noexcept;
  /// The render routine of a block never used: nothing.
  static void OnProcessVoiceBlockNull(GroupImpl& group, VoiceBlockImpl& block, const BufferInfo& info,
                                      unsigned int frames) noexcept;
  /// The voice-activity family over the pool's blocks.
  using Activity = VoiceManager::ProcessActivity<true, VoiceBlockImpl>;

  /// The smoothers' factor for a time t in milliseconds at quarter rate q:
  /// 1 - 0.01^(1 / n), n = max(1, t q / 1000) steps.
  static float SmootherCoefficient(float time, float quarterRate) noexcept;
  /// The per-step factor of an envelope fade of seconds at rate steps per
  /// second (5 % left at its end): the table exponential of log2 0.05 /
  /// max(rate x seconds - 1, 1).
  static float FadeMultiplier(float seconds, float rate) noexcept;

 private:
  /// The listed group at position, walked to from the nearest known place.
  Group& GroupAt(unsigned int position) noexcept;
  /// Keeps the known position right while group leaves the list.
  void ForgetPosition(const Group& group) noexcept;
  /// Fills the next ring entry and asks for a refresh, which drains it; a
  /// post that finds the ring full waits behind it (one used to overwrite
  /// the oldest unread entry).
  void Post(std::uint8_t type, std::uint16_t id, std::uint16_t number, float value);
  static void OnTick(void* component);
  /// A generator state read as a signed word times 1.0000187 / 2^31 (the float 0x3000009D).
  static float ToRandomValue(std::uint32_t state) noexcept {
    return static_cast<float>(static_cast<std::int32_t>(state)) * 4.6567e-10f;
  }
  /// The refresh's parts after the groups.
  void CollectDiscardedGroups();
  void CollectMaps();

  /// The prepare step's parts.
  void PrepareGroupsRt(const ProcessInfo& info) noexcept;
  /// A group's pending choke, buses, processors and routines; highest rises to its highest bus.
  void PrepareGroupRt(GroupImpl& group, const ProcessInfo& info, unsigned int& highest) noexcept;
  void CheckInputStreamRt() noexcept;
  /// The block's input event stream, or null when the engine has none.
  static const Nodal::EventStream* InputOf(const ProcessInfo& info) noexcept;
  void DrainRingRt() noexcept;
  /// The block routine's parts.
  void ClearOutputsRt(const ProcessInfo& info, unsigned int count, unsigned int frames) noexcept;
  void ProcessActivityRt() noexcept;
  void RenderSpansRt(unsigned int from, unsigned int to, BufferInfo& info) noexcept;
  void ChokePoolRt() noexcept;
  /// A note off or choke of key to the map that holds it, which lets go of it.
  void SendKeyRt(std::uint8_t type, std::uint16_t offset, unsigned int key) noexcept;

  static void OnEventNull(ComponentImpl& component, const Nodal::Event& event) noexcept;
  template <bool kMapClock>
  static void OnEventClock(ComponentImpl& component, const Nodal::Event& event) noexcept;
  template <bool kGroup>
  static void OnEventTrigger(ComponentImpl& component, const Nodal::Event& event) noexcept;
  template <bool kGroup>
  static void OnEventRelease(ComponentImpl& component, const Nodal::Event& event) noexcept;
  static void OnEventController(ComponentImpl& component, const Nodal::Event& event) noexcept;
  static void OnEventAutomation(ComponentImpl& component, const Nodal::Event& event) noexcept;
  static void OnEventPanic(ComponentImpl& component, const Nodal::Event& event) noexcept;
  void SetPedalRt(bool down, std::uint16_t offset) noexcept;
  void NoteOnRt(const Nodal::ControlEvent& note) noexcept;
  void NoteOffRt(const Nodal::ControlEvent& note) noexcept;
  void TriggerGroupRt(const Nodal::ControlEvent& trigger) noexcept;
  void ReleaseGroupRt(const Nodal::ControlEvent& release) noexcept;
  /// The handler of the key that starts decoder, or null.
  const TransactionHandler* FindHandler(Vantor::Data::Decoder& decoder) const;

  Vantor::Reference<Global> mTables;
  Nodal::ExtIn* mHostInput = nullptr;
  float mSampleRate = 4.0f;
  float mControlRate = 1.0f;
  float mRcpTicksPerQuarter = 1.0f;
  float mTempo = 2.0f;
  SyncPair mSyncDivisions[kSyncPairs];
  std::uint32_t mRandomState = 0;
  Vantor::Reference<Nodal::EventStream> mOwnEvents;
  std::uint8_t mOutputs = kMaxOutputs;
  std::int32_t mPolyphony = 32;
  std::uint32_t mSessionFlags = 0;
  std::uint16_t mNextGroupIndex = 0;
  bool mDecodeFailed = false;
  Vantor::Reference<Standard> mStandard;
  VoiceManager mVoices;
  Smoother mSmoothers[kSmoothers];
  VoiceBlockState::Envelope::Parameters mGateEnvParams;
  alignas(16) Vantor::Vec::TypeV4 mVoiceBuffer[kVoiceBufferSize] = {};
  Nodal::ControlEvent mRing[kNoteRingSize] = {};
  /// Advanced atomically after its entry is written (main thread); the read
  /// count is advanced by the audio thread after it has read an entry.
  unsigned int mRingWrites = 0;
  unsigned int mRingReads = 0;
  /// Posts waiting for room in the ring (main thread), and what feeds them in.
  Vantor::Array<Nodal::ControlEvent> mWaiting;
  Vantor::Reference<Vantor::System::Common::Callback, false> mTickListener;
  Vantor::Reference<Map> mCurrentMap;
  Vantor::Array<Vantor::Reference<Map>> mMaps;
  GroupList mDiscarded;
  /// A listed group whose position is known, or null.
  Group* mKnown = nullptr;
  unsigned int mKnownPosition = 0;
  /// The group the last group record was about; null once it leaves.
  GroupImpl* mEdited = nullptr;
  unsigned int mOrderHolds = 0;
  bool mOrderPending = false;

  // Audio thread.
  Keyboard mKeyboard;
  std::uint8_t mPedal = 0;
  std::uint64_t mSustained[2] = {};
  std::uint16_t mKeyIds[128] = {};
  Vantor::Reference<Map> mKeyMaps[128];
  GroupTriggers mGroupTriggers;
  std::uint8_t mOutputsUsed = 1;
  GroupImpl* mCurrentGroup = nullptr;
  Vantor::Vec::TypeV4 mControllers = {};
  std::uint32_t mSongTick = 0;
  EventHandler mHandlers[kEventTypes];
  GroupImpl::TokenList mActiveGroups;
  unsigned int mInputUid = 0;
  /// The input of the block being processed, and whether the own stream
  /// (the input and the drained ring) stands in for it.
  const Nodal::EventStream* mProcessInput = nullptr;
  bool mProcessOwn = false;
  /// Raised by Panic on any thread; the next block chokes the pool.
  std::atomic<std::uint32_t> mPanicRequest{0};
};

/// The map of a new component: no group plays; it owns the null sample only.
class ComponentImpl::NullMap final : public Map {
  VANTOR_OBJECT_CLASS(NullMap, Map, "Sampler::ComponentImpl::NullMap")
 public:
  explicit NullMap(Component& component) : Map(component, 0) {}
  /// The shared null map's: of no component.
  NullMap() noexcept = default;
  bool CheckOwnership(const DSP::Sample* sample) const override;
};

}  // namespace Sampler
