#include "framework/testing/TickShare.h"
#include "instrument/ui/FindFolders.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

// FindFolders over one missing file in each of 200 and 1000 folders, the
// folders ten to a set below a folder that exists: the folders are sorted by
// their parts once, and the sets' parents are asked of the disk. One call is
// one rebuild of the missing-samples dialog.

namespace Plexa {
namespace {

void FindFoldersOfMissingFolders(benchmark::State& state) {
  char name[] = "/tmp/plexa-find-folders-bench-XXXXXX";
  if (!mkdtemp(name)) return state.SkipWithError("no temporary folder");
  const std::string root = name;
  Vantor::Array<Vantor::WString> files;
  for (int i = 0; i < state.range(0); ++i) {
    const std::string path = root + "/Set " + std::to_string(i / 10) + "/Folder " + std::to_string(i) + "/loop.wav";
    const std::wstring wide(path.begin(), path.end());
    files.Append(Vantor::WString(Vantor::WStringView(wide.data(), static_cast<unsigned int>(wide.size()))));
  }
  unsigned int found = 0;
  for (auto _ : state) {
    const Vantor::Array<Vantor::WString> folders = FindFolders(files.GetView());
    found = folders.GetSize();
    benchmark::DoNotOptimize(folders.GetData());
  }
  std::filesystem::remove_all(root);
  state.counters["folders_found"] = found;
  Vantor::Testing::SetTickShare(state);
}

BENCHMARK(FindFoldersOfMissingFolders)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Plexa
