#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/core/Sequence.h"

#include <cstdint>

// Identifiers of the oldest documents. Chunk bodies of versions 0 and 1 name
// their class with a 64-bit legacy identifier: up to eight ASCII letters,
// first letter in the lowest byte, padded with zero bytes, or a plain number.
// The table maps the identifiers of earlier module classes to class ids;
// several identifiers may share a class id.

namespace Nodal {

namespace Detail {

struct LegacyKey {
  std::uint64_t identifier;
  Vantor::Key32 classId;
};

/// The legacy class identifiers this build knows, fixed before any document
/// is read. It ships empty: every identifier passes through.
extern const Vantor::ArrayViewOfType<const LegacyKey> kLegacyKeys;
/// The classes whose version-0 documents are not read (they are offered to
/// OnImport instead). Empty in this build.
extern const Vantor::ArrayViewOfType<const Vantor::Key32> kRefusedInVersion0;

/// The class id of the first row holding identifier; without one, the
/// identifier's low 32 bits.
Vantor::Key32 FromLegacyClassKey(std::uint64_t identifier,
                                 Vantor::ArrayViewOfType<const LegacyKey> table = kLegacyKeys) noexcept;
/// The identifier of the first row holding classId; without one, the key widened to 64 bits.
std::uint64_t ToLegacyClassKey(Vantor::Key32 classId,
                               Vantor::ArrayViewOfType<const LegacyKey> table = kLegacyKeys) noexcept;
bool IsRefusedInVersion0(Vantor::Key32 classId,
                         Vantor::ArrayViewOfType<const Vantor::Key32> refused = kRefusedInVersion0) noexcept;

}  // namespace Detail

/// The key a legacy 64-bit identifier (of a parameter, say) stands for: its
/// entry in map, else the key of its letters (the bytes from the lowest up to
/// the first zero, at most eight; none gives the empty key 5381).
Vantor::Key32 RemapLegacyID(std::uint64_t identifier, const Vantor::Sequence<std::uint64_t, Vantor::Key32>& map);

}  // namespace Nodal
