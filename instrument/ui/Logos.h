#pragma once

#include "framework/gui/render/Geometry.h"
#include "framework/system/Graphic.h"
#include "framework/system/Renderer.h"

#include <array>

namespace Plexa {

/// The sampler's emblem: one period and a half of a stroked wave, two
/// pixels wide, filling a box of size. A new graphic of the desktop's
/// renderer; needs graphics access.
Vantor::System::Graphic& CreateSamplerLogo(const Vantor::GLX::Size& size);
/// The time-stretch library's emblem: eight white bars across a box of
/// size, from one eighth to full opacity, left to right.
Vantor::System::Graphic& CreateChronaLogo(const Vantor::GLX::Size& size);

namespace Detail {

/// Points along the wave: enough that the stroke reads as a curve.
inline constexpr unsigned int kWavePoints = 49;
inline constexpr float kWaveLineWidth = 2.0f;
inline constexpr unsigned int kLogoBars = 8;
/// Two triangles per bar.
inline constexpr unsigned int kBarVertices = 6;

/// The wave's line strip in a box of size.
std::array<Vantor::System::Point<float>, kWavePoints> SamplerLogoPoints(const Vantor::GLX::Size& size);
/// The bars' triangles in a box of size, bar by bar from the left.
std::array<Vantor::System::ColouredPoint, kLogoBars * kBarVertices> ChronaLogoPoints(const Vantor::GLX::Size& size);

}  // namespace Detail

}  // namespace Plexa
