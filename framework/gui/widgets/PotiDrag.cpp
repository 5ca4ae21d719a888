#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/TransactionState.h"
#include "framework/gui/widgets/Poti.h"
#include "framework/system/Services.h"

#include <cmath>

// A knob's own mouse messages:
//
//   message                  effect
//   -----------------------  ------------------------------------------------------------
//   MouseDown, rmb           no capture; a copy emitted from the parent; unhandled: reset
//   MouseDown, dbl           no capture; DoubleClick from the knob; unhandled: reset
//   MouseDown                drag state from the value; capture with a relative pointer
//   MouseDrag with delta     running value moved by the step since the last message;
//                            the value, snapped after the first message, as a perform
//   MouseUp                  the transaction ends
//
// The running value is clamped at every step, so dragging past an end and
// back turns at once.

namespace Vantor::GLX {

namespace {

using Weak = Vantor::Detail::WeakReference<Core::Object>;

/// The value modulo the step at the press: snapped values keep that phase.
float g_poti_offset = 0;

/// max then min, as Value clamps.
float Clamp(float x, float lo, float hi) noexcept { return std::fmin(std::fmax(x, lo), hi); }

bool Handled(const Object& taker) noexcept { return !IsNull(taker); }

bool IsFine() { return (System::GetModifierKeys() & System::kModifierShift) != 0; }

}  // namespace

float Poti::st_value = 0;
float Poti::st_dragz = 0;
bool Poti::st_fine = false;

bool Poti::OnMessage(Object& source, Msg& msg) {
  if (&source != this) return false;
  const Key32 id = msg.GetID();
  if (id == MsgID::kMouseDown) return OnMouseDown(msg);
  if (id == MsgID::kMouseUp) {
    Detail::EndTransaction(*this, false);
    return true;
  }
  if (id != MsgID::kMouseDrag) return false;
  const Point* delta = IsDrag(msg);
  if (!delta) return false;
  Drag(*delta);
  return true;
}

bool Poti::OnMouseDown(Msg& msg) {
  const unsigned char click = IsClick(msg);
  if ((click & 6u) == 0) {
    BeginDrag();
    EnableCapture(msg, true, true);
    return true;
  }
  EnableCapture(msg, false, false);
  const Weak alive(this);
  bool taken = false;
  if ((click & 2u) != 0) {
    // An enclosing control may answer a secondary click, with a context menu say.
    const Reference<Msg> copy = msg.Clone();
    taken = Handled(static_cast<Object&>(GetParent()).Emit(*copy));
  } else {
    taken = Event::Emit(*this, MsgID::kDoubleClick, Data::Dynamic());
  }
  if (!taken && &*alive == this) Reset();
  return true;
}

void Poti::BeginDrag() {
  const float value = mValue.value;
  st_value = value;
  g_poti_offset = 0;
  if (mStep != 0) {
    g_poti_offset = value - std::floor(value / mStep) * mStep;
    if (g_poti_offset < 0) g_poti_offset += mStep;
  }
  st_dragz = 0;
}

void Poti::Drag(const Point& delta) {
  const bool fine = IsFine();
  st_fine = fine;
  const float sensitivity = fine ? mSensitivity * kFineFactor : mSensitivity;
  const unsigned int axis = GetLayoutData().layout_flags & 1u;
  const float along = axis ? delta.y : delta.x;
  const float minimum = mValue.minimum, maximum = mValue.maximum;
  const float moved = (maximum - minimum) * st_direction[axis] * (st_dragz - along) / sensitivity;
  // A sensitivity of 0 makes a step without movement 0 / 0: it moves nothing.
  if (!std::isnan(moved)) st_value = Clamp(st_value + moved, minimum, maximum);
  // The first message of a gesture is never snapped.
  const bool snap = mStep != 0 && !fine && st_dragz != 0;
  const float target = snap ? std::nearbyint(st_value / mStep) * mStep + g_poti_offset : st_value;
  st_dragz = along;
  Change(Clamp(target, minimum, maximum));
}

void Poti::Change(float target) {
  if (!mValue.Set(target)) return;
  const Weak alive(this);
  Detail::PerformTransaction(*this, 0);
  if (&*alive == this) Realign();
}

}  // namespace Vantor::GLX
