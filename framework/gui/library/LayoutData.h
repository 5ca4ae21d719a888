#pragma once

#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/tree/Geometry.h"
#include "framework/gui/tree/Object.h"

namespace Vantor::GLX {

/// The bits of an object's layout byte: 0-5 are its own (the record's
/// layout_flags), 6-7 come from its compiled style.
enum LayoutBit : unsigned char {
  kFlowX = 0,
  kFlowY = 0x01,       ///< inline children flow along y
  kFlowInvert = 0x02,  ///< the run starts at the far end of the flow
  kFlowCenter = 0x04,  ///< the run is centred on the flow axis
  kFlowWrap = 0x08,    ///< inline children wrap onto further lines
  kAutoFitX = 0x10,    ///< the width includes the content
  kAutoFitY = 0x20,    ///< the height includes the content
  kHasPadding = Detail::CStyle::kLayoutPadding,
  kHasMaxOrScale = Detail::CStyle::kLayoutBounds,
};

}  // namespace Vantor::GLX

namespace Vantor::GLX::Detail {

/// The layout record of one styled object: how its parent places it, how it
/// lays out its children, and what its last measure found. The refresh pass
/// hands it to the object's layout routines and renderer; a parent's passes
/// read a child's record through the child.
///
/// | field          | initial        | meaning                                                              |
/// |----------------|----------------|----------------------------------------------------------------------|
/// | align_flags    | 0x30           | bits 0-1 positioning, 2-3 first, 4-5 second orientation, 6 script    |
/// | propagate      | true           | a change of the layout byte makes the parents measure again          |
/// | layout_flags   | 0x30           | layout bits 0-5: flow axis, invert, centre, wrap, fit to x and y     |
/// | flow_sum       | 0              | the inline children's outer sizes summed along the flow              |
/// | flex_sum       | 0              | how many inline children stretch along the flow                      |
/// | measured_size  | 0, 0           | the size asked of the parent, in the parent's units                  |
/// | reflow         | false          | the measured height depends on the width the align pass gives        |
/// | cstyle         | the null style | the compiled style: margin, padding, limits, scale; held             |
///
/// The layout index is layout_flags | the compiled style's layout bits 6-7.
class LayoutData : public Vantor::Object {
 public:
  unsigned char align_flags = 0x30;
  bool propagate = true;
  unsigned char layout_flags = 0x30;
  float flow_sum = 0;
  float flex_sum = 0;
  Size measured_size{};
  bool reflow = false;
  Reference<const CStyle> cstyle;
};

/// The standard measure functions, one per layout byte (256): the layout
/// group installs its table here; until then each does nothing.
extern const Core::Object::LayoutFn* st_accommodatefns;
/// The standard align functions by layout byte, rounding to whole pixels and
/// unrounded, installed likewise.
extern const Core::Object::LayoutFn* st_alignfns;
extern const Core::Object::LayoutFn* st_unroundedalignfns;

}  // namespace Vantor::GLX::Detail
