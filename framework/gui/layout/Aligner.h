#pragma once

#include "framework/core/TBinder.h"
#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/tree/Object.h"

#include <cstddef>
#include <type_traits>
#include <utility>

// The align family: one routine per layout byte that places an object's
// children in its content box, with the two placement families it hands
// children to. kRound picks the pixel-rounded build, which the library's
// standard align slot takes, or the unrounded one, for its unrounded slot
// (LayoutTables.cpp).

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

  enum class Family { kAlign, kItem, kWrap };

  /// The builds of one family over its flags, where indices of one behaviour
  /// share the build of their canonical index.
  template <Family kFamily>
  struct Binder {
    using Function = std::conditional_t<kFamily == Family::kAlign, Core::Object::LayoutFn, ItemFn>;
    template <bool... kFlags>
    static constexpr Function Bind() noexcept {
      constexpr unsigned int kIndex = Canonical(kFamily, Vantor::Detail::FlagIndex<kFlags...>());
      return Build<kIndex>(std::make_index_sequence<sizeof...(kFlags)>{});
    }
    template <unsigned int kIndex, std::size_t... K>
    static constexpr Function Build(std::index_sequence<K...>) noexcept {
      if constexpr (kFamily == Family::kAlign)
        return &OnAlign<((kIndex >> K) & 1u) != 0 ...>;
      else if constexpr (kFamily == Family::kItem)
        return &AlignItem<((kIndex >> K) & 1u) != 0 ...>;
      else
        return &WrapInlineItem<((kIndex >> K) & 1u) != 0 ...>;
    }
  };
  using OnAlignBinder = Binder<Family::kAlign>;
  using AlignItemBinder = Binder<Family::kItem>;
  using WrapInlineItemBinder = Binder<Family::kWrap>;

  static constexpr unsigned int Canonical(Family family, unsigned int index) noexcept;

  /// The three tables, by index: 256 align routines, 256 placements, 16 wrapping placements.
  static const Core::Object::LayoutFn* const kAlignTable;
  static const ItemFn* const kItemTable;
  static const ItemFn* const kWrapTable;
};

/// The index whose build behaves as index's: the bits its family ignores cleared.
///
/// | family | ignored                                                                        |
/// |--------|--------------------------------------------------------------------------------|
/// | align  | bit 4 (fit width); bit 2 with bit 3; bits 2-3 with bits 0 and 3 (no wrap on y) |
/// | item   | inline: the first orientation unless fit; float, anchored: bits 0-1;           |
/// |        | absolute: all but the positioning                                              |
/// | wrap   | bits 2-3                                                                       |
template <bool kRound>
constexpr unsigned int Aligner<kRound>::Canonical(Family family, unsigned int index) noexcept {
  if (family == Family::kWrap) return index & 3u;
  if (family == Family::kAlign) {
    index &= ~0x10u;
    if ((index & 8u) != 0) index &= (index & 1u) != 0 ? ~0x0Cu : ~0x04u;
    return index;
  }
  switch ((index >> 2) & 3u) {
    case kPositioningInline:
      return ((index >> 4) & 3u) == kOrientationFit ? index : index & ~0x30u;
    case kPositioningAbsolute:
      return index & 0x0Cu;
    default:
      return index & ~3u;
  }
}

inline constexpr unsigned int kAlignFlagCount = 8;
inline constexpr unsigned int kItemFlagCount = 8;
inline constexpr unsigned int kWrapFlagCount = 4;

template <>
const Core::Object::LayoutFn* const Aligner<true>::kAlignTable;
template <>
const Aligner<true>::ItemFn* const Aligner<true>::kItemTable;
template <>
const Aligner<true>::ItemFn* const Aligner<true>::kWrapTable;
template <>
const Core::Object::LayoutFn* const Aligner<false>::kAlignTable;
template <>
const Aligner<false>::ItemFn* const Aligner<false>::kItemTable;
template <>
const Aligner<false>::ItemFn* const Aligner<false>::kWrapTable;

}  // namespace Vantor::GLX::Detail
