/*
 * Brings the group's flag bits, cached switches, parameter descriptions and processors back in
 * line with its settings, voice effects and matrix. Refresh redoes every section, while
 * RefreshChanged redoes those whose change count differs from the one last seen. Both end in
 * RefreshParts, which takes the settings first because its closing stereo test needs the engine
 * that RefreshEngine stores. The parameter pass reads the switches and sync modes left here.
 */
#include "audio/sampler/GroupImpl.h"

#include "audio/network/ParamTransaction.h"
#include "audio/sampler/Class.h"
#include "audio/sampler/ComponentImpl.h"
#include "audio/sampler/Engine.h"
#include "audio/sampler/Global.h"

namespace Sampler {

namespace {

/// The two send levels among the Main parameters.
constexpr unsigned int kSendLevels[2] = {4, 5};
/// An LFO's speed and multiplier in its page.
constexpr unsigned int kLfoSpeed = 2;
constexpr unsigned int kLfoMult = 3;

// With bits 0101 and mask 0100, off gives 0001 and on gives 0101; bits outside the mask keep their
// value.
void SetBits(std::uint8_t& bits, std::uint8_t mask, bool on) noexcept {
  bits = static_cast<std::uint8_t>(on ? bits | mask : bits & ~mask);
}

// The load and the store are separate steps, so this relies on one writer at a time for the byte;
// a change made in between would be overwritten.
void SetBits(std::atomic<std::uint8_t>& bits, std::uint8_t mask, bool on) noexcept {
  std::uint8_t value = bits.load(std::memory_order_relaxed);
  SetBits(value, mask, on);
  bits.store(value, std::memory_order_relaxed);
}

}  // namespace

void GroupImpl::Refresh() {
  GetComponent().UpdateMap(GetComponent().GetAccess());
  RefreshParts(true);
}

void GroupImpl::RefreshChanged() {
  // The reverse switch is a parameter value, which the change counts below don't stand for, so it
  // has its own last-seen copy. The map is updated before the parts.
  const DSP::Integral32 reverse = mView->GetValues()[1];
  if (reverse != mSeenReverse) {
    mSeenReverse = reverse;
    GetComponent().UpdateMap(GetComponent().GetAccess());
  }
  RefreshParts(false);
}

void GroupImpl::RefreshParts(bool all) {
  // Each count is taken after its part, which may notify its own component.
  if (all || GetSettings().GetChangeCount() != mSeenSettings) {
    RefreshEngine();
    RefreshEnvelopes();
    RefreshLfos();
    RefreshSends();
    mSeenSettings = GetSettings().GetChangeCount();
  }
  if (all || GetVoiceFX().GetChangeCount() != mSeenVoiceFX) {
    RefreshVoiceFX();
    mSeenVoiceFX = GetVoiceFX().GetChangeCount();
  }
  if (all || GetMatrix().GetChangeCount() != mSeenMatrix) {
    RefreshMatrix();
    mSeenMatrix = GetMatrix().GetChangeCount();
  }
  // Worked out on every call, because either the engine or the voice effects alone can make the
  // group stereo and either may just have been replaced.
  const bool stereo = (mEngine->GetFlags() & EngineX::kStereo) != 0 || mVoiceFXProcessors.GetCurrent().IsStereo();
  SetBits(mBlockBits, kBlockEngine, stereo);
}

void GroupImpl::RefreshEngine() {
  // Both bits drop before the new engine is prepared, so nothing the previous engine left in them
  // carries over.
  SetBits(mBlockBits, kBlockEngineVoice, false);
  SetBits(mTriggerFlags, kTriggerEngine, false);
  mEngine = &EngineX::Aquire(GetComponent().GetEngine(), Vantor::Key32());
  Nodal::Param::Allocation& allocation = GetParameters().GetAllocation();
  // The array starts with the current descriptions, so a slot the engine leaves alone is written
  // back unchanged.
  Vantor::Reference<Nodal::Param::Properties> descriptions[2] = {allocation.GetDescription(mEngineParams.start),
                                                                 allocation.GetDescription(mEngineParams.start + 1)};
  mEngine->GetParameters({descriptions, 2});
  for (unsigned int i = 0; i < 2; ++i) allocation.SetDescription(mEngineParams.start + i, *descriptions[i]);
  mEngine->Prepare(*this);
}

void GroupImpl::RefreshEnvelopes() {
  const Nodal::Param::Allocation& allocation = GetParameters().GetAllocation();
  // Both switches are stored before the cells are updated, since the parameter pass interprets the
  // page by them: the third value of a four-value page is the release with sustain on and the
  // decay with it off.
  mAmpEnvOn = AmpEnvEnabled();
  mAmpSustainOn = SustainEnabled();
  for (unsigned int i = 0; i < mAmpEnv.count; ++i) allocation.UpdateMT(mAmpEnv.start + i);
  for (unsigned int j = 0; j < Global::ModEnvCount(GetComponent().GetEngineClass().GetConfig()); ++j) {
    mModEnvSustain[j] = ModEnvSustainEnabled(j);
    for (unsigned int i = 0; i < mModEnvPages[j].count; ++i) allocation.UpdateMT(mModEnvPages[j].start + i);
  }
  SetBits(mTriggerFlags, kTriggerAmpEnv, mAmpEnvOn != 0);
}

void GroupImpl::RefreshLfos() {
  const unsigned int lfos = Global::LfoCount(GetComponent().GetEngineClass().GetConfig());
  if (lfos == 0) return;
  const Global& tables = GetComponent().GetTables();
  Nodal::Param::Allocation& allocation = GetParameters().GetAllocation();
  for (unsigned int m = 0; m < lfos; ++m) {
    mLfos[m].syncMode = static_cast<std::int32_t>(GetLfoSyncMode(m));
    const unsigned int speed = mLfoPages[m].start + kLfoSpeed;
    const unsigned int mult = mLfoPages[m].start + kLfoMult;
    // A synced LFO uses speed and multiplier as table indices, and ComputeLfo counts on these
    // descriptions to keep them in range. A free one ignores the multiplier, so that cell is
    // hidden.
    if (mLfos[m].syncMode != 0) {
      allocation.SetDescription(speed, tables.GetDescription(Global::kSyncedSpeed));
      allocation.SetDescription(mult, tables.GetDescription(Global::kMult));
    } else {
      allocation.SetDescription(speed, tables.GetDescription(Global::kFreeSpeed));
      Nodal::SetFlags(GetComponent().GetAccess(), GetParameters(), static_cast<std::uint16_t>(mult), Global::kHidden);
    }
    for (unsigned int i = 0; i < mLfoPages[m].count; ++i) allocation.UpdateMT(mLfoPages[m].start + i);
  }
  GetComponent().Notify();
}

void GroupImpl::RefreshSends() {
  const AuxBytes aux = GetAuxBytes();
  for (unsigned int s = 0; s < 2; ++s) {
    // Byte 0 switches both sends; each send then has an on byte and a bus byte, at 1 and 2 for the
    // first and 3 and 4 for the second. A send that is off gets bus 0.
    mSendOn[s] = aux[0] != 0 && aux[1 + 2 * s] != 0;
    mSendBus[s] = mSendOn[s] ? aux[2 + 2 * s] : 0;
    Nodal::SetFlags(GetComponent().GetAccess(), GetParameters(), kSendLevels[s], mSendOn[s] ? Global::kShown : Global::kHidden);
  }
  SetBits(mBlockBits, kBlockSend1, mSendOn[0] != 0);
  SetBits(mBlockBits, kBlockSend2, mSendOn[1] != 0);
}

void GroupImpl::RefreshVoiceFX() {
  Nodal::VoiceFX::Processor& effects = MakeVoiceFXProcessor();
  mVoiceFXProcessors.Publish(effects);
  mVoiceFXProcessors.Collect();
  // The reference is still used after Collect, which must therefore spare the processor just
  // published.
  SetBits(mTriggerFlags, kTriggerVoiceFX, effects.IsActive());
  SetBits(mBlockBits, kBlockVoiceFX, effects.IsActive());
}

void GroupImpl::RefreshMatrix() {
  // From scratch: a connection removed since the last refresh leaves nothing behind.
  mMatrixReleaseBits = 0;
  for (std::atomic<std::uint8_t>* byte : {&mTriggerMatrixFlags, &mMatrixFlags, &mModEnvCount, &mLfoCount, &mTableCount})
    byte->store(0, std::memory_order_relaxed);
  const Global& tables = GetComponent().GetTables();
  for (const Nodal::Matrix::Connection& connection : GetMatrix().GetConnections())
    if (connection.IsInUse()) tables.InitMatrix(*this, connection.source, connection.destination);
  // Built after the connections have been walked, so the flags and counts are complete by then.
  mMatrixProcessors.Publish(MakeMatrixProcessor());
  mMatrixProcessors.Collect();
}

// Raises a count to cover a zero-based index and never lowers it: with a count of 2, index 4 makes
// it 5, and index 1 afterwards leaves it at 5. Index 255 wraps to 0 and changes nothing.
void GroupImpl::Use(std::atomic<std::uint8_t>& count, std::uint32_t argument) noexcept {
  // Compared and stored as bytes.
  const auto used = static_cast<std::uint8_t>(argument + 1);
  if (count.load(std::memory_order_relaxed) < used) count.store(used, std::memory_order_relaxed);
}

}  // namespace Sampler
