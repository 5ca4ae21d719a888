#pragma once

#include "framework/core/ArrayView.h"

namespace Quarry::Cloud {

/// What requesters tell the user when a request to the maker's server failed.
inline constexpr Vantor::WStringView kNoConnection{L"No Connection", 13};

}  // namespace Quarry::Cloud
