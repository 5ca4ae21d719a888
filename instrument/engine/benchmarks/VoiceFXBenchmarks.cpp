/*
 * Times voice effects looked up by key in a registry that lives for the whole run. For each run
 * Effect builds eight instances of one type in one buffer, then processes one block of noise per
 * iteration, moving on to the next instance each time. The sample type, V4 or StereoV4, selects
 * the mono or stereo callback at compile time. The counters come from a clock read around the
 * whole loop, not from the library's timing.
 */
#include "instrument/engine/voicefx/RegisterVoiceFX.h"
#include "instrument/engine/voicefx/VoiceFX.h"

#include "audio/network/Library.h"
#include "audio/network/VoiceFXMap.h"
#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/ResourcePool.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

// Each effect on one 128-sample block of a voice block (four voices), its
// Update every four samples as the voice routines call it, mono and stereo:
// ns per sample, and what 32 voices (8 voice blocks) of it take of the
// 2.90 ms a 128-frame block lasts at 44.1 kHz.

namespace Plexa::Engine::VoiceFX {
namespace {

constexpr unsigned int kFrames = 128;
// Has to divide kFrames: the loop in Effect hands over kStep samples each time without a shorter
// last step, so a remainder would run past the buffer.
constexpr unsigned int kStep = 4;
constexpr unsigned int kBlocks = 8;
constexpr double kBlockBudget = 128.0 / 44100.0;

/// The libraries and the registered types, made on first use.
class Registry {
 public:
  static Nodal::VoiceFX::Map& Get() {
    static Registry registry;
    return *registry.mMap;
  }

 private:
  Registry() { RegisterVoiceFX(*mMap); }

  // Members are built in this order and destroyed in reverse. The pool and both libraries
  // therefore exist before the map is filled in the constructor's body, and outlast it at exit.
  Vantor::Reference<Vantor::Library, false> mCore{&Vantor::AquireLibrary()};
  Vantor::Reference<Vantor::Object> mFiles{&Vantor::File::AquireLibrary(*mCore)};
  Vantor::Reference<Vantor::File::ResourcePool> mPool =
      Vantor::File::ResourcePool::Create(Vantor::CStringView("Samples"), *Vantor::File::FileSystem::Create(true));
  Vantor::Reference<Nodal::Library> mLibrary{&Nodal::AquireLibrary(*mPool)};
  Vantor::Reference<Nodal::VoiceFX::Map> mMap{new (Vantor::Heap{}) Nodal::VoiceFX::Map(2, 4)};
};

/// kBlocks instances of one type with options, as a processor holds them.
class Instances {
 public:
  Instances(const Nodal::VoiceFX::Type& type, unsigned int options) : mType(type) {
    // The division drops a remainder, so instanceSize has to be a multiple of sizeof(V4). With a
    // 16-byte V4 and an instance of 160 bytes, each takes 10 vectors and block 3 begins at vector
    // 30.
    const unsigned int vectors = type.instanceSize / sizeof(V4);
    mMemory.resize(vectors * kBlocks);
    for (unsigned int block = 0; block < kBlocks; ++block) {
      // The defaults go in first because construct is handed this entry; set afterwards, they
      // would overwrite whatever it installs.
      mCallbacks[block] = Callbacks::kDefault;
      type.construct(Data(block), 44100.0f, options, mCallbacks[block]);
      mCallbacks[block].InitVoice(Data(block), 0);
    }
  }
  ~Instances() {
    // Runs before mMemory is released, so each instance is still in place when it is destructed.
    for (unsigned int block = 0; block < kBlocks; ++block) mType.destruct(Data(block));
  }

  void* Data(unsigned int block) { return mMemory.data() + block * (mType.instanceSize / sizeof(V4)); }
  const Callbacks& GetCallbacks(unsigned int block) const { return mCallbacks[block]; }

 private:
  const Nodal::VoiceFX::Type& mType;
  std::vector<V4> mMemory;
  Callbacks mCallbacks[kBlocks];
};

template <class Sample>
std::vector<Sample> Noise() {
  // The fixed seed gives every effect the same input on each run, which keeps their times
  // comparable.
  std::mt19937 generator(3);
  std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
  const auto vector = [&] {
    return V4{uniform(generator), uniform(generator), uniform(generator), uniform(generator)};
  };
  std::vector<Sample> samples(kFrames);
  for (Sample& sample : samples) {
    if constexpr (std::is_same_v<Sample, V4>)
      sample = vector();
    else
      sample = {vector(), vector()};
  }
  return samples;
}

template <class Sample>
void Effect(benchmark::State& state, Vantor::Key32 key, unsigned int options) {
  Instances instances(Registry::Get().GetTypeByID(key), options);
  const std::vector<Sample> input = Noise<Sample>();
  std::vector<Sample> samples(kFrames);
  const float values[2] = {0.6f, 0.4f};
  alignas(16) const V4 modulation[2] = {{0.0f, 0.01f, 0.02f, 0.03f}, {0.0f, -0.01f, 0.02f, 0.0f}};
  const V4 pitch = {0.0f, 3.0f, 7.0f, 12.0f};
  unsigned int block = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // The callbacks work in place, so the input is restored each time; otherwise an effect would
    // process its own output again and again. The copy is part of the measured time.
    std::memcpy(samples.data(), input.data(), sizeof(Sample) * kFrames);
    const Callbacks& callbacks = instances.GetCallbacks(block);
    void* data = instances.Data(block);
    for (unsigned int at = 0; at < kFrames; at += kStep) {
      callbacks.Update(data, pitch, values, modulation);
      if constexpr (std::is_same_v<Sample, V4>)
        callbacks.ProcessMono(data, samples.data() + at, kStep);
      else
        callbacks.ProcessStereo(data, samples.data() + at, kStep);
    }
    benchmark::DoNotOptimize(samples.data());
    benchmark::ClobberMemory();
    // Taking the instances in turn touches the state of all eight, as 32 sounding voices would,
    // rather than keeping a single one in the cache.
    block = (block + 1) % kBlocks;
  }
  // Plain numbers from the loop's own clock: the library's time counters
  // would print a fraction with a unit of seconds.
  const double perBlock = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                          static_cast<double>(state.iterations());
  // One sample here is a vector of four voices. A block of 10 µs gives 10000 / 128, about 78 ns
  // per sample, and 8 * 10 µs / 2.90 ms, a fraction of about 0.028.
  state.counters["ns_per_sample"] = perBlock / kFrames * 1e9;
  state.counters["fraction_32_voices"] = perBlock * kBlocks / kBlockBudget;
}

void Mono(benchmark::State& state, Vantor::Key32 key, unsigned int options) { Effect<V4>(state, key, options); }
void Stereo(benchmark::State& state, Vantor::Key32 key, unsigned int options) { Effect<StereoV4>(state, key, options); }

// The last argument reaches the type's construct as its options. Registering just stores the
// arguments; the registry is made when the first of these runs.
BENCHMARK_CAPTURE(Mono, Shape, kFxShape, 0u);
BENCHMARK_CAPTURE(Stereo, Shape, kFxShape, 0u);
BENCHMARK_CAPTURE(Mono, LP, kFxLP12, 1u);
BENCHMARK_CAPTURE(Stereo, LP, kFxLP12, 1u);
BENCHMARK_CAPTURE(Mono, BP, kFxBP12, 1u);
BENCHMARK_CAPTURE(Stereo, BP, kFxBP12, 1u);
BENCHMARK_CAPTURE(Mono, HP, kFxHP12, 1u);
BENCHMARK_CAPTURE(Stereo, HP, kFxHP12, 1u);
BENCHMARK_CAPTURE(Mono, Notch, kFxNotch12, 1u);
BENCHMARK_CAPTURE(Stereo, Notch, kFxNotch12, 1u);
BENCHMARK_CAPTURE(Mono, LP24, kFxLP24, 1u);
BENCHMARK_CAPTURE(Stereo, LP24, kFxLP24, 1u);
BENCHMARK_CAPTURE(Mono, HP24, kFxHP24, 1u);
BENCHMARK_CAPTURE(Stereo, HP24, kFxHP24, 1u);
BENCHMARK_CAPTURE(Mono, AM, kFxAM, 1u);
BENCHMARK_CAPTURE(Stereo, AM, kFxAM, 1u);
BENCHMARK_CAPTURE(Mono, FM, kFxFM, 1u);
BENCHMARK_CAPTURE(Stereo, FM, kFxFM, 1u);
BENCHMARK_CAPTURE(Mono, FrequencyShifter, kFxFreqShifter, 0u);
BENCHMARK_CAPTURE(Stereo, FrequencyShifter, kFxFreqShifter, 0u);
BENCHMARK_CAPTURE(Mono, SampleRate, kFxSampleRate, 1u);
BENCHMARK_CAPTURE(Stereo, SampleRate, kFxSampleRate, 1u);
BENCHMARK_CAPTURE(Mono, BitDepth, kFxBitDepth, 0u);
BENCHMARK_CAPTURE(Stereo, BitDepth, kFxBitDepth, 0u);
BENCHMARK_CAPTURE(Stereo, Chorus, kFxChorus, 3u);
BENCHMARK_CAPTURE(Stereo, StereoWidth, kFxStereoWidth, 7u);

}  // namespace
}  // namespace Plexa::Engine::VoiceFX
