// IndicatorFrame: one frame of four busy indicators, as a share of the 25 ms main-thread tick
// ("tick_share"): each builds its emblem again at its phase (seven triangles, turned) and moves its phase
// on. The emblems go to the null renderer, so this is the shell's own work; a real renderer adds the upload
// of 21 vertices per indicator.

#include "framework/core/Library.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/testing/TickShare.h"
#include "shell/Progress.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace ORV {
namespace {

using namespace Vantor;

constexpr unsigned int kIndicators = 4;
constexpr float kFrameSeconds = 0.025f;

void IndicatorFrame(benchmark::State& state) {
  Reference<Vantor::Object, false> core(&AquireLibrary());
  Reference<Vantor::Object, false> files(&File::AquireLibrary(AquireLibrary()));
  Reference<File::ResourcePool> pool(File::ResourcePool::Create("Indicators", *File::FileSystem::Create(true)));
  System::Renderer::Configuration options;
  options.Retrieve(System::kNoRendererOption) = 1;
  GLX::Core::Desktop::Aquire(*pool, options);
  Reference<GLX::Library, false> library(&GLX::AquireLibrary(*pool, options));
  {
    const Reference<GLX::Style> style(new (Heap{}) GLX::Style(1.0f, Key32("Logo")));
    std::vector<Reference<Progress>> indicators;
    for (unsigned int i = 0; i < kIndicators; ++i) indicators.emplace_back(CreateProgress(*style, L"Working"));
    const GLX::Core::Context access;
    for (auto _ : state)
      for (const Reference<Progress>& indicator : indicators) indicator->OnClock(kFrameSeconds);
    Testing::SetTickShare(state);
  }
  library = nullptr;
}

BENCHMARK(IndicatorFrame);

}  // namespace
}  // namespace ORV
