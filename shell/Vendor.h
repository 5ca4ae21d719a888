#pragma once

#include "framework/core/ArrayView.h"

namespace ORV {

/// The maker's name: the vendor of the per-product folders and of the
/// folders the instances of every product share.
inline constexpr Vantor::WStringView kOrvane{L"Orvane", 6};

namespace Detail {
/// The processor architecture of this build, as the user reads it and as
/// the names of per-build files carry it.
inline constexpr Vantor::WStringView kArchIntel64{L"64bit", 5};
}  // namespace Detail

}  // namespace ORV
