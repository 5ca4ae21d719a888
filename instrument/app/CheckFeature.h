#pragma once

#include "framework/core/Key.h"

// The optional features switched on for the process: a set of keys in the
// global settings under kFeaturesKey, read at every call:
//
//   offset  size  meaning
//   0       4     n, the number of features, little-endian
//   4       4n    the features' keys, little-endian
//
// Nothing in this product stores the set, so every feature is off
// ("Player" and "ScreenCapture" among them). Main thread.

namespace Plexa {

inline constexpr Vantor::Key32 kFeaturesKey{"Features"};

/// Whether the feature of key is switched on; off when absent, and when the
/// stored set's size is not that of its count.
bool CheckFeature(Vantor::Key32 key);

}  // namespace Plexa
