#pragma once

#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/tree/Geometry.h"
#include "framework/gui/tree/Object.h"

namespace Vantor::GLX::Detail {

/// The layout settings of one styled object and what its measure pass
/// found; the refresh pass hands it to the object's layout functions and
/// renderer.
///
/// | field     | initial         | meaning                                                        |
/// |-----------|-----------------|----------------------------------------------------------------|
/// | alignment | 0x30            | bits 0-1 positioning, 2-3 horizontal, 4-5 vertical orientation |
/// | propagate | 1               | layout changes reach the parent                                |
/// | layout    | 0x30            | flow axis and order, wrapping, fit to content in x and y       |
/// | content   | 0, 0            | the measured content size                                      |
/// | flags     | 0               | what a frame's measure reports                                 |
/// | style     | the null style  | the compiled style the object draws with, held                 |
class LayoutData : public Vantor::Object {
 public:
  unsigned char alignment = 0x30;
  unsigned char propagate = 1;
  unsigned char layout = 0x30;
  Size content{};
  unsigned char flags = 0;
  Reference<const CStyle> style;
};

/// The standard measure functions, one per layout byte (256): the layout
/// group installs its table here; until then each does nothing.
extern const Core::Object::LayoutFn* st_accommodatefns;
/// The standard align functions by layout byte, rounding to whole pixels and
/// unrounded, installed likewise.
extern const Core::Object::LayoutFn* st_alignfns;
extern const Core::Object::LayoutFn* st_unroundedalignfns;

}  // namespace Vantor::GLX::Detail
