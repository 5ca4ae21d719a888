/*
 * Defines the easing functions and the two parallel tables through which a style's curve name
 * selects one.
 */
#include "framework/gui/library/TransferFunctions.h"

#include "framework/core/Key.h"

namespace Vantor::GLX {

namespace {

float Linear(float x) { return x; }
float EaseInModerate(float x) { return x * x; }
float EaseIn(float x) { return (x * x) * x; }
float EaseOutModerate(float x) { return 1 - (1 - x) * (1 - x); }
float EaseOut(float x) { return 1 - ((1 - x) * (1 - x)) * (1 - x); }
// For x = 0.25, t is 0.0625 and d is -0.1875, so the result is 0.0625 / 0.625 = 0.1.
float EaseInOut(float x) {
  const float t = x * x;
  const float d = t - x;
  return t / ((d + d) + 1);
}

}  // namespace

const TransferFn kLinear = &Linear;
const TransferFn kEaseInModerate = &EaseInModerate;
const TransferFn kEaseIn = &EaseIn;
const TransferFn kEaseOutModerate = &EaseOutModerate;
const TransferFn kEaseOut = &EaseOut;
const TransferFn kEaseInOut = &EaseInOut;

// Same order as kTransferCurves; "ease-in" and "ease-out" pick the squared curves, not the cubic
// ones.
const TransferFn kTransferFns[4] = {&EaseInModerate, &Linear, &EaseOutModerate, &EaseInOut};
const unsigned int kTransferCurves[4] = {Key32("ease-in").GetValue(), Key32("linear").GetValue(),
                                         Key32("ease-out").GetValue(), Key32("ease-in-out").GetValue()};

}  // namespace Vantor::GLX
