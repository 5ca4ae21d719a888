#pragma once

#include "framework/core/Array.h"
#include "framework/gui/library/Grid.h"

// The bar-and-beat labels of a time grid whose unit is a beat of n ticks per
// bar (n / 4 ticks a beat, at least one): a position reads "P:Q", bar P
// counted from 1 and beat Q from 1 to 4 within it.
//
//   unit U = max(n, 4) / 4                    (integer division)
//   a = trunc(x) / U                          (both truncating toward zero)
//   P = a / 4 + 1                             (truncating)
//   Q = (a mod 4, plus 4 when negative) + 1   (so always 1..4)
//
// With n = 384 (U = 96): 0 -> "1:1", 96 -> "1:2", 384 -> "2:1", 1000 -> "3:3",
// -100 -> "1:4".

namespace PlexaVM {

/// The grid unit U of n ticks a bar: at least 1, also for n below 4.
int DisplayTimeUnit(int ticks) noexcept;

/// The label of position x on a grid of unit: "P:Q". A position beyond the
/// 32-bit integers counts as the nearest of them, a NaN as 0; unit is
/// taken as at least 1.
Vantor::WString DisplayTimeLabel(float x, int unit);

/// The body of the script function "DisplayTime" (grid, n): the grid's
/// unit becomes DisplayTimeUnit(n), labelled by DisplayTimeLabel.
void DisplayTime(Vantor::GLX::Grid& grid, int ticks);

}  // namespace PlexaVM
