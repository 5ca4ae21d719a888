#pragma once

#include "audio/network/EventStream.h"
#include "audio/network/Network.h"
#include "audio/network/StereoStream.h"
#include "audio/sampler/ComponentImpl.h"
#include "audio/sampler/Zone.h"
#include "audio/sampler/tests/ReservedLog.h"
#include "audio/sampler/tests/SamplerTesting.h"
#include "framework/system/Library.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

// What the tests of voices, events and block processing share: the
// component's process routines run by hand over streams of their own, a
// map that plays the component's zones and notes what reaches it, and a
// render routine that notes its calls.

namespace Sampler::Testing {

/// One thing that happened in a block, in order: a map call (kind, event
/// type, offset, id, number) or a render call (kind kRender, its first
/// frame in the span's channels as offset, frames as number).
struct Happened {
  enum Kind : unsigned int { kNoteOn, kNoteOff, kTriggerGroup, kReleaseGroup, kClock, kRender };
  unsigned int kind;
  unsigned int type = 0;
  unsigned int offset = 0;
  unsigned int id = 0;
  unsigned int number = 0;
  /// The map that was called; null for a render call.
  const Map* map = nullptr;
  bool operator==(const Happened&) const = default;
};

inline void PrintTo(const Happened& happened, std::ostream* out) {
  *out << "{kind " << happened.kind << " type " << happened.type << " @" << happened.offset << " id " << happened.id
       << " number " << happened.number << "}";
}

/// The log every test map and render routine writes; reserved ahead, so a
/// test that counts the audio thread's heap calls may keep it.
inline std::vector<Happened>& Log() {
  static std::vector<Happened> log = ReservedLog<Happened>();
  return log;
}

inline void Note(const Happened& happened) { LogIfRoom(Log(), happened); }

/// A map that notes every call and plays: a note on starts a voice of the
/// zone numbered note mod zones in each group (velocity from the event, the
/// note id as the voice's), a note off releases the voices of its id, a
/// group trigger starts zone 0 in the group and its release releases it.
class PlayMap final : public Map {
 public:
  explicit PlayMap(Component& component, std::uint8_t flags = 0) : Map(component, flags) {
    for (Zone& zone : component.GetZones()) mZones.push_back(Vantor::Reference<Zone>(zone));
  }

  bool CheckOwnership(const DSP::Sample*) const override { return true; }
  void OnClock(Groups, const Nodal::ClockEvent& event) noexcept override {
    Note({Happened::kClock, event.type, event.offset, 0, event.tick, this});
  }
  void OnNoteOn(Groups groups, const Nodal::ControlEvent& event) noexcept override {
    Note({Happened::kNoteOn, event.type, event.offset, event.id, event.number, this});
    if (mZones.empty()) return;
    Trigger trigger;
    trigger.velocity = event.value;
    const Zone& zone = *mZones[event.number % mZones.size()];
    for (Group* group : groups) group->CreateVoice(group->GetComponent().GetAccess(), event.id, zone, trigger);
  }
  void OnNoteOff(Groups groups, const Nodal::ControlEvent& event) noexcept override {
    Note({Happened::kNoteOff, event.type, event.offset, event.id, event.number, this});
    for (Group* group : groups) group->ReleaseVoices(group->GetComponent().GetAccess(), event.id);
  }
  void OnTriggerGroup(Group& group, const Nodal::ControlEvent& event) noexcept override {
    Note({Happened::kTriggerGroup, event.type, event.offset, event.id, event.number, this});
    if (!mZones.empty()) group.CreateVoice(group.GetComponent().GetAccess(), event.id, *mZones[0], Trigger{});
  }
  void OnReleaseGroup(Group& group, const Nodal::ControlEvent& event) noexcept override {
    Note({Happened::kReleaseGroup, event.type, event.offset, event.id, event.number, this});
    group.ReleaseVoices(group.GetComponent().GetAccess());
  }

 private:
  std::vector<Vantor::Reference<Zone>> mZones;
};

/// The product engine of these tests: its maps play (flags: the maps' flags).
class PlayEngine final : public Engine {
  VANTOR_OBJECT_CLASS(PlayEngine, Engine, "Sampler::Testing::PlayEngine")

  explicit PlayEngine(Nodal::Network& network, Class& engineClass = TestClass()) : Engine(network, engineClass) {}

  Map& OnCreateMap() override { return *new (Vantor::Heap{}) PlayMap(GetComponent(), flags); }
  Nodal::Core::Access& Edit() noexcept { return GetAccess(); }
  void OnSetCustomParameters(Group&, Nodal::Param::Values values) noexcept override { customCells = values.GetData(); }

  std::uint8_t flags = 0;
  /// Where the main page section last pointed the custom-parameter hook.
  const DSP::Integral32* customCells = nullptr;
};

/// A block render routine that notes each call and renders nothing.
inline void LogRender(GroupImpl& group, VoiceBlockImpl&, const BufferInfo& info, unsigned int frames) noexcept {
  const auto offset = static_cast<unsigned int>(info.channels[BufferInfo::kLeft] - group.GetChannel(BufferInfo::kLeft));
  Note({Happened::kRender, 0, offset, 0, frames});
}

/// The component's process routines run by hand, as the engine module runs
/// them: an input event stream and eight stereo outputs of its own.
class BlockRig {
 public:
  static constexpr unsigned int kOutputs = 8;

  explicit BlockRig(ComponentImpl& component, unsigned int frames = 128) : mComponent(component) {
    for (unsigned int i = 0; i < kOutputs; ++i) {
      mOutputs[i].OnSetVariable(Nodal::Core::kBufferSize, DSP::Integral32(static_cast<std::int32_t>(frames)));
      mOutputPointers[i] = &mOutputs[i];
    }
  }

  /// What a re-connect of the engine module does.
  void Refresh() { mComponent.OnRefresh(mFunction, mData); }
  /// One block of frames with these events, the input cleared after it.
  void Run(const std::vector<Nodal::ControlEvent>& events = {}, unsigned int frames = 128,
           unsigned int outputs = kOutputs) noexcept {
    for (const Nodal::ControlEvent& event : events) mInput->Insert(event);
    RunInput(frames, outputs);
  }
  /// One block of what the input holds.
  void RunInput(unsigned int frames = 128, unsigned int outputs = kOutputs) noexcept {
    Nodal::Core::Stream* inputs[1] = {mInput};
    Plexa::Engine::iComponent::ProcessInfo info{nullptr, inputs,    1,        mOutputPointers, outputs,
                                                frames,  &mComponent, mFunction, mData.Get()};
    if (info.function) info.function(info);
    mFunction = info.function;
    mInput->OnClear();
  }

  /// The input becomes another stream, as when the engine is connected to another source.
  void ReplaceInput() noexcept { mInput = &mOtherInput; }
  Nodal::EventStream& GetInput() noexcept { return *mInput; }
  const float* Channel(unsigned int bus, unsigned int channel) const noexcept {
    return mOutputs[bus].GetChannel(channel);
  }
  Plexa::Engine::iComponent::ProcessFn GetFunction() const noexcept { return mFunction; }

 private:
  ComponentImpl& mComponent;
  Nodal::EventStream mFirstInput;
  Nodal::EventStream mOtherInput;
  Nodal::EventStream* mInput = &mFirstInput;
  Nodal::StereoStream mOutputs[kOutputs];
  Nodal::Core::Stream* mOutputPointers[kOutputs];
  Plexa::Engine::iComponent::ProcessFn mFunction = nullptr;
  Vantor::Reference<Vantor::Object> mData;
};

/// The amplitude envelope on with a 15 ms release: a note-off fades the
/// group's voices under the floor within a few blocks.
inline void FadeOnRelease(Group& group) {
  group.EnableAmpEnv(true);
  const Nodal::Param::Allocation& allocation = GroupImpl::Of(group).GetParameters().GetAllocation();
  const auto decay = static_cast<unsigned int>(group.GetAmpEnvPage().GetData() + 2 - allocation.GetValues());
  allocation.SetValueMT(decay, DSP::Integral32(GroupImpl::kDefaultReleaseTime));
}

inline Nodal::ControlEvent NoteOn(unsigned int offset, unsigned int key, float velocity = 1.0f, unsigned int id = 0) {
  return Nodal::ControlEvent::Make(Nodal::kEventTypeControlTrigger, static_cast<std::uint16_t>(offset),
                                   static_cast<std::uint16_t>(id ? id : 0x100 + key), static_cast<std::uint16_t>(key),
                                   velocity);
}
inline Nodal::ControlEvent NoteOff(unsigned int offset, unsigned int key, unsigned int id = 0) {
  return Nodal::ControlEvent::Make(Nodal::kEventTypeControlRelease, static_cast<std::uint16_t>(offset),
                                   static_cast<std::uint16_t>(id ? id : 0x100 + key), static_cast<std::uint16_t>(key),
                                   0.0f);
}
inline Nodal::ClockEvent Clock(unsigned int offset, unsigned int tick, float tempo = 2.0f) {
  return Nodal::ClockEvent::Make(static_cast<std::uint16_t>(offset), Vantor::Key32(), tempo, tick);
}
inline Nodal::ControlEvent Controller(unsigned int offset, unsigned int number, float value) {
  return Nodal::ControlEvent::Make(Nodal::kEventTypeControlController, static_cast<std::uint16_t>(offset), 0,
                                   static_cast<std::uint16_t>(number), value);
}

/// A sampler of the test class playing its zones, attached, with the rig.
class VoiceTest : public SamplerTest {
 protected:
  VoiceTest() {
    player.Attach(network->GetRoot().GetAccess(player.Edit()));
    network->SetVariable(Engine::kSampleRate, DSP::Integral32(44100.0f));
    Log().clear();
  }

  ComponentImpl& Player() const noexcept { return player.GetComponent(); }
  GroupImpl& PlayerGroup(unsigned int index = 0) const {
    auto group = Player().GetGroups().begin();
    for (unsigned int i = 0; i < index; ++i) ++group;
    return GroupImpl::Of(*group);
  }
  VoiceManager& Voices() const noexcept { return Player().GetVoiceManager(); }
  VoiceBlockImpl& Block(unsigned int index) const noexcept { return static_cast<VoiceBlockImpl&>(Voices()[index]); }
  /// A zone of the player on a mono or stereo WAV of frames frames.
  Zone& AddZone(const std::string& name, unsigned int channels = 1, unsigned int frames = 44100) {
    return *new (Vantor::Heap{}) Zone(Player(), *Wav(name, frames, channels, 44100, " gain -3"));
  }
  /// A refresh and its prepare step: the rig plays the current groups and zones.
  void Prepare() {
    rig.Refresh();
    rig.Run();
  }

  /// The main thread's ticks, which feed posts waiting behind a full ring.
  Vantor::Reference<Vantor::Object, false> system{&Vantor::System::AquireLibrary(nullptr)};
  PlayEngine& player = *new (Vantor::Heap{}) PlayEngine(*network);
  BlockRig rig{player.GetComponent()};
};

}  // namespace Sampler::Testing
