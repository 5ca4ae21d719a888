#pragma once

#include "framework/core/ArrayView.h"

// The separators of the file layer's paths and text lines.

namespace Vantor::File {

/// Separates an extension from the rest of a name.
inline constexpr CStringView kDot{".", 1};
/// The only path separator.
inline constexpr CStringView kStroke{"/", 1};
/// Ends every line the line writers write: a lone line feed, never CR LF.
inline constexpr CStringView kEOL{"\n", 1};
/// A path component that names the folder above.
inline constexpr WStringView kParent{L"..", 2};

}  // namespace Vantor::File
