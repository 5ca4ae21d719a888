/*
 * Builds a group's playing state around the components its base class made. The constructor lays
 * the parameters out in one allocation, opens a view on them, sets the control rate and only then
 * joins the component's group list. Layout notes each page as a start and count, and the page
 * getters slice the view by these ranges. The rest derives glide and LFO step values from the
 * control rate, makes the processors and takes the group out of the network.
 */
#include "audio/sampler/GroupImpl.h"

#include "audio/sampler/Class.h"
#include "audio/sampler/ComponentImpl.h"
#include "audio/sampler/Engine.h"
#include "audio/sampler/Global.h"
#include "audio/sampler/ParamIDs.h"
#include "framework/system/Exp2V4.h"

#include <algorithm>
#include <cmath>

namespace Sampler {

namespace {

using V4 = GroupImpl::V4;
using Description = Global::Description;

constexpr V4 Splat(float value) noexcept { return V4{value, value, value, value}; }

/// log2 0.01: a one-pole factor made from it leaves 1 % (-40 dB) after its steps.
constexpr float kLog2OnePercent = -6.6438561f;
/// The values of an XY page the class does not have.
constexpr DSP::Integral32 kNoXyPad[3] = {};

/// Builds a group's parameters in one allocation, page by page.
class LayoutBuilder {
 public:
  LayoutBuilder(Nodal::Core::Access& access, const Global& tables, Nodal::Param::Allocation& allocation)
      : mAccess(access), mTables(tables), mAllocation(allocation) {}

  // Also the index the next added parameter gets, which is how Layout finds where a page starts.
  unsigned int GetCount() const noexcept { return mAllocation.GetCount(); }
  void Add(std::uint8_t page, Vantor::Key32 key, Description description) {
    mAllocation.AddParam(mAccess, page, key, mTables.GetDescription(description));
  }
  /// The six (with sustain and release) or four parameters of an envelope.
  void AddEnvelope(std::uint8_t page, const Vantor::Key32* ids, Description attack, Description sustain, bool full) {
    Add(page, ids[0], attack);
    Add(page, ids[1], full ? Description::kHoldWithRelease : Description::kHoldWithoutRelease);
    Add(page, ids[2], Description::kDecay);
    // The short form leaves out ids[3] and ids[4] but still ends with ids[5], so velocity is the
    // page's value 3 there and value 5 in the full form.
    if (full) {
      Add(page, ids[3], sustain);
      Add(page, ids[4], Description::kRelease);
    }
    Add(page, ids[5], Description::kVelocity);
  }

 private:
  Nodal::Core::Access& mAccess;
  const Global& mTables;
  Nodal::Param::Allocation& mAllocation;
};

}  // namespace

// The processor lists are declared before mVoiceFX and mMatrix, so Retain works on finished lists.
// mSeenSettings starts one off the current change count, so the settings count as changed at the
// first comparison, while the other two start level.
GroupImpl::GroupImpl(ComponentImpl& component, std::uint16_t index)
    : Group(component, index),
      mEngine(component.GetStandardEngine()),
      mGlideTime(Splat(kDefaultGlideTime)),
      mVoiceFXProcessors(MakeVoiceFXProcessor()),
      mMatrixProcessors(MakeMatrixProcessor()),
      mSeenSettings(GetSettings().GetChangeCount() - 1),
      mSeenVoiceFX(GetVoiceFX().GetChangeCount()),
      mSeenMatrix(GetMatrix().GetChangeCount()),
      mOnTriggerRt(TriggerRoutine(0)),
      mRenderRoutine(RenderRoutine(0)),
      mVoiceFX(&mVoiceFXProcessors.Retain()),
      mMatrix(&mMatrixProcessors.Retain()) {
  mToken.group = this;
  // The hook runs before Layout and before mView is set, so it can't read the group's parameter
  // pages yet.
  SetProductData(component.GetEngine().OnCreateGroupData(*this));
  GetParameters().Populate(component.GetAccess(), Layout());
  mView = new (Vantor::Heap{}) Nodal::Param::Component::View(GetParameters());
  // Value 1 is the reverse switch, because Layout adds it second.
  mSeenReverse = mView->GetValues()[1];
  for (unsigned int m = 0; m < kMaxLfos; ++m) mLfos[m].page = PageOf(mLfoPages[m]);
  SetControlRate(component.GetControlRate());
  // Joining the list comes after the view, LFO pages and rates are set, so code walking the list
  // finds them ready. Until this call IsPendingDeletion answers true.
  component.GetGroups().Add(*this);
  component.Notify();
  component.UpdateMap(component.GetAccess());
}

GroupImpl::~GroupImpl() {
  // Gives back the references taken by Retain; both members are raw pointers, so nothing else
  // releases them.
  mVoiceFX->Release();
  mMatrix->Release();
}

Nodal::Param::Allocation& GroupImpl::Layout() {
  const Config& config = GetComponent().GetEngineClass().GetConfig();
  const bool full = config.envelopesOnByDefault != 0;
  auto& allocation = *new (Vantor::Heap{}) Nodal::Param::Allocation(32);
  LayoutBuilder layout(GetComponent().GetAccess(), GetComponent().GetTables(), allocation);
  layout.Add(kMainPage, kMainParamIDs[0], Description::kPitch);
  layout.Add(kMainPage, kMainParamIDs[1], Description::kReverse);
  layout.Add(kEnginePage, kMainParamIDs[2], Description::kGain);
  layout.Add(kEnginePage, kMainParamIDs[3], Description::kPan);
  layout.Add(kEnginePage, kMainParamIDs[4], Description::kSend1);
  layout.Add(kEnginePage, kMainParamIDs[5], Description::kSend2);
  // The class's own parameters follow the six fixed ones, which therefore keep indices 0 to 5 in
  // every class.
  if (config.customParameters) {
    Config::CustomContext context{GetComponent().GetAccess(), GetParameters(), allocation};
    config.customParameters(context, kMainPage);
  }
  mMain = {0, layout.GetCount()};
  layout.Add(kMainPage, kMainParamIDs[6], Description::kEngineX);
  layout.Add(kMainPage, kMainParamIDs[7], Description::kEngineY);
  // A value range and a dirty bit are separate things: gain to send 2 lie in the Main range but
  // carry kEnginePage, while these two form the Engine range but carry kMainPage. Without custom
  // parameters this range is {6, 2}.
  mEngineParams = {mMain.count, 2};
  // Braces evaluate left to right, so the start is read before CreatePage adds its parameters.
  mFx = {layout.GetCount(), GetVoiceFX().CreatePage(allocation, kFxPage)};
  mAmpEnv.start = layout.GetCount();
  layout.AddEnvelope(kAmpEnvPage, kAmpEnvParamIDs, Description::kAmpAttack, Description::kAmpSustain, full);
  mAmpEnv.count = layout.GetCount() - mAmpEnv.start;
  if (config.hasXyPad) {
    mXyPad = {layout.GetCount(), 3};
    for (unsigned int i = 0; i < 3; ++i) layout.Add(kXyPadPage, kXyParamIDs[i], Description(Description::kX + i));
  }
  // ModEnvCount must not exceed kMaxModEnvs, the size of mModEnvPages. Each envelope owns six ids
  // even in the short form, so envelope 1 starts at id 6.
  for (unsigned int j = 0; j < Global::ModEnvCount(config); ++j) {
    mModEnvPages[j].start = layout.GetCount();
    layout.AddEnvelope(kModEnvPage, kModEnvParamIDs + 6 * j, Description::kModAttack, Description::kModSustain, full);
    mModEnvPages[j].count = layout.GetCount() - mModEnvPages[j].start;
  }
  for (unsigned int m = 0; m < Global::LfoCount(config); ++m) {
    mLfoPages[m] = {layout.GetCount(), 4};
    const Vantor::Key32* ids = kLfoParamIDs + 4 * m;
    layout.Add(kLfoPage, ids[0], Description::kShape);
    layout.Add(kLfoPage, ids[1], Description::kPhase);
    layout.Add(kLfoPage, ids[2], Description::kFreeSpeed);
    layout.Add(kLfoPage, ids[3], Description::kMult);
  }
  return allocation;
}

Group::Page GroupImpl::PageOf(const PageRange& range) const noexcept {
  return mView->GetValues().Slice(range.start, range.count);
}

Group::Page GroupImpl::GetXyPadPage() const {
  if (mXyPad.count == 0) return {kNoXyPad, 3};
  return PageOf(mXyPad);
}

// List membership is the state itself, so there is no separate flag to keep in step.
bool GroupImpl::IsPendingDeletion() const { return GetList() != &GetComponent().GetGroups(); }

std::array<Nodal::Component*, 4> GroupImpl::GetParts() const noexcept {
  return {&GetSettings(), &GetParameters(), &GetVoiceFX(), &GetMatrix()};
}

void GroupImpl::Leave() {
  for (Nodal::Component* component : GetParts()) component->Detach(GetComponent().GetAccess());
}

void GroupImpl::LimitOutputBus(unsigned int count) noexcept {
  // With count 4, bus 6 becomes 3 and bus 2 stays. The test for 0 keeps count - 1 from wrapping
  // round.
  if (count != 0 && mOutputBus >= count) mOutputBus = static_cast<std::uint8_t>(count - 1);
}

void GroupImpl::SetControlRate(float quarterRate) noexcept {
  mControlRate = Splat(quarterRate);
  // Reads mControlRate, so it has to follow the assignment above.
  UpdateGlide();
  const float stepPeriod = 1.0f / quarterRate;
  for (GroupLfo& lfo : mLfos) {
    lfo.stepPeriod = stepPeriod;
    lfo.phaseStep = lfo.rate * stepPeriod;
  }
}

// Runs in the constructor's initialiser list, so it may use only what the Group base already
// holds.
Nodal::VoiceFX::Processor& GroupImpl::MakeVoiceFXProcessor() const {
  const ComponentImpl& component = GetComponent();
  return *new (Vantor::Heap{}) Nodal::VoiceFX::Processor(
      component.GetAccess(), GetVoiceFX(), component.GetVoiceManager().GetNumBlock(), component.GetSampleRate());
}

Nodal::Matrix::Processor& GroupImpl::MakeMatrixProcessor() const {
  return *new (Vantor::Heap{}) Nodal::Matrix::Processor(GetComponent().GetAccess(), GetMatrix());
}

void GroupImpl::UpdateGlide() noexcept {
  // Milliseconds times steps per second times 0.001 gives steps: 50 ms at 12000 steps per second
  // is 600, and the factor becomes about 0.00765.
  V4 steps = mGlideTime * mControlRate * Splat(0.001f);
  // At least one step, so a glide time of 0 doesn't divide by zero below; the factor is then 0.99.
  for (int lane = 0; lane < 4; ++lane) steps[lane] = std::fmax(steps[lane], 1.0f);
  mGlideCoefficient = Splat(1.0f) - Vantor::Vec::Exp2(Splat(kLog2OnePercent) / steps);
}

}  // namespace Sampler
