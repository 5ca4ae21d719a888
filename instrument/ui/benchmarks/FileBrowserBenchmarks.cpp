// The file browser entering a folder of 20,000 sample files, forced, up to
// the first layout with its rows, as the main thread's share of the 25 ms
// tick ("tick_share"): the list is made and a worker started, then, once the
// worker has listed and sorted the folder (not timed, the main thread runs
// other ticks meanwhile), every name is matched against the file types and
// the virtual list makes the rows that show. This is what the folder
// monitor's refresh costs the main thread each time that folder changes on
// disk. Animations are off, so each replaced list leaves at once.

#include "audio/dsp/Library.h"
#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/library/tests/SizedObject.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/testing/TickShare.h"
#include "instrument/engine/Audition.h"
#include "instrument/engine/tests/HostedNetwork.h"
#include "instrument/ui/FileBrowser.h"
#include "instrument/ui/HintFile.h"
#include "shell/Instance.h"
#include "shell/Library.h"
#include "shell/ThreadPool.h"
#include "shell/tests/TemporaryHome.h"
#include "shell/tests/TestInstance.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace Plexa {
namespace {

constexpr unsigned int kFiles = 20000;

/// The audition module the browser's bar plays through.
struct Rig : Engine::Testing::HostedNetwork {
  Engine::Audition& audition = Attach(new (Vantor::Heap{}) Engine::Detail::ModuleOfType<Engine::Audition>(*network));
};

/// A temporary home with one shell instance and a folder of kFiles empty ".wav" files.
struct Workspace {
  Workspace() {
    samples = folder + "/samples/";
    std::filesystem::create_directories(samples);
    char name[32];
    for (unsigned int i = 0; i < kFiles; ++i) {
      std::snprintf(name, sizeof name, "Take %05u.wav", i);
      std::ofstream(samples + name);
    }
    instance = &ORV::Testing::MakeInstance(host, false);
    instance->Retain();
  }
  ORV::Testing::TemporaryHome home{"kerf-browser-bench"};
  const std::string& folder = home.folder;
  std::string samples;
  ORV::Testing::BareHost host;
  ORV::Testing::TestInstance* instance = nullptr;
};

void OpenLargeFolder(benchmark::State& state) {
  static Workspace workspace;
  Vantor::GLX::Testing::HeadlessLibrary headless;
  // The lists it replaces leave at once instead of piling up behind their fades.
  const Vantor::GLX::AnimationScope still;
  {
    const Vantor::Reference<HintFile> hints = HintFile::Parse({}, L"none");
    // Outlives the rig, whose audition holds the library's null sample.
    const Vantor::Reference<Vantor::Object> samples =
        DSP::AquireLibrary(ORV::global->GetResourcePool(), &DSP::Sample::Create);
    Rig rig;
    // Places nothing, so the browser keeps the rectangle it is given.
    Vantor::Reference<Vantor::GLX::Object> holder(new (Vantor::Heap{}) Vantor::GLX::Testing::SizedObject({300, 600}));
    auto& browser = *new (Vantor::Heap{}) FileBrowser(rig.audition, *hints);
    browser.RegisterFileType(L"wav");
    browser.SetParent(*holder);
    browser.SetRect({0, 0, 300, 600});
    const Vantor::WString path(Vantor::WStringView(std::wstring(workspace.samples.begin(), workspace.samples.end()).c_str()));
    // Waits for the worker untimed when timed; completes on the main thread timed.
    const auto land = [&](bool timed) {
      while (const ORV::ThreadPool::Job* job = browser.GetDirectory().GetListing()) {
        if (job->IsBusy()) {
          std::this_thread::sleep_for(std::chrono::microseconds(50));
          continue;
        }
        if (timed) state.ResumeTiming();
        ORV::ThreadPool::OnClock(&ORV::ThreadPool::Aquire());
        Vantor::GLX::Core::Object::Internal::Refresh(*holder);
        if (timed) state.PauseTiming();
      }
    };
    browser.Open(path, true);
    land(false);
    if (browser.GetDirectory().GetItems().GetSize() != kFiles) state.SkipWithError("the folder is not listed whole");
    for (auto _ : state) {
      browser.Open(path, true);
      Vantor::GLX::Core::Object::Internal::Refresh(*holder);
      state.PauseTiming();
      land(true);
      state.ResumeTiming();
    }
    Vantor::Testing::SetTickShare(state);
    state.counters["rows_made"] = static_cast<double>(browser.GetDirectory().GetList().GetCachedCount());
  }
}
BENCHMARK(OpenLargeFolder)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Plexa
