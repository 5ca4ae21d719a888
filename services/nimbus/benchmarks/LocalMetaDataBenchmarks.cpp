// Rescan: the metadata reads of a rescan of one folder of 5,000 files, each
// file with an entry in the folder's ".metadata" file, against the same
// folder without one, reported as "entry_ratio" (time with entries over
// time without). Every read walks the whole folder file for its one entry
// (no cache), so the ratio grows with the folder.

#include "framework/core/Library.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "services/nimbus/LocalMetaData.h"
#include "services/nimbus/MetaDataFile.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/MetaData.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Plexa::Nimbus {
namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 5000;

/// A database of the folder-files class that grants nothing.
class FolderDatabase final : public Quarry::Database {
 public:
  FolderDatabase() : Database(Vantor::Key32("local"), kFolderFilesClass) {}
  bool CheckAccess(Quarry::AccessLevel) const override { return false; }
  Vantor::Reference<Quarry::Request> OnGetChunks(UIDs, Keys, const Callback&, const Callback&) const override {
    return Vantor::Reference<Quarry::Request>();
  }
};

Vantor::WString Wide(const std::string& utf8) {
  Vantor::WString wide;
  Vantor::DecodeUTF8(Vantor::CStringView(utf8.data(), static_cast<unsigned int>(utf8.size())), wide);
  return wide;
}

/// Two folders of the same 5,000 files, one with an entry per file.
struct Folders {
  Folders() {
    char pattern[] = "/tmp/kerf-nimbus-rescan-XXXXXX";
    root = mkdtemp(pattern);
    for (const char* name : {"plain", "tagged"}) fs::create_directories(root / name);
    FolderMetaData entries;
    for (int file = 0; file < kFiles; ++file) {
      const std::string name = "Loop " + std::to_string(file) + ".wav";
      for (const char* folder : {"plain", "tagged"}) std::ofstream(root / folder / name);
      Vantor::Data::Dynamic record;
      Quarry::SetMetaData(record, Quarry::DataType::kCString, kCategory, Vantor::CStringView("Drums", 5), false);
      Quarry::SetMetaData(record, Quarry::DataType::kFloat32, kTempoField, 120.0f, false);
      entries.Retrieve(GetEntryKey(Wide(name).GetView())) = Quarry::EncodeMetaData(record);
      paths[0].push_back(Wide((root / "plain" / name).string()));
      paths[1].push_back(Wide((root / "tagged" / name).string()));
    }
    const Vantor::Array<unsigned char> bytes = Detail::EncodeFolderMetaData(entries);
    std::ofstream(root / "tagged" / ".metadata", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
  }
  ~Folders() { fs::remove_all(root); }

  /// Seconds to read the metadata of every file of one folder.
  double Rescan(int folder) {
    const auto start = std::chrono::steady_clock::now();
    Vantor::Array<unsigned char> metadata;
    for (const Vantor::WString& path : paths[folder]) {
      ReadMetaData(database, *files, path.GetView(), metadata);
      benchmark::DoNotOptimize(metadata.GetData());
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  Vantor::Reference<Vantor::Object> library{&Vantor::File::AquireLibrary(*core)};
  Vantor::Reference<Vantor::File::FileSystem> files = Vantor::File::FileSystem::Create(true);
  FolderDatabase database;
  fs::path root;
  std::vector<Vantor::WString> paths[2];
};

void Rescan(benchmark::State& state) {
  Folders folders;
  double tagged = 0;
  double plain = 0;
  for (auto _ : state) {
    tagged += folders.Rescan(1);
    state.PauseTiming();
    plain += folders.Rescan(0);
    state.ResumeTiming();
  }
  state.counters["entry_ratio"] = tagged / plain;
  state.counters["us_per_file"] = tagged * 1e6 / (kFiles * static_cast<double>(state.iterations()));
}
BENCHMARK(Rescan)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace Plexa::Nimbus
