// Makes a factory preset at build time: a slice engine on a sample, sliced by
// transients at the default sensitivity onto the automatic keys from the
// root key, saved as a preset that names the sample by the path it was given.
// Given a bare file name, run in the sample's folder, the preset finds its
// sample later wherever the search paths find the preset itself: in the
// factory folder or among the embedded resources.
//
//   kerf_factory_preset SAMPLE PRESET
//
// Prints "slice <start> <key>" for each slice. Exit status 0 on success, 1
// with the reason on standard error.

#include "audio/dsp/Library.h"
#include "audio/dsp/Sample.h"
#include "audio/network/Access.h"
#include "audio/network/DocumentNetwork.h"
#include "audio/network/Library.h"
#include "framework/core/Library.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/FileLocator.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/system/Library.h"
#include "product/engine/Engine.h"
#include "product/engine/SliceData.h"
#include "services/nimbus/Sample.h"

#include <cstdio>

namespace {

int Fail(const char* why, const char* path) {
  std::fprintf(stderr, "kerf_factory_preset: %s %s\n", why, path);
  return 1;
}

Vantor::WString Wide(const char* text) {
  Vantor::WString wide;
  Vantor::DecodeUTF8(Vantor::CStringView(text), wide);
  return wide;
}

/// The engine's part: load, slice, save, print.
int Make(Nodal::Network& network, const char* samplePath, const char* presetPath) {
  const Vantor::Reference<DSP::Sample> sample = DSP::Sample::Retrieve(Wide(samplePath).GetView());
  if (sample->IsMissing() || sample->IsFailedLoad()) return Fail("cannot read", samplePath);
  Kerf::Engine& engine = Kerf::Engine::Create(network);
  Nodal::Core::Access root(network.GetRoot());
  engine.Attach(root);
  engine.SetSample(*sample, false);
  engine.Detect(Kerf::SliceData::kDefaultSensitivity / 65535.0f);
  if (!engine.Save(Wide(presetPath).GetView(), false)) return Fail("cannot write", presetPath);
  for (const auto& entry : engine.GetSlices().slices) std::printf("slice %d %u\n", entry.value.start, entry.value.key);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: kerf_factory_preset SAMPLE PRESET\n", stderr);
    return 2;
  }
  // The platform library first: the engine's parts listen to the main timer.
  Vantor::Object& platform = Vantor::System::AquireLibrary();
  platform.Retain();
  int status = 0;
  {
    // Plain paths only, and samples of the online client's kind, as the
    // deliverables pool them, so the loop's "acid" chunk gives its tempo.
    Vantor::Reference<Vantor::Library, false> core(&Vantor::AquireLibrary());
    Vantor::Reference<Vantor::Object> files(&Vantor::File::AquireLibrary(*core));
    Vantor::Reference<Vantor::File::FileSystem> fileSystem = Vantor::File::FileSystem::Create(true);
    {
      const Vantor::File::FileSystem::Lock lock(*fileSystem);
      Vantor::File::CreateStandardLocator()->Attach(lock, true);
    }
    Vantor::Reference<Vantor::File::ResourcePool> pool = Vantor::File::ResourcePool::Create("Products", *fileSystem);
    Vantor::Reference<Nodal::Library> library(&Nodal::AquireLibrary(*pool));
    Vantor::Reference<Vantor::Object> samples = DSP::AquireLibrary(*pool, &Plexa::Nimbus::Detail::CreateSample);
    Vantor::Reference<Nodal::Network, false> network(new (Vantor::Heap{}) Nodal::Network(*pool));
    status = Make(*network, argv[1], argv[2]);
  }
  platform.Release();
  return status;
}
