#include "instrument/engine/ModuleOfType.h"
#include "instrument/engine/ProcessNetwork.h"

#include "audio/network/ExtIn.h"
#include "audio/network/ExtOut.h"
#include "audio/network/Pin.h"
#include "instrument/engine/tests/EngineNetwork.h"

#include <benchmark/benchmark.h>

#include <vector>

// The host modules' cost: the host input per MIDI event (every pin open, or
// filtered by channel), the host output per event, and one 128-frame block
// of host input to host output with 2 and 16 channels, against the 2.90 ms a
// block lasts at 44.1 kHz.

namespace Plexa::Engine {
namespace {

using HostEvents = Vantor::System::AudioPlugin::EventBuffer;

constexpr double kBlockBudget = 128.0 / 44100.0;

/// Seconds per item, from the items of one iteration.
benchmark::Counter PerItem(double items) {
  return benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/// A document network holding a host input and a host output; the host
/// input's first event pin and its stereo pairs feed the host output.
class Host : public Testing::EngineNetwork {
 public:
  explicit Host(unsigned int channels, bool connectEvents = true) {
    in.SetIO(access, channels);
    out.SetIO(access, channels);
    if (connectEvents) in.GetEventPin(0).AddDestination(access, out.GetEventPin());
    for (unsigned int pair = 0; pair < channels / 2; ++pair)
      in.GetAudioPin(pair).AddDestination(access, out.GetAudioPin(pair));
    network->Refresh();
    for (unsigned int channel = 0; channel < channels; ++channel) {
      inputs.emplace_back(128, 0.25f);
      outputs.emplace_back(128, 0.0f);
    }
  }

  /// One block as the plug-in instance runs it.
  void Block(const std::vector<std::uint64_t>& midi) noexcept {
    HostEvents& incoming = in.GetHostEvents();
    incoming.events = midi.data();
    incoming.count = static_cast<unsigned int>(midi.size());
    for (unsigned int channel = 0; channel < inputs.size(); ++channel) {
      in.GetInputChannels()[channel] = inputs[channel].data();
      out.GetOutputChannels()[channel] = outputs[channel].data();
    }
    out.SetHostEvents(outgoing);
    ProcessNetwork(*network, 128);
  }

  Nodal::Core::Access access{network->GetRoot()};
  Nodal::ExtIn& in = Attach(new (Vantor::Heap{}) Detail::ModuleOfType<Nodal::ExtIn>(*network));
  Nodal::ExtOut& out = Attach(new (Vantor::Heap{}) Detail::ModuleOfType<Nodal::ExtOut>(*network));
  std::vector<std::vector<float>> inputs, outputs;
  HostEvents outgoing;

 private:
  template <class T>
  T& Attach(T* module) {
    module->Attach(access);
    return *module;
  }
};

/// count MIDI events over 16 channels: note ons and offs, controllers, bends.
std::vector<std::uint64_t> Traffic(unsigned int count) {
  std::vector<std::uint64_t> midi;
  for (unsigned int i = 0; midi.size() < count; ++i) {
    const auto channel = static_cast<unsigned char>(i % 16);
    const auto note = static_cast<unsigned char>(36 + i % 48);
    const auto offset = static_cast<unsigned int>(midi.size());
    midi.push_back(HostEvents::MakeMidiEvent(offset, 0, 0x90 | channel, note, 100));
    midi.push_back(HostEvents::MakeMidiEvent(offset, 0, 0xB0 | channel, 1, static_cast<unsigned char>(i % 128)));
    midi.push_back(HostEvents::MakeMidiEvent(offset, 0, 0xE0 | channel, 0, 64));
    midi.push_back(HostEvents::MakeMidiEvent(offset + 1, 0, 0x80 | channel, note, 0));
  }
  midi.resize(count);
  return midi;
}

/// The host input's events alone (its events go nowhere but its own pins);
/// range(0) 1 adds three pins filtered by channel to the open one.
void ExtInPerMidiEvent(benchmark::State& state) {
  Host host(2, false);
  if (state.range(0) != 0) {
    for (unsigned int pin = 1; pin <= 3; ++pin) {
      host.in.AddEventPin();
      host.in.SetEventPinFilter(pin, false, 0, true, static_cast<std::uint8_t>(pin));
    }
    host.network->Refresh();
  }
  const std::vector<std::uint64_t> midi = Traffic(256);
  host.Block(midi);
  for (auto _ : state) host.Block(midi);
  state.counters["per_event"] = PerItem(static_cast<double>(midi.size()));
}
BENCHMARK(ExtInPerMidiEvent)->Arg(0)->Arg(1)->ArgName("filtered");

/// A module that only holds an event output: it never runs, so nothing
/// clears the events written into its stream.
class Held final : public Nodal::Core::Module {
 public:
  explicit Held(Nodal::Core::Network& network) : Nodal::Core::Module(network) {
    mOutput = new (Vantor::Heap{}) Nodal::PinOf<Nodal::EventStream>(GetAccess(), false);
  }
  void OnSetMainThread() override {}
  Nodal::PinOf<Nodal::EventStream>& GetOutput() const noexcept { return *mOutput; }

 private:
  Nodal::PinOf<Nodal::EventStream>* mOutput;
};

/// The host output's events alone: 64 controller events, written once.
void ExtOutPerEvent(benchmark::State& state) {
  Host host(0, false);
  auto& held = *new (Vantor::Heap{}) Held(*host.network);
  held.Attach(host.access);
  held.GetOutput().AddDestination(host.access, host.out.GetEventPin());
  host.network->Refresh();
  Nodal::EventStream& events = held.GetOutput().GetEffectiveStream();
  for (std::uint16_t i = 0; i < Nodal::ExtOut::kMaxEvents; ++i)
    events.Insert(Nodal::ControlEvent::Make(Nodal::kEventTypeControlController, i, 0, 1 + i % 100, 0.5f));
  const std::vector<std::uint64_t> none;
  host.Block(none);
  for (auto _ : state) host.Block(none);
  state.counters["per_event"] = PerItem(Nodal::ExtOut::kMaxEvents);
}
BENCHMARK(ExtOutPerEvent);

/// A 128-frame block from host input to host output with 8 MIDI events and
/// the internal clock; range(0) channels. block_fraction is the share of
/// the block's 2.90 ms.
void HostBlock(benchmark::State& state) {
  Host host(static_cast<unsigned int>(state.range(0)));
  host.in.Play(true);
  host.network->Refresh();
  const std::vector<std::uint64_t> midi = Traffic(8);
  host.Block(midi);
  for (auto _ : state) host.Block(midi);
  state.counters["block_fraction"] = PerItem(kBlockBudget);
}
BENCHMARK(HostBlock)->Arg(2)->Arg(16)->ArgName("channels");

}  // namespace
}  // namespace Plexa::Engine
