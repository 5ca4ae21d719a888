#pragma once

#include "audio/network/Event.h"
#include "audio/network/EventStream.h"
#include "audio/network/Pin.h"
#include "audio/network/StereoStream.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "instrument/engine/Class.h"
#include "instrument/engine/Module.h"
#include "instrument/engine/iComponent.h"

#include <cstdint>

// A test instrument for the offline renderer: a square wave of period 100
// frames (its peak is exactly its amplitude) that sounds while its note is
// held, or while its blocks carry clock ticks, and a fixed number of frames
// after, then stops dead, so the tests know where the sound ends.

namespace Plexa::Engine::Testing {

inline const Class kToneClass(78, L"Tone", Vantor::Key32("ToneEngine"), 1, 0x3000000, L"tone");

/// The sounding state; its amplitude is the component's stored state.
class Tone final : public DynamicComponentOf<Nodal::Component> {
  VANTOR_OBJECT_CLASS(Tone, Nodal::Component, "Plexa::Engine::Testing::Tone")
 public:
  static constexpr unsigned int kPeriod = 100;

  Tone(Nodal::Core::Access& access, const float& defaultAmplitude)
      : DynamicComponentOf(access, Vantor::Key32("Tone"), kPersistent), mDefault(defaultAmplitude) {}

  Vantor::WString GetClassName() const override { return L"Tone"; }
  void OnRefresh(ProcessFn& function, Vantor::Reference<Vantor::Object>& data) override {
    function = &Process;
    data = this;
  }
  void OnReset() override { amplitude = mDefault; }
  void OnDecode(std::uint16_t, Vantor::Data::Decoder& decoder, bool) override { Vantor::Data::Decode(decoder, amplitude); }
  std::uint16_t OnEncode(Vantor::Data::Encoder& encoder) const override {
    Vantor::Data::Encode(encoder, amplitude);
    return 1;
  }

  /// Follows the held state and the tail frame by frame (worker: no allocation).
  static void Process(ProcessInfo& info) noexcept {
    Tone& tone = info.GetData<Tone>();
    const auto& events = info.GetInput<Nodal::EventStream>(0);
    const auto& out = info.GetOutput<Nodal::StereoStream>(0);
    if (tone.followsClock) tone.FollowClock(events);
    unsigned int next = 0;
    for (unsigned int i = 0; i < info.frames; ++i, ++tone.frame) {
      for (; next < events.GetCount() && events.GetTime(next) <= i; ++next) tone.OnEvent(events.GetEvent(next));
      const bool sounding = tone.held || tone.tailLeft > 0;
      if (!tone.held && tone.tailLeft > 0) --tone.tailLeft;
      const float level = sounding ? (tone.phase < kPeriod / 2 ? tone.amplitude : -tone.amplitude) : 0.0f;
      tone.phase = (tone.phase + 1) % kPeriod;
      out.GetChannel(0)[i] = level;
      out.GetChannel(1)[i] = level * tone.rightGain;
    }
  }

  float amplitude = 0.5f;
  /// The right channel is the left times this: 1 writes a one-channel file.
  float rightGain = 1.0f;
  /// Frames that sound after the release.
  unsigned int tailFrames = 0;
  /// Held while a block carries clock ticks (a clock job), else by notes.
  bool followsClock = false;
  bool held = false;
  unsigned int tailLeft = 0;
  unsigned int phase = 0;
  /// Frames since the last note on; where the last release came.
  std::uint64_t frame = 0;
  std::uint64_t releasedAt = 0;
  unsigned int notes = 0;

 private:
  void OnEvent(const Nodal::Event& event) noexcept {
    if (event.type == Nodal::kEventTypeControlTrigger) {
      held = true;
      frame = 0;
      ++notes;
    } else if (event.type == Nodal::kEventTypeControlRelease && held) {
      Release();
    }
  }
  void FollowClock(const Nodal::EventStream& events) noexcept {
    bool ticks = false;
    for (unsigned int i = 0; i < events.GetCount(); ++i) ticks |= events.GetEvent(i).type == Nodal::kEventTypeClock;
    if (ticks) held = true;
    else if (held) Release();
  }
  void Release() noexcept {
    held = false;
    tailLeft = tailFrames;
    releasedAt = frame;
  }

  const float& mDefault;
};

/// An engine module with one event input and one stereo output, sounding its Tone.
class ToneEngine final : public Module {
  VANTOR_OBJECT_CLASS(ToneEngine, Module, "Plexa::Engine::Testing::ToneEngine")
 public:
  explicit ToneEngine(Nodal::Network& network) : Module(network, kToneClass) {
    new (Vantor::Heap{}) Nodal::PinOf<Nodal::EventStream>(GetAccess(), true);
    new (Vantor::Heap{}) Nodal::PinOf<Nodal::StereoStream>(GetAccess(), false);
    tone = new (Vantor::Heap{}) Tone(GetAccess(), defaultAmplitude);
    RegisterStaticComponent_(*tone);
  }

  /// The module's encoding with the tone at amplitude (a job's state).
  Vantor::Array<unsigned char> EncodeAt(float level) {
    const float kept = tone->amplitude;
    tone->amplitude = level;
    Vantor::Array<unsigned char> bytes;
    Vantor::Data::Encoder encoder(bytes);
    Encode(encoder);
    tone->amplitude = kept;
    return bytes;
  }

  /// What a reset (the first attach) gives the tone.
  float defaultAmplitude = 0.5f;
  Tone* tone;
};

}  // namespace Plexa::Engine::Testing
