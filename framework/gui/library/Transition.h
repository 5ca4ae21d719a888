#pragma once

#include "framework/core/Reference.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/Animation.h"
#include "framework/gui/library/CStyleTransitionImpl.h"
#include "framework/gui/library/TransferFunctions.h"

namespace Vantor::GLX {

class Object;
class Style;
namespace Core {
class Object;
}

namespace Detail {

/// The morph of an object from one state style to another: begun, it gives
/// the object a carrier style whose compiled form is the morph; each tick
/// blends the two ends into the morph and marks the object; at the end the
/// object gets the target style. Stored on the object under kKey, so a later
/// change replaces it; a replaced one applies nothing when it ends.
class Transition final : public Animation {
  VANTOR_OBJECT_CLASS(Transition, Animation, "Transition")
 public:
  using RefreshFn = void (*)(GLX::Object& object);
  using ApplyFn = void (*)(GLX::Object& object, Style& style);

  static constexpr Key32 kKey{0x96486F70u};
  static_assert(kKey == Key32("transition"));

  /// Morphs object from from to to over duration seconds, superseding the
  /// transition it runs (a reversal continues from the picture shown).
  static void Start(GLX::Object& object, Style& from, Style& to, float duration);
  /// The curve "transition-curve" names; ease-out for any other or none.
  static TransferFn CurveOf(Style& style);
  /// The position a reversal starts at, given the eased progress of the
  /// transition it replaces and its own curve.
  static float ReversedPosition(float progress, TransferFn curve) noexcept;
  /// The apply step of a superseded transition.
  static void Nothing(GLX::Object& object, Style& style);

  Transition(GLX::Object& object, Style& target, float duration, TransferFn transfer);
  ~Transition() override;

  void OnBegin() override;
  bool OnClock(float seconds) override;
  void OnSkip() override;

  CStyleTransitionImpl& GetMorph() const noexcept { return *mMorph; }
  Style& GetTransitionStyle() const noexcept { return *mTransitionStyle; }
  float GetPosition() const noexcept { return mPosition; }
  TransferFn GetTransfer() const noexcept { return mTransfer; }
  ApplyFn GetApply() const noexcept { return mApply; }

 private:
  /// The object, or null once it died.
  GLX::Object* GetObject() const noexcept;
  void Finish();

  Vantor::Detail::WeakReference<Core::Object> mObject;
  RefreshFn mRefresh;
  ApplyFn mApply;
  Reference<Style> mTarget;
  Reference<Style> mTransitionStyle;
  Reference<CStyleTransitionImpl> mMorph;
  Key32 mTargetID;
  TransferFn mTransfer;
  float mRate;
  float mPosition = 0;
};

}  // namespace Detail

}  // namespace Vantor::GLX
