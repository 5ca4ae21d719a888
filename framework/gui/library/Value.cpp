#include "framework/gui/library/Value.h"

#include "framework/core/AutoNull.h"
#include "framework/gui/tree/NullInstances.h"

#include <algorithm>

namespace Vantor::GLX {

namespace {

// What a binding to an absent value reads: the defaults.
Vantor::Detail::AutoNullInPlace<kLibraryKey, Value> gNullValue(kNullRankRenderer);

/// max then min, in that order, so a reversed range ends at hi.
float Clamp(float x, float lo, float hi) noexcept { return std::min(std::max(x, lo), hi); }

/// 1 / width, or 0 for a range of zero width, whose positions would be NaN.
float Reciprocal(float width) noexcept { return width == 0 ? 0.0f : 1.0f / width; }

/// offset / width, or 0 for a range of zero width.
float Ratio(float offset, float width) noexcept { return width == 0 ? 0.0f : offset / width; }

}  // namespace

void Value::SetRange(float a, float b) noexcept {
  minimum = a;
  maximum = b;
  const float scale = Reciprocal(b - a);
  origin = b < a ? b : a;
  normalisedOrigin = (origin - a) * scale;
  normalisedValue = (value - a) * scale;
  const float clamped = Clamp(value, a, b);
  if (clamped == value) return;
  value = clamped;
  normalisedValue = Ratio(clamped - a, b - a);
}

void Value::SetOrigin(float x) noexcept {
  origin = Clamp(x, minimum, maximum);
  const float scale = Reciprocal(maximum - minimum);
  normalisedOrigin = (origin - minimum) * scale;
  normalisedValue = (value - minimum) * scale;
}

bool Value::Set(float x) noexcept {
  const float clamped = Clamp(x, minimum, maximum);
  if (clamped == value) return false;
  value = clamped;
  normalisedValue = Ratio(clamped - minimum, maximum - minimum);
  return true;
}

bool Value::SetNormalised(float n) noexcept {
  const float position = Clamp(n, 0, 1);
  const float at = (maximum - minimum) * position + minimum;
  if (at == value) return false;
  value = at;
  normalisedValue = position;
  return true;
}

}  // namespace Vantor::GLX

// Nothing refers to the null value by name; every program that links the
// library asks the linker for this symbol, which brings it in.
extern "C" {
extern const unsigned char kerf_glx_null_value;
const unsigned char kerf_glx_null_value = 1;
}
