#include "audio/sampler/Group.h"

#include "audio/network/ParamAllocation.h"
#include "audio/network/Transaction.h"
#include "audio/sampler/ComponentImpl.h"
#include "audio/sampler/Engine.h"
#include "audio/sampler/Global.h"
#include "framework/core/Decoder.h"
#include "framework/core/ObjectOf.h"
#include "framework/system/Exp2V4.h"

#include <cmath>
#include <cstring>

namespace Sampler {

namespace {

using V4 = Group::V4;

constexpr V4 Splat(float value) noexcept { return V4{value, value, value, value}; }

/// log2 0.01: a one-pole factor made from it leaves 1 % (-40 dB) after its steps.
constexpr float kLog2OnePercent = -6.6438561f;

void SetBits(std::uint8_t& bits, std::uint8_t mask, bool on) noexcept {
  bits = static_cast<std::uint8_t>(on ? bits | mask : bits & ~mask);
}

Vantor::Key32 ComponentKey(std::uint16_t index, std::uint32_t part) noexcept {
  return Vantor::Key32(index * Group::kComponentKeyStride + part);
}

}  // namespace

Group& Group::Create(Engine& engine) {
  unsigned char context[4];
  std::memcpy(context, &kAddGroup, sizeof context);
  const Nodal::Component::Record record(engine.GetComponent(), {context, 4});
  return Make(engine);
}

Group& Group::Make(Engine& engine) {
  ComponentImpl& component = engine.GetComponent();
  Group& group = *new (Vantor::Heap{}) Group(component, component.TakeGroupIndex());
  component.GetGroups().Add(group);
  group.mProductData = &engine.OnCreateGroupData(group);
  return group;
}

Group::Group(ComponentImpl& component, std::uint16_t index)
    : mIndex(index),
      mComponent(&component),
      mSettings(new (Vantor::Heap{}) Nodal::PropertySet(component.GetAccess(), ComponentKey(index, 0))),
      mParameters(new (Vantor::Heap{}) Nodal::Param::Component(component.GetAccess(), ComponentKey(index, 1))),
      mVoiceFX(new (Vantor::Heap{}) Nodal::VoiceFX::Component(component.GetAccess(), component.GetTables().GetVoiceFXMap(),
                                                               *mParameters, ComponentKey(index, 2))),
      mMatrix(new (Vantor::Heap{}) Nodal::Matrix::Component(component.GetAccess(), component.GetTables().GetMatrixMap(),
                                                             ComponentKey(index, 3))),
      mAllocation(Layout()),
      mProductData(Vantor::Detail::gNullObject),
      mEngine(component.GetStandardEngine()),
      mGlideTime(Splat(kDefaultGlideTime)),
      mVoiceFXProcessors(MakeVoiceFXProcessor()),
      mMatrixProcessors(MakeMatrixProcessor()) {
  SetControlRate(component.GetControlRate());
}

Group::~Group() = default;

Nodal::Param::Allocation& Group::Layout() {
  // The voice-effect page; the group's other pages come with the parameter tables.
  auto& allocation = *new (Vantor::Heap{}) Nodal::Param::Allocation(Global::kFxSlots * Global::kFxParamsPerSlot);
  mVoiceFX->CreatePage(allocation, kFxPage);
  mParameters->Populate(mComponent->GetAccess(), allocation);
  return allocation;
}

void Group::LimitOutputBus(unsigned int count) noexcept {
  if (count != 0 && mOutputBus >= count) mOutputBus = static_cast<std::uint8_t>(count - 1);
}

bool Group::GetStoredLabel(Vantor::WString& label) const {
  using Bytes = Vantor::ObjectOf<Vantor::Array<unsigned char>>;
  Vantor::Object* stored = nullptr;
  mSettings->GetProperties().OnQueryObject(Vantor::Address::Of<Bytes>(kGroupLabel), stored);
  if (!stored || !stored->IsA<Bytes>()) return false;
  Vantor::Data::Detail::Packer<Vantor::WString>::Unpack(static_cast<Bytes&>(*stored).GetValue().GetView(), label);
  return true;
}

void Group::Leave() {
  Nodal::Core::Access& access = mComponent->GetAccess();
  for (Nodal::Component* component : {static_cast<Nodal::Component*>(mSettings.Get()),
                                      static_cast<Nodal::Component*>(mParameters.Get()),
                                      static_cast<Nodal::Component*>(mVoiceFX.Get()),
                                      static_cast<Nodal::Component*>(mMatrix.Get())})
    component->Detach(access);
}

void Group::SetControlRate(float quarterRate) noexcept {
  mControlRate = Splat(quarterRate);
  UpdateGlide();
  const float stepPeriod = 1.0f / quarterRate;
  for (Lfo& lfo : mLfos) {
    lfo.stepPeriod = stepPeriod;
    lfo.phaseStep = lfo.rate * stepPeriod;
  }
}

void Group::Refresh() {
  mComponent->UpdateMap(mComponent->GetAccess());
  mEngine = &EngineX::Aquire(mComponent->GetEngine(), Vantor::Key32());
  mEngine->Prepare(*this);
  const Nodal::VoiceFX::Processor& effects = RefreshVoiceFX();
  RefreshMatrix();
  // The standard engine has no flag of its own.
  SetBits(mBlockBits, kBlockEngine, effects.IsStereo());
}

const Nodal::VoiceFX::Processor& Group::RefreshVoiceFX() {
  Nodal::VoiceFX::Processor& effects = MakeVoiceFXProcessor();
  mVoiceFXProcessors.Publish(effects);
  mVoiceFXProcessors.Collect();
  SetBits(mTriggerSettingsBits, kTriggerVoiceFX, effects.IsActive());
  SetBits(mBlockBits, kBlockVoiceFX, effects.IsActive());
  return effects;
}

void Group::RefreshMatrix() {
  mMatrixTriggerBits = mMatrixRenderBits = mMatrixReleaseBits = 0;
  mMatrixModEnvs = mMatrixLfos = mMatrixTables = 0;
  mMatrixProcessors.Publish(MakeMatrixProcessor());
  mMatrixProcessors.Collect();
}

Nodal::VoiceFX::Processor& Group::MakeVoiceFXProcessor() const {
  return *new (Vantor::Heap{}) Nodal::VoiceFX::Processor(
      mComponent->GetAccess(), *mVoiceFX, mComponent->GetVoiceManager().GetNumBlock(), mComponent->GetSampleRate());
}

Nodal::Matrix::Processor& Group::MakeMatrixProcessor() const {
  return *new (Vantor::Heap{}) Nodal::Matrix::Processor(mComponent->GetAccess(), *mMatrix);
}

void Group::UpdateGlide() noexcept {
  V4 steps = mGlideTime * mControlRate * Splat(0.001f);
  for (int lane = 0; lane < 4; ++lane) steps[lane] = std::fmax(steps[lane], 1.0f);
  mGlideCoefficient = Splat(1.0f) - Vantor::Vec::Exp2(Splat(kLog2OnePercent) / steps);
}

}  // namespace Sampler
