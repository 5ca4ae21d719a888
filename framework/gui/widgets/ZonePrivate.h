#pragma once

#include "framework/core/Key.h"
#include "framework/core/TBinder.h"
#include "framework/gui/widgets/Zone.h"

#include <array>
#include <cstddef>
#include <utility>

namespace Vantor::GLX {

/// The two families behind a zone's hover and drag, and the drag's state.
///
///   family                        index                      variants
///   ----------------------------  -------------------------  --------------------------------
///   OnMouseOver<mx, my, rx, ry>   flags & 0xF (bit 0 mx)     16; mx and my only open the
///                                                            centre, rx the left and right
///                                                            strips, ry the top and bottom
///   OnMouseDrag<part>             the grabbed part 0-9       10; 9 is an ordinary drag
///
/// A drag recomputes the rectangle from st_rect step by step: st_drag_z is
/// the previous offset in the parent's units, so each step applies only the
/// movement since the last. The state is process-wide: there is one pointer.
struct Zone::Private {
  using OverFn = Core::Return (*)(Zone& zone);
  using DragFn = void (*)(Zone& zone, const Point& offset);

  /// Left, top, right and bottom limits of a drag.
  struct Limits {
    float left, top, right, bottom;
  };

  /// The flags' property names, in flag-bit order.
  static constexpr Key32 kPropertyMap[5] = {Key32("move-x"), Key32("move-y"), Key32("resize-x"), Key32("resize-y"),
                                            Key32("bounds")};
  /// Far enough that no drag meets them: the limits without kBounds.
  static constexpr Limits st_noclip{-1048576, -1048576, 1048576, 1048576};

  /// The rectangle being dragged.
  static Rect st_rect;
  static Limits st_bounds;
  /// The drag offset at the previous step, in the parent's units.
  static Point st_drag_z;
  /// The smallest size a near-edge resize leaves.
  static Size st_min;

  template <bool kMoveX, bool kMoveY, bool kResizeX, bool kResizeY>
  static Core::Return OnMouseOver(Zone& zone);
  template <unsigned int kPart>
  static void OnMouseDrag(Zone& zone, const Point& offset);

  struct OnMouseOverBinder {
    using Function = OverFn;
    template <bool... kFlags>
    static constexpr Function Bind() noexcept {
      return &OnMouseOver<kFlags...>;
    }
  };
  template <std::size_t... kParts>
  static constexpr auto MakeDragTable(std::index_sequence<kParts...>) noexcept {
    return std::array<DragFn, sizeof...(kParts)>{&OnMouseDrag<static_cast<unsigned int>(kParts)>...};
  }

  /// The hover members by flags & 0xF.
  static const OverFn* const st_onmouseover;
  /// The drag members by grabbed part.
  static const std::array<DragFn, 10> st_onmousedrag;

  /// The limits a drag of zone keeps to: its parent's box with kBounds.
  static Limits LimitsOf(const Zone& zone);
};

}  // namespace Vantor::GLX
