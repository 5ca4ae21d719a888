#pragma once

#include "framework/core/Key.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Value.h"

#include <utility>

namespace Vantor::GLX {

namespace MsgID {
/// From a knob that was double-clicked; unhandled, the knob resets.
inline constexpr Key32 kDoubleClick{"DoubleClick"};
}  // namespace MsgID

/// A knob: a bounded value the user drags along one axis (SetFlow bit 0: 0
/// horizontal, 1 vertical; right and up increase it). Its Value sits in its
/// own bag under (Value type, the key given at construction), where the knob
/// layer and other code find it. Each drag and each reset is reported as one
/// value transaction with index 0; SetValue and SetRange, the application's
/// setters, report nothing. Holding Shift drags 30 times finer and without
/// snapping. A double click and a secondary click go to the enclosing
/// objects first (DoubleClick from the knob, a copy of the MouseDown from
/// its parent); unhandled, they reset the value to its default.
/// Main thread only; one knob drag at a time.
class Poti : public Object {
  VANTOR_OBJECT_CLASS(Poti, Object, "GLX::Poti")
 public:
  /// The style keys (bool, float); other value types are ignored.
  static constexpr Key32 kSetCircular{0x021236C6u};
  static constexpr Key32 kSetSensitivity{0x6E2AD23Cu};
  /// How much finer a drag with Shift held moves.
  static constexpr float kFineFactor = 30;

  // The drag in progress, shared by every knob.

  /// The running value, unsnapped, so slow drags still cross snap points.
  static float st_value;
  /// The drag offset along the axis at the previous drag message.
  static float st_dragz;
  /// Whether the last drag step was fine.
  static bool st_fine;
  /// Window y grows downwards: the vertical axis counts up as positive.
  static constexpr float st_direction[2] = {-1.0f, +1.0f};

  explicit Poti(Key32 valueKey);
  /// Closes a transaction a drag left open.
  ~Poti() override;

  /// A hit area of the circle inscribed in the width instead of the box.
  void SetCircular(bool circular) noexcept { mCircular = circular; }
  bool IsCircular() const noexcept { return mCircular; }
  /// The drag distance, in window units, that crosses the whole range.
  void SetSensitivity(float sensitivity) noexcept { mSensitivity = sensitivity; }
  float GetSensitivity() const noexcept { return mSensitivity; }
  void SetDefault(float value) noexcept { mDefault = value; }
  float GetDefault() const noexcept { return mDefault; }
  float GetStep() const noexcept { return mStep; }

  /// Always stores step (0: no snapping). A new range (compared bit for bit)
  /// clamps the value into it silently, puts the origin at 0 pulled into
  /// the range, and answers true.
  bool SetRange(float minimum, float maximum, float step);
  std::pair<float, float> GetRange() const noexcept { return {mValue.minimum, mValue.maximum}; }
  /// Sets the default (clamped into the range) as one complete transaction;
  /// nothing when the value is there already.
  void Reset();
  /// The value clamped into the range, without a transaction; true when it changed.
  bool SetValue(float value);
  float GetValue() const noexcept { return mValue.value; }
  const Value& GetBoundValue() const noexcept { return mValue; }

  /// Circular: 0 outside the inscribed circle; else the mouse mode's answer.
  Core::Return OnMouseOver(Core::MouseOver reason, unsigned char buttons) override;
  /// Takes only its own mouse messages: presses, drags with a delta, releases.
  bool OnMessage(Object& source, Msg& msg) override;
  /// The two style keys, then what every object answers.
  Vantor::Object& operator()(Key32 key, Vantor::Object& value) override;

 private:
  bool OnMouseDown(Msg& msg);
  void BeginDrag();
  void Drag(const Point& delta);
  /// Stores target, reports it as a perform and asks for a new align.
  void Change(float target);

  bool mCircular = false;
  float mSensitivity = 128;
  float mStep = 0;
  float mDefault = 0;
  Value mValue;
  Key32 mValueKey;
};

}  // namespace Vantor::GLX
