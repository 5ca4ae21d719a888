// libFuzzer target: one input read as the stored structure of a record
// table (its client data, then its column records), as the table store reads
// it from a record database's file. The readers must stay inside the input,
// and a structure they take must encode to one that decodes to the same
// bytes again (after a first round trip, which settles the schema's XML
// text into the form the writer gives it).

#include "framework/core/Library.h"
#include "framework/core/file/Library.h"
#include "framework/core/fuzz/FuzzCheck.h"
#include "services/quarry/Database.h"

#include <cstddef>
#include <cstdint>

namespace {

using Table = ORV::Database::Table;

/// A record database on no file and in no session; it grants nothing.
class Store final : public Quarry::Database {
 public:
  Store() : Quarry::Database(Vantor::Key32("fuzz"), Vantor::Key32(1u)) {}
  bool CheckAccess(Quarry::AccessLevel) const override { return false; }
  Vantor::Reference<Quarry::Request> OnGetChunks(UIDs, Keys, const Callback&, const Callback& failed) const override {
    failed();
    return Vantor::Reference<Quarry::Request>();
  }
};

Vantor::Array<unsigned char> Encode(const Table& table) {
  Vantor::Array<unsigned char> bytes;
  ORV::Database::Private::EncodeStructure(table, bytes);
  return bytes;
}

/// bytes decoded into a new table of database; false when refused.
bool Decode(Store& database, Vantor::ArrayViewOfType<const unsigned char> bytes, Vantor::Reference<Table>& table) {
  table = new (Vantor::Heap{}) Table(database, Vantor::Key32("Data"));
  return ORV::Database::Private::DecodeStructure(bytes, *table);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Vantor::Reference<Vantor::Object> files(&Vantor::File::AquireLibrary(Vantor::AquireLibrary()));
  if (size > 0x10000) return 0;
  const Vantor::Array<unsigned char> input(
      Vantor::ArrayViewOfType<const unsigned char>(data, static_cast<unsigned int>(size)));
  const Vantor::Reference<Store> database(new (Vantor::Heap{}) Store());
  Vantor::Reference<Table> first, second, third;
  if (!Decode(*database, input.GetView(), first)) return 0;
  const Vantor::Array<unsigned char> written = Encode(*first);
  Vantor::Fuzz::Check(Decode(*database, written.GetView(), second), "a written structure decodes");
  const Vantor::Array<unsigned char> again = Encode(*second);
  Vantor::Fuzz::Check(Decode(*database, again.GetView(), third), "a rewritten structure decodes");
  Vantor::Fuzz::Check(Encode(*third) == again.GetView(), "decoded and written again, the same bytes");
  return 0;
}
