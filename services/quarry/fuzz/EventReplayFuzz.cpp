// libFuzzer target: one input replayed as the events of a Synchronise
// answer's event log into a temporary table, with the metadata and one
// chunk key as the answer's key list. The replay must stay inside the input
// and keep every row's uid readable; chunk files go to a scratch folder.

#include "framework/core/Library.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/XML.h"
#include "framework/core/fuzz/FuzzCheck.h"
#include "services/quarry/CloudDB.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/fuzz/FuzzStore.h"

#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

constexpr char kSchema[] = R"(<S><Structure><UInt32 id="Size"/><CString id="Name"/><Tags id="Genre"/></Structure></S>)";

/// A record database on no file and in no session, of kSchema: its chunk
/// paths are relative, below the scratch folder made the working folder
/// for the replay.
class Store final : public Quarry::FuzzTesting::SchemaStore {
 public:
  Store() : SchemaStore(kSchema, Vantor::Key32(2u)) {}
};

std::filesystem::path Scratch() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "kerf-replay-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return std::filesystem::path(pattern);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0x10000) return 0;
  static const Vantor::Reference<Vantor::Object> files(&Vantor::File::AquireLibrary(Vantor::AquireLibrary()));
  const std::filesystem::path scratch = Scratch();
  // Only while the replay runs: libFuzzer reads its corpus by relative paths.
  const std::filesystem::path back = std::filesystem::current_path();
  std::filesystem::current_path(scratch);
  static Store* store = new (Vantor::Heap{}) Store();
  const std::vector<unsigned char> bytes(data, data + size);
  const Vantor::Key32 keys[] = {Quarry::kMetaData, Vantor::Key32("preview")};
  const Vantor::Reference<ORV::Database::Table> table = store->GetTable().CreateTemporary(false);
  const std::atomic<std::uint32_t> go{0};
  std::atomic<float> progress{0};
  Quarry::Cloud::Detail::ReplayEvents(*store, *table, {keys, 2},
                                      {bytes.data(), static_cast<unsigned int>(bytes.size())}, &progress, go);
  const float reached = progress.load();
  Vantor::Fuzz::Check(reached >= 0 && reached <= 1, "progress stays between 0 and 1");
  for (unsigned int row = 0; row < table->GetRecordCount(); ++row) {
    const ORV::Database::Table::RecordType record(*table, row);
    Vantor::Fuzz::Check(record.IsValid(), "every row reads");
  }
  std::filesystem::current_path(back);
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(scratch, ignored))
    std::filesystem::remove_all(entry.path(), ignored);
  return 0;
}
