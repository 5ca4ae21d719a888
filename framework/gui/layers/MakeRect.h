#pragma once

#include "framework/core/TBinder.h"
#include "framework/gui/render/AlignText.h"
#include "framework/gui/render/LayerProperties.h"

// A layer's rectangle inside its object, from its indent, its size and its
// alignment. Each axis on its own: the indent (when given) narrows the free
// area, a given size sits in it at the alignment's fraction, and an axis
// without a size takes the whole free area. Nothing is rounded or clamped.
// One straight-line routine per combination of the three presence flags.

namespace Vantor::GLX::Detail {

template <bool kIndent, bool kWidth, bool kHeight>
Rect MakeRect(const Size& size, const LayerProperties& properties) noexcept {
  float x = 0, y = 0, width = size.width, height = size.height;
  if constexpr (kIndent) {
    x = properties.indent.left;
    y = properties.indent.top;
    width -= properties.indent.left + properties.indent.right;
    height -= properties.indent.top + properties.indent.bottom;
  }
  if constexpr (kWidth) {
    x += (width - properties.width) * kAlignOrigin[properties.alignment].x;
    width = properties.width;
  }
  if constexpr (kHeight) {
    y += (height - properties.height) * kAlignOrigin[properties.alignment].y;
    height = properties.height;
  }
  return {x, y, width, height};
}

struct MakeRectBinder {
  using Function = Rect (*)(const Size&, const LayerProperties&) noexcept;
  template <bool... kFlags>
  static constexpr Function Bind() noexcept {
    return &MakeRect<kFlags...>;
  }
};

/// The rectangle of properties' flags (bits 0 to 2) inside size.
inline Rect MakeRectOf(const Size& size, const LayerProperties& properties) noexcept {
  return Vantor::Detail::TBinder<MakeRectBinder, 3>::kFunctions[properties.flags & 7](size, properties);
}

}  // namespace Vantor::GLX::Detail
