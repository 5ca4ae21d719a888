#pragma once

#include "instrument/engine/Module.h"
#include "instrument/engine/ModulePrivate.h"
#include "instrument/engine/ProcessNetwork.h"
#include "instrument/engine/iComponent.h"

#include "audio/network/EventStream.h"
#include "audio/network/Pin.h"
#include "audio/network/StereoStream.h"
#include "instrument/engine/tests/EngineNetwork.h"

#include <cstdint>
#include <vector>

// Engine modules joined by stereo pins, for the tests and the benchmark of
// delay compensation: sources that play one impulse behind a latency of
// their own, and a sink whose components record what reaches its inputs.

namespace Plexa::Engine::Testing {

inline const Class kRigClass(5, L"Rig", Vantor::Key32("Rig"), 1, 0x3000000, L"rig");

/// A processing component of a rig module; what its function does is the
/// module's. Not persistent: it has no state.
class Tap final : public DynamicComponentOf<Nodal::Component> {
  VANTOR_OBJECT_CLASS(Tap, Nodal::Component, "Plexa::Engine::Testing::Tap")

  Tap(Nodal::Core::Access& access, Vantor::Key32 key, ProcessFn function, void* owner)
      : DynamicComponentOf(access, key, kNotPersistent), mFunction(function), owner(owner) {}

  Vantor::WString GetClassName() const override { return L"Tap"; }
  void OnRefresh(ProcessFn& function, Vantor::Reference<Vantor::Object>& data) override {
    function = mFunction;
    data = this;
  }
  void OnReset() override {}
  void OnDecode(std::uint16_t, Vantor::Data::Decoder&, bool) override {}
  std::uint16_t OnEncode(Vantor::Data::Encoder&) const override { return 0; }

 private:
  ProcessFn mFunction;

 public:
  void* owner;
};

/// A rig module: stereo pins and taps; it answers its own processing delay.
class RigModule : public Module {
  VANTOR_OBJECT_CLASS(RigModule, Module, "Plexa::Engine::Testing::RigModule")

  explicit RigModule(Nodal::Network& network) : Module(network, kRigClass) {}

  Nodal::Core::Pin& AddStereo(bool input) {
    auto* pin = new (Vantor::Heap{}) Nodal::PinOf<Nodal::StereoStream>(GetAccess(), input);
    (input ? inputPins : outputPins).push_back(pin);
    return *pin;
  }
  Nodal::Core::Pin& AddEvents(bool input) {
    auto* pin = new (Vantor::Heap{}) Nodal::PinOf<Nodal::EventStream>(GetAccess(), input);
    (input ? inputPins : outputPins).push_back(pin);
    return *pin;
  }
  Tap& AddTap(iComponent::ProcessFn function, std::uint32_t key) {
    Tap& tap = *new (Vantor::Heap{}) Tap(GetAccess(), Vantor::Key32(key), function, this);
    RegisterStaticComponent_(tap);
    return tap;
  }
  Nodal::Core::Access& Edit() noexcept { return GetAccess(); }

  void OnGetProperty2(Vantor::Address address, void* value) override {
    if (value && address == Vantor::Address::Of<std::uint32_t>(kProcessingDelayProperty)) {
      *static_cast<std::uint32_t*>(value) = ownDelay;
      return;
    }
    Module::OnGetProperty2(address, value);
  }

  /// The compensation of the module's current connection.
  const PDC& GetCompensation() const noexcept {
    return *static_cast<const Module::Private::ProcessData&>(GetProcessData()).compensation;
  }

  std::uint32_t ownDelay = 0;
  std::vector<Nodal::Core::Pin*> inputPins;
  std::vector<Nodal::Core::Pin*> outputPins;
};

/// Plays 1.0 on both channels at frame impulseAt of its clock, 0 elsewhere.
class Source final : public RigModule {
 public:
  Source(Nodal::Network& network, std::uint32_t delay, std::uint64_t impulseAt) : RigModule(network), impulseAt(impulseAt) {
    ownDelay = delay;
    AddStereo(false);
    AddTap(&Play, 1);
  }

  static void Play(iComponent::ProcessInfo& info) noexcept {
    auto& source = *static_cast<Source*>(info.GetData<Tap>().owner);
    auto& out = info.GetOutput<Nodal::StereoStream>(0);
    for (unsigned int i = 0; i < info.frames; ++i) {
      const float sample = source.clock + i == source.impulseAt ? 1.0f : 0.0f;
      out.GetChannel(0)[i] = sample;
      out.GetChannel(1)[i] = -sample;
    }
    source.clock += info.frames;
  }

  std::uint64_t impulseAt;
  std::uint64_t clock = 0;
};

/// Records the left channel of each stereo input; the recordings hold
/// frames frames each, made before the first block.
class Sink final : public RigModule {
 public:
  Sink(Nodal::Network& network, unsigned int inputs, std::size_t frames) : RigModule(network) {
    for (unsigned int i = 0; i < inputs; ++i) AddStereo(true);
    AddStereo(false);
    recorded.assign(inputs, std::vector<float>(frames, 0.0f));
    rightSigns.assign(inputs, 0.0f);
    AddTap(&Record, 1);
    ForceActive(true);
  }

  static void Record(iComponent::ProcessInfo& info) noexcept {
    auto& sink = *static_cast<Sink*>(info.GetData<Tap>().owner);
    sink.lastFrames = info.frames;
    ++sink.calls;
    for (std::uint64_t input = 0; input < sink.recorded.size(); ++input) {
      std::vector<float>& into = sink.recorded[input];
      const auto& stream = info.GetInput<Nodal::StereoStream>(static_cast<unsigned int>(input));
      for (unsigned int i = 0; i < info.frames && sink.clock + i < into.size(); ++i) {
        into[sink.clock + i] = stream.GetChannel(0)[i];
        if (stream.GetChannel(1)[i] != 0.0f) sink.rightSigns[input] = stream.GetChannel(1)[i];
      }
    }
    sink.clock += info.frames;
  }

  /// The frame of the first non-zero sample of an input's recording, or -1.
  long long FirstImpulse(unsigned int input) const {
    const std::vector<float>& samples = recorded[input];
    for (std::size_t i = 0; i < samples.size(); ++i)
      if (samples[i] != 0.0f) return static_cast<long long>(i);
    return -1;
  }

  std::vector<std::vector<float>> recorded;
  std::vector<float> rightSigns;
  unsigned int lastFrames = 0;
  unsigned int calls = 0;
  std::size_t clock = 0;
};

/// A document network of rig modules at a block capacity, run block by block.
class Rig : public EngineNetwork {
 public:
  explicit Rig(unsigned int capacity) : capacity(capacity) {
    network->SetVariable(Nodal::Core::kBufferSize, DSP::Integral32(static_cast<std::int32_t>(capacity)));
  }

  static void Connect(RigModule& from, unsigned int output, RigModule& to, unsigned int input) {
    from.outputPins[output]->AddDestination(from.Edit(), *to.inputPins[input]);
  }

  /// Blocks of the capacity until at least frames frames ran.
  void Run(std::size_t frames) {
    network->Refresh();
    for (std::size_t done = 0; done < frames; done += capacity) ProcessNetwork(*network, capacity);
  }

  unsigned int capacity;
};

}  // namespace Plexa::Engine::Testing
