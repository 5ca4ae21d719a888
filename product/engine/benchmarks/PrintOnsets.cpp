#include "product/engine/Slicer.h"

#include "audio/dsp/Library.h"
#include "audio/dsp/Sample.h"

#include "framework/core/Library.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/FileLocator.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Prints the onsets the detector finds in channel 0 of a WAV or AIFF file, in
// seconds, one a line, as the engine detects them (the whole channel in one
// fetch, snapped to zero crossings) and at a sensitivity (default 0xBFFF):
//
//   kerf_onsets [-s SENSITIVITY] FILE
//
// SENSITIVITY runs from 0 (fewest onsets) to 1. benchmarks/onsets.py runs it.

namespace {

const float* FetchPlane(void* user, unsigned int first, unsigned int) {
  return static_cast<const DSP::Sample*>(user)->GetPlane(0) + first;
}

void Keep(void* user, const Slicer::Transient* transients, unsigned int count) {
  static_cast<std::vector<Slicer::Transient>*>(user)->assign(transients, transients + count);
}

int Usage() {
  std::fputs("usage: kerf_onsets [-s SENSITIVITY] FILE\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  float sensitivity = 0xBFFF / 65535.0f;
  int argument = 1;
  if (argc == 4 && std::strcmp(argv[1], "-s") == 0) {
    sensitivity = std::strtof(argv[2], nullptr);
    argument = 3;
  }
  if (argument != argc - 1) return Usage();

  // The sample library over a pool of plain paths, as the deliverables hold it.
  Vantor::Reference<Vantor::Library, false> core(&Vantor::AquireLibrary());
  Vantor::Reference<Vantor::Object> files(&Vantor::File::AquireLibrary(*core));
  Vantor::Reference<Vantor::File::FileSystem> fileSystem = Vantor::File::FileSystem::Create(true);
  {
    const Vantor::File::FileSystem::Lock lock(*fileSystem);
    Vantor::File::CreateStandardLocator()->Attach(lock, true);
  }
  Vantor::Reference<Vantor::File::ResourcePool> pool = Vantor::File::ResourcePool::Create("Samples", *fileSystem);
  Vantor::Reference<Vantor::Object> samples = DSP::AquireLibrary(*pool, &DSP::Sample::Create);

  Vantor::WString path;
  Vantor::DecodeUTF8(Vantor::CStringView(argv[argument]), path);
  const Vantor::Reference<DSP::Sample> sample = DSP::Sample::Retrieve(path);
  if (sample->GetRate() <= 1.0f) {
    std::fprintf(stderr, "kerf_onsets: cannot read %s\n", argv[argument]);
    return 1;
  }

  const Slicer::Input input{sample.Get(), &FetchPlane, sample->GetFrames(), sample->GetRate(), 0,
                            static_cast<int>(sample->GetFrames())};
  std::vector<Slicer::Transient> transients;
  Slicer::Slice(input, {&transients, &Keep}, 0xFFFFFFFF, true);
  const float threshold = Slicer::ScaleSensitivity(sensitivity);
  for (const Slicer::Transient& transient : transients)
    if (transient.strength >= threshold) std::printf("%.6f\n", transient.frame / static_cast<double>(sample->GetRate()));
  return 0;
}
