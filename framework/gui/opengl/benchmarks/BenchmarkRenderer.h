#pragma once

#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/gui/opengl/OpenGL.h"
#include "framework/system/Renderer.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// What the renderer's benchmarks share: the renderer made as the programs make it, on the display DISPLAY
// names (Xvfb, llvmpipe with LIBGL_ALWAYS_SOFTWARE=1), and the share of the main thread's tick a
// repetition takes.

namespace Vantor::System::Common::Benchmarks {

/// The renderer of the path, with its context current for the whole run; the benchmark is skipped when that
/// renderer does not start, or lacks framebuffer objects where they are needed.
struct BenchmarkRenderer {
  BenchmarkRenderer(benchmark::State& state, bool shaders, bool framebuffers = false) {
    OpenGL::Register();
    Renderer::Configuration options;
    options.Insert(kShadersOption, shaders ? 1u : 0u);
    renderer = &Renderer::Create(options);
    const unsigned char flags = renderer->Status() ? static_cast<const OpenGL&>(*renderer).flags : 0;
    started = renderer->Status() && ((flags & OpenGL::kShaderFlag) != 0) == shaders &&
              (!framebuffers || (flags & OpenGL::kFramebufferFlag) != 0);
    if (!started) {
      state.SkipWithError("no OpenGL renderer on that path (is DISPLAY set?)");
      return;
    }
    renderer->BeginAccess();
  }
  ~BenchmarkRenderer() {
    if (started) renderer->EndAccess();
  }

  // Held first, so that the renderer and its options go before the core library does.
  Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  Reference<Renderer> renderer;
  bool started = false;
};

/// While it lives, counts the names the pool generates (the GL's glGen* calls); one at a time.
class NameCounter {
 public:
  explicit NameCounter(OpenGL::Objects& pool) : mPool(pool), mSaved(pool.generateNames) {
    st_generate = mSaved;
    st_made = 0;
    pool.generateNames = &Generate;
  }
  ~NameCounter() { mPool.generateNames = mSaved; }
  NameCounter(const NameCounter&) = delete;
  NameCounter& operator=(const NameCounter&) = delete;

  /// The names generated so far.
  static unsigned int GetMade() noexcept { return st_made; }

 private:
  static void Generate(int count, unsigned int* names) {
    st_made += static_cast<unsigned int>(count);
    st_generate(count, names);
  }

  static inline OpenGL::Objects::GenerateRoutine st_generate = nullptr;
  static inline unsigned int st_made = 0;
  OpenGL::Objects& mPool;
  const OpenGL::Objects::GenerateRoutine mSaved;
};

/// A fan of count / 3 triangles around the origin.
inline std::vector<Point<float>> Fan(unsigned int count, float radius) {
  std::vector<Point<float>> points;
  const unsigned int triangles = count / 3;
  for (unsigned int i = 0; i < triangles; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(triangles);
    const float b = 6.2831853f * static_cast<float>(i + 1) / static_cast<float>(triangles);
    points.push_back({0, 0});
    points.push_back({radius * std::cos(a), radius * std::sin(a)});
    points.push_back({radius * std::cos(b), radius * std::sin(b)});
  }
  return points;
}

}  // namespace Vantor::System::Common::Benchmarks
