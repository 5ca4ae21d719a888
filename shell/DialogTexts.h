#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"

// The button labels every shell dialog shares, and the id of its overlays.

namespace ORV {

inline constexpr Vantor::WStringView kCancel{L"Cancel", 6};
inline constexpr Vantor::WStringView kBack{L"Back", 4};
inline constexpr Vantor::WStringView kNext{L"Next", 4};
inline constexpr Vantor::WStringView kAgree{L"Agree", 5};
inline constexpr Vantor::WStringView kOK{L"OK", 2};

/// The id of every shell overlay, so that one dialog finds the overlay
/// another left over the same window.
inline constexpr Vantor::Key32 kOverlayID{"Overlay"};

}  // namespace ORV
