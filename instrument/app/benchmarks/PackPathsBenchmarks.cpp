#include "framework/core/Conversions.h"
#include "framework/core/Encoder.h"
#include "framework/core/file/PropertySet.h"
#include "instrument/app/ContentPaths.h"
#include "instrument/app/Directory.h"
#include "instrument/app/GlobalImpl.h"
#include "instrument/app/InstalledSoundPacks.h"
#include "instrument/app/Instance.h"
#include "instrument/engine/Callback.h"
#include "instrument/engine/Module.h"
#include "shell/GlobalSettings.h"
#include "shell/LegacyMonolith.h"
#include "shell/LegacyRegistry.h"
#include "shell/Vendor.h"
#include "shell/tests/TemporaryHome.h"
#include "shell/tests/TestInstance.h"

#include <benchmark/benchmark.h>

#include <string>

// The pack paths of the user interface (existence, folder test, listing)
// over packs of 10,000 files, each measured against the 25 ms tick of the
// user interface: "per_tick" is how many calls fit in one tick. Nothing is
// cached, so every call reads the index partition and walks the tree again.
// The rebuild with the flag clear is the cost every settings notification pays.

namespace Plexa {
namespace {

using Vantor::Array;
using Vantor::WString;
namespace Data = Vantor::Data;

constexpr double kTick = 0.025;
constexpr unsigned int kFolders = 100;
constexpr unsigned int kFilesPerFolder = 100;

inline const Engine::Class kBenchClass(7, L"Kerf", Vantor::Key32("BenchKerf"), 1, 0x03000000, L"kf");

/// The product: a bare engine module of kBenchClass. An instance asks the
/// product for its engine while it is made.
Vantor::Array<unsigned char> Answer(Vantor::Key32 id, Vantor::ArrayViewOfType<const unsigned char> argument) {
  if (id == kEngineClassRequest) return WriteAddress(&kBenchClass);
  if (id != kCreateEngineRequest) return {};
  auto& instance = *static_cast<Instance*>(ReadAddress(argument));
  return WriteAddress(new (Vantor::Heap{}) Engine::Module(instance.GetNetwork(), kBenchClass));
}

class BenchInstance final : public Instance {
 public:
  explicit BenchInstance(Vantor::System::Instance& host) : Instance(host, kBenchClass, ORV::kOrvane) {}
  Vantor::Reference<Vantor::GLX::Object> OnCreateEditor() override { return Vantor::Reference<Vantor::GLX::Object>(); }
};

WString Wide(const std::string& text) {
  return Vantor::ToWString(Vantor::CStringView(text.data(), static_cast<unsigned int>(text.size())));
}

std::string Padded(unsigned int value) {
  const Vantor::CString text = Vantor::ToCString(value, 3);
  return std::string(text.GetData(), text.GetSize());
}

void EncodeName(Data::Encoder& encoder, const std::string& name) {
  Data::Encode(encoder, Data::Legacy<WString>(Wide(name)));
}

/// A folder record of files, named "File 000.wav" up.
Array<unsigned char> FolderRecord(const std::string& name, unsigned int files) {
  Array<unsigned char> content;
  Data::Encoder encoder(content);
  Data::Encode(encoder, 0u);
  Data::Encode(encoder, files);
  for (unsigned int i = 0; i < files; ++i) EncodeName(encoder, "File " + Padded(i) + ".wav");
  Array<unsigned char> record;
  Data::Encoder out(record);
  EncodeName(out, name);
  Data::Encode(out, content.GetView());
  return record;
}

/// A pack "[volume]/" whose index holds folders of files, or files alone when folders is 0.
void WritePack(const std::string& path, const std::string& volume, unsigned int folders, unsigned int files) {
  Vantor::File::PropertySet meta;
  const auto store = [&meta](Vantor::Key32 key, const std::string& text) {
    Array<unsigned char> bytes;
    Data::Encoder encoder(bytes);
    EncodeName(encoder, text);
    ORV::StoreSetting(meta, key, std::move(bytes));
  };
  store(SoundPack::kPackVolume, "[" + volume + "]/");
  store(SoundPack::kPackName, volume);
  Array<unsigned char> metaBytes;
  Data::Encoder metaEncoder(metaBytes);
  ORV::ExportLegacyRegistry(meta, metaEncoder, true);
  Array<unsigned char> index;
  if (folders == 0) {
    index = FolderRecord("[" + volume + "]/", files);
  } else {
    Array<unsigned char> content;
    Data::Encoder encoder(content);
    Data::Encode(encoder, folders);
    for (unsigned int i = 0; i < folders; ++i) {
      const Array<unsigned char> folder = FolderRecord("Folder " + Padded(i) + "/", files);
      encoder.Write(folder.GetData(), folder.GetSize());
    }
    Data::Encode(encoder, 0u);
    Data::Encoder out(index);
    EncodeName(out, "[" + volume + "]/");
    Data::Encode(out, content.GetView());
  }
  Vantor::Reference<ORV::LegacyMonolith> pack(new (Vantor::Heap{}) ORV::LegacyMonolith(Wide(path).GetView(), true));
  pack->WritePartition(SoundPack::kMetaInfoPartition, metaBytes.GetView(), false);
  pack->WritePartition(SoundPack::kIndexPartition, index.GetView(), false);
}

/// A temporary home with one framework instance and two installed packs of
/// 10,000 files: "[Tree]/" of 100 folders of 100 files and "[Flat]/" of
/// 10,000 files in its root.
struct Workspace {
  Workspace() {
    RegisterCallback(&Answer);
    instance = new (Vantor::Heap{}) BenchInstance(host);
    instance->Retain();
    WritePack(folder + "/tree.sndpak", "Tree", kFolders, kFilesPerFolder);
    WritePack(folder + "/flat.sndpak", "Flat", 0, kFolders * kFilesPerFolder);
    InstallSoundPack(Wide(folder + "/tree.sndpak").GetView());
    InstallSoundPack(Wide(folder + "/flat.sndpak").GetView());
  }
  ORV::Testing::TemporaryHome home{"kerf-app-bench"};
  const std::string& folder = home.folder;
  ORV::Testing::BareHost host;
  BenchInstance* instance = nullptr;
};

Workspace& GetWorkspace() {
  static Workspace workspace;
  return workspace;
}

void ReportTicks(benchmark::State& state) {
  state.counters["per_tick"] = benchmark::Counter(kTick, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ExistsLastFileOfLastFolder(benchmark::State& state) {
  GetWorkspace();
  const WString path(L"[Tree]/Folder 099/File 099.wav");
  for (auto _ : state) benchmark::DoNotOptimize(Exists(path.GetView()));
  ReportTicks(state);
}
BENCHMARK(BM_ExistsLastFileOfLastFolder);

void BM_ExistsLastFileOfFlatPack(benchmark::State& state) {
  GetWorkspace();
  const WString path(L"[Flat]/File 9999.wav");
  for (auto _ : state) benchmark::DoNotOptimize(Exists(path.GetView()));
  ReportTicks(state);
}
BENCHMARK(BM_ExistsLastFileOfFlatPack);

void BM_IsFolderLastFolder(benchmark::State& state) {
  GetWorkspace();
  const WString path(L"[Tree]/Folder 099");
  for (auto _ : state) benchmark::DoNotOptimize(IsFolder(path.GetView()));
  ReportTicks(state);
}
BENCHMARK(BM_IsFolderLastFolder);

void BM_DirectoryOfAFolderOf100Files(benchmark::State& state) {
  GetWorkspace();
  const WString path(L"[Tree]/Folder 050/");
  for (auto _ : state) benchmark::DoNotOptimize(Directory(path.GetView(), false).files.GetSize());
  ReportTicks(state);
}
BENCHMARK(BM_DirectoryOfAFolderOf100Files);

void BM_DirectoryOf10000Files(benchmark::State& state) {
  GetWorkspace();
  const WString path(L"[Flat]/");
  for (auto _ : state) benchmark::DoNotOptimize(Directory(path.GetView(), false).files.GetSize());
  ReportTicks(state);
}
BENCHMARK(BM_DirectoryOf10000Files);

void BM_RebuildPathsWithTheFlagClear(benchmark::State& state) {
  GetWorkspace();
  GlobalImpl& global = GlobalImpl::Aquire();
  g_pathschanged = false;
  for (auto _ : state) global.RebuildPaths(0);
  ReportTicks(state);
}
BENCHMARK(BM_RebuildPathsWithTheFlagClear);

}  // namespace
}  // namespace Plexa
