#include "audio/dsp/WavWriter.h"

#include "framework/core/Library.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/Library.h"

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

// A 60 s stereo WAV at 44.1 kHz, 16-bit, 24-bit and 32-bit float, loaded
// through the sample library's pool against libsndfile reading the same file
// into a plane per channel. Every load runs in a process of its own
// (dsp_load_once), which times the load alone, so each side starts on a
// fresh heap and pays for touching its memory for the first time; ours and
// the peer take turns, and which goes first alternates. The file is in the
// page cache for both. The iteration time is ours; "peer_ratio" is the
// peer's total time over ours (above 1 ours is faster).

namespace {

constexpr unsigned int kRate = 44100;
constexpr unsigned int kFrames = 60 * kRate;

struct Files {
  Files() {
    char pattern[] = "/tmp/kerf-bench-XXXXXX";
    folder = mkdtemp(pattern);
    for (const unsigned int bits : {16u, 24u, 32u}) Write(bits);
  }
  ~Files() {
    for (const unsigned int bits : {16u, 24u, 32u}) std::remove(Path(bits).c_str());
    rmdir(folder.c_str());
  }

  std::string Path(unsigned int bits) const { return folder + "/loop" + std::to_string(bits) + ".wav"; }

  void Write(unsigned int bits) const {
    const std::string path = Path(bits);
    Vantor::WString widePath;
    Vantor::DecodeUTF8(Vantor::CStringView(path.data(), static_cast<unsigned int>(path.size())), widePath);
    auto writer = DSP::CreateWavWriter(widePath, 2, kRate, bits);
    auto data = DSP::CreateWavDataWriter(*writer);
    std::mt19937 random(60);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> block(2 * 4096);
    for (unsigned int done = 0; done < kFrames; done += 4096) {
      const unsigned int frames = std::min(4096u, kFrames - done);
      for (unsigned int i = 0; i < 2 * frames; ++i) block[i] = noise(random);
      DSP::GetWavWriteSamplesFn(bits, true)(*data, 1.0f, {block.data(), 2 * frames});
    }
    data = nullptr;
    writer->Finish();
  }

  // The libraries first: the writer's null objects live in them.
  Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  Vantor::Reference<Vantor::Object> files{&Vantor::File::AquireLibrary(*core)};
  std::string folder;
};

Files& GetFiles() {
  static Files files;
  return files;
}

/// The seconds one load by side took in a fresh process, or a negative value
/// when it failed or did not hold every frame.
double LoadOnce(const char* side, const std::string& path) {
  const std::string command = std::string("'") + KERF_DSP_LOAD_ONCE + "' " + side + " '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1.0;
  double seconds = -1.0;
  long long frames = 0;
  const bool read = std::fscanf(pipe, "%lf %lld", &seconds, &frames) == 2;
  const bool ended = pclose(pipe) == 0;
  return read && ended && frames == kFrames ? seconds : -1.0;
}

/// Argument: bits per sample.
void LoadInAFreshProcess(benchmark::State& state) {
  const std::string path = GetFiles().Path(static_cast<unsigned int>(state.range(0)));
  double oursTotal = 0;
  double peerTotal = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    double ours = 0, peer = 0;
    if (oursFirst) {
      ours = LoadOnce("ours", path);
      peer = LoadOnce("peer", path);
    } else {
      peer = LoadOnce("peer", path);
      ours = LoadOnce("ours", path);
    }
    oursFirst = !oursFirst;
    if (ours < 0 || peer < 0) {
      state.SkipWithError("a load failed");
      break;
    }
    oursTotal += ours;
    peerTotal += peer;
    state.SetIterationTime(ours);
  }
  state.counters["peer_ms"] = state.iterations() ? 1000 * peerTotal / state.iterations() : 0;
  state.counters["peer_ratio"] = oursTotal > 0 ? peerTotal / oursTotal : 0;
}
BENCHMARK(LoadInAFreshProcess)->Arg(16)->Arg(24)->Arg(32)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
