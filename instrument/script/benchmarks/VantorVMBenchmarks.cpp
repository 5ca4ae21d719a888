#include "framework/core/UTF8.h"
#include "framework/system/linux/App.h"
#include "instrument/script/tests/VantorVMNetwork.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// The script component's block through its module in a network: a processor
// script forwarding 32 events a block (16 notes triggered and released, each
// moved by 12). share_of_block is its time over a 128-frame block at
// 44.1 kHz (2.90 ms); bypass_ratio is the time of the same network with the
// component bypassing (the events copied through natively) over ours.

namespace {

using Plexa::Engine::Testing::ScriptRig;
using Plexa::Engine::Testing::TestHost;

constexpr double kBlockSeconds = 128.0 / 44100.0;

/// The programs in a folder of their own, gone with the bench.
struct Programs {
  Programs() {
    char pattern[] = "/tmp/kerf-vantorvm-bench-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    root = pattern;
    std::ofstream(root + "/transpose.txt") << Plexa::Engine::Testing::kTransposer;
    std::ofstream(root + "/main.txt") << Plexa::Engine::Testing::Program("transpose.txt", 12);
    const std::string main = root + "/main.txt";
    Vantor::DecodeUTF8(Vantor::CStringView(main.data(), static_cast<unsigned int>(main.size())), host.program);
  }
  ~Programs() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  std::string root;
  TestHost host;
};

double Seconds(ScriptRig& rig, int blocks) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < blocks; ++i) Plexa::Engine::ProcessNetwork(*rig.network.network, 128);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ProcessorForwarding32Events(benchmark::State& state) {
  Vantor::System::Linux::App& app = Vantor::System::Linux::App::Aquire();
  app.Retain();
  {
    Programs programs;
    ScriptRig rig(&programs.host);
    std::vector<Nodal::ControlEvent> events;
    for (std::uint16_t i = 0; i < 16; ++i) {
      events.push_back(Nodal::ControlEvent::Make(Nodal::kEventTypeControlTrigger, i, 0x8000u | i, 40 + i, 1.0f));
      events.push_back(Nodal::ControlEvent::Make(Nodal::kEventTypeControlRelease, 64 + i, 0x8000u | i, 40 + i, 0.0f));
    }
    rig.source.Send(events);
    Plexa::Engine::VantorVMImpl& vm = rig.engine.Component();
    rig.Block();

    constexpr int kBlocks = 1000;
    double ours = 0.0;
    double bypass = 0.0;
    for (auto _ : state) {
      vm.Enable(true);
      rig.Block();
      ours += Seconds(rig, kBlocks);
      vm.Enable(false);
      rig.Block();
      bypass += Seconds(rig, kBlocks);
    }
    const double blocks = static_cast<double>(state.iterations()) * kBlocks;
    state.counters["share_of_block"] = ours / blocks / kBlockSeconds;
    state.counters["bypass_ratio"] = bypass / ours;
    state.counters["forwarded"] = rig.engine.Output(0).GetCount();
    rig.network.network = Vantor::Reference<Nodal::Network, false>();
  }
  app.Release();
}
BENCHMARK(BM_ProcessorForwarding32Events)->Unit(benchmark::kMillisecond);

}  // namespace
