#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/library/ViewPort.h"

namespace Vantor::GLX::Detail {

/// The stock bars' makers behind ViewPort::kCreateScrollBar,
/// kCreatePaginator and the zoom-bar factory, installed in the view port's
/// slots as the program starts. The scroll bar is a Range that sizes itself
/// from its style; the view port's "x" or "y" child style styles it, that
/// style's child "bar" its thumb.
Reference<AbstractViewBar> CreateScrollBar(ViewPort& viewPort);
Reference<AbstractViewBar> CreatePaginator(ViewPort& viewPort);
Reference<AbstractViewBar> CreateZoomBar(ViewPort& viewPort);

}  // namespace Vantor::GLX::Detail
