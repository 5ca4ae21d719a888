#pragma once

#include "framework/gui/library/Object.h"

namespace Vantor::GLX::Detail {

/// A live mirror of source: placed anywhere, it draws source a second time
/// at its parent's origin, scaled by source's style scale, and follows every
/// change of it. It refreshes source and redraws every frame, and measures
/// again only when source's measured size or style scale changed. Once
/// source died it draws nothing. The clone view is not attached yet:
/// whoever attaches or references it keeps it alive. Main thread only.
Object& CreateCloneView(Object& source);

}  // namespace Vantor::GLX::Detail
