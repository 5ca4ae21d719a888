// libFuzzer target: any bytes as the "Resources" entry of an instance's
// session. Decoding must never read past them: a damaged entry leaves the
// table as it was, and no embedded file is longer than the entry.

#include "framework/core/fuzz/FuzzCheck.h"
#include "instrument/app/InstancePrivate.h"
#include "instrument/app/fuzz/PackFuzz.h"

#include <cstddef>

namespace {

/// The instance's table of embedded files, as the decoder takes it.
template <class F>
struct TableOf;
template <class T>
struct TableOf<bool (*)(Vantor::ArrayViewOfType<const unsigned char>, T&)> {
  using Type = T;
};
using Table = TableOf<decltype(&Plexa::Instance::Private::Resources::Decode)>::Type;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace Vantor;
  Plexa::Fuzz::HoldLibraries();
  Table table;
  table.Retrieve(WStringView(L"/kept.wav", 9)).SetSize(3);
  const bool decoded = Plexa::Instance::Private::Resources::Decode({data, static_cast<unsigned int>(size)}, table);
  if (!decoded) {
    Fuzz::Check(table.GetSize() == 1 && table.SearchValue(WStringView(L"/kept.wav", 9), nullptr) != nullptr,
                "a damaged entry leaves the table as it was");
    return 0;
  }
  for (const auto& entry : table) {
    Fuzz::Check(!entry.value.Empty(), "empty entries are skipped");
    Fuzz::Check(entry.value.GetSize() <= size, "no file is longer than the entry");
  }
  return 0;
}
