#include "instrument/engine/OpenMP3Decoder.h"
#include "instrument/engine/OpenMP3Iterator.h"
#include "instrument/engine/OpenMP3Library.h"
#include "instrument/engine/SampleLoaders.h"

#include "framework/core/file/MemoryReader.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// A 60-second 128 kbit/s stereo MP3 decoded as a download brings it, in
// pieces of 8 KiB with the undecoded tail kept between them, against one
// libmpg123 pass over the whole file (the sample loader's): the ratio of the
// two is what decoding while streaming costs.

namespace OpenMP3 {
namespace {

constexpr unsigned int kPiece = 8192;

/// The file, made once by sox and lame in a folder that is gone at once.
const std::string& Item() {
  static const std::string bytes = [] {
    char pattern[] = "/tmp/kerf-mp3-bench-XXXXXX";
    if (!mkdtemp(pattern)) return std::string();
    const std::string folder = pattern;
    const std::string command = "sox -n -r 44100 -b 16 -c 2 '" + folder +
                                "/s.wav' synth 60 sine 200-3000 sine 3000-200 vol 0.5 && lame --silent -b 128 '" +
                                folder + "/s.wav' '" + folder + "/s.mp3'";
    std::string file;
    if (std::system(command.c_str()) == 0) {
      std::ifstream in(folder + "/s.mp3", std::ios::binary);
      file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove_all(folder);
    return file;
  }();
  return bytes;
}

void DecodeInPieces(benchmark::State& state) {
  const std::string& file = Item();
  if (file.empty()) return state.SkipWithError("sox and lame make the item");
  const Library library;
  std::string held;
  held.reserve(4 * kPiece);
  Decoder::Planes planes;
  for (auto _ : state) {
    Decoder decoder(library);
    unsigned int samples = 0;
    held.clear();
    for (std::size_t at = 0; at < file.size(); at += kPiece) {
      held.append(file, at, kPiece);
      Iterator frames(library, reinterpret_cast<const unsigned char*>(held.data()),
                      static_cast<unsigned int>(held.size()));
      for (Frame frame; frames.GetNext(frame);) samples += decoder.ProcessFrame(frame, planes);
      held.erase(0, held.size() - frames.GetRemainder());
    }
    benchmark::DoNotOptimize(samples);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
  Vantor::Testing::SetTickShare(state);
}
BENCHMARK(DecodeInPieces)->Unit(benchmark::kMillisecond);

void DecodeWholeFile(benchmark::State& state) {
  const std::string& file = Item();
  if (file.empty()) return state.SkipWithError("sox and lame make the item");
  for (auto _ : state) {
    DSP::Sample sample(Vantor::WString(), 1.0f, 1, 1);
    Vantor::File::InStream stream = Vantor::File::ReadMemory(
        {reinterpret_cast<const unsigned char*>(file.data()), static_cast<unsigned int>(file.size())});
    benchmark::DoNotOptimize(Plexa::Engine::LoadMP3(stream, sample));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
  Vantor::Testing::SetTickShare(state);
}
BENCHMARK(DecodeWholeFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace OpenMP3
