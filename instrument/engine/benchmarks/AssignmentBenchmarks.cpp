#include "instrument/engine/AssignmentManagerImpl.h"

#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamComponent.h"
#include "audio/network/ParamProperties.h"
#include "instrument/engine/Class.h"
#include "instrument/engine/Module.h"
#include "instrument/engine/ProcessNetwork.h"
#include "instrument/engine/tests/HostedNetwork.h"

#include <benchmark/benchmark.h>

#include <vector>

// The assignment manager's block against the bare network's: 128 host
// automation and 128 MIDI controller assignments, 256 incoming events (a
// controller and a parameter event for each), and the feedback pass that
// echoes the controllers; block_fraction is the share of the 2.90 ms a
// 128-frame block lasts at 44.1 kHz.

namespace Plexa::Engine {
namespace {

using EventBuffer = AssignmentManager::EventBuffer;
using Source = AssignmentManager::Source;

constexpr double kBlockBudget = 128.0 / 44100.0;
constexpr unsigned int kAssignments = 128;
const Class kBenchClass(78, L"Bench Engine", Vantor::Key32("BenchEngine"), 1, 0x3000000, L"bch");

benchmark::Counter BlockFraction() {
  return benchmark::Counter(kBlockBudget, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/// Host input, an engine with 256 real parameters and host output, and the
/// manager of the engine with every assignment made and published.
struct Rig : Testing::HostedNetwork {
  Rig() {
    engine.ForceActive(true);
    Nodal::Core::Access& edit = engine.GetAccess(access);
    auto& set = *new (Vantor::Heap{}) Nodal::Param::Component(edit, Vantor::Key32("Mixer"));
    Vantor::Reference<Nodal::Param::Allocation> allocation(new (Vantor::Heap{}) Nodal::Param::Allocation(2 * kAssignments));
    for (unsigned int i = 0; i < 2 * kAssignments; ++i)
      allocation->AddParam(edit, 1, Vantor::Key32(i + 1),
                           *new (Vantor::Heap{}) Nodal::Param::Properties(Vantor::WString(L"P"), -24.0f, 24.0f, 0.0f,
                                                                          0.0f, *Nodal::kAsReal, 0));
    set.Populate(edit, *allocation);
    network->Refresh();
    manager = new (Vantor::Heap{}) AssignmentManagerImpl(engine, nullptr, state, 128);
    for (unsigned int i = 0; i < kAssignments; ++i) {
      manager->Assign(Source(i % 16, i), ParamAddress::Create(engine, set, i));
      manager->Assign(Source::Slot(i), ParamAddress::Create(engine, set, kAssignments + i));
    }
    manager->OnClock();
  }
  ~Rig() { manager = Vantor::Reference<AssignmentManagerImpl, false>(); }

  /// Two blocks' worth of events whose values differ, so that every block moves every parameter.
  std::vector<std::uint64_t> Events(unsigned int phase) const {
    std::vector<std::uint64_t> events;
    for (unsigned int i = 0; i < kAssignments; ++i) {
      events.push_back(EventBuffer::MakeMidiEvent(i % 128, 0, static_cast<unsigned char>(0xB0 | i % 16),
                                                  static_cast<unsigned char>(i),
                                                  static_cast<unsigned char>((i + phase * 50) % 128)));
      events.push_back(EventBuffer::MakeParameterEvent(i % 128, i, static_cast<float>((i + phase * 50) % 128) / 127));
    }
    return events;
  }
  template <class Run>
  void Block(const std::vector<std::uint64_t>& events, Run run) noexcept {
    EventBuffer incoming;
    incoming.events = events.data();
    incoming.count = static_cast<unsigned int>(events.size());
    in.GetHostEvents() = incoming;
    outgoing = EventBuffer();
    out.SetHostEvents(outgoing);
    run(incoming);
  }

  Module& engine = Attach(new (Vantor::Heap{}) Module(*network, kBenchClass));
  Vantor::File::PropertySet state;
  Vantor::Reference<AssignmentManagerImpl, false> manager;
  EventBuffer outgoing;
};

/// The manager's whole block: events applied, the network, the feedback.
void AssignmentBlock(benchmark::State& state) {
  Rig rig;
  const std::vector<std::uint64_t> events[2] = {rig.Events(0), rig.Events(1)};
  unsigned int sent = 0, block = 0;
  for (auto _ : state) {
    rig.Block(events[block++ & 1], [&rig](const EventBuffer& in) noexcept {
      rig.manager->ProcessNetwork(*rig.network, 128, in, rig.outgoing);
    });
    sent += rig.outgoing.count;
  }
  state.counters["block_fraction"] = BlockFraction();
  state.counters["sent_per_block"] = benchmark::Counter(sent, benchmark::Counter::kAvgIterations);
}
BENCHMARK(AssignmentBlock);

/// The same network's block without the manager: its peer.
void NetworkBlock(benchmark::State& state) {
  Rig rig;
  const std::vector<std::uint64_t> events = rig.Events(0);
  for (auto _ : state)
    rig.Block(events, [&rig](const EventBuffer&) noexcept { ProcessNetwork(*rig.network, 128); });
  state.counters["block_fraction"] = BlockFraction();
}
BENCHMARK(NetworkBlock);

}  // namespace
}  // namespace Plexa::Engine
