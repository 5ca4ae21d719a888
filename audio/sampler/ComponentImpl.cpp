/*
 * Holds the edit and control side of the sampler component: construction and teardown, recorded
 * edits, notes posted towards the audio thread, and the constants derived from the network's
 * rates. A posted note goes into mWaiting, then through FeedRing into the ring, and the refresh
 * that FeedRing requests leads to the block that drains it. Structural edits end in a recompile
 * mark as well, so a new map follows them instead of being built on the spot. Undo contexts start
 * with a key that selects the handler for begin, end and replay.
 */
#include "audio/sampler/ComponentImpl.h"

#include "audio/dsp/Exp2Table.h"
#include "audio/network/Transaction.h"
#include "audio/sampler/Class.h"
#include "audio/sampler/Engine.h"
#include "audio/sampler/GroupImpl.h"
#include "audio/sampler/RecordContext.h"
#include "audio/sampler/Zone.h"
#include "framework/core/Conversions.h"
#include "framework/system/Library.h"
#include "framework/system/primitives/Atomic.h"
#include "framework/system/primitives/Clock.h"

#include <algorithm>
#include <cmath>

namespace Sampler {

namespace {

using Vantor::Data::Decoder;
using Vantor::Data::Encoder;

}  // namespace

// No current map is set here, so SetCurrentMap has to run before GetCurrentMap or ChokeVoicesRT
// dereferences it.
ComponentImpl::ComponentImpl(Nodal::Core::Access& access, Class& engineClass)
    : Component(access, engineClass),
      mTables(Global::Aquire(engineClass)),
      mRandomState(static_cast<std::uint32_t>(Vantor::System::GetTime())),
      mOwnEvents(new (Vantor::Heap{}) Nodal::EventStream()),
      mStandard(new (Vantor::Heap{}) Standard()),
      mGateEnvParams(IdleParameters()) {
  mVoices.Allocate<VoiceBlockImpl>(engineClass.GetConfig().GetNumVoiceBlocks(), *this);
  mGroupTriggers.Reserve(kReservedGroupTriggers);
  // The stream keeps the room of its fullest block: filled once here, no
  // ordinary block grows it on the audio thread.
  const Nodal::ControlEvent filler = Nodal::ControlEvent::Make(Nodal::kEventTypeNull, 0, 0, 0, 0.0f);
  for (unsigned int i = 0; i < kReservedEvents; ++i) mOwnEvents->Insert(filler);
  mOwnEvents->OnClear();
  // The table has no initializer of its own, so each of its twelve slots must be filled here;
  // types without an effect get OnEventNull rather than an empty slot. A new event type needs a
  // larger kEventTypes and an entry here.
  mHandlers[Nodal::kEventTypeNull] = &OnEventNull;
  mHandlers[Nodal::kEventTypeClock] = &OnEventClock<false>;
  mHandlers[Nodal::kEventTypeControlTrigger] = &OnEventTrigger<false>;
  mHandlers[Nodal::kEventTypeControlAfterTouch] = &OnEventNull;
  mHandlers[Nodal::kEventTypeControlRelease] = &OnEventRelease<false>;
  mHandlers[Nodal::kEventTypeControlChoke] = &OnEventNull;
  mHandlers[Nodal::kEventTypeControlController] = &OnEventController;
  mHandlers[Nodal::kEventTypeControlProgramChange] = &OnEventNull;
  mHandlers[kEventTypeAutomation] = &OnEventAutomation;
  mHandlers[kEventTypeGroupTrigger] = &OnEventTrigger<true>;
  mHandlers[kEventTypeGroupRelease] = &OnEventRelease<true>;
  mHandlers[kEventTypePanic] = &OnEventPanic;
}

ComponentImpl::~ComponentImpl() {
  // The voice blocks were made with a reference to this component, so they go first, while its
  // groups and maps still exist.
  mVoices.Deallocate();
  while (Zone* zone = GetZones().GetFirst()) GetZones().Remove(*zone);
  while (Group* group = GetGroups().GetLastGroup()) {
    GroupImpl::Of(*group).Leave();
    GetGroups().Remove(*group);
  }
  while (Group* group = mDiscarded.GetLastGroup()) mDiscarded.Remove(*group);
  for (Vantor::Reference<Map>& map : mKeyMaps) map = Vantor::Reference<Map>();
  // The trigger table stores plain Map pointers with a counted reference behind each, so every one
  // is released by hand before Clear drops the pointers.
  for (auto& entry : mGroupTriggers) entry.value.map->Release();
  mGroupTriggers.Clear();
  mCurrentMap = Vantor::Reference<Map>();
  mMaps.Clear();
}

// Only the low byte of count matters: 0 and 256 both give one output, 258 gives two.
void ComponentImpl::SetNumOutput(std::uint32_t count) {
  const Record record(*this, RecordContext(kSetNumOutput).GetView());
  // An engine without outputs would leave every group without a bus.
  const auto outputs = static_cast<std::uint8_t>(static_cast<std::uint8_t>(count) == 0 ? 1 : count);
  if (outputs == mOutputs) return;
  mOutputs = outputs;
  GetEngine().SetOutputPins(outputs);
  for (Group& group : GetGroups()) GroupImpl::Of(group).LimitOutputBus(outputs);
}

void ComponentImpl::SetPolyphony(std::uint32_t polyphony) {
  Vantor::WString description(L"Set Polyphony ");
  description.Append(Vantor::ToWString(polyphony).GetView());
  const Record record(*this, description.GetView(), RecordContext(kSetPolyphony).GetView());
  // The limit is at least 1, so the range below can't turn inside out. With maxVoices 64, a
  // request for 100 gives 64 and a request for 0 gives 1.
  const std::int32_t limit = std::max<std::int32_t>(GetEngineClass().GetConfig().maxVoices, 1);
  mPolyphony = std::min(std::max(static_cast<std::int32_t>(polyphony), 1), limit);
}

void ComponentImpl::Panic() {
  // Only a request: the pool belongs to the audio thread, which chokes it
  // before the events of its next block. Choking here raced its render.
  mPanicRequest.store(1, std::memory_order_release);
}

// The id is the key's complement in 16 bits, 0xFFC3 for key 60. ReleaseNote must build the same
// id, or the release would not match its note.
void ComponentImpl::PlayNote(std::uint8_t key, float velocity) {
  Post(Nodal::kEventTypeControlTrigger, static_cast<std::uint16_t>(~key), key, velocity);
}

void ComponentImpl::ReleaseNote(std::uint8_t key) {
  Post(Nodal::kEventTypeControlRelease, static_cast<std::uint16_t>(~key), key, 0.0f);
}

// The event carries the group's index and no pointer, so a queued post does not refer to a group
// that has since left.
void ComponentImpl::PlayGroup(Group& group, float velocity) {
  Post(kEventTypeGroupTrigger, group.GetIndex(), 0, velocity);
}

void ComponentImpl::ReleaseGroup(Group& group) { Post(kEventTypeGroupRelease, group.GetIndex(), 0, 0.0f); }

void ComponentImpl::UpdateMap(Nodal::Core::Access&) { GetEngine().MarkRecompile(); }

// Walks the groups of the current map, not the component's group list; a listed group that this
// map lacks is not choked.
void ComponentImpl::ChokeVoicesRT(Nodal::Core::Access& access) noexcept {
  for (Group* group : mCurrentMap->GetGroups()) {
    GroupImpl::Of(*group).ClearPendingChoke();
    group->ChokeVoices(access);
  }
}

Vantor::Object& ComponentImpl::operator()(Vantor::Key32, Vantor::Object&) { return Vantor::Detail::gNullObject; }

// Clear has to precede Create: it discards every listed group and resets the counter that makes
// the new group number 0.
void ComponentImpl::OnReset() {
  SetNumOutput(kMaxOutputs);
  SetPolyphony(GetEngineClass().GetConfig().defaultPolyphony);
  Clear();
  Group::Create(GetEngine());
}

void ComponentImpl::OnBeginTransaction(Decoder& context, Encoder& before) {
  if (const TransactionHandler* handler = FindHandler(context)) handler->begin(*this, context, before);
}

void ComponentImpl::OnEndTransaction(Decoder& context, Encoder& after) {
  if (const TransactionHandler* handler = FindHandler(context)) handler->end(*this, context, after);
}

void ComponentImpl::OnUndo(Decoder& decoder, bool redo) {
  if (const TransactionHandler* handler = FindHandler(decoder)) handler->undo(*this, decoder, redo);
}

void ComponentImpl::Clear() {
  const Nodal::Transaction transaction(GetModule(), L"Clear");
  while (Zone* zone = GetZones().GetFirst()) GetZones().Remove(*zone);
  while (Group* group = GetGroups().GetFirstGroup()) DiscardGroup(GroupImpl::Of(*group));
  mNextGroupIndex = 0;
}

// The known position is corrected first, while the group still stands in the list it is counted
// in.
void ComponentImpl::DiscardGroup(GroupImpl& group) {
  ForgetPosition(group);
  group.Leave();
  mDiscarded.Add(group);
  Notify();
  UpdateMap(GetAccess());
}

// The cast is unchecked, so the component may only live in an Engine module.
Engine& ComponentImpl::GetEngine() const noexcept { return static_cast<Engine&>(GetModule()); }

// At the initial control rate of 1, any smoothing time up to 1000 ms takes one step and gives
// 0.99. SetSampleRate later leaves attackStep, holdEnd, decayMult and sustainLevel alone, so the
// values set here stay in force.
void ComponentImpl::SetUpPlaceholders() noexcept {
  for (unsigned int i = 0; i < kSmoothers; ++i)
    mSmoothers[i] = {Engine::kSmoothingTimes[i], SmootherCoefficient(Engine::kSmoothingTimes[i], mControlRate)};
  const VoiceBlockState::V4 one = {1.0f, 1.0f, 1.0f, 1.0f};
  const float decay = DSP::TableExp2(VoiceBlockState::Envelope::Parameters::st_ms2mult);
  const float release = FadeMultiplier(Engine::kGateRelease, 1.0f);
  mGateEnvParams.outputRate = one;
  mGateEnvParams.attackStep = one;
  mGateEnvParams.holdEnd = one;
  mGateEnvParams.decayMult = VoiceBlockState::V4{decay, decay, decay, decay};
  mGateEnvParams.releaseMult = VoiceBlockState::V4{release, release, release, release};
  mGateEnvParams.sustainLevel = one;
  mGateEnvParams.chokeMult = 1.0f;
}

void ComponentImpl::SetSampleRate(float rate) noexcept {
  mSampleRate = rate;
  // Must be set before the loop, which reads it: 48000 gives 12000.
  mControlRate = rate * 0.25f;
  for (unsigned int i = 0; i < kSmoothers; ++i)
    mSmoothers[i] = {Engine::kSmoothingTimes[i], SmootherCoefficient(Engine::kSmoothingTimes[i], mControlRate)};
  mGateEnvParams.outputRate = VoiceBlockState::V4{rate, rate, rate, rate};
  const float release = FadeMultiplier(Engine::kGateRelease, rate);
  mGateEnvParams.releaseMult = VoiceBlockState::V4{release, release, release, release};
  mGateEnvParams.chokeMult = FadeMultiplier(Engine::kChoke, rate);
}

// ticks must not be 0. The eight entries run from 1/16 to 8 cycles per quarter: with 480 ticks the
// first is (7680, 0.0625), the fifth (480, 1) and the last (60, 8).
void ComponentImpl::SetTicksPerQuarter(float ticks) noexcept {
  mRcpTicksPerQuarter = 1.0f / ticks;
  float cycles = 0.0625f;
  for (SyncPair& pair : mSyncDivisions) {
    pair = SyncPair(ticks / cycles, cycles);
    cycles *= 2.0f;
  }
}

// Both counters run freely and wrap; the unsigned difference stays right across the wrap, as 2 -
// 0xFFFFFFFE is 4. Slot numbers stay continuous too, because the ring size divides 2^32.
unsigned int ComponentImpl::GetNumPosted() const noexcept {
  return Vantor::System::AtomicLoad(mRingWrites) - Vantor::System::AtomicLoad(mRingReads) + mWaiting.GetSize();
}

// Index 0 is the oldest unread post, and index must be below GetNumPosted. With eight posts in the
// ring, index 9 is mWaiting[1].
const Nodal::ControlEvent& ComponentImpl::GetPosted(unsigned int index) const noexcept {
  const unsigned int inRing = Vantor::System::AtomicLoad(mRingWrites) - Vantor::System::AtomicLoad(mRingReads);
  if (index >= inRing) return mWaiting[index - inRing];
  return mRing[(Vantor::System::AtomicLoad(mRingReads) + index) % kNoteRingSize];
}

// After n steps 1 % of the distance is left. 10 ms at 12000 is 120 steps and gives about 0.0377; a
// time of 0 still counts as one step.
float ComponentImpl::SmootherCoefficient(float time, float quarterRate) noexcept {
  const float steps = std::max(1.0f, time * quarterRate / 1000.0f);
  return 1.0f - std::pow(0.01f, 1.0f / steps);
}

// 0.01 s at 48000 is 479 steps, about 0.9938 each. The lower bound of 1 keeps the divisor
// positive, so a very short fade falls to 5 % in one step.
float ComponentImpl::FadeMultiplier(float seconds, float rate) noexcept {
  return DSP::TableExp2(VoiceBlockState::Envelope::Parameters::st_ms2mult / std::max(rate * seconds - 1.0f, 1.0f));
}

void ComponentImpl::Post(std::uint8_t type, std::uint16_t id, std::uint16_t number, float value) {
  // Every post joins the queue first, even when the ring has room, so it can't overtake older ones
  // still waiting.
  mWaiting.Append(Nodal::ControlEvent::Make(static_cast<Nodal::EventType>(type), 0, id, number, value));
  FeedRing();
  // The tick listener is needed only when posts are left over, and one serves them all.
  if (mWaiting.Empty() || mTickListener.Get()) return;
  mTickListener = Vantor::System::CreateListener(Vantor::System::kNotifyTick, this, &OnTick);
}

void ComponentImpl::FeedRing() {
  unsigned int fed = 0;
  while (fed < mWaiting.GetSize()) {
    // Only this function advances the write count, so it is read plainly; the read count belongs
    // to the audio thread. With 11 written and 3 read the ring is full, and after one more read
    // entry 11 goes into slot 3, the one just freed.
    const unsigned int unread = mRingWrites - Vantor::System::AtomicLoad(mRingReads);
    if (unread >= kNoteRingSize) break;
    mRing[mRingWrites % kNoteRingSize] = mWaiting[fed++];
    // The entry is complete before the audio thread can count it.
    Vantor::System::AtomicIncrement(mRingWrites);
  }
  // A tick that finds the ring still full must not cause a refresh.
  if (fed == 0) return;
  mWaiting.Remove(0, fed);
  // The ring is drained in the prepare step after a refresh, so without this mark the entries
  // would stay unread.
  GetEngine().MarkRecompile();
}

void ComponentImpl::OnTick(void* component) { static_cast<ComponentImpl*>(component)->FeedRing(); }

const TransactionHandler* ComponentImpl::FindHandler(Decoder& decoder) const {
  std::uint32_t key = 0;
  Vantor::Data::Decode(decoder, key);
  // A context too short to hold a key stops here, so the initial key 0 is never looked up.
  if (decoder.IsFailed()) return nullptr;
  return mTables->GetTransactionHandlers().SearchValue(Vantor::Key32(key), nullptr);
}

// Compares addresses, not contents: only the shared null sample itself passes.
bool ComponentImpl::NullMap::CheckOwnership(const DSP::Sample* sample) const {
  return sample == Vantor::Detail::NullInstance<DSP::Sample>::instance;
}

}  // namespace Sampler
