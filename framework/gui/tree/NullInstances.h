#pragma once

#include "framework/core/Key.h"

// The GUI toolkit's null instances are registered by the groups that own
// their types (Detail::AutoNullInPlace under kLibraryKey) and made and
// destroyed by the GUI library. The tree's own slots, of Core::Object,
// Core::Window and Core::Renderer, point at the same instances.

namespace Vantor::GLX {

/// The key of the GUI library's null instances.
inline constexpr unsigned int kLibraryKey = Key32("GLX").GetValue();

/// The order the null instances are made in; each may use those of lower
/// ranks: the null object marks itself through the null renderer's slot,
/// the null window shows the null object.
enum NullRank : unsigned int {
  kNullRankRenderer = 0,
  kNullRankObject = 1,
  kNullRankWindow = 2,
};

}  // namespace Vantor::GLX
