/*
 * Flattens a compiled style block into one list of floats, so that a single equality check covers
 * the whole block and a mismatch appears as a position in the list.
 */
#pragma once

#include "framework/gui/library/CStyle.h"

#include <vector>

namespace Vantor::GLX::Testing {

/// Every field of a compiled style's block, for one comparison that names
/// what differs.
inline std::vector<float> Fields(const Detail::CStyle::Block& b) {
  // Only the position tells which field a number came from. A NaN in either block makes the lists
  // unequal.
  return {b.margin.left,      b.margin.top,         b.margin.right,          b.margin.bottom,
          b.padding.left,     b.padding.top,        b.padding.right,         b.padding.bottom,
          b.minimum.width,    b.minimum.height,     b.maximum.width,         b.maximum.height,
          b.opacity,          b.scale,              float(b.zIndex),         float(b.render),
          b.renderPad.left,   b.renderPad.top,      b.renderPad.right,       b.renderPad.bottom,
          b.transition,       float(b.hasColour),   b.colour.red,            b.colour.green,
          b.colour.blue,      b.colour.alpha,       float(b.present),        float(b.layoutFlags),
          float(b.rendererFlags), float(b.renderPending)};
}

}  // namespace Vantor::GLX::Testing
