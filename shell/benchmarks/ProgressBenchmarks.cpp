// IndicatorFrame: one frame of four busy indicators, as a share of the 25 ms main-thread tick
// ("tick_share"): each builds its emblem again at its phase (seven triangles, turned) and moves its phase
// on. One more frame after the timed ones is counted: "heap_calls_per_indicator" and
// "framework_calls_per_indicator" are its C heap and standard-allocator calls per indicator. The emblems go to a renderer that makes nothing, so this is the shell's own work; a real renderer adds
// the upload of 21 vertices per indicator.

#include "framework/core/Library.h"
#include "framework/core/NullInstance.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"
#include "shell/Progress.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace ORV {
namespace {

using namespace Vantor;

constexpr unsigned int kIndicators = 4;
constexpr float kFrameSeconds = 0.025f;

/// Answers every creation with the null object of its kind.
class EmptyRenderer final : public System::Renderer {
 public:
  Key32 GetType() const override { return Key32(0u); }
  Configuration GetConfiguration() const override { return {}; }
  bool Status() const override { return true; }
  void BeginAccess() override {}
  void EndAccess() override {}
  System::Canvas& CreateCanvas(void*) override { return NullCanvas(); }
  System::Canvas& CreateBitmap(bool, bool) override { return NullCanvas(); }
  System::Graphic& CreatePrimitives(System::Primitive, const ArrayViewOfType<const System::Point<float>>&,
                                    unsigned char, float) override {
    return NullGraphic();
  }
  System::Graphic& CreatePrimitives(System::Primitive, const ArrayViewOfType<const System::ColouredPoint>&,
                                    unsigned char, float) override {
    return NullGraphic();
  }
  void Clear(const System::Colour&) override {}
  void EnableBlend(bool) override {}
  void SetMask(const System::Graphic&, const System::Transform&, bool) override {}
  void ClearMask() override {}
  System::Canvas* GetCurrent() override { return nullptr; }
  System::Canvas& CreateBitmap(const System::BitmapInfo&, const unsigned char*, unsigned int, bool) override {
    return NullCanvas();
  }

 private:
  static System::Canvas& NullCanvas() { return *Vantor::Detail::NullInstance<System::Canvas>::instance; }
  static System::Graphic& NullGraphic() { return *Vantor::Detail::NullInstance<System::Graphic>::instance; }
};

void IndicatorFrame(benchmark::State& state) {
  Reference<Vantor::Object, false> core(&AquireLibrary());
  Reference<Vantor::Object, false> files(&File::AquireLibrary(AquireLibrary()));
  Reference<File::ResourcePool> pool(File::ResourcePool::Create("Indicators", *File::FileSystem::Create(true)));
  EmptyRenderer renderer;
  GLX::Core::Desktop::Aquire(*pool, renderer);
  Reference<GLX::Library, false> library(&GLX::AquireLibrary(*pool, System::Renderer::Configuration()));
  {
    const Reference<GLX::Style> style(new (Heap{}) GLX::Style(1.0f, Key32("Logo")));
    std::vector<Reference<Progress>> indicators;
    for (unsigned int i = 0; i < kIndicators; ++i) indicators.emplace_back(CreateProgress(*style, L"Working"));
    const GLX::Core::Context access;
    for (auto _ : state)
      for (const Reference<Progress>& indicator : indicators) indicator->OnClock(kFrameSeconds);
    Testing::SetTickShare(state);
    Testing::AudioThreadCounter counter;
    for (const Reference<Progress>& indicator : indicators) indicator->OnClock(kFrameSeconds);
    counter.Stop();
    state.counters["heap_calls_per_indicator"] = counter.GetHeapCalls() / static_cast<double>(kIndicators);
    state.counters["framework_calls_per_indicator"] = counter.GetFrameworkCalls() / static_cast<double>(kIndicators);
  }
  library = nullptr;
}

BENCHMARK(IndicatorFrame);

}  // namespace
}  // namespace ORV
