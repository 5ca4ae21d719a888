#pragma once

#include "framework/gui/render/Geometry.h"
#include "framework/system/Graphic.h"

namespace Plexa {

/// The sampler's emblem: one period and a half of a stroked wave, two
/// pixels wide, filling a box of size. A new graphic of the desktop's
/// renderer; needs graphics access.
Vantor::System::Graphic& CreateSamplerLogo(const Vantor::GLX::Size& size);
/// The time-stretch library's emblem: eight white bars across a box of
/// size, from one eighth to full opacity, left to right.
Vantor::System::Graphic& CreateChronaLogo(const Vantor::GLX::Size& size);

}  // namespace Plexa
