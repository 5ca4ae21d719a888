#pragma once

#include "framework/gui/library/Object.h"

namespace Vantor::GLX::Detail {

/// Makes child the content of container. A container that already shows a
/// recorded content child exchanges it for child with the animated
/// exchange, along y when the container flows along y, else along x,
/// forward or back; otherwise child is placed afloat over the container's
/// whole box, made its child and recorded.
void SetContent(Object& container, Object& child, bool forward);

}  // namespace Vantor::GLX::Detail
