#pragma once

#include "framework/gui/library/Object.h"
#include "product/editor/Styles.h"

// The placements and the style lookup the page's parts are built with.

namespace Kerf::Editor::Placement {

inline constexpr Vantor::GLX::Positioning kInline = Vantor::GLX::kPositioningInline;
inline constexpr Vantor::GLX::Positioning kFloat = Vantor::GLX::kPositioningFloat;
inline constexpr Vantor::GLX::Orientation kNear = Vantor::GLX::kOrientationNear;
inline constexpr Vantor::GLX::Orientation kCentre = Vantor::GLX::kOrientationCenter;
inline constexpr Vantor::GLX::Orientation kFar = Vantor::GLX::kOrientationFar;
inline constexpr Vantor::GLX::Orientation kFit = Vantor::GLX::kOrientationFit;

/// The product style of id, for SetStyle.
inline Vantor::GLX::Style& Look(StyleID id) { return const_cast<Vantor::GLX::Style&>(styles->Get(id)); }

}  // namespace Kerf::Editor::Placement
