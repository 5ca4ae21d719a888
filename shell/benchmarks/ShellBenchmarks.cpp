#include "framework/core/Allocator.h"
#include "framework/core/Library.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/WholeFile.h"
#include "framework/system/Directory.h"
#include "framework/system/Library.h"
#include "shell/FolderMonitorImpl.h"
#include "shell/Table.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

// Each pair measures the shell against the plain framework call doing the
// same work: storing or restoring a table against saving or opening its rows
// as one file, and the folder monitor's walk against a bare recursive listing.

namespace ORV {
namespace {

using Vantor::Reference;
using Vantor::WString;
using Table = Database::Table;

constexpr unsigned int kRows = 100000;
constexpr unsigned int kRowWidth = 64;
constexpr Vantor::Key32 kTable{"Rows"};
constexpr unsigned int kFolders = 100;
constexpr unsigned int kFilesPerFolder = 100;

/// A folder for the run, removed at the end; it holds the file library and
/// the platform library the shell needs.
struct Workspace {
  Workspace() {
    char pattern[] = "/tmp/kerf-shell-bench-XXXXXX";
    folder = mkdtemp(pattern);
    file = &Vantor::File::AquireLibrary(Vantor::AquireLibrary());
    file->Retain();
    platform = &Vantor::System::AquireLibrary();
    platform->Retain();
  }
  ~Workspace() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  WString Path(const std::string& name) const {
    WString path;
    const std::string native = folder + "/" + name;
    Vantor::DecodeUTF8(Vantor::CStringView(native.data(), static_cast<unsigned int>(native.size())), path);
    return path;
  }

  std::string folder;
  Vantor::Object* file;
  Vantor::Object* platform;
};

Workspace& GetWorkspace() {
  static Workspace workspace;
  return workspace;
}

/// Eight 8-byte columns: a 64-byte row.
class RowDatabase final : public Database {
 public:
  using Database::Database;
  Reference<Vantor::Object> OnCreateTableClientData(Table&, TableEncoder&, TableDecoder&) override {
    return &Vantor::Detail::gNullObject;
  }
  Reference<Vantor::Object> OnCreateColumnClientData(Column&, ColumnEncoder&, ColumnDecoder&) override {
    return &Vantor::Detail::gNullObject;
  }
  Vantor::Array<unsigned char> OnInitalise(Vantor::Key32) override {
    Vantor::Array<unsigned char> structure;
    Vantor::Data::Encoder encoder(structure);
    for (unsigned int column = 0; column < kRowWidth / 8; ++column)
      Vantor::Data::Detail::EncodeArgumentsR(encoder, column, static_cast<unsigned short>(8));
    return structure;
  }
};

Reference<RowDatabase> OpenRows(const WString& path) {
  return Reference<RowDatabase>(new (Vantor::Heap{})
                                    RowDatabase(Vantor::Key32("Bench"), path, true));
}

/// Exactly kRows rows, whatever an earlier run of the benchmark left in the file.
void Fill(Table& table) {
  table.Clear();
  table.Allocate(kRows);
  for (unsigned int row = 0; row < kRows; ++row) {
    Table::RecordType record = table.AddRecord();
    record.Write(*table.begin(), &row);
  }
}

void TableStore(benchmark::State& state) {
  Reference<RowDatabase> database = OpenRows(GetWorkspace().Path("store.dat"));
  Table& table = database->RetrieveTable(kTable);
  Fill(table);
  for (auto _ : state) {
    table.Modify();
    table.Commit();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kRows * kRowWidth);
}
BENCHMARK(TableStore)->Unit(benchmark::kMillisecond);

void SaveRows(benchmark::State& state) {
  const Vantor::Array<unsigned char> rows(kRows * kRowWidth);
  const WString path = GetWorkspace().Path("rows.bin");
  for (auto _ : state) benchmark::DoNotOptimize(Vantor::File::Save(path, rows));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kRows * kRowWidth);
}
BENCHMARK(SaveRows)->Unit(benchmark::kMillisecond);

void TableRestore(benchmark::State& state) {
  const WString path = GetWorkspace().Path("restore.dat");
  Fill(OpenRows(path)->RetrieveTable(kTable));
  for (auto _ : state) {
    Reference<RowDatabase> database = OpenRows(path);
    benchmark::DoNotOptimize(database->RetrieveTable(kTable).GetRecordCount());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kRows * kRowWidth);
}
BENCHMARK(TableRestore)->Unit(benchmark::kMillisecond);

void OpenRowsFile(benchmark::State& state) {
  const WString path = GetWorkspace().Path("open.bin");
  Vantor::File::Save(path, Vantor::Array<unsigned char>(kRows * kRowWidth));
  for (auto _ : state) benchmark::DoNotOptimize(Vantor::File::Open(path).GetSize());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kRows * kRowWidth);
}
BENCHMARK(OpenRowsFile)->Unit(benchmark::kMillisecond);

/// 100 folders of 100 files, made once.
const WString& GetTree() {
  static const WString tree = [] {
    const std::string root = GetWorkspace().folder + "/tree";
    for (unsigned int folder = 0; folder < kFolders; ++folder) {
      const std::string path = root + "/folder " + std::to_string(folder);
      std::filesystem::create_directories(path);
      for (unsigned int file = 0; file < kFilesPerFolder; ++file)
        std::ofstream(path + "/sample " + std::to_string(file) + ".wav") << file;
    }
    return GetWorkspace().Path("tree/");
  }();
  return tree;
}

void MonitorWalk(benchmark::State& state) {
  const WString& tree = GetTree();
  const Reference<FolderMonitor> idle =
      FolderMonitor::Create(GetWorkspace().Path("tree/folder 0"), false, FolderMonitor::Callback(), 0);
  const FolderMonitorImpl& monitor = static_cast<const FolderMonitorImpl&>(*idle);
  for (auto _ : state) {
    FolderMonitor::ChecksumCalculator calculator;
    FolderMonitorImpl::ParseFolder(monitor, calculator, tree);
    benchmark::DoNotOptimize(calculator.sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kFolders * kFilesPerFolder);
}
BENCHMARK(MonitorWalk)->Unit(benchmark::kMillisecond);

unsigned int ListTree(const WString& folder) {
  Reference<Vantor::System::Directory> listing = Vantor::System::Directory::Create(folder, false);
  unsigned int entries = 0;
  bool isFolder = false;
  WString name;
  WString path;
  while (listing->GetNext(isFolder, name)) {
    ++entries;
    if (!isFolder) continue;
    path = folder;
    path.Append(name.GetView());
    path.Append(L'/');
    entries += ListTree(path);
  }
  return entries;
}

void DirectoryListing(benchmark::State& state) {
  const WString& tree = GetTree();
  for (auto _ : state) benchmark::DoNotOptimize(ListTree(tree));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kFolders * kFilesPerFolder);
}
BENCHMARK(DirectoryListing)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ORV
