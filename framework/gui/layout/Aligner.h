#pragma once

#include "framework/gui/library/LayoutData.h"
#include "framework/gui/tree/Object.h"

// The align family: one routine per layout byte that places an object's
// children in its content box, with the two placement families it hands
// children to. kRound picks the pixel-rounded build, which the library's
// standard align slot takes (LayoutTables.cpp).

namespace Vantor::GLX::Detail {

/// The state of one run of inline children, from one align call.
///
/// | field       | meaning                                                        |
/// |-------------|----------------------------------------------------------------|
/// | cursor      | where the next inline child's outer box starts (ends inverted) |
/// | spare       | room along the flow the inline children's outer sizes leave    |
/// | flex_left   | stretching children not yet placed                             |
/// | line_offset | the current line's distance across the flow from the box       |
struct InlineData {
  float cursor = 0;
  float spare = 0;
  float flex_left = 0;
  float line_offset = 0;
};

template <bool kRound>
struct Aligner {
  using ItemFn = const LayoutData& (*)(const Rect& box, InlineData& line, Core::Object& child);

  /// Places node's children; flag k is bit k of the layout index.
  template <bool... kFlags>
  static void OnAlign(Core::Object& node, Vantor::Object& layoutData);

  /// Places one child by its positioning and orientations. Flags 0-1: the
  /// parent's flow axis and invert bits; 2-7: the child's alignment bits 0-5.
  template <bool... kFlags>
  static const LayoutData& AlignItem(const Rect& box, InlineData& line, Core::Object& child);

  /// Places one inline child of a wrapping flow on the current line. Flags:
  /// flow along y, inverted (centre and wrap change nothing).
  template <bool... kFlags>
  static const LayoutData& WrapInlineItem(const Rect& box, InlineData& line, Core::Object& child);

  struct OnAlignBinder {
    using Function = Core::Object::LayoutFn;
    template <bool... kFlags>
    static constexpr Function Bind() noexcept {
      return &OnAlign<kFlags...>;
    }
  };
  struct AlignItemBinder {
    using Function = ItemFn;
    template <bool... kFlags>
    static constexpr Function Bind() noexcept {
      return &AlignItem<kFlags...>;
    }
  };
  struct WrapInlineItemBinder {
    using Function = ItemFn;
    template <bool... kFlags>
    static constexpr Function Bind() noexcept {
      return &WrapInlineItem<kFlags...>;
    }
  };

  /// The three tables, by index: 256 align routines, 256 placements, 16 wrapping placements.
  static const Core::Object::LayoutFn* const kAlignTable;
  static const ItemFn* const kItemTable;
  static const ItemFn* const kWrapTable;
};

inline constexpr unsigned int kAlignFlagCount = 8;
inline constexpr unsigned int kItemFlagCount = 8;
inline constexpr unsigned int kWrapFlagCount = 4;

template <>
const Core::Object::LayoutFn* const Aligner<true>::kAlignTable;
template <>
const Aligner<true>::ItemFn* const Aligner<true>::kItemTable;
template <>
const Aligner<true>::ItemFn* const Aligner<true>::kWrapTable;

}  // namespace Vantor::GLX::Detail
