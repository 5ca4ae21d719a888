// The whole instrument per block as a host calls it (OnProcess of the
// product's instance): 128 frames at 44.1 kHz, a 2 s loop split into 64
// looping slices, 1, 8 and 32 notes held. Reported per run of 10,000 blocks:
// the mean and the worst block as a fraction of the block's 2.90 ms, and the
// heap calls and mutex locks counted on the processing thread, and the RMS of
// the output (which grows as the square root of the voices sounding).

#include "audio/dsp/Sample.h"
#include "audio/dsp/WavWriter.h"
#include "framework/core/UTF8.h"
#include "framework/system/AudioPlugin.h"
#include "framework/system/Library.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/host/StandaloneHost.h"
#include "instrument/app/Instance.h"
#include "product/app/Start.h"
#include "product/engine/Engine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Vantor::System::AudioPlugin;

constexpr unsigned int kFrames = 128;
constexpr float kRate = 44100;
constexpr double kBudget = kFrames / kRate;
constexpr unsigned int kBlocks = 10000;
constexpr unsigned int kSlices = 64;
/// Split into 2^8 / 4 = 64 equal parts.
constexpr Kerf::Engine::SliceGrid kSixtyFourParts = 8;

/// A 2 s mono loop of 64 decaying tones, one per slice.
std::string WriteLoop(const std::string& folder) {
  const std::string path = folder + "/loop.wav";
  Vantor::WString wide;
  Vantor::DecodeUTF8(Vantor::CStringView(path.c_str()), wide);
  auto writer = DSP::CreateWavWriter(wide.GetView(), 1, kRate, 16);
  auto data = DSP::CreateWavDataWriter(*writer);
  std::vector<float> samples(static_cast<std::size_t>(2 * kRate));
  const std::size_t part = samples.size() / kSlices;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double t = static_cast<double>(i % part) / kRate;
    const double pitch = 110.0 * std::pow(2.0, static_cast<double>(i / part % 24) / 12.0);
    samples[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * pitch * t) * std::exp(-t / 0.05));
  }
  DSP::GetWavWriteSamplesFn(16, false)(*data, 1.0f, {samples.data(), static_cast<unsigned int>(samples.size())});
  data = nullptr;
  writer->Finish();
  return path;
}

/// The product's instance on a host that never runs a period itself: the
/// benchmark is the audio thread.
class Instrument {
 public:
  Instrument() : mFolder(MakeFolder()), mPlatform(Vantor::System::AquireLibrary()) {
    mPlatform.Retain();
    Kerf::Start();
    mHost = std::make_unique<Vantor::Testing::StandaloneHost>(0, 2);
    AudioPlugin::Configuration configuration;
    AudioPlugin::OnConfigure(configuration);
    mClient = AudioPlugin::OnCreate(mHost->Get(), configuration);
    mHost->Attach(*mClient);
    mClient->OnInit();
    auto& instance = static_cast<Plexa::Instance&>(*mClient);
    mEngine = &static_cast<Kerf::Engine&>(static_cast<Sampler::Engine&>(instance.GetEngine()));
    Vantor::WString path;
    Vantor::DecodeUTF8(Vantor::CStringView(WriteLoop(mFolder.string()).c_str()), path);
    mEngine->SetSample(*DSP::Sample::Retrieve(path.GetView()), false);
    mEngine->Split(kSixtyFourParts, true);
    mEngine->EnablePoly(true);
    for (const auto& slice : mEngine->GetSlices().slices) {
      mEngine->SetLoopFlag(*slice.value.group, Kerf::Engine::kLoopEnabled, true);
      mKeys.push_back(slice.value.key);
    }
    mClient->OnSetSampleRate(kRate);
    mClient->OnSetBufferSize(kFrames);
    mClient->OnSetIO(0, 2);
  }

  ~Instrument() {
    mHost.reset();
    mPlatform.Release();
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
  }

  unsigned int GetSliceCount() const { return static_cast<unsigned int>(mKeys.size()); }

  /// One block with the given events.
  void Process(const std::vector<std::uint64_t>& events) {
    AudioPlugin::EventBuffer input;
    input.events = events.data();
    input.count = static_cast<unsigned int>(events.size());
    AudioPlugin::EventBuffer output;
    float* outputs[2] = {mLeft, mRight};
    mClient->OnProcess(kFrames, input, output, nullptr, outputs);
  }

  /// Note-ons (on) or note-offs of the first count slice keys.
  std::vector<std::uint64_t> Notes(unsigned int count, bool on) const {
    std::vector<std::uint64_t> events;
    for (unsigned int i = 0; i < count; ++i)
      events.push_back(AudioPlugin::EventBuffer::MakeMidiEvent(0, 0, on ? 0x90 : 0x80,
                                                               static_cast<unsigned char>(mKeys[i]), on ? 100 : 0));
    return events;
  }

  /// The sum of the squares of the last block's left channel.
  double Energy() const {
    double energy = 0;
    for (unsigned int i = 0; i < kFrames; ++i) energy += static_cast<double>(mLeft[i]) * mLeft[i];
    return energy;
  }

 private:
  /// A home of its own, set before the platform library fixes the folders:
  /// no user setting is read or written.
  static std::filesystem::path MakeFolder() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kerf-instrument-benchmark";
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder);
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    return folder;
  }

  std::filesystem::path mFolder;
  Vantor::Object& mPlatform;
  std::unique_ptr<Vantor::Testing::StandaloneHost> mHost;
  AudioPlugin::Client* mClient = nullptr;
  Kerf::Engine* mEngine = nullptr;
  std::vector<std::uint16_t> mKeys;
  float mLeft[kFrames] = {};
  float mRight[kFrames] = {};
};

Instrument& GetInstrument() {
  static Instrument instrument;
  return instrument;
}

void BM_InstrumentBlock(benchmark::State& state) {
  Instrument& instrument = GetInstrument();
  const auto voices = static_cast<unsigned int>(state.range(0));
  if (instrument.GetSliceCount() != kSlices) {
    state.SkipWithError(("the loop split into " + std::to_string(instrument.GetSliceCount()) + " slices, not 64").c_str());
    return;
  }
  const std::vector<std::uint64_t> none;
  double total = 0;
  double worst = 0;
  unsigned int heap = 0;
  unsigned int locks = 0;
  double energy = 0;
  for (auto _ : state) {
    instrument.Process(instrument.Notes(voices, true));
    Vantor::Testing::AudioThreadCounter counter;
    for (unsigned int block = 0; block < kBlocks; ++block) {
      const auto start = std::chrono::steady_clock::now();
      instrument.Process(none);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      total += seconds;
      worst = std::max(worst, seconds);
      energy += instrument.Energy();
    }
    counter.Stop();
    heap += counter.GetHeapCalls() + counter.GetFrameworkCalls();
    locks += counter.GetMutexLocks();
    instrument.Process(instrument.Notes(voices, false));
    // The releases end before the next run.
    for (unsigned int block = 0; block < 2000; ++block) instrument.Process(none);
  }
  const double blocks = static_cast<double>(state.iterations()) * kBlocks;
  state.counters["mean_budget_pct"] = 100 * total / blocks / kBudget;
  state.counters["worst_budget_pct"] = 100 * worst / kBudget;
  state.counters["heap_calls"] = heap;
  state.counters["mutex_locks"] = locks;
  // Tones of different pitches add their powers: the power grows with the voices that sound.
  state.counters["rms"] = std::sqrt(energy / (blocks * kFrames));
}
BENCHMARK(BM_InstrumentBlock)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
