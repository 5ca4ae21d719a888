#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/StockAnimations.h"
#include "framework/gui/library/WeakObject.h"

namespace Vantor::GLX {

namespace {

/// Toggles a state every period. The countdown carries a tick's overshoot,
/// so the rhythm does not drift; a restart keeps countdown and phase.
class StateFlash final : public Animation {
 public:
  StateFlash(GLX::Object& object, Key32 state, float period) noexcept
      : mObject(object), mState(state), mPeriod(period), mCountdown(period) {}
  ~StateFlash() override { Clear(); }

  void OnBegin() override {
    if (GLX::Object* object = mObject.Get()) object->SetState(mState, 0);
  }
  bool OnClock(float seconds) override {
    mCountdown -= seconds;
    if (mCountdown >= 0) return true;
    mCountdown += mPeriod;
    mPhase ^= 1u;
    if (GLX::Object* object = mObject.Get()) {
      if (mPhase)
        object->SetState(mState, 0);
      else
        object->ClearState(mState);
    }
    return true;
  }
  void OnSkip() override { Clear(); }

 private:
  /// At once: no style transition outlives the flash.
  void Clear() const {
    const AnimationScope still(false);
    if (GLX::Object* object = mObject.Get()) object->ClearState(mState);
  }

  Detail::WeakObject mObject;
  Key32 mState;
  float mPeriod;
  float mCountdown;
  unsigned char mPhase = 1;
};

}  // namespace

Animation& CreateFlash(GLX::Object& object, Key32 state, float period) {
  return *new (Vantor::Heap{}) StateFlash(object, state, period);
}

}  // namespace Vantor::GLX
