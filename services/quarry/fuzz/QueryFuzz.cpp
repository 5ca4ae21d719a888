// libFuzzer target: one input read as an encoded query (a stored view
// state) of a database that holds every filtered type and both text types.
// Bytes that do not decode must leave the query as it was; bytes that do
// must encode to bytes that decode to the same query, and its results must
// be rows of the table in table order.

#include "framework/core/Library.h"
#include "framework/core/file/ErrorHandler.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/XML.h"
#include "framework/core/fuzz/FuzzCheck.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/Query.h"
#include "services/quarry/fuzz/FuzzStore.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr char kSchema[] = R"(<S><Structure><UInt32 id="Size"/><Date32 id="When"/><ArrayUInt32 id="List"/>
<Enum id="Type" flags="folder"/><Tags id="Genre"/><Tags id="Style" flags="chain"/><CString id="Name"/>
<WString id="Wide"/></Structure></S>)";

/// A record database on no file and in no session, of kSchema, with a few rows.
class Store final : public Quarry::FuzzTesting::SchemaStore {
 public:
  Store() : SchemaStore(kSchema, Vantor::Key32(1u)) {
    for (std::uint32_t row = 0; row < 4; ++row) AddRow(row);
  }

 private:
  void AddRow(std::uint32_t n) {
    using Quarry::DataType;
    Vantor::Data::Dynamic record;
    Quarry::SetMetaData(record, DataType::kUInt32, Vantor::Key32("Size"), n * 3, false);
    Quarry::SetMetaData(record, DataType::kDate32, Vantor::Key32("When"), n * 10, false);
    const std::uint32_t list[] = {n, n + 5};
    Quarry::SetMetaData(record, DataType::kArrayUInt32, Vantor::Key32("List"),
                        Vantor::ArrayViewOfType<const std::uint32_t>(list, n % 3), false);
    const char* const labels[] = {"", "a", "rock", "pop"};
    const Vantor::CStringView label(labels[n], static_cast<unsigned int>(__builtin_strlen(labels[n])));
    Quarry::SetMetaData(record, DataType::kEnum, Vantor::Key32("Type"), label, false);
    Quarry::SetMetaData(record, DataType::kTags, Vantor::Key32("Genre"),
                        Vantor::ArrayViewOfType<const Vantor::CStringView>(&label, 1), false);
    Quarry::SetMetaData(record, DataType::kTags, Vantor::Key32("Style"),
                        Vantor::ArrayViewOfType<const Vantor::CStringView>(&label, 1), false);
    Quarry::SetMetaData(record, DataType::kCString, Vantor::Key32("Name"), Vantor::CStringView("xAb\xC3\x89", 5), false);
    const unsigned short wide[] = {'A', 'b', 0xC9, 0x100};
    Quarry::SetMetaData(record, DataType::kWString, Vantor::Key32("Wide"),
                        Vantor::ArrayViewOfType<const unsigned short>(wide, 4), false);
    ORV::Database::Table::RecordType row = GetTable().AddRecord();
    Quarry::MetaDataToRecord(record, row);
  }
};

Vantor::Array<unsigned char> Encode(const Quarry::Query& query) {
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  query.Encode(encoder);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Vantor::Reference<Vantor::Object> files(&Vantor::File::AquireLibrary(Vantor::AquireLibrary()));
  static const Vantor::Reference<Store> database(new (Vantor::Heap{}) Store());
  if (size > 0x10000) return 0;
  // A copy of exactly the input on the heap, so the sanitizer sees any read past it.
  const Vantor::Array<unsigned char> input(
      Vantor::ArrayViewOfType<const unsigned char>(data, static_cast<unsigned int>(size)));
  const Vantor::Reference<Quarry::Query> query = Quarry::Query::Create(*database);
  query->GetResults();
  query->SetStage(Vantor::Key32("Size"), 1, 7);
  const Vantor::Array<unsigned char> before = Encode(*query);
  const unsigned int version = query->GetChangeCount();
  Vantor::Data::Decoder decoder(input.GetView());
  query->Decode(decoder);
  if (query->GetChangeCount() == version) {
    Vantor::Fuzz::Check(Encode(*query) == before.GetView(), "bytes that do not decode change nothing");
    return 0;
  }
  const Vantor::Array<unsigned char> written = Encode(*query);
  const Vantor::Reference<Quarry::Query> copy = Quarry::Query::Create(*database);
  Vantor::Data::Decoder again(written.GetView());
  copy->Decode(again);
  Vantor::Fuzz::Check(Encode(*copy) == written.GetView(), "a decoded query encodes to bytes that decode to it");

  const Vantor::Array<unsigned int>& rows = query->GetResults()->GetIndices();
  for (unsigned int i = 0; i < rows.GetSize(); ++i) {
    Vantor::Fuzz::Check(rows[i] < database->GetTable().GetRecordCount(), "results are rows of the table");
    Vantor::Fuzz::Check(i == 0 || rows[i - 1] < rows[i], "results keep the table's order");
  }
  return 0;
}
