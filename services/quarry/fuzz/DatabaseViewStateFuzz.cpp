// libFuzzer target: one input read as a stored database-view state (the
// query, the selected positions, the scroll offset), as a store view hands
// it back from a preset or session. The reader must stay inside the input
// and take a state only whole: one it refuses changes neither the query nor
// the positions. A state it takes must write back (query, count, positions,
// offset) to bytes that read back to the same state.

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Library.h"
#include "framework/core/file/ErrorHandler.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/XML.h"
#include "framework/core/fuzz/FuzzCheck.h"
#include "services/quarry/DatabaseViewImpl.h"
#include "services/quarry/fuzz/FuzzStore.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr char kSchema[] = R"(<S><Structure><UInt32 id="Size"/><Tags id="Genre"/><CString id="Name"/>
</Structure></S>)";

/// A record database on no file and in no session, of kSchema.
class Store final : public Quarry::FuzzTesting::SchemaStore {
 public:
  Store() : SchemaStore(kSchema, Vantor::Key32(1u)) {}
};

using View = Quarry::DatabaseViewImpl;

Vantor::Array<unsigned char> Write(const Quarry::Query& query, const View::StoredState& state) {
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  query.Encode(encoder);
  Vantor::Data::Encode(encoder, static_cast<std::uint32_t>(state.positions.GetSize()));
  for (const std::uint32_t position : state.positions) Vantor::Data::Encode(encoder, position);
  Vantor::Data::Encode(encoder, state.scrollY);
  return bytes;
}

Vantor::Array<unsigned char> QueryBytes(const Quarry::Query& query) {
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  query.Encode(encoder);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Vantor::Reference<Vantor::Object> files(&Vantor::File::AquireLibrary(Vantor::AquireLibrary()));
  if (size > 0x10000) return 0;
  const Vantor::Array<unsigned char> input(
      Vantor::ArrayViewOfType<const unsigned char>(data, static_cast<unsigned int>(size)));
  const Vantor::Reference<Store> database(new (Vantor::Heap{}) Store());
  const Vantor::Reference<Quarry::Query> query = Quarry::Query::Create(*database);
  query->GetResults();
  const Vantor::Array<unsigned char> before = QueryBytes(*query);
  View::StoredState state;
  state.positions.Append(7u);
  Vantor::Data::Decoder decoder(input.GetView());
  if (!View::ReadStoredState(decoder, *query, state)) {
    Vantor::Fuzz::Check(QueryBytes(*query) == before.GetView(), "a refused state leaves the query");
    Vantor::Fuzz::Check(state.positions.GetSize() == 1 && state.positions[0] == 7u,
                        "a refused state leaves the positions");
    return 0;
  }
  Vantor::Fuzz::Check(decoder.GetRemaining() <= size, "the reader stays inside the input");
  for (unsigned int i = 1; i < state.positions.GetSize(); ++i)
    Vantor::Fuzz::Check(state.positions[i - 1] < state.positions[i], "positions ascend");
  const Vantor::Array<unsigned char> written = Write(*query, state);
  const Vantor::Reference<Quarry::Query> again = Quarry::Query::Create(*database);
  again->GetResults();
  View::StoredState reread;
  Vantor::Data::Decoder second(written.GetView());
  Vantor::Fuzz::Check(View::ReadStoredState(second, *again, reread), "a written state reads back");
  Vantor::Fuzz::Check(second.AtEnd(), "and wholly");
  Vantor::Fuzz::Check(reread.positions == state.positions.GetView(), "the same positions");
  Vantor::Fuzz::Check(std::memcmp(&reread.scrollY, &state.scrollY, sizeof(float)) == 0, "the same offset");
  Vantor::Fuzz::Check(QueryBytes(*again) == QueryBytes(*query).GetView(), "the same query");
  return 0;
}
