#pragma once

#include "framework/core/Key.h"
#include "framework/core/TBinder.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/widgets/Split.h"

namespace Vantor::GLX {

/// The two families behind a divider drag and the state they share. The
/// split's layout byte picks the members:
///
///   index  hover member               axis  panes run from  resize flag  cursor
///   -----  -------------------------  ----  --------------  -----------  ------
///   0      OnMouseOver<false, false>  x     near end        kResizeX     4
///   1      OnMouseOver<true, false>   y     near end        kResizeY     5
///   2      OnMouseOver<false, true>   x     far end         kResizeX     4
///   3      OnMouseOver<true, true>    y     far end         kResizeY     5
///
///   index  drag member                axis
///   -----  -------------------------  ----
///   0      OnMouseDrag<false>         x
///   1      OnMouseDrag<true>          y
///
/// The hover search finds the divider under the pointer, remembers its pane
/// weakly in the split's bag under the split's class key and sets
/// st_initsize, st_max and st_dir; the drag recomputes the pane's size from
/// them and the offset since the press, so steps never accumulate. The
/// state is process-wide: there is one pointer.
struct Split::Private {
  using OverFn = Core::Return (*)(Split& split);
  using DragFn = void (*)(Split& split, const Point& offset);

  /// The pane flags that offer a divider, by axis.
  static constexpr Key32 kResizeAxis[2] = {kResizeX, kResizeY};
  /// Half the width of the band around a divider that the pointer finds it
  /// in: [edge - kBand, edge + kBand).
  static constexpr float kBand = 8.0f;

  /// The pane's size along the axis when its divider was found.
  static float st_initsize;
  /// The largest size the pane may take in this drag.
  static float st_max;
  /// +1 or -1: turns the pointer's offset into a size change.
  static float st_dir;
  /// The pane's index among the split's children for the transaction; -1 none.
  static int st_idx;

  template <bool kY, bool kFarEnd>
  static Core::Return OnMouseOver(Split& split);
  template <bool kY>
  static void OnMouseDrag(Split& split, const Point& offset);

  struct OnMouseOverBinder {
    using Function = OverFn;
    template <bool... kFlags>
    static constexpr Function Bind() noexcept {
      return &OnMouseOver<kFlags...>;
    }
  };
  struct OnMouseDragBinder {
    using Function = DragFn;
    template <bool... kFlags>
    static constexpr Function Bind() noexcept {
      return &OnMouseDrag<kFlags...>;
    }
  };

  /// The members by layout byte & 3 and & 1.
  static const OverFn* const kMouseOverFns;
  static const DragFn* const kMouseDragFns;

  /// True when no sibling after object (in child order, oldest first) is inline.
  static bool IsLastInline(const Core::Object& object);

  /// The remembered pane; the null object when there is none or it died.
  static Core::Object& GetPane(Split& split);
  static void Remember(Split& split, Core::Object& pane);
  static void Forget(Split& split);
};

}  // namespace Vantor::GLX
