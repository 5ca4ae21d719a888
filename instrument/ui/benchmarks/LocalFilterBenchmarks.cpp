// The local library's pre-filter over 10,000 records of a folder (a third of
// them of a type the product does not open, every fifth without a category)
// as a share of the 25 ms tick ("tick_share"): the file types alone, and
// "No Category" on top. The duplicates filter compares every name with every
// other, so it runs over 1,000 records.

#include "instrument/ui/Local.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/DataType.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/Session.h"
#include "services/quarry/benchmarks/FilterBenchmarking.h"
#include "services/quarry/tests/QuarryTesting.h"
#include "shell/Instance.h"
#include "shell/tests/TemporaryHome.h"
#include "shell/tests/TestInstance.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace Plexa::Nimbus {
namespace {

/// A temporary home with one shell instance and the product's file types.
struct Workspace {
  Workspace() {
    instance = &ORV::Testing::MakeInstance(host, false);
    instance->Retain();
    RegisterLocal({Vantor::WString(L"wav"), Vantor::WString(L"aif"), Vantor::WString(L"kf")});
  }
  ORV::Testing::TemporaryHome home{"kerf-local-bench"};
  ORV::Testing::BareHost host;
  ORV::Testing::TestInstance* instance = nullptr;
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
  Vantor::Reference<Quarry::Database> database = Quarry::Benchmarks::OpenReadOnly(*session, Vantor::Key32(7u));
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
  Quarry::Benchmarks::TimeFilter(state, table, results, [&local](auto& listed) { local.OnFilter(listed); });
  state.counters["kept"] = static_cast<double>(results.GetIndices().GetSize());
}

void FileTypes(benchmark::State& state) { Filter(state, Vantor::Key32(), 0); }
void NoCategory(benchmark::State& state) { Filter(state, kCategory, 0); }
void Duplicates(benchmark::State& state) { Filter(state, Vantor::Key32(), 1); }

BENCHMARK(FileTypes)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(NoCategory)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(Duplicates)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Plexa::Nimbus
