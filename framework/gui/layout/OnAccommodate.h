#pragma once

#include "framework/gui/library/LayoutData.h"
#include "framework/gui/tree/Object.h"

// The measure family: one routine per layout byte, reached only through its
// table (kAccommodateTable), which this group installs in the GUI library's
// slot when the program starts (LayoutTables.cpp).

namespace Vantor::GLX::Detail {

/// The flex weight an inline child adds to its parent's flex_sum, by its
/// first orientation: only fit stretches.
inline constexpr float kOrientationToFlex[4] = {0.0f, 0.0f, 0.0f, 1.0f};

/// Measures node into its layout record: the record's measured_size,
/// flow_sum, flex_sum and reflow. Flag k is bit k of the layout index.
template <bool... kFlags>
void OnAccommodate(Core::Object& node, Vantor::Object& layoutData);

struct OnAccommodateBinder {
  using Function = Core::Object::LayoutFn;
  template <bool... kFlags>
  static constexpr Function Bind() noexcept {
    return &OnAccommodate<kFlags...>;
  }
};

inline constexpr unsigned int kAccommodateFlagCount = 8;

/// The 256 measure routines, by layout index.
extern const Core::Object::LayoutFn* const kAccommodateTable;

}  // namespace Vantor::GLX::Detail
