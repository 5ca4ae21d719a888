#pragma once

// The easing curves of animations and style transitions, in single
// precision. A style names one of four by its key (kTransferCurves), which
// picks the function at the same index of kTransferFns.

namespace Vantor::GLX {

using TransferFn = float (*)(float);

extern const TransferFn kLinear;
extern const TransferFn kEaseInModerate;
extern const TransferFn kEaseIn;
extern const TransferFn kEaseOutModerate;
extern const TransferFn kEaseOut;
/// x² / (2x² - 2x + 1): fixes 0, 0.5 and 1.
extern const TransferFn kEaseInOut;

/// "ease-in", "linear", "ease-out", "ease-in-out".
extern const TransferFn kTransferFns[4];
extern const unsigned int kTransferCurves[4];

}  // namespace Vantor::GLX
