// libFuzzer target: one input read as stored tables (the record stores'
// files sit in the user's folders and travel with content). The first byte
// says how: even, the rest is one table's encoding; odd, the rest is a table
// store file, from which the table is restored. Either way the readers must
// stay inside the input, and a table they take must be encoded as one that
// decodes back to the same bytes (after two round trips: see
// CheckRoundTrip); its rows and heap blocks then stay usable (a row removed
// releases its blocks, a new block is handed out).

#include "framework/core/Library.h"
#include "framework/core/file/Library.h"
#include "framework/core/fuzz/FuzzCheck.h"
#include "framework/core/fuzz/ScratchFolder.h"
#include "shell/Database.h"
#include "shell/Table.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using ORV::Database;
using Table = Database::Table;

constexpr Vantor::Key32 kDatabase{"Fuzz"};
constexpr Vantor::Key32 kTable{"Rows"};

/// A database whose tables and columns keep no client data of their own.
class Store final : public Database {
 public:
  using Database::Database;
  Vantor::Reference<Vantor::Object> OnCreateTableClientData(Table&, TableEncoder&, TableDecoder&) override {
    return Vantor::Reference<Vantor::Object>(&Vantor::Detail::gNullObject);
  }
  Vantor::Reference<Vantor::Object> OnCreateColumnClientData(Column&, ColumnEncoder&, ColumnDecoder&) override {
    return Vantor::Reference<Vantor::Object>(&Vantor::Detail::gNullObject);
  }
  Vantor::Array<unsigned char> OnInitalise(Vantor::Key32) override { return {}; }
};

Vantor::Array<unsigned char> Encode(const Table& table) {
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  table.Encode(encoder);
  return bytes;
}

/// A new table decoded from bytes, which must decode.
Vantor::Reference<Table> DecodeWritten(Database& database, const Vantor::Array<unsigned char>& bytes) {
  const Vantor::Reference<Table> table(new (Vantor::Heap{}) Table(database, kTable));
  Vantor::Data::Decoder decoder(bytes.GetView());
  Vantor::Fuzz::Check(table->Decode(decoder), "an encoded table decodes");
  return table;
}

/// table encoded and decoded twice: the same bytes. Twice, as a decode
/// gives released blocks of one length back in reverse order, by design:
/// the latest released is the first reused.
void CheckRoundTrip(Database& database, const Table& table) {
  const Vantor::Array<unsigned char> first = Encode(table);
  const Vantor::Reference<Table> back = DecodeWritten(database, Encode(*DecodeWritten(database, first)));
  Vantor::Fuzz::Check(Encode(*back) == first.GetView(), "decoded and encoded twice, the same bytes");
  back->GetContent();
  if (back->GetRecordCount() > 0) back->RemoveRecord(0);
  Vantor::Fuzz::Check(back->AllocateData(16) != 0, "a heap block is handed out");
}

/// The libraries the file layer needs and the folder the store files go to, made once.
struct World {
  World() {
    std::string pattern = Vantor::Fuzz::ScratchFolder() + "/kerf-fuzz-tables-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    folder = pattern;
  }
  ~World() { rmdir(folder.c_str()); }

  Vantor::Reference<Vantor::Object> files{&Vantor::File::AquireLibrary(Vantor::AquireLibrary())};
  std::string folder;
};

void ReadEncoding(const std::vector<unsigned char>& bytes) {
  Store database;
  const Vantor::Reference<Table> table(new (Vantor::Heap{}) Table(database, kTable));
  Vantor::Data::Decoder decoder(bytes.data(), bytes.data() + bytes.size());
  if (table->Decode(decoder)) CheckRoundTrip(database, *table);
}

void ReadFile(const World& world, const std::vector<unsigned char>& bytes) {
  const std::string path = world.folder + "/store.dat";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  {
    const std::wstring wide(path.begin(), path.end());
    Store database(kDatabase, Vantor::WStringView(wide.c_str()), false);
    CheckRoundTrip(database, database.RetrieveTable(kTable));
  }
  std::remove(path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const World world;
  if (size == 0) return 0;
  // A copy of exactly the rest of the input on the heap, so the sanitizer sees any read past it.
  const std::vector<unsigned char> bytes(data + 1, data + size);
  if (data[0] & 1)
    ReadFile(world, bytes);
  else
    ReadEncoding(bytes);
  return 0;
}
