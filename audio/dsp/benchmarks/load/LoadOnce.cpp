#include "audio/dsp/Library.h"
#include "audio/dsp/Sample.h"

#include "framework/core/Library.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/FileLocator.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"

#include <sndfile.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// One load of a sample file in a process of its own, for the loading
// benchmarks: neither side may find a heap warmed by the other.
//
//   dsp_load_once ours|peer FILE
//
// prints the seconds the load took and the frames it holds. "ours" loads
// through the sample library's pool (everything the load needs is set up
// before the clock starts); "peer" reads with libsndfile's sf_readf_float,
// a block at a time, into a plane per channel as the sample holds them.

namespace {

using Clock = std::chrono::steady_clock;

int Report(Clock::time_point start, Clock::time_point end, long long frames) {
  std::printf("%.9f %lld\n", std::chrono::duration<double>(end - start).count(), frames);
  return 0;
}

int LoadOurs(const std::string& path) {
  const Vantor::Reference<Vantor::Library, false> core(&Vantor::AquireLibrary());
  Vantor::WString widePath;
  Vantor::DecodeUTF8(Vantor::CStringView(path.data(), static_cast<unsigned int>(path.size())), widePath);
  const Vantor::Reference<Vantor::Object> files(&Vantor::File::AquireLibrary(*core));
  const Vantor::Reference<Vantor::File::FileSystem> fileSystem = Vantor::File::FileSystem::Create(true);
  {
    const Vantor::File::FileSystem::Lock lock(*fileSystem);
    Vantor::File::CreateStandardLocator()->Attach(lock, true);
  }
  const Vantor::Reference<Vantor::File::ResourcePool> pool = Vantor::File::ResourcePool::Create("Samples", *fileSystem);
  const Vantor::Reference<Vantor::Object> samples = DSP::AquireLibrary(*pool, &DSP::Sample::Create);

  const Clock::time_point start = Clock::now();
  const Vantor::Reference<DSP::Sample> sample = DSP::Sample::Retrieve(widePath);
  const Clock::time_point end = Clock::now();
  return Report(start, end, sample->IsFailedLoad() ? 0 : sample->GetFrames());
}

int LoadPeer(const std::string& path) {
  constexpr sf_count_t kBlockFrames = 4096;
  const Clock::time_point start = Clock::now();
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return 1;
  const auto channels = static_cast<unsigned int>(info.channels);
  std::vector<std::unique_ptr<float[]>> planes;
  for (unsigned int c = 0; c < channels; ++c) planes.emplace_back(new float[static_cast<std::size_t>(info.frames)]);
  std::unique_ptr<float[]> block(new float[kBlockFrames * channels]);
  sf_count_t done = 0;
  while (done < info.frames) {
    const sf_count_t got = sf_readf_float(file, block.get(), kBlockFrames);
    if (got <= 0) break;
    for (unsigned int c = 0; c < channels; ++c)
      for (sf_count_t f = 0; f < got; ++f) planes[c][done + f] = block[f * channels + c];
    done += got;
  }
  sf_close(file);
  const Clock::time_point end = Clock::now();
  return Report(start, end, done);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ours|peer FILE\n", argv[0]);
    return 2;
  }
  if (std::strcmp(argv[1], "ours") == 0) return LoadOurs(argv[2]);
  if (std::strcmp(argv[1], "peer") == 0) return LoadPeer(argv[2]);
  return 2;
}
