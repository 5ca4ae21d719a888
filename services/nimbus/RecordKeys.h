#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"

// The keys and texts the online-content client shares with the modules it
// lists: stored values, compared with the column ids of the record-store
// schema, so they are fixed numbers rather than keys computed from names.

namespace Plexa::Nimbus {

/// The module property that answers the module's content type, one of the
/// four texts below (narrow text).
inline constexpr Vantor::Key32 kModuleType{0x6A2661EDu};

inline constexpr Vantor::CStringView kTypeSequence{"Sequence", 8};
inline constexpr Vantor::CStringView kTypeInstrument{"Instrument", 10};
inline constexpr Vantor::CStringView kTypeKit{"Kit", 3};
inline constexpr Vantor::CStringView kTypeFX{"FX", 2};

/// Fields of a module's metadata record, each narrow text.
inline constexpr Vantor::Key32 kCompany{0x341da65cu};
inline constexpr Vantor::Key32 kProduct{0x23f02626u};
inline constexpr Vantor::Key32 kBank{0x7c82ebc1u};

}  // namespace Plexa::Nimbus
