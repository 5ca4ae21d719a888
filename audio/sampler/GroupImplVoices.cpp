/*
 * Places notes in the lanes of voice blocks and drives those blocks through routines chosen in
 * advance. A block belongs to one group at a time and has one set of render flags for its lanes;
 * CreateVoice finds or takes such a block, fills the lane and runs the trigger routine. Releases
 * pick a routine for each block, while spans go through the group's selected render routine.
 * Whatever changes the flags, processors or sends must run SelectRoutinesRt afterwards, because
 * the chosen pointers are kept until then.
 */
#include "audio/sampler/GroupImpl.h"

#include "audio/sampler/Class.h"
#include "audio/sampler/ComponentImpl.h"
#include "audio/sampler/RenderMath.h"
#include "audio/sampler/SampleRef.h"

// A group's voices on the audio thread: creation, release, choke, the
// selection of its routines and its spans. No allocation, no lock.

namespace Sampler {

namespace {

using Detail::I4;
using Detail::V4;

VoiceBlockImpl& ImplOf(VoiceManager::AbstractVoiceBlock& block) noexcept { return static_cast<VoiceBlockImpl&>(block); }

/// Walks a list from its oldest item, taking the next one before each call.
template <class T, class Policy, class Visit>
void ForEach(const Vantor::List<T, Policy>& list, Visit&& visit) noexcept {
  for (T* item = list.GetLast(); item;) {
    // Read before the visit, so the walk can go on even if the visit takes the item out of the
    // list.
    T* following = item->GetPrevious();
    visit(*item);
    item = following;
  }
}

}  // namespace

// Finds a lane, writes the sources known here, lets the trigger routine do the rest, then chokes
// what exceeds the polyphony.
GroupImpl::VoiceRef& GroupImpl::CreateVoice(Nodal::Core::Access&, std::uint16_t noteId, const SampleRef& sample,
                                            const Trigger& trigger) noexcept {
  ComponentImpl& component = GetComponent();
  VoiceManager& voices = component.GetVoiceManager();
  component.SetCurrentGroup(*this);
  const std::uint32_t serial = voices.TakeSerial();
  const unsigned int capacity = voices.GetSlotCapacity();
  // Slots are used in a ring. With a capacity of 64, serial 130 takes slot 2, and slot 3, the next
  // to be overwritten, is handed to FindLane as the place to take a block from if none is free.
  const unsigned int slot = serial % capacity;
  VoiceRef& voice = FindLane(voices, sample.GetRenderFlags(), (serial + 1) % capacity);
  voices.SetSlot(slot, voice);

  VoiceBlockImpl& block = ImplOf(*voice.block);
  const unsigned int lane = voice.lane;
  block.laneActive[lane] = -1;
  block.triggerTag[lane] = trigger.tag;
  block.voiceMap[lane] = &component.GetCurrentMap();
  block.voiceSample[lane] = &sample.GetSample();
  // The mask is edited as integers because a set element has all its bits on, which is not a
  // usable float number. The vector casts keep the bits.
  I4 alive = (I4)block.aliveMask;
  alive[lane] = -1;
  block.aliveMask = (V4)alive;
  using Slot = VoiceBlockState::ModulationSlot;
  V4* sources = block.modulation;
  // The trigger routine starts the matrix for this lane, so these sources must be in place before
  // it runs. Controllers and XY come from the block's current, gliding values, so the new lane
  // agrees with the lanes already sounding in it.
  sources[Slot::kModPitchBend][lane] = block.controllers[0];
  sources[Slot::kModCC1][lane] = block.controllers[1];
  sources[Slot::kModAfterTouch][lane] = block.controllers[2];
  sources[Slot::kModVelocity][lane] = trigger.velocity;
  sources[Slot::kModNote][lane] = trigger.note;
  sources[Slot::kModUnison][lane] = trigger.unison;
  for (unsigned int axis = 0; axis < 3; ++axis) sources[Slot::kModX + axis][lane] = block.xyCurrent[axis];
  mOnTriggerRt(*this, voice, TriggerArguments{&sample, &trigger});

  voices.OnStarted(voice);
  block.noteId[lane] = noteId;
  mLastVoice = &voice;
  // The polyphony is at least 1, so the new voice is never among them.
  std::int32_t excess = voices.GetNumActive() - static_cast<std::int32_t>(component.GetPolyphony());
  // With a polyphony of 8 and 10 active voices, the two oldest are choked. The count is signed, so
  // below the limit it is negative and nothing happens. The list is the component's, so voices of
  // other groups can be choked too.
  for (VoiceRef* oldest = voices.GetVoices().GetLast(); excess > 0 && oldest; --excess, oldest = oldest->GetPrevious())
    ImplOf(*oldest->block).Choke(1u << oldest->lane);
  return voice;
}

// Tries three places in turn: an idle lane in one of this group's blocks with the same render
// flags, a free block, and last the block behind the oldest slot. The flags must match because a
// block's lanes share one render routine.
GroupImpl::VoiceRef& GroupImpl::FindLane(VoiceManager& voices, std::uint32_t renderFlags, unsigned int oldest) noexcept {
  for (VoiceManager::AbstractVoiceBlock* at = mBlocks.GetLast(); at; at = at->GetPrevious()) {
    VoiceBlockImpl& block = ImplOf(*at);
    const unsigned int lanes = block.GetLaneBits();
    if (block.renderFlags != renderFlags || lanes == VoiceManager::kAllLanes) continue;
    // Full blocks were skipped above, so the table is asked only for masks with at least one idle
    // lane.
    return block.voiceRefs[Vantor::Vec::Detail::kFree[lanes]];
  }
  if (VoiceManager::AbstractVoiceBlock* free = voices.GetFreeBlocks().GetFirst()) {
    Adopt(ImplOf(*free), renderFlags);
    return free->voiceRefs[0];
  }
  // The block of the oldest slot goes whole, younger voices in it too.
  VoiceBlockImpl& victim = ImplOf(*voices.GetSlot(oldest).block);
  // Read once, so the loop works on the lanes as they were before the first reset.
  const unsigned int lanes = victim.GetLaneBits();
  for (unsigned int lane = 0; lane < VoiceManager::kLanes; ++lane)
    if ((lanes >> lane) & 1u) voices.ResetLane(victim, lane, true);
  // Kept before the pointer is cleared, since Adopt then sets it to this group. A former owner
  // left without blocks must still leave the active groups; if it is this group, it has just
  // gained the block and stays.
  GroupImpl& former = *victim.group;
  victim.group = nullptr;
  Adopt(victim, renderFlags);
  if (&former != this) former.OnBlockFreed();
  return victim.voiceRefs[0];
}

// Makes the block this group's own and gives it the group's present values.
void GroupImpl::Adopt(VoiceBlockImpl& block, std::uint32_t renderFlags) noexcept {
  ComponentImpl& component = GetComponent();
  mBlocks.Add(block);
  block.renderFlags = renderFlags;
  component.GetActiveGroups().Add(mToken);
  block.group = this;
  block.extension = &mEngine->TakeExtension();
  // Pending pages lead to a new selection for every block in the list, this one included because
  // it was added above. Only when there were none must the block be selected by itself.
  if (!ProcessPagesRt()) SelectBlockRt(block);
  // Target and current are set alike, here and below, so the block does not glide in from the
  // values of its earlier use. This comes after the pending pages, so it takes the values they
  // leave.
  block.controllersTarget = block.controllers = component.GetControllers();
  block.pitchTarget = block.pitchCurrent = mPitchVector;
  block.levelTarget = block.levelCurrent = mLevelVector;
  const Page xy = GetXyPadPage();
  block.xyTarget = block.xyCurrent = V4{xy[0].GetFloat(), xy[1].GetFloat(), xy[2].GetFloat(), 0.0f};
  for (unsigned int i = 0; i < 8; ++i) block.fxTarget[i] = block.fxCurrent[i] = mFxVector[i];
  block.subStepSamples = 0;
}

void GroupImpl::ReleaseVoices(Nodal::Core::Access&) noexcept {
  ReleaseRt([](const VoiceBlockImpl&) noexcept { return VoiceManager::kAllLanes; });
}

void GroupImpl::ReleaseVoices(Nodal::Core::Access&, std::uint16_t noteId) noexcept {
  ReleaseRt([noteId](const VoiceBlockImpl& block) noexcept {
    unsigned int lanes = 0;
    for (unsigned int lane = 0; lane < VoiceManager::kLanes; ++lane)
      if (block.noteId[lane] == noteId) lanes |= 1u << lane;
    return lanes;
  });
}

// The callback names the lanes to release in each block; the group's bits are read once for the
// whole walk.
template <class Lanes>
void GroupImpl::ReleaseRt(Lanes&& lanes) noexcept {
  const unsigned int bits = mMatrixReleaseBits | mRuntimeReleaseBits;
  ForEach(mBlocks, [&](VoiceManager::AbstractVoiceBlock& at) noexcept {
    VoiceBlockImpl& block = ImplOf(at);
    // Low four bits are the features, high four the lanes. Bits 2, render flags 0x800 and lanes 0
    // and 2 give 0x02 | 0x08 | 0x50 = 0x5A. Without a named lane the high half is 0 and the
    // routine does nothing.
    const unsigned int index = ((bits | (block.renderFlags >> 8)) & 0x0Fu) | (lanes(block) << 4);
    ReleaseRoutine(index)(block);
  });
}

void GroupImpl::ChokeVoices(Nodal::Core::Access&) noexcept {
  ForEach(mBlocks, [](VoiceManager::AbstractVoiceBlock& block) noexcept { ImplOf(block).Choke(); });
}

void GroupImpl::SetGlideTime(Nodal::Core::Access&, float milliseconds) noexcept {
  mGlideTime = Vantor::Vec::Splat(milliseconds);
  UpdateGlide();
}

void GroupImpl::PrepareRt(float* const channels[BufferInfo::kChannels], std::uint8_t sends) noexcept {
  for (unsigned int c = 0; c < BufferInfo::kChannels; ++c) mChannels[c] = channels[c];
  // Turns the mask of available sends into block bits, which SelectBlockRt uses to filter the
  // group's own.
  mRoutedSends = static_cast<std::uint8_t>(((sends & 1u) ? kBlockSend1 : 0) | ((sends & 2u) ? kBlockSend2 : 0));
  // The new processor is retained before the old one is released, so if both are the same its
  // count does not drop in between. The matrix below follows the same order.
  Nodal::VoiceFX::Processor& effects = mVoiceFXProcessors.Retain();
  mVoiceFX->Release();
  mVoiceFX = &effects;
  Nodal::Matrix::Processor& matrix = mMatrixProcessors.Retain();
  mMatrix->Release();
  mMatrix = &matrix;
  const Nodal::Param::Allocation& allocation = GetParameters().GetAllocation();
  for (unsigned int i = 0; i < mFx.count; ++i) allocation.UpdateMT(mFx.start + i);
  // Must come last: the selection reads the routed sends and the effect chains set above.
  SelectRoutinesRt();
}

// Chooses the trigger and render routines from the current flags, then each block's own. The flags
// are atomics read relaxed, so a load gives a whole value but no order with other data.
void GroupImpl::SelectRoutinesRt() noexcept {
  mOnTriggerRt = TriggerRoutine(mTriggerFlags.load(std::memory_order_relaxed) |
                               mTriggerMatrixFlags.load(std::memory_order_relaxed));
  mRenderRoutine = RenderRoutine(mSettleFlags | mMatrixFlags.load(std::memory_order_relaxed));
  ForEach(mBlocks, [this](VoiceManager::AbstractVoiceBlock& block) noexcept { SelectBlockRt(ImplOf(block)); });
}

void GroupImpl::SelectBlockRt(VoiceBlockImpl& block) const noexcept {
  // A send to a bus the engine does not have stays off.
  const unsigned int bits = (mBlockBits & ~(kBlockSend1 | kBlockSend2)) | (mBlockBits & mRoutedSends);
  // The low eight render flags select the sample's part of the routine; the bits above them serve
  // the release index. If both sends are on but only send 1 is routed, send 2 is dropped and the
  // other bits pass unchanged.
  block.renderRoutine = ComponentImpl::VoiceBlockRoutine(bits | (block.renderFlags & 0xFFu));
  // The chain belongs to the current effects processor and to this block's index, so it has to be
  // fetched again whenever the processor changes.
  block.fxEntries = mVoiceFX->GetChain(block.blockIndex);
}

// Takes the mask of changed pages and runs the one routine for that combination. The result tells
// the caller whether the routines were selected again, which Adopt relies on.
bool GroupImpl::ProcessPagesRt() noexcept {
  const std::uint8_t pages = GetParameters().GetAllocation().TakePendingMask();
  if (pages == 0) return false;
  ParametersRoutine(pages)(*this);
  SelectRoutinesRt();
  return true;
}

void GroupImpl::RenderSpanRt(BufferInfo& info, std::uint32_t frames) noexcept {
  // Has to come before the call below, since it may replace the render routine.
  ProcessPagesRt();
  mRenderRoutine(*this, info, frames);
}

// Counterpart of the Add in Adopt: the group stays among the active ones until its last block is
// gone.
void GroupImpl::OnBlockFreed() noexcept {
  if (mBlocks.IsEmpty()) GetComponent().GetActiveGroups().Remove(mToken);
}

void GroupImpl::ProcessActivityRt(VoiceManager& voices) noexcept {
  ForEach(mBlocks, [&voices](VoiceManager::AbstractVoiceBlock& at) noexcept {
    VoiceBlockImpl& block = ImplOf(at);
    // The lane mask picks the table entry; a block without lanes in use is passed over.
    if (const unsigned int lanes = block.GetLaneBits()) ComponentImpl::Activity::Table::kFunctions[lanes](voices, block);
  });
}

void GroupImpl::GlidePitchRt() noexcept {
  // Added to the flags already set, so other glides in progress go on; the selection then takes
  // effect from the next span.
  mSettleFlags |= kGlidePitch;
  SelectRoutinesRt();
}

void GroupImpl::MarkLfosChangedRt() const noexcept {
  const Nodal::Param::Allocation& allocation = GetParameters().GetAllocation();
  // Goes over the LFOs the configuration provides, not just those in use.
  for (unsigned int m = 0; m < Global::LfoCount(GetComponent().GetEngineClass().GetConfig()); ++m)
    for (unsigned int i = 0; i < mLfoPages[m].count; ++i) allocation.UpdateMT(mLfoPages[m].start + i);
}

void VoiceBlock::ChangePitchRt(Nodal::Core::Access&, const V4& pitch) noexcept {
  static_cast<VoiceBlockImpl&>(*this).glideTarget = pitch;
  // A block without a group just keeps the new target. Otherwise the whole group is selected
  // again, because its blocks share one render routine.
  if (group) group->GlidePitchRt();
}

}  // namespace Sampler
