#pragma once

#include "framework/core/Object.h"
#include "framework/gui/tree/Geometry.h"

namespace Vantor::GLX::Detail {

/// The layout settings of one styled object and what its measure pass
/// found; the refresh pass hands it to the object's layout functions and
/// renderer.
///
/// | field     | initial | meaning                                                        |
/// |-----------|---------|----------------------------------------------------------------|
/// | alignment | 0x30    | bits 0-1 positioning, 2-3 horizontal, 4-5 vertical orientation |
/// | propagate | 1       | layout changes reach the parent                                |
/// | layout    | 0x30    | flow axis and order, wrapping, fit to content in x and y       |
/// | content   | 0, 0    | the measured content size                                      |
class LayoutData : public Vantor::Object {
 public:
  unsigned char alignment = 0x30;
  unsigned char propagate = 1;
  unsigned char layout = 0x30;
  Size content{};
};

}  // namespace Vantor::GLX::Detail
