#pragma once

#include "audio/network/MatrixComponent.h"
#include "audio/network/MatrixProcessor.h"
#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamComponent.h"
#include "audio/network/PropertySet.h"
#include "audio/network/ReferenceMT.h"
#include "audio/network/VoiceFXComponent.h"
#include "audio/network/VoiceFXProcessor.h"
#include "audio/sampler/EngineX.h"
#include "framework/core/Array.h"
#include "framework/core/Key.h"
#include "framework/core/List.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/system/Vec.h"

#include <cstdint>

namespace Sampler {

class ComponentImpl;
class Engine;

/// One set of sound settings that a map plays (a slice of the product): its
/// settings, parameters, voice-effect slots and modulation matrix, each a
/// component of the engine module keyed by the group's index (index x
/// 0x10000 + 0 to 3), and the processors its voices run, handed to the
/// audio thread through DSP::ReferenceMT: a processor is freed only once
/// the audio thread no longer holds it. In its component's group list.
/// Main thread, except where marked.
class Group : public Vantor::Item<Group, Vantor::ListPolicy<true, true>> {
  VANTOR_OBJECT_CLASS(Group, Vantor::Object, "Sampler::Group")

  using V4 = Vantor::Vec::TypeV4;
  using MatrixProcessors = DSP::ReferenceMT<Nodal::Matrix::Processor>;
  using VoiceFXProcessors = DSP::ReferenceMT<Nodal::VoiceFX::Processor>;

  /// One LFO's timing: seconds per render step and phase per step.
  struct Lfo {
    float stepPeriod = 1.0f;
    float rate = 1.0f;
    float phaseStep = 0.0f;
  };

  static constexpr unsigned int kMaxLfos = 3;
  /// The settings key of the label: 2 bytes per character, its low 16 bits.
  static constexpr Vantor::Key32 kGroupLabel{0x0D952585u};
  /// The context key of a group creation's record.
  static constexpr std::uint32_t kAddGroup = 0x78B3281Bu;
  /// A group's components are keyed index x kComponentKeyStride + 0 (settings),
  /// 1 (parameters), 2 (voice effects), 3 (matrix).
  static constexpr std::uint32_t kComponentKeyStride = 0x10000u;
  static constexpr float kDefaultGlideTime = 50.0f;
  /// Block bits of the group's variant selection.
  static constexpr std::uint8_t kBlockEngine = 1u << 0;
  static constexpr std::uint8_t kBlockVoiceFX = 1u << 5;
  /// Trigger-settings bits.
  static constexpr std::uint8_t kTriggerVoiceFX = 1u << 0;
  /// The page mask of the voice-effect parameters.
  static constexpr std::uint8_t kFxPage = 4;

  /// A new group of engine's component with its next index, at the end of
  /// its group list, recorded with the context kAddGroup.
  static Group& Create(Engine& engine);
  /// The same without a record, for an engine under construction: nothing
  /// holds it yet, so no transaction may take and drop a reference to it.
  static Group& Make(Engine& engine);
  ~Group() override;

  std::uint16_t GetIndex() const noexcept { return mIndex; }
  ComponentImpl& GetComponent() const noexcept { return *mComponent; }
  Nodal::PropertySet& GetSettings() const noexcept { return *mSettings; }
  Nodal::Param::Component& GetParameters() const noexcept { return *mParameters; }
  Nodal::VoiceFX::Component& GetVoiceFX() const noexcept { return *mVoiceFX; }
  Nodal::Matrix::Component& GetMatrix() const noexcept { return *mMatrix; }
  /// What the engine's OnCreateGroupData gave the group.
  Vantor::Object& GetProductData() const noexcept { return *mProductData; }
  /// The playback engine the group's voices start and render with.
  EngineX& GetEngine() const noexcept { return *mEngine; }

  /// The output bus (0 to 7) the group renders to.
  std::uint8_t GetOutputBus() const noexcept { return mOutputBus; }
  /// Moves the group to the last bus below count (when count is not 0).
  void LimitOutputBus(unsigned int count) noexcept;
  /// The label stored in the settings; false when none is.
  bool GetStoredLabel(Vantor::WString& label) const;

  /// Takes the group out of the network as a discarded one: its four
  /// components are detached (the group keeps them).
  void Leave();

  /// The rate of the group's control steps (the sample rate / 4): the
  /// control rate, the glide and the LFO steps follow it.
  void SetControlRate(float quarterRate) noexcept;
  /// The whole refresh, every part taken as changed: the component's map is
  /// renewed, the group takes the built-in playback engine again, and the
  /// voice-effect and matrix processors are rebuilt for the current
  /// components and sample rate and published with the bits they decide.
  void Refresh();

  const V4& GetControlRate() const noexcept { return mControlRate; }
  const V4& GetGlideCoefficient() const noexcept { return mGlideCoefficient; }
  const Lfo& GetLfo(unsigned int index) const noexcept { return mLfos[index]; }
  std::uint8_t GetBlockBits() const noexcept { return mBlockBits; }
  std::uint8_t GetTriggerSettingsBits() const noexcept { return mTriggerSettingsBits; }
  MatrixProcessors& GetMatrixProcessors() noexcept { return mMatrixProcessors; }
  VoiceFXProcessors& GetVoiceFXProcessors() noexcept { return mVoiceFXProcessors; }

  /// Audio thread: whether the group's voices are to be choked at the next prepare.
  bool IsChokePending() const noexcept { return mPendingChoke != 0; }
  void ClearPendingChoke() noexcept { mPendingChoke = 0; }

 private:
  Group(ComponentImpl& component, std::uint16_t index);

  /// The group's parameters, laid out and handed to its parameter component.
  Nodal::Param::Allocation& Layout();
  /// A new voice-effect processor published, and the bits of its active slots;
  /// the list keeps it alive.
  const Nodal::VoiceFX::Processor& RefreshVoiceFX();
  /// Matrix bits cleared and a new matrix processor published.
  void RefreshMatrix();
  Nodal::VoiceFX::Processor& MakeVoiceFXProcessor() const;
  Nodal::Matrix::Processor& MakeMatrixProcessor() const;
  /// The glide's one-pole factor: 1 % of a difference left after the glide time.
  void UpdateGlide() noexcept;

  std::uint16_t mIndex;
  ComponentImpl* mComponent;
  Vantor::Reference<Nodal::PropertySet> mSettings;
  Vantor::Reference<Nodal::Param::Component> mParameters;
  Vantor::Reference<Nodal::VoiceFX::Component> mVoiceFX;
  Vantor::Reference<Nodal::Matrix::Component> mMatrix;
  Vantor::Reference<Nodal::Param::Allocation> mAllocation;
  Vantor::Reference<Vantor::Object> mProductData;
  Vantor::Reference<EngineX> mEngine;
  std::uint8_t mOutputBus = 0;
  V4 mControlRate;
  V4 mGlideTime;
  V4 mGlideCoefficient;
  Lfo mLfos[kMaxLfos];
  std::uint8_t mMatrixRenderBits = 0;
  std::uint8_t mTriggerSettingsBits = 0;
  std::uint8_t mMatrixTriggerBits = 0;
  std::uint8_t mMatrixReleaseBits = 0;
  std::uint8_t mBlockBits = 0;
  /// How many modulation envelopes, LFOs and table sources the matrix uses.
  std::uint8_t mMatrixModEnvs = 0;
  std::uint8_t mMatrixLfos = 0;
  std::uint8_t mMatrixTables = 0;
  std::uint8_t mPendingChoke = 0;
  VoiceFXProcessors mVoiceFXProcessors;
  MatrixProcessors mMatrixProcessors;
};

}  // namespace Sampler
