// The local library's pre-filter over 10,000 records of a folder (a third of
// them of a type the product does not open, every fifth without a category)
// as a share of the 25 ms tick ("tick_share"): the file types alone, and
// "No Category" on top. The duplicates filter compares every name with every
// other, so it runs over 1,000 records.

#include "framework/core/Library.h"
#include "framework/core/file/Library.h"
#include "framework/system/Library.h"
#include "framework/testing/TickShare.h"
#include "instrument/ui/Local.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/DataType.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/Session.h"
#include "services/quarry/tests/QuarryTesting.h"
#include "shell/Instance.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace Plexa::Nimbus {
namespace {

class BareHost final : public Vantor::System::Instance {};

/// The shell instance whose library holds the file-type table.
class BenchInstance final : public ORV::Instance {
 public:
  explicit BenchInstance(Vantor::System::Instance& host)
      : ORV::Instance(host, 7, Vantor::WStringView(L"Orvane"), Vantor::WStringView(L"Kerf"), false) {}
  Vantor::Reference<Vantor::GLX::Object> OnCreateEditor() override { return Vantor::Reference<Vantor::GLX::Object>(); }
};

class ReadOnlyDatabase final : public Quarry::Database {
  VANTOR_OBJECT_CLASS(ReadOnlyDatabase, Quarry::Database, "Plexa::Nimbus::Benchmarks::ReadOnlyDatabase")
 public:
  using Database::Database;
  bool CheckAccess(Quarry::AccessLevel level) const override { return level == Quarry::AccessLevel::kRead; }
  Vantor::Reference<Quarry::Request> OnGetChunks(UIDs, Keys, const Callback&, const Callback& failed) const override {
    failed();
    return Vantor::Reference<Quarry::Request>();
  }
};

/// A temporary home with one shell instance and the product's file types.
struct Workspace {
  Workspace() {
    char pattern[] = "/tmp/kerf-local-bench-XXXXXX";
    folder = mkdtemp(pattern);
    for (const char* name : {"CACHES", "DESKTOP", "SHARED_DATA", "USER_DATA", "DOCUMENTS"}) {
      const std::string path = folder + "/" + name;
      std::filesystem::create_directories(path);
      setenv((std::string("KERF_FOLDER_") + name).c_str(), path.c_str(), 1);
    }
    for (const char* name : {"KERF_SERVICE_SERVER", "KERF_SERVICE_PATH", "KERF_SERVICE_CERTIFICATES"}) unsetenv(name);
    Vantor::File::AquireLibrary(Vantor::AquireLibrary()).Retain();
    Vantor::System::AquireLibrary().Retain();
    instance = new (Vantor::Heap{}) BenchInstance(host);
    instance->Retain();
    RegisterLocal({Vantor::WString(L"wav"), Vantor::WString(L"aif"), Vantor::WString(L"kf")});
  }
  ~Workspace() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  std::string folder;
  BareHost host;
  BenchInstance* instance = nullptr;
};

void SetText(Vantor::Data::Dynamic& record, Quarry::DataType type, Vantor::Key32 key, const std::string& text) {
  Quarry::SetMetaData(record, type, key, Vantor::CStringView(text.data(), static_cast<unsigned int>(text.size())),
                      false);
}

/// Filters rows records with (column, duplicates), the input list refilled untimed.
void Filter(benchmark::State& state, Vantor::Key32 column, std::uint32_t duplicates) {
  static Workspace workspace;
  const unsigned int rows = static_cast<unsigned int>(state.range(0));
  Vantor::Reference<Quarry::Session> session(&Quarry::Session::Aquire(false));
  session->RegisterNamespace(Vantor::CStringView("bench", 5),
                             [](Quarry::Session& owner, Vantor::Key32 domain, Vantor::Key32 cls) -> Quarry::Database* {
                               return new (Vantor::Heap{}) ReadOnlyDatabase(owner, domain, cls, true);
                             });
  Vantor::Reference<Quarry::Database> database(&session->Retrieve(Vantor::Key32("bench"), Vantor::Key32(7u)));
  database->Initalise(*Quarry::Testing::ReadSchema(R"(<Schema><Structure>
      <CString id="Path"/><CString id="Name"/><Enum id="FileType"/><CString id="Category"/>
      </Structure></Schema>)"),
                      1);
  ORV::Database::Table& table = database->GetTable();
  const char* const types[] = {"wav", "kf", "txt"};
  for (unsigned int i = 0; i < rows; ++i) {
    Vantor::Data::Dynamic record;
    SetText(record, Quarry::DataType::kCString, kPath, "/home/user/Samples/");
    // Every name twice, so the duplicates filter keeps about half.
    SetText(record, Quarry::DataType::kCString, kName, "Take " + std::to_string(i / 2));
    SetText(record, Quarry::DataType::kEnum, kFileType, types[i % 3]);
    if (i % 5) SetText(record, Quarry::DataType::kCString, kCategory, "Drums");
    ORV::Database::Table::RecordType row = table.AddRecord();
    Quarry::MetaDataToRecord(record, row);
  }
  Local local(*database);
  local.SetFilter(column, duplicates);
  ORV::Database::Table::Results results(table);
  for (auto _ : state) {
    state.PauseTiming();
    results.GetIndices().Clear();
    for (unsigned int i = 0; i < table.GetRecordCount(); ++i) results.GetIndices().Append(i);
    state.ResumeTiming();
    local.OnFilter(results);
    benchmark::DoNotOptimize(results.GetIndices().GetData());
  }
  Vantor::Testing::SetTickShare(state);
  state.counters["kept"] = static_cast<double>(results.GetIndices().GetSize());
  if (results.GetIndices().Empty()) state.SkipWithError("nothing listed");
}

void FileTypes(benchmark::State& state) { Filter(state, Vantor::Key32(), 0); }
void NoCategory(benchmark::State& state) { Filter(state, kCategory, 0); }
void Duplicates(benchmark::State& state) { Filter(state, Vantor::Key32(), 1); }

BENCHMARK(FileTypes)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(NoCategory)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(Duplicates)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Plexa::Nimbus
