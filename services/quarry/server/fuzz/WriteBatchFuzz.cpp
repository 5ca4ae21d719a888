// libFuzzer target: one input read as a client's Write payload, which the
// server reads and, as an administrator's, applies to a store in memory.
// The reader must stay inside the input; a batch it takes must write back
// to the same bytes in the stored form once the adds' ids are left out,
// and the store must read back every log it kept.

#include "framework/core/Library.h"
#include "framework/core/file/Library.h"
#include "framework/core/fuzz/FuzzCheck.h"
#include "services/quarry/server/Access.h"
#include "services/quarry/server/Store.h"
#include "services/quarry/server/WriteLog.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Vantor::Reference<Vantor::Object> files(&Vantor::File::AquireLibrary(Vantor::AquireLibrary()));
  if (size > 0x10000) return 0;
  using namespace Quarry::Server;
  WriteBatch batch;
  if (!ReadWriteBatch(Bytes(data, size), batch)) {
    Vantor::Fuzz::Check(batch.actions.empty(), "a refused batch gives nothing");
    return 0;
  }
  Writer again;
  again.U32(batch.repository);
  for (const Action& action : batch.actions) {
    Writer event;
    WriteEvent(event, action);
    Bytes written = event.Get();
    // The stored form of an add carries its id after the code.
    if (action.code == kAdd) {
      again.U8(kAdd);
      written.remove_prefix(5);
    }
    again.Append(written);
  }
  Vantor::Fuzz::Check(again.Get() == Bytes(data, size), "the batch reads back to its bytes");
  // A store of its own per input, so that nothing piles up between runs.
  Store store(":memory:");
  std::uint32_t revision = 0;
  if (store.ApplyWrite("Kerf", batch.repository, 9, kAdminLevel, batch.actions, revision) == Store::Outcome::kStored) {
    const auto events = store.GetEvents("Kerf", batch.repository);
    Vantor::Fuzz::Check(!events.empty() && events.back().first == revision, "the log is kept at its revision");
    std::vector<Action> stored;
    Vantor::Fuzz::Check(ReadEvents(AsBytes(events.back().second), stored) && stored.size() == batch.actions.size(),
                        "the kept log reads back whole");
  }
  return 0;
}
