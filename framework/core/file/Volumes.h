#pragma once

#include "framework/core/Array.h"
#include "framework/core/Tuple.h"

namespace Vantor::File {

/// The mounted volumes in the platform's order: each its path (ending in "/")
/// and its display name.
Array<Tuple<WString, WString>> GetVolumes();

}  // namespace Vantor::File
