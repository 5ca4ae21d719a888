#include "instrument/engine/OfflineRenderer.h"

#include "audio/network/Library.h"
#include "audio/network/Network.h"
#include "framework/core/Library.h"
#include "framework/system/linux/App.h"
#include "framework/system/primitives/Thread.h"
#include "instrument/engine/tests/OfflineRendererTesting.h"
#include "shell/Library.h"
#include "shell/tests/TestInstance.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

// The renderer against real time: a 10 s note of the test instrument
// rendered to a 24-bit stereo file, and 60 s of it, whose second pass reads
// and writes 60 s of stereo raw file. The counter "realtime" is seconds of
// audio per second of rendering: 1 is real time. Each render includes one
// decode hand-over, up to 25 ms of the worker's polling.

namespace Plexa::Engine {
namespace {

using Vantor::Data::Detail::Setter;

/// The platform application, a shell instance (the shell library and its
/// pool) and the network library, in a folder of the run's own.
struct Workspace {
  Workspace() {
    char pattern[] = "/tmp/kerf-render-bench-XXXXXX";
    folder = mkdtemp(pattern);
    setenv("KERF_FOLDER_USER_DATA", (folder + "/data").c_str(), 1);
    app = &Vantor::System::Linux::App::Aquire();
    app->Retain();
    instance = &ORV::Testing::MakeInstance(host);
    library = &Nodal::AquireLibrary(ORV::global->GetResourcePool());
  }
  ~Workspace() {
    library = nullptr;
    instance = Vantor::Reference<ORV::Instance, false>();
    app->Release();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  /// Renders seconds of a note once; ticks the main timer until done.
  void Render(double seconds) {
    Vantor::Reference<OfflineRenderer> renderer = OfflineRenderer::Create(L"Bench");
    Nodal::Network& network = renderer->GetNetwork();
    network.SetVariable(Nodal::Core::kSampleRate, 44100.0f);
    network.SetVariable(OfflineRenderer::kBitDepth, 24);
    auto& tone = *new (Vantor::Heap{}) Testing::ToneEngine(network);
    tone.tone->rightGain = 0.5f;
    Vantor::Data::Dynamic settings;
    Setter<double>::Set(settings, OfflineRenderer::kBeatsKey, seconds * 2.0);
    const std::string path = folder + "/bench.wav";
    renderer->AddJob(OfflineRenderer::kJobNote,
                     Vantor::WString(std::wstring(path.begin(), path.end()).c_str()), settings);
    bool done = false;
    renderer->Render(tone, [&done](float) { done = true; });
    while (!done) {
      app->OnTimer();
      Vantor::System::SuspendThread(1);
    }
  }

  std::string folder;
  Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  Vantor::System::Linux::App* app;
  ORV::Testing::BareHost host;
  Vantor::Reference<ORV::Instance, false> instance;
  Vantor::Reference<Nodal::Library, false> library;
};

Workspace& GetWorkspace() {
  static Workspace workspace;
  return workspace;
}

void BM_RenderTenSecondsOfANote(benchmark::State& state) {
  Workspace& workspace = GetWorkspace();
  for (auto _ : state) workspace.Render(10.0);
  state.counters["realtime"] = benchmark::Counter(10.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderTenSecondsOfANote)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderSixtySecondsOfANote(benchmark::State& state) {
  Workspace& workspace = GetWorkspace();
  for (auto _ : state) workspace.Render(60.0);
  state.counters["realtime"] = benchmark::Counter(60.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderSixtySecondsOfANote)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace Plexa::Engine
