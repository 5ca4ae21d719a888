#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"

// The optional features switched on for the process: a set of keys in the
// global settings under kFeaturesKey, read at every call:
//
//   offset  size  meaning
//   0       4     n, the number of features, little-endian
//   4       4n    the features' keys, little-endian
//
// While the settings hold no whole set, the deliverable's defaults stand in
// for it: the standalone application names the player and the screen
// recorder before it starts; the plug-ins name none, since the recorder's
// window sizes would resize the host's window. Main thread.

namespace Plexa {

inline constexpr Vantor::Key32 kFeaturesKey{"Features"};
/// The player button and the player view.
inline constexpr Vantor::Key32 kPlayerFeature{"Player"};
/// The screen recorder and the window sizes it records at.
inline constexpr Vantor::Key32 kScreenCaptureFeature{"ScreenCapture"};

/// Whether the feature of key is switched on: in the stored set, or in the
/// defaults when none is stored or the stored one's size is not that of
/// its count.
bool CheckFeature(Vantor::Key32 key);

/// The features on while no set is stored; at most kMaxDefaultFeatures of
/// keys are kept. None until a deliverable sets them.
void SetDefaultFeatures(Vantor::ArrayViewOfType<const Vantor::Key32> keys) noexcept;
inline constexpr unsigned int kMaxDefaultFeatures = 8;

/// Switches the feature of key on or off: the set in force, with key added
/// or taken out, is stored whole.
void SetFeature(Vantor::Key32 key, bool on);

}  // namespace Plexa
