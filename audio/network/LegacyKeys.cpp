/*
 * Translates legacy identifiers by linear search, with a computed fallback where no row matches,
 * so no translation fails.
 */
#include "audio/network/LegacyKeys.h"

namespace Nodal {

namespace Detail {

constinit const Vantor::ArrayViewOfType<const LegacyKey> kLegacyKeys{};
constinit const Vantor::ArrayViewOfType<const Vantor::Key32> kRefusedInVersion0{};

Vantor::Key32 FromLegacyClassKey(std::uint64_t identifier, Vantor::ArrayViewOfType<const LegacyKey> table) noexcept {
  for (const LegacyKey& row : table)
    if (row.identifier == identifier) return row.classId;
  return Vantor::Key32(static_cast<unsigned int>(identifier));
}

// The first row wins: of several identifiers sharing a class id, only the first is given back.
std::uint64_t ToLegacyClassKey(Vantor::Key32 classId, Vantor::ArrayViewOfType<const LegacyKey> table) noexcept {
  for (const LegacyKey& row : table)
    if (row.classId == classId) return row.identifier;
  return classId.GetValue();
}

bool IsRefusedInVersion0(Vantor::Key32 classId, Vantor::ArrayViewOfType<const Vantor::Key32> refused) noexcept {
  for (const Vantor::Key32 key : refused)
    if (key == classId) return true;
  return false;
}

}  // namespace Detail

Vantor::Key32 RemapLegacyID(std::uint64_t identifier, const Vantor::Sequence<std::uint64_t, Vantor::Key32>& map) {
  char letters[8] = {};
  unsigned int count = 0;
  // Testing the count first keeps the shift below 64. 0x6261 yields the letters a and b, then
  // stops at the zero byte.
  for (; count < sizeof letters && ((identifier >> (8 * count)) & 0xFF) != 0; ++count)
    letters[count] = static_cast<char>(identifier >> (8 * count));
  const Vantor::Key32 hash(Vantor::CStringView(letters, count));
  // Without an entry the search yields the address of hash, so the key is copied out while that
  // local lives.
  return *map.SearchValue(identifier, &hash);
}

}  // namespace Nodal
