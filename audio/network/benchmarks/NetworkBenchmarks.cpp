#include "audio/network/EventStream.h"
#include "audio/network/Module.h"
#include "audio/network/Network.h"
#include "audio/network/Pin.h"
#include "audio/network/StereoStream.h"
#include "audio/network/benchmarks/Budget.h"
#include "framework/core/Library.h"
#include "framework/core/Reference.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace Nodal {
namespace {

using Core::Module;
using Core::Network;

/// The least a module does per block: counts into its data.
class Counting final : public Module {
 public:
  class Data : public Vantor::Object {
   public:
    unsigned int calls = 0;
  };

  using Module::Module;

  void OnSetMainThread() override {}
  void OnConnect(ConnectFlags, TProcessInfo<true>& info) override {
    info.SetProcessData(mData);
    info.SetBlockFunction(&Run);
  }
  static void Run(unsigned int, const TProcessInfo<false>& info) noexcept { ++info.GetProcessData<Data>().calls; }

  Core::Access& Edit() noexcept { return GetAccess(); }

 private:
  Data mData;
};

/// A chain of count modules, each feeding the next an event stream and
/// carrying a stereo output of its own, the last force active.
class Chain {
 public:
  explicit Chain(unsigned int count) {
    mNetwork->RegisterStream<EventStream>();
    mNetwork->RegisterStream<StereoStream>();
    for (unsigned int i = 0; i < count; ++i) {
      Counting& module = *mModules.emplace_back(
          new (Vantor::Heap{}) Counting(*mNetwork));
      Pin(module, false, true);
      if (i == 0) continue;
      Counting& previous = *mModules[i - 1];
      Pin(previous, false, false).AddDestination(previous.Edit(), Pin(module, true, false));
    }
    if (count) mModules.back()->ForceActive(true);
    mNetwork->SetVariable(Core::kBufferSize, DSP::Integral32(128));
  }
  ~Chain() { mModules.clear(); }

  Network& GetNetwork() noexcept { return *mNetwork; }
  Counting& GetFirst() noexcept { return *mModules.front(); }

 private:
  static Core::Pin& Pin(Counting& module, bool input, bool stereo) {
    auto& allocator = Vantor::Detail::GetGlobalAllocator();
    if (stereo) return *new (Vantor::Heap(allocator)) PinOf<StereoStream>(module.Edit(), input);
    return *new (Vantor::Heap(allocator)) PinOf<EventStream>(module.Edit(), input);
  }

  Vantor::Reference<Vantor::Library, false> mCore{&Vantor::AquireLibrary()};
  Vantor::Reference<Network, false> mNetwork{new (Vantor::Heap{})
                                                 Network()};
  std::vector<Vantor::Reference<Counting, false>> mModules;
};

/// One block through the owner's path (retain, block entry, release);
/// range(0) records, range(1) profiling.
void BlockEntry(benchmark::State& state) {
  Chain chain(static_cast<unsigned int>(state.range(0)));
  chain.GetNetwork().EnableProfiling(state.range(1) != 0);
  Network::Processors& processors = chain.GetNetwork().GetProcessors();
  for (auto _ : state) {
    const Network::Processors::Retained processor(processors);
    processor->Process(128);
  }
  ReportBudget(state);
}
BENCHMARK(BlockEntry)->ArgsProduct({{0, 10, 100}, {0, 1}})->ArgNames({"records", "profiling"});

/// 64 events into a cleared stream, in time order or each earlier than all
/// before it (the longest scans and shifts); range(0) 1 for out of order.
void EventStreamInsert(benchmark::State& state) {
  Vantor::Reference<Vantor::Library, false> core(&Vantor::AquireLibrary());
  EventStream stream;
  const bool reversed = state.range(0) != 0;
  for (auto _ : state) {
    stream.OnClear();
    for (std::uint16_t i = 0; i < 64; ++i) {
      const auto offset = static_cast<std::uint16_t>(reversed ? 63 - i : i);
      stream.Insert(ControlEvent::Make(kEventTypeControlTrigger, offset, i, 60, 1.0f));
    }
    benchmark::DoNotOptimize(stream.GetIndex().GetData());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 64);
  ReportBudget(state);
}
BENCHMARK(EventStreamInsert)->Arg(0)->Arg(1)->ArgName("out_of_order");

/// One edit of a 100-module network published: re-parse, compile of all 100
/// records (one module re-connected), publish and collect.
void Recompile(benchmark::State& state) {
  Chain chain(100);
  for (auto _ : state) {
    chain.GetFirst().Mark();
    chain.GetNetwork().Refresh();
  }
}
BENCHMARK(Recompile);

}  // namespace
}  // namespace Nodal
