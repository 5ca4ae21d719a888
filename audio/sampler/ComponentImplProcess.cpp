/*
 * Turns the events of each audio block into voice changes and rendered sound. OnRefresh installs
 * OnPrepareRt, which takes over the new map, routes the groups to output buses, gathers queued
 * notes and then puts an OnProcessRt instance in its own place. OnProcessRt cuts the block at the
 * event times, rendering the active groups up to an event before the handler table is called for
 * it. The note handlers share per-key state that remembers the map each note started in, so a
 * later release or choke still reaches that map after another one has become current.
 */
#include "audio/sampler/ComponentImpl.h"

#include "audio/network/StereoStream.h"
#include "audio/sampler/RenderMath.h"
#include "framework/system/primitives/Atomic.h"

#include <algorithm>
#include <cstring>

// The prepare step, the block routine and the event handlers: audio
// thread, no allocation (the group-trigger table and the own event stream
// are reserved ahead), no lock, no system call.

namespace Sampler {

namespace {

/// The shortest record each event type needs; shorter ones are skipped.
constexpr std::uint8_t kMinLength[ComponentImpl::kEventTypes] = {
    sizeof(Nodal::Event),        sizeof(Nodal::ClockEvent),   sizeof(Nodal::ControlEvent), sizeof(Nodal::ControlEvent),
    sizeof(Nodal::ControlEvent), sizeof(Nodal::ControlEvent), sizeof(Nodal::ControlEvent), sizeof(Nodal::ControlEvent),
    sizeof(Nodal::ControlEvent), sizeof(Nodal::ControlEvent), sizeof(Nodal::ControlEvent), sizeof(Nodal::ControlEvent)};

ComponentImpl& ComponentOf(const ComponentImpl::ProcessInfo& info) noexcept {
  return static_cast<ComponentImpl&>(*info.component);
}

Nodal::StereoStream& OutputOf(const ComponentImpl::ProcessInfo& info, unsigned int bus) noexcept {
  return info.GetOutput<Nodal::StereoStream>(bus);
}

/// The frames of the block the outputs can take.
unsigned int BlockFrames(const ComponentImpl::ProcessInfo& info) noexcept {
  // With no outputs there is no bus 0 to ask for its length. The block then has zero frames, but
  // its events are still handled, all at time 0.
  if (info.outputCount == 0) return 0;
  return std::min<unsigned int>(info.frames, OutputOf(info, 0).GetFrames());
}

// Keys 0 to 127 lie 64 to a word: key 70 is bit 6 of word 1. A larger key would read past the
// array.
bool IsHeld(const std::uint64_t bits[2], unsigned int key) noexcept { return ((bits[key >> 6] >> (key & 63)) & 1u) != 0; }

void SetKeyBit(std::uint64_t bits[2], unsigned int key, bool on) noexcept {
  // The one must be 64 bits wide, since shifts go up to 63.
  const std::uint64_t bit = std::uint64_t{1} << (key & 63);
  bits[key >> 6] = on ? bits[key >> 6] | bit : bits[key >> 6] & ~bit;
}

}  // namespace

// Returns null when there is no input or the first one is not an event stream; callers take null
// as a block without input events.
const Nodal::EventStream* ComponentImpl::InputOf(const ProcessInfo& info) noexcept {
  if (info.inputCount == 0 || !info.inputs[0]->IsA<Nodal::EventStream>()) return nullptr;
  return static_cast<const Nodal::EventStream*>(info.inputs[0]);
}

void ComponentImpl::OnPrepareRt(ProcessInfo& info) noexcept {
  ComponentImpl& component = ComponentOf(info);
  component.mProcessInput = InputOf(info);
  component.mCurrentMap = &info.GetData<Map>();
  // Clears by the bus count of the last prepare, before PrepareGroupsRt sets the new one. A bus
  // the new map no longer uses would otherwise be left uncleared in this block.
  component.ClearOutputsRt(info, component.mOutputsUsed, BlockFrames(info));
  component.PrepareGroupsRt(info);
  component.CheckInputStreamRt();
  component.DrainRingRt();
  // From here on calls through info.function skip the prepare. The direct call below is still
  // needed, because this block has to be rendered too.
  info.function = component.mOutputsUsed > 1 ? &OnProcessRt<true> : &OnProcessRt<false>;
  info.function(info);
}

void ComponentImpl::PrepareGroupsRt(const ProcessInfo& info) noexcept {
  unsigned int highest = 0;
  // A group discarded since the last map is in no map any more, only among
  // the active groups while its voices sound: left to the map's walk, a
  // pending choke never reached it and it rendered into streams it had
  // taken before, which a change of outputs may have freed.
  for (GroupImpl::Token& token : mActiveGroups) PrepareGroupRt(*token.group, info, highest);
  // A group that is both active and in the map passes twice. That does no harm: the first pass has
  // already dealt with the pending choke, and the routes come out the same.
  for (Group* group : mCurrentMap->GetGroups()) PrepareGroupRt(GroupImpl::Of(*group), info, highest);
  // A count, not a set: if only buses 0 and 3 are used this is 4, and buses 1 and 2 are cleared as
  // well.
  mOutputsUsed = static_cast<std::uint8_t>(highest + 1);
}

void ComponentImpl::PrepareGroupRt(GroupImpl& group, const ProcessInfo& info, unsigned int& highest) noexcept {
  if (group.IsChokePending()) {
    group.ClearPendingChoke();
    group.ChokeVoices(GetAccess());
  }
  const unsigned int outputs = static_cast<unsigned int>(info.outputCount);
  // The choke above must happen even without outputs; only the routing needs a stream.
  if (outputs == 0) return;
  // A bus past the engine's outputs plays on bus 0; a send to one is off.
  const unsigned int main = group.GetOutput() < outputs ? group.GetOutput() : 0;
  // Sends that are off fall back to the main bus, so all six channel pointers are valid. With 4
  // outputs, main 2, send 0 off and send 1 on bus 3, buses becomes {2, 2, 3}, routed is 2 and
  // highest rises to at least 3.
  unsigned int buses[3] = {main, main, main};
  std::uint8_t routed = 0;
  for (unsigned int send = 0; send < 2; ++send) {
    if (!group.IsSendOn(send) || group.GetSendBus(send) >= outputs) continue;
    buses[1 + send] = group.GetSendBus(send);
    routed |= static_cast<std::uint8_t>(1u << send);
  }
  float* channels[BufferInfo::kChannels];
  for (unsigned int pair = 0; pair < 3; ++pair) {
    Nodal::StereoStream& stream = OutputOf(info, buses[pair]);
    channels[2 * pair] = stream.GetChannel(0);
    channels[2 * pair + 1] = stream.GetChannel(1);
    highest = std::max(highest, buses[pair]);
  }
  group.PrepareRt(channels, routed);
}

void ComponentImpl::CheckInputStreamRt() noexcept {
  if (!mProcessInput) return;
  const unsigned int uid = mProcessInput->GetUid();
  if (uid == mInputUid) return;
  mInputUid = uid;
  // A new source of notes will never release the keys the old one held.
  for (unsigned int key = 0; key < 128; ++key) {
    // Keys that sound only under the pedal are left alone, as the pedal's lift still releases
    // them. A key choked here may keep its bit in mSustained; SendKeyRt then finds no map for it
    // and returns.
    if (!IsHeld(mKeyboard.held, key)) continue;
    SetKeyBit(mKeyboard.held, key, false);
    mKeyboard.velocity[key] = 0.0f;
    ++mKeyboard.changes;
    SendKeyRt(Nodal::kEventTypeControlChoke, 0, key);
  }
}

void ComponentImpl::DrainRingRt() noexcept {
  const unsigned int unread = Vantor::System::AtomicLoad(mRingWrites) - mRingReads;
  if (unread == 0) return;
  // OnProcessRt plays a single stream, so once the ring has notes the input's events are copied in
  // with them. With an empty ring the copy is saved and the input is played directly.
  Nodal::EventStream& own = *mOwnEvents;
  own.OnClear();
  if (mProcessInput)
    for (unsigned int i = 0; i < mProcessInput->GetCount(); ++i) own.Insert(mProcessInput->GetEvent(i));
  // Never more than the ring holds: a count beyond it would read slots twice.
  for (unsigned int i = 0; i < std::min(unread, kNoteRingSize); ++i) {
    own.Insert(mRing[mRingReads % kNoteRingSize]);
    // Counted only after the slot has been copied, so the slot is not reported as read while its
    // event is still needed.
    Vantor::System::AtomicIncrement(mRingReads);
  }
  mProcessOwn = true;
}

template <bool kMultiple>
void ComponentImpl::OnProcessRt(ProcessInfo& info) noexcept {
  ComponentImpl& component = ComponentOf(info);
  component.mProcessInput = InputOf(info);
  const unsigned int frames = BlockFrames(info);
  // Rendering adds into the outputs, so they must be zero before the first span.
  component.ClearOutputsRt(info, kMultiple ? component.mOutputsUsed : 1, frames);
  // The exchange reads and resets the request in one step, so one that arrives later waits for the
  // next block. Choking before the events lets notes of this block still sound.
  if (component.mPanicRequest.exchange(0, std::memory_order_acq_rel) != 0) component.ChokePoolRt();
  component.ProcessActivityRt();

  BufferInfo buffer{Detail::Splat(component.mTempo), component.mVoiceBuffer, {}};
  const Nodal::EventStream* events = component.mProcessOwn ? component.mOwnEvents.Get() : component.mProcessInput;
  // The own stream serves one block; left set, the flag would replay the same notes in the next.
  component.mProcessOwn = false;
  unsigned int done = 0;
  for (unsigned int i = 0; events && i < events->GetCount(); ++i) {
    // In a block of 64 frames with events at 0, 16 and 100, the first is handled before any
    // rendering, the second after frames 0 to 15, and the third, capped to 64, after frames 16 to
    // 63. An event earlier than done renders nothing and is handled at once.
    const unsigned int at = std::min(events->GetTime(i), frames);
    if (at > done) {
      component.RenderSpansRt(done, at, buffer);
      done = at;
    }
    const Nodal::Event& event = events->GetEvent(i);
    // The handlers cast to the longer record types without a check of their own, so type and
    // length must be tested here.
    if (event.type < kEventTypes && event.length >= kMinLength[event.type]) component.mHandlers[event.type](component, event);
  }
  if (frames > done) component.RenderSpansRt(done, frames, buffer);
}

template void ComponentImpl::OnProcessRt<false>(ProcessInfo& info) noexcept;
template void ComponentImpl::OnProcessRt<true>(ProcessInfo& info) noexcept;

void ComponentImpl::ClearOutputsRt(const ProcessInfo& info, unsigned int count, unsigned int frames) noexcept {
  // The count may come from a prepare that saw more outputs, hence the cap. The frame count is
  // taken from bus 0, so the other buses must be at least as long.
  for (unsigned int bus = 0; bus < std::min<unsigned int>(count, static_cast<unsigned int>(info.outputCount)); ++bus) {
    Nodal::StereoStream& stream = OutputOf(info, bus);
    std::memset(stream.GetChannel(0), 0, frames * sizeof(float));
    std::memset(stream.GetChannel(1), 0, frames * sizeof(float));
  }
}

void ComponentImpl::ProcessActivityRt() noexcept {
  for (GroupImpl::Token* token = mActiveGroups.GetLast(); token;) {
    // Fetched before the call, so the walk survives the group leaving the active list during it.
    GroupImpl::Token* following = token->GetPrevious();
    token->group->ProcessActivityRt(mVoices);
    token = following;
  }
}

void ComponentImpl::RenderSpansRt(unsigned int from, unsigned int to, BufferInfo& info) noexcept {
  for (GroupImpl::Token& token : mActiveGroups) {
    GroupImpl& group = *token.group;
    // Set afresh for each group, because the group render moves these pointers on as it goes.
    for (unsigned int c = 0; c < BufferInfo::kChannels; ++c) info.channels[c] = group.GetChannel(c) + from;
    group.RenderSpanRt(info, to - from);
  }
}

void ComponentImpl::ChokePoolRt() noexcept {
  for (VoiceBlock& block : mVoices) static_cast<VoiceBlockImpl&>(block).Choke();
}

// Ends a key's note in the map that started it, under the id of its note-on. Dropping the map
// afterwards marks the key as silent, so a second call does nothing.
void ComponentImpl::SendKeyRt(std::uint8_t type, std::uint16_t offset, unsigned int key) noexcept {
  Vantor::Reference<Map>& held = mKeyMaps[key];
  if (held.Get() == Vantor::Detail::NullInstance<Map>::instance) return;
  const Nodal::ControlEvent event = Nodal::ControlEvent::Make(static_cast<Nodal::EventType>(type), offset,
                                                              mKeyIds[key], static_cast<std::uint16_t>(key), 0.0f);
  held->OnNoteOff(held->GetGroups(), event);
  held = Vantor::Reference<Map>();
}

// Lets a table slot ignore its event, so OnProcessRt can call through the table without a null
// test.
void ComponentImpl::OnEventNull(ComponentImpl&, const Nodal::Event&) noexcept {}

void ComponentImpl::OnEventAutomation(ComponentImpl&, const Nodal::Event&) noexcept {}

// OnRefresh picks the instance by the map's kWantsClock flag. Tempo and song tick are kept up to
// date in both.
template <bool kMapClock>
void ComponentImpl::OnEventClock(ComponentImpl& component, const Nodal::Event& event) noexcept {
  const auto& clock = static_cast<const Nodal::ClockEvent&>(event);
  if (clock.tempo != component.mTempo) {
    component.mTempo = clock.tempo;
    for (Group* group : component.mCurrentMap->GetGroups()) GroupImpl::Of(*group).MarkLfosChangedRt();
  }
  component.mSongTick = clock.tick;
  if constexpr (kMapClock) component.mCurrentMap->OnClock(component.mCurrentMap->GetGroups(), clock);
}

// OnRefresh takes the address of both instances from another source file, while the template's
// body is visible only here; without these lines the link would fail.
template void ComponentImpl::OnEventClock<false>(ComponentImpl&, const Nodal::Event&) noexcept;
template void ComponentImpl::OnEventClock<true>(ComponentImpl&, const Nodal::Event&) noexcept;

template <bool kGroup>
void ComponentImpl::OnEventTrigger(ComponentImpl& component, const Nodal::Event& event) noexcept {
  const auto& trigger = static_cast<const Nodal::ControlEvent&>(event);
  if constexpr (kGroup)
    component.TriggerGroupRt(trigger);
  else
    component.NoteOnRt(trigger);
}

template <bool kGroup>
void ComponentImpl::OnEventRelease(ComponentImpl& component, const Nodal::Event& event) noexcept {
  const auto& release = static_cast<const Nodal::ControlEvent&>(event);
  if constexpr (kGroup)
    component.ReleaseGroupRt(release);
  else
    component.NoteOffRt(release);
}

template void ComponentImpl::OnEventTrigger<false>(ComponentImpl&, const Nodal::Event&) noexcept;
template void ComponentImpl::OnEventTrigger<true>(ComponentImpl&, const Nodal::Event&) noexcept;
template void ComponentImpl::OnEventRelease<false>(ComponentImpl&, const Nodal::Event&) noexcept;
template void ComponentImpl::OnEventRelease<true>(ComponentImpl&, const Nodal::Event&) noexcept;

void ComponentImpl::NoteOnRt(const Nodal::ControlEvent& note) noexcept {
  // Folds the number into the 128 keys: 130 becomes 2.
  const unsigned int key = note.number & 0x7Fu;
  // A key still sounding lets its old note go first, at the new note's time.
  if (mKeyboard.velocity[key] != 0.0f || IsHeld(mSustained, key)) SendKeyRt(Nodal::kEventTypeControlChoke, note.offset, key);
  SetKeyBit(mKeyboard.held, key, true);
  mKeyboard.velocity[key] = note.value;
  ++mKeyboard.changes;
  // The pedal's snapshot is taken only when it goes down, so a key struck while it is down has to
  // join here.
  SetKeyBit(mSustained, key, mPedal != 0);
  // Id and map may be replaced only now, since the choke above still needed the old ones.
  mKeyIds[key] = note.id;
  mKeyMaps[key] = mCurrentMap;
  mCurrentMap->OnNoteOn(mCurrentMap->GetGroups(), note);
}

void ComponentImpl::NoteOffRt(const Nodal::ControlEvent& note) noexcept {
  const unsigned int key = note.number & 0x7Fu;
  // Must be read before the velocity is cleared below. A note-off for a key that is not down sends
  // nothing.
  const bool release = mPedal == 0 && mKeyboard.velocity[key] != 0.0f;
  SetKeyBit(mKeyboard.held, key, false);
  mKeyboard.velocity[key] = 0.0f;
  ++mKeyboard.changes;
  // Under the pedal the key keeps its map until the pedal lifts.
  if (release) SendKeyRt(note.type, note.offset, key);
}

void ComponentImpl::OnEventController(ComponentImpl& component, const Nodal::Event& event) noexcept {
  const auto& controller = static_cast<const Nodal::ControlEvent&>(event);
  switch (controller.number) {
    case 0:
    case 1:
      component.mControllers[controller.number] = controller.value;
      return;
    case 128:
      component.mControllers[2] = controller.value;
      return;
    case 64:
      // A value of exactly 0.5 counts as up. The offset lets the releases carry the time of the
      // pedal event.
      component.SetPedalRt(controller.value > 0.5f, controller.offset);
      return;
    default:
      return;
  }
}

void ComponentImpl::SetPedalRt(bool down, std::uint16_t offset) noexcept {
  // A repeated down must not take a new snapshot: keys already let go would drop out of it and
  // never get their release.
  if (down == (mPedal != 0)) return;
  mPedal = down ? 1 : 0;
  if (down) {
    mSustained[0] = mKeyboard.held[0];
    mSustained[1] = mKeyboard.held[1];
    return;
  }
  // Key 60 pressed, pedal down, key let go: its velocity is 0 but its sustain bit is set, so it is
  // released here. A key still pressed has a velocity and waits for its own note-off.
  for (unsigned int key = 0; key < 128; ++key)
    if (IsHeld(mSustained, key) && mKeyboard.velocity[key] == 0.0f)
      SendKeyRt(Nodal::kEventTypeControlRelease, offset, key);
  mSustained[0] = mSustained[1] = 0;
}

void ComponentImpl::TriggerGroupRt(const Nodal::ControlEvent& trigger) noexcept {
  unsigned int position = mGroupTriggers.Search(trigger.id);
  if (position == GroupTriggers::kNotFound) {
    Map& none = *Vantor::Detail::NullInstance<Map>::instance;
    // A new entry starts on the null map with a reference of its own, so the Release further down
    // is balanced on a first trigger too.
    none.Retain();
    mGroupTriggers.Insert(trigger.id, GroupTrigger{&none, nullptr});
    position = mGroupTriggers.Search(trigger.id);
  }
  GroupTrigger& entry = mGroupTriggers[position].value;
  for (Group* group : mCurrentMap->GetGroups()) {
    // The event's id is a group index here. If no group matches, the entry stays as it was, and a
    // fresh one keeps its null group.
    if (group->GetIndex() != trigger.id) continue;
    mCurrentMap->OnTriggerGroup(*group, trigger);
    // Retained before the old map is released, so the count does not dip when both are the same
    // map.
    mCurrentMap->Retain();
    entry.map->Release();
    entry.map = mCurrentMap.Get();
    entry.group = group;
    return;
  }
}

void ComponentImpl::ReleaseGroupRt(const Nodal::ControlEvent& release) noexcept {
  const unsigned int position = mGroupTriggers.Search(release.id);
  if (position == GroupTriggers::kNotFound) return;
  // Copied because Remove takes the entry out of the table. The copy takes over the map reference,
  // which is given up only after OnReleaseGroup has run.
  const GroupTrigger entry = mGroupTriggers[position].value;
  mGroupTriggers.Remove(position);
  // An entry whose group the map did not have started nothing.
  if (entry.group) entry.map->OnReleaseGroup(*entry.group, release);
  entry.map->Release();
}

// Takes effect at the event's place in the block, whereas mPanicRequest is served at the block's
// start.
void ComponentImpl::OnEventPanic(ComponentImpl& component, const Nodal::Event&) noexcept {
  component.ChokeVoicesRT(component.GetAccess());
}

}  // namespace Sampler
