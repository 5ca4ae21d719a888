// The documentation table's pre-filter over 10,000 records (listed and not,
// tagged and not, in listed and unlisted namespaces), the symbol index
// rebuilt each time, as a share of the 25 ms tick ("tick_share").

#include "framework/core/Library.h"
#include "framework/core/file/Library.h"
#include "framework/system/linux/App.h"
#include "services/documentation/Documentation.h"
#include "services/quarry/DataType.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/benchmarks/FilterBenchmarking.h"
#include "services/quarry/tests/QuarryTesting.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr unsigned int kRecords = 10000;
// The first three are registered with the extension below and "Nodal" is not, so every fourth
// record, 2,500 of 10,000, lies in an unlisted namespace.
const char* const kSpaces[] = {"Core", "GLX", "File", "Nodal"};

void SetText(Vantor::Data::Dynamic& record, Quarry::DataType type, const char* key, const std::string& text) {
  const Vantor::CStringView view(text.data(), static_cast<unsigned int>(text.size()));
  Quarry::SetMetaData(record, type, Vantor::Key32(Vantor::CStringView(key)), view, false);
}

// Fills a table with a fixed mix of records and times the extension's OnFilter over it; building
// the table happens before the timing call.
void PreFilterOf10000Records(benchmark::State& state) {
  Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  Vantor::Reference<Vantor::Object> files{&Vantor::File::AquireLibrary(*core)};
  // An array and not a pointer to a literal, because mkdtemp writes the folder's final name over
  // the X characters.
  char pattern[] = "/tmp/kerf-documentation-bench-XXXXXX";
  if (!mkdtemp(pattern)) return state.SkipWithError("no temporary folder");
  // Set before the app and the session are created, so that they start with the temporary folder
  // in place.
  setenv("KERF_FOLDER_USER_DATA", pattern, 1);
  {
    // The inner block releases the app, session and database before the variable is unset and the
    // folder removed.
    Vantor::Reference<Vantor::Object> app(&Vantor::System::Linux::App::Aquire());
    Vantor::Reference<Quarry::Session> session(&Quarry::Session::Aquire(false));
    // Handed over as 12 raw bytes, four per key, the same form StartDocumentationServer uses.
    const std::uint32_t keys[] = {Vantor::Key32("Core").GetValue(), Vantor::Key32("GLX").GetValue(),
                                  Vantor::Key32("File").GetValue()};
    session->RegisterExtension(Vantor::Key32("Documentation"), &Creator::Documentation::Create,
                               {reinterpret_cast<const unsigned char*>(keys), sizeof keys});
    Vantor::Reference<Quarry::Database> database = Quarry::Benchmarks::OpenReadOnly(*session, Vantor::Key32(1u));
    database->Initalise(*Quarry::Testing::ReadSchema(R"(<Schema><Properties extensions="Documentation"/><Structure>
      <UInt64 id="Symbol"/><UInt8 id="IndexFlags"/><CString id="Name"/><Enum id="Namespace"/>
      <Enum id="SubNamespace"/><Enum id="SubSubNamespace"/><Enum id="Type"/><Tags id="Group"/>
      </Structure></Schema>)"),
                        1);
    ORV::Database::Table& table = database->GetTable();
    // The remainders by 4, 7, 3, 2 and 5 mix the properties without randomness, so each run
    // filters the same table. Record 0 is in "Core", has index flags 0, is a type and is tagged;
    // record 1 is in "GLX", has flags 1, is a function and is untagged.
    for (unsigned int i = 0; i < kRecords; ++i) {
      Vantor::Data::Dynamic record;
      const std::string space = kSpaces[i % 4];
      const std::string name = "Symbol" + std::to_string(i);
      // The name's key fills the upper half and the namespace's key the lower. The cast has to
      // come before the shift, since shifting a 32-bit value by 32 is undefined.
      const std::uint64_t symbol =
          static_cast<std::uint64_t>(Vantor::Key32(Vantor::CStringView(name.c_str())).GetValue()) << 32 |
          Vantor::Key32(Vantor::CStringView(space.c_str())).GetValue();
      Quarry::SetMetaData(record, Quarry::DataType::kUInt64, Vantor::Key32("Symbol"), symbol, false);
      Quarry::SetMetaData(record, Quarry::DataType::kUInt8, Vantor::Key32("IndexFlags"),
                          static_cast<unsigned char>(i % 7 != 0), false);
      SetText(record, Quarry::DataType::kCString, "Name", name);
      SetText(record, Quarry::DataType::kEnum, "Namespace", space);
      SetText(record, Quarry::DataType::kEnum, "SubNamespace", i % 3 ? "Core" : "Widgets");
      SetText(record, Quarry::DataType::kEnum, "Type", i % 2 ? "function" : "type");
      const Vantor::CStringView tag("ui", 2);
      // The view covers one tag or none, so every fifth record is tagged and the others get an
      // empty list.
      Quarry::SetMetaData(record, Quarry::DataType::kTags, Vantor::Key32("Group"),
                          Vantor::ArrayViewOfType<const Vantor::CStringView>(&tag, i % 5 == 0 ? 1u : 0u), false);
      ORV::Database::Table::RecordType row = table.AddRecord();
      Quarry::MetaDataToRecord(record, row);
    }
    // The schema above names one extension, which is why entry 0 can be cast to it.
    auto& extension = static_cast<Creator::Documentation&>(*database->GetExtensions()[0]);
    ORV::Database::Table::Results results(table);
    Quarry::Benchmarks::TimeFilter(state, table, results, [&extension](auto& listed) { extension.OnFilter(listed); });
  }
  unsetenv("KERF_FOLDER_USER_DATA");
  std::filesystem::remove_all(pattern);
}
BENCHMARK(PreFilterOf10000Records)->Unit(benchmark::kMillisecond);

}  // namespace
