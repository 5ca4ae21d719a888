#include "audio/dsp/Library.h"
#include "audio/dsp/Sample.h"
#include "audio/dsp/WavWriter.h"

#include "framework/core/Library.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/FileLocator.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <stdlib.h>

#include <random>
#include <string>
#include <vector>

// Loading a 60 s stereo 24-bit WAV through the sample library's pool, against
// libsndfile reading the same file into floats. The goal is at most 1.5 times
// libsndfile's time.

namespace {

constexpr unsigned int kRate = 44100;
constexpr unsigned int kFrames = 60 * kRate;

struct Fixture {
  Fixture() {
    char pattern[] = "/tmp/kerf-bench-XXXXXX";
    folder = mkdtemp(pattern);
    path = folder + "/loop.wav";
    Vantor::DecodeUTF8(Vantor::CStringView(path.data(), static_cast<unsigned int>(path.size())), widePath);

    files = &Vantor::File::AquireLibrary(*core);
    fileSystem = Vantor::File::FileSystem::Create(true);
    {
      const Vantor::File::FileSystem::Lock lock(*fileSystem);
      Vantor::File::CreateStandardLocator()->Attach(lock, true);
    }
    pool = Vantor::File::ResourcePool::Create("Samples", *fileSystem);
    samples = DSP::AquireLibrary(*pool, &DSP::Sample::Create);
    Write();
  }
  ~Fixture() {
    std::remove(path.c_str());
    rmdir(folder.c_str());
  }

  void Write() {
    auto writer = DSP::CreateWavWriter(widePath, 2, kRate, 24);
    auto data = DSP::CreateWavDataWriter(*writer);
    std::mt19937 random(60);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> block(2 * 4096);
    for (unsigned int done = 0; done < kFrames; done += 4096) {
      const unsigned int frames = std::min(4096u, kFrames - done);
      for (unsigned int i = 0; i < 2 * frames; ++i) block[i] = noise(random);
      DSP::GetWavWriteSamplesFn(24, true)(*data, 1.0f, {block.data(), 2 * frames});
    }
    data = nullptr;
    writer->Finish();
  }

  // The core library first: the strings below free through its allocator.
  Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  std::string folder;
  std::string path;
  Vantor::WString widePath;
  Vantor::Reference<Vantor::Object> files;
  Vantor::Reference<Vantor::File::FileSystem> fileSystem;
  Vantor::Reference<Vantor::File::ResourcePool> pool;
  Vantor::Reference<Vantor::Object> samples;
};

Fixture& GetFixture() {
  static Fixture fixture;
  return fixture;
}

void LoadThroughThePool(benchmark::State& state) {
  Fixture& fixture = GetFixture();
  for (auto _ : state) {
    {
      const Vantor::Reference<DSP::Sample> sample = DSP::Sample::Retrieve(fixture.widePath);
      if (sample->GetFrames() != kFrames) state.SkipWithError("the loop did not load");
      benchmark::DoNotOptimize(sample->GetPlane(1)[kFrames - 1]);
    }
    // Nobody holds it now: the flush frees it, so the next round loads again.
    const Vantor::File::FileSystem::Lock lock(*fixture.fileSystem);
    fixture.pool->Flush(lock);
  }
}
BENCHMARK(LoadThroughThePool)->Unit(benchmark::kMillisecond);

void LibsndfileReadsFloats(benchmark::State& state) {
  Fixture& fixture = GetFixture();
  for (auto _ : state) {
    SF_INFO info{};
    SNDFILE* file = sf_open(fixture.path.c_str(), SFM_READ, &info);
    std::vector<float> frames(static_cast<std::size_t>(info.frames) * info.channels);
    if (sf_readf_float(file, frames.data(), info.frames) != kFrames) state.SkipWithError("libsndfile read short");
    sf_close(file);
    benchmark::DoNotOptimize(frames.back());
  }
}
BENCHMARK(LibsndfileReadsFloats)->Unit(benchmark::kMillisecond);

}  // namespace
