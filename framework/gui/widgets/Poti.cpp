#include "framework/gui/widgets/Poti.h"

#include "framework/core/Address.h"
#include "framework/core/Dynamic.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/TransactionState.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace Vantor::GLX {

namespace {

bool SameBits(float a, float b) noexcept { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

}  // namespace

Poti::Poti(Key32 valueKey) : mValueKey(valueKey) {
  // The bag's hold never frees the value: it is a member, not on the heap.
  Data::Detail::Setter<Value>::Set(*this, mValueKey, mValue);
  SetFlow(1);
  SetMouseCursor(System::kMouseCursorPointer);
}

Poti::~Poti() {
  Detail::EndTransaction(*this, false);
  // Out of the bag before the member dies, or clearing the bag would release it dead.
  OnRemoveObject(Address::Of<Value>(mValueKey));
}

bool Poti::SetRange(float minimum, float maximum, float step) {
  mStep = step;
  if (SameBits(minimum, mValue.minimum) && SameBits(maximum, mValue.maximum)) return false;
  mValue.SetRange(minimum, maximum);
  mValue.SetOrigin(0);
  Realign();
  return true;
}

bool Poti::SetValue(float value) {
  if (!mValue.Set(value)) return false;
  Realign();
  return true;
}

void Poti::Reset() {
  const Vantor::Detail::WeakReference<Core::Object> alive(this);
  if (!mValue.Set(mDefault)) return;
  Detail::PerformTransaction(*this, 0);
  // A handler may have let the knob go.
  if (&*alive != this) return;
  Detail::EndTransaction(*this, false);
  if (&*alive != this) return;
  Realign();
}

Core::Return Poti::OnMouseOver(Core::MouseOver reason, unsigned char buttons) {
  if (mCircular) {
    const Size& size = GetSize();
    if (!Detail::InsideCircle({0, 0, size.width, size.height}, GetMousePosition(*this))) return Core::kReturnChildren;
  }
  return Object::OnMouseOver(reason, buttons);
}

Vantor::Object& Poti::operator()(Key32 key, Vantor::Object& value) {
  if (key == kSetCircular && value.IsA<ObjectOf<bool>>()) {
    mCircular = static_cast<ObjectOf<bool>&>(value).GetValue();
    return *this;
  }
  if (key == kSetSensitivity && value.IsA<ObjectOf<float>>()) {
    // From a style sheet: below one unit a twitch would cross the range.
    mSensitivity = std::max(static_cast<ObjectOf<float>&>(value).GetValue(), 1.0f);
    return *this;
  }
  return Object::operator()(key, value);
}

}  // namespace Vantor::GLX
