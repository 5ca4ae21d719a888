#pragma once

#include "audio/network/MatrixProcessor.h"
#include "audio/network/ParamAllocation.h"
#include "audio/network/ReferenceMT.h"
#include "audio/network/VoiceFXProcessor.h"
#include "audio/sampler/BufferInfo.h"
#include "audio/sampler/EngineX.h"
#include "audio/sampler/Group.h"
#include "audio/sampler/RecordContext.h"
#include "audio/sampler/VoiceBlockImpl.h"
#include "framework/core/Array.h"
#include "framework/core/List.h"
#include "framework/core/Reference.h"
#include "framework/system/Vec.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace Sampler {

/// The only kind of group: the settings kept in its property set, the
/// parameter layout of its class, and what its voices start and render
/// with: the processors handed to the audio thread through DSP::ReferenceMT
/// (a processor is freed only once the audio thread no longer holds it) and
/// the feature bits that select its flag-specialised routines. Main thread,
/// except where marked.
///
/// On the audio thread it holds voices: the blocks of the pool it took, its
/// place among the component's active groups while it holds any, the
/// routines chosen for its bits, the processors the prepare step took over
/// and the values its parameter pages computed. Its routines are members of
/// flag-specialised families, one function template each with a section per
/// feature and a table of every instance (Vantor::Detail::TBinder):
///
///   family                 flags  index
///   ---------------------  -----  -------------------------------------------
///   OnTriggerRt            8      matrix trigger bits | trigger-settings bits
///   OnProcessRt (render)   8      run-time render bits | matrix render bits
///   OnReleaseRt            8      bits 0-3 release bits, bits 4-7 the lanes
///   OnProcessParametersRt  7      the dirty pages
class GroupImpl final : public Group {
  VANTOR_OBJECT_CLASS(GroupImpl, Group, "Sampler::GroupImpl")
  /// The note-trigger tests set the values a voice start reads.
  friend struct TriggerTesting;

  using V4 = Vantor::Vec::TypeV4;
  using MatrixProcessors = DSP::ReferenceMT<Nodal::Matrix::Processor>;
  using VoiceFXProcessors = DSP::ReferenceMT<Nodal::VoiceFX::Processor>;

  /// What a matrix source sets in the group (its initialiser).
  enum class Source : unsigned int {
    kPitchBend,
    kCC1,
    kAfterTouch,
    kVelocity,
    kNote,
    kRandom,
    kXY,
    kModEnv,
    kLfo,
    kTable,
  };
  /// What a matrix destination sets in the group.
  enum class Dest : unsigned int {
    kStart,
    kLoop,
    kPitch,
    kFX,
    kAmp,
    kPan,
    kAmpAttack,
    kAmpDecay,
    kModEnvAttack,
    kModEnvDecay,
    kLfoAmount,
  };

  /// The pair a note-trigger routine starts a lane with.
  struct TriggerArguments {
    const SampleRef* sample;
    const Trigger* trigger;
  };
  using TriggerFn = void (*)(GroupImpl& group, VoiceRef& voice, const TriggerArguments& arguments) noexcept;
  using RenderFn = void (*)(GroupImpl& group, const BufferInfo& info, std::uint32_t frames) noexcept;
  using ReleaseFn = void (*)(VoiceBlockImpl& block) noexcept;
  using ParametersFn = void (*)(GroupImpl& group) noexcept;

  /// One envelope's page as a voice start reads it: normalised times
  /// (attack, hold, decay, release; x stands for 10000 x^4 ms), the sustain
  /// level and the velocity amount.
  struct EnvelopeSettings {
    V4 times;
    float sustain;
    float velocity;
  };
  /// The group's entry in its component's list of active groups.
  struct Token : Vantor::Item<Token, Vantor::ListPolicy<false, true>, false> {
    GroupImpl* group = nullptr;
  };
  using TokenList = Vantor::List<Token, Vantor::ListPolicy<false, true>>;

  /// One LFO as its voices start and step it: its page of values (shape,
  /// phase, speed, mult), its sync mode (0 free, 1 synced, 2 locked to the
  /// song position), seconds per render step, rate and phase per step, the
  /// wave's blend with the triangle (shapeMix), its drive (shapeDrive) and
  /// the drive's approximate inverse (shapeDriveInverse), and the clock
  /// ticks of one cycle with their inverse.
  struct GroupLfo {
    /// The sync mode whose start phase follows the song position.
    static constexpr std::int32_t kLocked = 2;

    Page page;
    float stepPeriod = 1.0f;
    float rate = 1.0f;
    float phaseStep = 0.0f;
    float shapeMix = 0.0f;
    float shapeDriveInverse = 0.5f;
    float shapeDrive = 2.0f;
    std::int32_t syncMode = 0;
    std::uint32_t cycleTicks = 96;
    float cycleTicksInverse = 1.0f / 96.0f;
  };

  static constexpr unsigned int kMaxModEnvs = 3;
  static constexpr unsigned int kMaxLfos = 3;
  /// The dirty-page bits of the parameters (their page masks).
  static constexpr std::uint8_t kMainPage = 1u << 0;
  static constexpr std::uint8_t kEnginePage = 1u << 1;
  static constexpr std::uint8_t kFxPage = 1u << 2;
  static constexpr std::uint8_t kAmpEnvPage = 1u << 3;
  static constexpr std::uint8_t kXyPadPage = 1u << 4;
  static constexpr std::uint8_t kModEnvPage = 1u << 5;
  static constexpr std::uint8_t kLfoPage = 1u << 6;
  /// Block bits of the group's variant selection.
  static constexpr std::uint8_t kBlockEngine = 1u << 0;
  static constexpr std::uint8_t kBlockEngineVoice = 1u << 4;
  static constexpr std::uint8_t kBlockVoiceFX = 1u << 5;
  static constexpr std::uint8_t kBlockSend1 = 1u << 6;
  static constexpr std::uint8_t kBlockSend2 = 1u << 7;
  /// Trigger-settings bits.
  static constexpr std::uint8_t kTriggerVoiceFX = 1u << 0;
  static constexpr std::uint8_t kTriggerAmpEnv = 1u << 1;
  static constexpr std::uint8_t kTriggerEngine = 1u << 5;
  /// Matrix render bits: what the group render computes per step.
  static constexpr std::uint8_t kRenderPitch = 1u << 0;
  static constexpr std::uint8_t kRenderFxParameters = 1u << 1;
  static constexpr std::uint8_t kRenderAmpPan = 1u << 2;
  static constexpr std::uint8_t kRenderLoop = 1u << 3;
  static constexpr std::uint8_t kRenderControllers = 1u << 4;
  static constexpr std::uint8_t kRenderModEnvs = 1u << 5;
  static constexpr std::uint8_t kRenderLfos = 1u << 6;
  static constexpr std::uint8_t kRenderTables = 1u << 7;
  /// Matrix trigger bits: what a note start draws or computes.
  static constexpr std::uint8_t kTriggerDraws = 1u << 2;
  static constexpr std::uint8_t kTriggerModEnvs = 1u << 3;
  static constexpr std::uint8_t kTriggerLfos = 1u << 4;
  static constexpr std::uint8_t kTriggerStart = 1u << 5;
  static constexpr std::uint8_t kTriggerAmpEnvTimes = 1u << 6;
  static constexpr std::uint8_t kTriggerModEnvTimes = 1u << 7;
  /// Matrix release bit: the modulation envelopes release with the voice.
  static constexpr std::uint8_t kReleaseModEnvs = 1u << 2;
  /// Release run-time bit: the amplitude envelope is on.
  static constexpr std::uint8_t kReleaseAmpEnv = 1u << 1;
  /// Release bit from the render-flag word (its bit 11): the loop opens.
  static constexpr std::uint8_t kReleaseLoop = 1u << 3;
  /// Run-time render bits: what still glides toward new settings.
  static constexpr std::uint8_t kGlidePitch = kRenderPitch;
  static constexpr std::uint8_t kGlideFx = kRenderFxParameters;
  static constexpr std::uint8_t kGlideLevel = kRenderAmpPan;
  static constexpr float kDefaultGlideTime = 50.0f;
  /// The normalised time of a 15 ms release (10000 x^4 = 15), the float
  /// 0x3E4985AB: the release slot of a four-value envelope without sustain.
  static constexpr float kDefaultReleaseTime = 0.196798965f;

  /// A group of component with index, laid out, at the end of the group list.
  GroupImpl(ComponentImpl& component, std::uint16_t index);
  ~GroupImpl() override;

  /// The implementation behind any group.
  static GroupImpl& Of(Group& group) noexcept { return static_cast<GroupImpl&>(group); }
  static const GroupImpl& Of(const Group& group) noexcept { return static_cast<const GroupImpl&>(group); }

  bool IsPendingDeletion() const override;
  void Discard(bool choke) override;
  void SetIndex(std::uint32_t position) override;
  void SetOutput(std::uint8_t bus) override;
  std::uint8_t GetOutput() const override { return mOutputBus; }
  /// The bus of a stored state or undo image, as stored: no record, no limit.
  void StoreOutputBus(std::uint8_t bus) noexcept { mOutputBus = bus; }
  /// The settings, parameter, voice-effect and matrix components, in the group block's order.
  std::array<Nodal::Component*, 4> GetParts() const noexcept;
  void EnableAuxes(bool on) override;
  bool AuxesEnabled() const override;
  void SetAux(std::uint8_t send, bool on, std::uint8_t bus) override;
  std::uint16_t GetAux(std::uint8_t send) const override;
  void EnableAmpEnv(bool on) override;
  bool AmpEnvEnabled() const override;
  void EnableSustain(bool on) override;
  bool SustainEnabled() const override;
  void EnableModEnvSustain(std::uint32_t envelope, bool on) override;
  bool ModEnvSustainEnabled(std::uint32_t envelope) const override;
  void SetLfoSyncMode(std::uint32_t lfo, std::uint32_t mode) override;
  std::uint32_t GetLfoSyncMode(std::uint32_t lfo) const override;
  void Reset() override;
  Vantor::Array<unsigned char> Copy() const override;
  void Paste(Vantor::ArrayViewOfType<const unsigned char> block) override;
  Page GetMainPage() const override { return PageOf(mMain); }
  Page GetEnginePage() const override { return PageOf(mEngineParams); }
  Page GetFxPage() const override { return PageOf(mFx); }
  Page GetAmpEnvPage() const override { return PageOf(mAmpEnv); }
  Page GetXyPadPage() const override;
  Page GetModEnvPage(std::uint32_t envelope) const override { return PageOf(mModEnvPages[envelope]); }
  Page GetLfoPage(std::uint32_t lfo) const override { return PageOf(mLfoPages[lfo]); }

  /// Appends the group block.
  void Stream(Vantor::Data::Encoder& encoder) const;
  /// Takes the group out of the network as a discarded one: its four
  /// components are detached (the group keeps them).
  void Leave();
  /// Moves the group to the last bus below count (when count is not 0).
  void LimitOutputBus(unsigned int count) noexcept;

  /// The rate of the group's control steps (the sample rate / 4): the
  /// control rate, the glide and the LFO steps follow it.
  void SetControlRate(float quarterRate) noexcept;
  /// The whole refresh, every part taken as changed: the component's map is
  /// renewed, the group takes the stored playback engine again, its cached
  /// switches, sends and LFO descriptions follow the settings, and the
  /// voice-effect and matrix processors are rebuilt for the current
  /// components and sample rate and published with the bits they decide.
  void Refresh();

  /// The routines of the initialiser tables: what a connection from that
  /// source or to that destination (with the table's argument) sets in the
  /// group's matrix bits and use counts.
  template <Source kSource>
  static void OnInitMatrixSource(GroupImpl& group, std::uint32_t argument) noexcept;
  template <Dest kDest>
  static void OnInitMatrixDest(GroupImpl& group, std::uint32_t argument) noexcept;

  EngineX& GetEngine() const noexcept { return *mEngine; }
  /// The allocation index of the first Engine-page parameter.
  unsigned int GetEngineStart() const noexcept { return mEngineParams.start; }
  const V4& GetControlRate() const noexcept { return mControlRate; }
  const V4& GetGlideCoefficient() const noexcept { return mGlideCoefficient; }
  const GroupLfo& GetLfo(unsigned int index) const noexcept { return mLfos[index]; }
  bool IsAmpEnvOn() const noexcept { return mAmpEnvOn != 0; }
  bool IsAmpSustainOn() const noexcept { return mAmpSustainOn != 0; }
  bool IsModEnvSustainOn(unsigned int envelope) const noexcept { return mModEnvSustain[envelope] != 0; }
  /// The send's bus as the refresh read it; 0 while the send is off.
  std::uint8_t GetSendBus(unsigned int send) const noexcept { return mSendBus[send]; }
  bool IsSendOn(unsigned int send) const noexcept { return mSendOn[send] != 0; }
  std::uint8_t GetBlockBits() const noexcept { return mBlockBits; }
  std::uint8_t GetTriggerFlags() const noexcept { return mTriggerFlags.load(std::memory_order_relaxed); }
  std::uint8_t GetMatrixFlags() const noexcept { return mMatrixFlags.load(std::memory_order_relaxed); }
  std::uint8_t GetTriggerMatrixFlags() const noexcept { return mTriggerMatrixFlags.load(std::memory_order_relaxed); }
  std::uint8_t GetMatrixReleaseBits() const noexcept { return mMatrixReleaseBits; }
  /// How many modulation envelopes, LFOs and table sources the matrix uses.
  std::uint8_t GetModEnvCount() const noexcept { return mModEnvCount.load(std::memory_order_relaxed); }
  std::uint8_t GetLfoCount() const noexcept { return mLfoCount.load(std::memory_order_relaxed); }
  std::uint8_t GetTableCount() const noexcept { return mTableCount.load(std::memory_order_relaxed); }
  MatrixProcessors& GetMatrixProcessors() noexcept { return mMatrixProcessors; }
  VoiceFXProcessors& GetVoiceFXProcessors() noexcept { return mVoiceFXProcessors; }

  /// Audio thread: whether the group's voices are to be choked at the next prepare.
  bool IsChokePending() const noexcept { return mPendingChoke != 0; }
  void ClearPendingChoke() noexcept { mPendingChoke = 0; }

  VoiceRef& CreateVoice(Nodal::Core::Access& access, std::uint16_t noteId, const SampleRef& sample,
                        const Trigger& trigger) noexcept override;
  void ReleaseVoices(Nodal::Core::Access& access) noexcept override;
  void ReleaseVoices(Nodal::Core::Access& access, std::uint16_t noteId) noexcept override;
  void ChokeVoices(Nodal::Core::Access& access) noexcept override;
  void SetGlideTime(Nodal::Core::Access& access, float milliseconds) noexcept override;
  const BlockList& GetVoiceBlocks(Nodal::Core::Access&) const noexcept override { return mBlocks; }

  /// The ordinary refresh, main thread, while the audio thread may still
  /// play the previous map: the parts whose components changed since the
  /// group last looked, and a new map when the reverse switch changed.
  void RefreshChanged();
  /// Main thread: whether a block of the pool still plays for the group.
  bool HoldsVoices() const noexcept { return !mBlocks.IsEmpty(); }

  /// Audio thread, the prepare step: the six channels of its buses (main
  /// left and right, send 1, send 2), which sends reach a bus (bit 0 send
  /// 1, bit 1 send 2), the processors last published, its routines chosen.
  void PrepareRt(float* const channels[BufferInfo::kChannels], std::uint8_t sends) noexcept;
  /// Audio thread: the trigger, render and every block's routine and
  /// voice-effect run chosen for the group's current bits.
  void SelectRoutinesRt() noexcept;
  /// Audio thread: one span of frames, info's channels at its start: the
  /// dirty pages computed first, then the group's render routine.
  void RenderSpanRt(BufferInfo& info, std::uint32_t frames) noexcept;
  /// Audio thread: a block of the group joined the free list.
  void OnBlockFreed() noexcept;
  /// Audio thread: the voice-activity family over the group's blocks; the
  /// next block is taken before each call, which may free the block.
  void ProcessActivityRt(VoiceManager& voices) noexcept;
  /// Audio thread: the pitch offsets of a block changed (ChangePitchRt).
  void GlidePitchRt() noexcept;
  /// Audio thread: the LFO pages are computed again in the next span (a new tempo).
  void MarkLfosChangedRt() const noexcept;
  /// The group's channel pointers for the current audio block.
  float* GetChannel(unsigned int channel) const noexcept { return mChannels[channel]; }
  TriggerFn GetTriggerRoutine() const noexcept { return mOnTriggerRt; }
  RenderFn GetRenderRoutine() const noexcept { return mRenderRoutine; }
  std::uint8_t GetSettleFlags() const noexcept { return mSettleFlags; }
  std::uint8_t GetRuntimeReleaseBits() const noexcept { return mRuntimeReleaseBits; }
  /// The voice-effect and matrix processors the prepare step took over.
  const Nodal::VoiceFX::Processor& GetHeldVoiceFX() const noexcept { return *mVoiceFX; }
  const Nodal::Matrix::Processor& GetHeldMatrix() const noexcept { return *mMatrix; }
  /// The voice created last.
  VoiceRef* GetLastVoice() const noexcept { return mLastVoice; }
  /// What the parameter pages computed (audio thread).
  const V4& GetPitchVector() const noexcept { return mPitchVector; }
  const V4& GetLevelVector() const noexcept { return mLevelVector; }
  const float* GetFxVector() const noexcept { return mFxVector; }
  const EnvelopeSettings& GetAmpEnvSettings() const noexcept { return mAmpEnvSettings; }
  const EnvelopeSettings& GetModEnvSettings(unsigned int envelope) const noexcept { return mModEnvs[envelope]; }
  std::uint8_t GetReverse() const noexcept { return mReverse; }

  /// The families. Each entry does what its flags name; the tables hold the
  /// 2^N instances in index order (GroupImplTrigger.cpp, GroupImplRender.cpp,
  /// GroupImplRelease.cpp, GroupImplParameters.cpp).
  template <bool... kFlags>
  static void OnTriggerRt(GroupImpl& group, VoiceRef& voice, const TriggerArguments& arguments) noexcept;
  template <bool... kFlags>
  static void OnProcessRt(GroupImpl& group, const BufferInfo& info, std::uint32_t frames) noexcept;
  template <bool... kFlags>
  static void OnReleaseRt(VoiceBlockImpl& block) noexcept;
  template <bool... kFlags>
  static void OnProcessParametersRt(GroupImpl& group) noexcept;
  struct OnTriggerRtBinder {
    using Function = TriggerFn;
    template <bool... kFlags>
    static constexpr Function Bind() noexcept {
      return &OnTriggerRt<kFlags...>;
    }
  };
  struct OnProcessRtBinder {
    using Function = RenderFn;
    template <bool... kFlags>
    static constexpr Function Bind() noexcept {
      return &OnProcessRt<kFlags...>;
    }
  };
  struct OnReleaseRtBinder {
    using Function = ReleaseFn;
    template <bool... kFlags>
    static constexpr Function Bind() noexcept {
      return &OnReleaseRt<kFlags...>;
    }
  };
  struct OnProcessParametersRtBinder {
    using Function = ParametersFn;
    template <bool... kFlags>
    static constexpr Function Bind() noexcept {
      return &OnProcessParametersRt<kFlags...>;
    }
  };
  /// The entry of each family's table for an index (masked to its flags).
  static TriggerFn TriggerRoutine(unsigned int index) noexcept;
  static RenderFn RenderRoutine(unsigned int index) noexcept;
  static ReleaseFn ReleaseRoutine(unsigned int index) noexcept;
  static ParametersFn ParametersRoutine(unsigned int index) noexcept;

 private:
  /// A run of parameters in the allocation.
  struct PageRange {
    unsigned int start = 0;
    unsigned int count = 0;
  };
  using AuxBytes = std::array<std::uint8_t, 5>;
  using WordBytes = std::array<std::uint8_t, 4>;

  /// The group's parameters, laid out and handed to its parameter component.
  Nodal::Param::Allocation& Layout();
  Page PageOf(const PageRange& range) const noexcept;

  /// The setting under key: its stored bytes over the defaults (a shorter
  /// stored array keeps the defaults of the bytes it lacks).
  template <std::size_t N>
  std::array<std::uint8_t, N> ReadSetting(Vantor::Key32 key, const std::array<std::uint8_t, N>& defaults) const;
  /// As one edit of the settings: the setting read, changed by change, stored.
  template <std::size_t N, class Change>
  void EditSetting(Vantor::Key32 key, const std::array<std::uint8_t, N>& defaults, Change&& change);
  AuxBytes GetAuxBytes() const;
  std::uint32_t GetEnvelopeSwitches() const;
  void SetEnvelopeSwitch(unsigned int bit, bool on);
  /// The context of a record of the sampler component about this group,
  /// whose handlers then find the group without a search.
  RecordContext ContextOf(std::uint32_t key) noexcept;
  /// "Reset " or "Remove " and the class's group name.
  Vantor::WString Describe(const wchar_t* verb) const;

  /// The refresh's parts.
  void RefreshEngine();
  void RefreshEnvelopes();
  void RefreshLfos();
  void RefreshSends();
  /// The parts of the refresh whose components changed, or all of them.
  void RefreshParts(bool all);
  /// A new voice-effect processor published, and the bits of its active slots;
  /// the list keeps it alive.
  void RefreshVoiceFX();
  /// The matrix bits from the initialisers of the connections in use, and a
  /// new matrix processor published.
  void RefreshMatrix();
  Nodal::VoiceFX::Processor& MakeVoiceFXProcessor() const;
  Nodal::Matrix::Processor& MakeMatrixProcessor() const;
  /// The glide's one-pole factor: 1 % of a difference left after the glide time.
  void UpdateGlide() noexcept;
  /// Raises a use count to argument + 1.
  static void Use(std::atomic<std::uint8_t>& count, std::uint32_t argument) noexcept;
  /// Sets the bits of mask in a shared flag byte (the refresh is its only writer).
  static void Raise(std::atomic<std::uint8_t>& flags, std::uint8_t mask) noexcept {
    flags.store(static_cast<std::uint8_t>(flags.load(std::memory_order_relaxed) | mask), std::memory_order_relaxed);
  }

  /// The block a new voice of renderFlags plays in, with its lane: one of
  /// the group's with a free lane, else a free block, else a stolen one.
  VoiceRef& FindLane(VoiceManager& voices, std::uint32_t renderFlags, unsigned int oldest) noexcept;
  /// A block taken whole: at the end of the group's list, the group at the
  /// end of the active groups, its routine chosen, its inputs from the group.
  void Adopt(VoiceBlockImpl& block, std::uint32_t renderFlags) noexcept;
  void SelectBlockRt(VoiceBlockImpl& block) const noexcept;
  /// The dirty pages computed, when there are any, and the routines chosen
  /// again; false when no page was dirty.
  bool ProcessPagesRt() noexcept;
  /// The release family over every block, lanes selects the lanes per block.
  template <class Lanes>
  void ReleaseRt(Lanes&& lanes) noexcept;

  Vantor::Reference<Nodal::Param::Component::View> mView;
  PageRange mMain;
  PageRange mEngineParams;
  PageRange mFx;
  PageRange mAmpEnv;
  PageRange mXyPad;
  PageRange mModEnvPages[kMaxModEnvs];
  PageRange mLfoPages[kMaxLfos];
  Vantor::Reference<EngineX> mEngine;
  std::uint8_t mOutputBus = 0;
  std::uint8_t mSendOn[2] = {};
  std::uint8_t mSendBus[2] = {};
  V4 mControlRate;
  V4 mGlideTime;
  V4 mGlideCoefficient;
  GroupLfo mLfos[kMaxLfos];
  std::uint8_t mModEnvSustain[kMaxModEnvs] = {};
  std::uint8_t mAmpEnvOn = 0;
  std::uint8_t mAmpSustainOn = 0;
  std::uint8_t mMatrixReleaseBits = 0;
  std::uint8_t mBlockBits = 0;
  // Written by the refresh, read by the audio thread's selections and voice
  // starts: single bytes, relaxed, since every value names a complete
  // routine and every count up to the configured one is valid.
  std::atomic<std::uint8_t> mTriggerFlags = 0;
  std::atomic<std::uint8_t> mTriggerMatrixFlags = 0;
  std::atomic<std::uint8_t> mMatrixFlags = 0;
  std::atomic<std::uint8_t> mModEnvCount = 0;
  std::atomic<std::uint8_t> mLfoCount = 0;
  std::atomic<std::uint8_t> mTableCount = 0;
  std::uint8_t mPendingChoke = 0;
  VoiceFXProcessors mVoiceFXProcessors;
  MatrixProcessors mMatrixProcessors;

  // What the ordinary refresh compares.
  unsigned int mSeenSettings;
  unsigned int mSeenVoiceFX;
  unsigned int mSeenMatrix;
  DSP::Integral32 mSeenReverse;

  // Audio thread.
  Token mToken;
  BlockList mBlocks;
  TriggerFn mOnTriggerRt;
  RenderFn mRenderRoutine;
  std::uint8_t mSettleFlags = 0;
  std::uint8_t mRuntimeReleaseBits = 0;
  /// The sends that reach a bus, in the block bits' places.
  std::uint8_t mRoutedSends = 0;
  float* mChannels[BufferInfo::kChannels] = {};
  VoiceRef* mLastVoice = nullptr;
  /// Retained from the hand-over lists by the prepare step.
  Nodal::VoiceFX::Processor* mVoiceFX;
  Nodal::Matrix::Processor* mMatrix;
  V4 mPitchVector = {0.0f, 0.0f, 0.0f, 0.0f};
  V4 mLevelVector = {1.0f, 0.0f, 1.0f, 1.0f};
  alignas(16) float mFxVector[8] = {};
  /// What the playback engine's Start is handed; nothing writes them.
  DSP::Integral32 mEngineCells[4] = {};
  std::uint8_t mReverse = 0;
  EnvelopeSettings mAmpEnvSettings{{0.0f, 0.0f, 0.0f, 0.0f}, 1.0f, 1.0f};
  EnvelopeSettings mModEnvs[kMaxModEnvs] = {{{0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, 1.0f},
                                                   {{0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, 1.0f},
                                                   {{0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, 1.0f}};
};

template <GroupImpl::Source kSource>
void GroupImpl::OnInitMatrixSource(GroupImpl& group, std::uint32_t argument) noexcept {
  using enum Source;
  static_assert(kSource != kVelocity && kSource != kNote, "values fixed at note start set nothing");
  if constexpr (kSource == kPitchBend || kSource == kCC1 || kSource == kAfterTouch || kSource == kXY) {
    Raise(group.mMatrixFlags, kRenderControllers);
  } else if constexpr (kSource == kRandom) {
    Raise(group.mTriggerMatrixFlags, kTriggerDraws);
  } else if constexpr (kSource == kModEnv) {
    Use(group.mModEnvCount, argument);
    Raise(group.mTriggerMatrixFlags, kTriggerModEnvs);
    group.mMatrixReleaseBits |= kReleaseModEnvs;
    Raise(group.mMatrixFlags, kRenderModEnvs);
  } else if constexpr (kSource == kLfo) {
    Use(group.mLfoCount, argument);
    Raise(group.mTriggerMatrixFlags, kTriggerLfos);
    Raise(group.mMatrixFlags, kRenderLfos);
  } else {
    Use(group.mTableCount, argument);
    Raise(group.mTriggerMatrixFlags, kTriggerDraws);
    Raise(group.mMatrixFlags, kRenderTables);
  }
}

template <GroupImpl::Dest kDest>
void GroupImpl::OnInitMatrixDest(GroupImpl& group, std::uint32_t) noexcept {
  using enum Dest;
  if constexpr (kDest == kStart) {
    Raise(group.mTriggerMatrixFlags, kTriggerStart);
  } else if constexpr (kDest == kLoop) {
    Raise(group.mTriggerMatrixFlags, kTriggerStart);
    Raise(group.mMatrixFlags, kRenderLoop);
  } else if constexpr (kDest == kPitch) {
    Raise(group.mMatrixFlags, kRenderPitch);
  } else if constexpr (kDest == kFX) {
    Raise(group.mMatrixFlags, kRenderFxParameters);
  } else if constexpr (kDest == kAmp || kDest == kPan) {
    Raise(group.mMatrixFlags, kRenderAmpPan);
  } else if constexpr (kDest == kAmpAttack || kDest == kAmpDecay) {
    Raise(group.mTriggerMatrixFlags, kTriggerAmpEnvTimes);
  } else if constexpr (kDest == kModEnvAttack || kDest == kModEnvDecay) {
    Raise(group.mTriggerMatrixFlags, kTriggerModEnvTimes);
  }
  // An LFO amount is applied by the LFO itself: it sets nothing.
}

}  // namespace Sampler
