#pragma once

#include "framework/core/Key.h"
#include "framework/core/Object.h"

namespace Vantor::GLX {

class Object;

/// Everything that moves: begun once, clocked once a frame with the elapsed
/// seconds while it answers true, and skippable to its end state. The player
/// calls the process step, a direct pointer to the member that runs next:
/// Begin until the first step, then OnClock (or Skip<true> when animations
/// were off at the start), then Skip<false> once skipped. Main thread only.
class Animation : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Animation, Vantor::Object, "GLX::Animation")
 public:
  using Step = bool (Animation::*)(float seconds);

  /// The step a start arms, by AnimationScope::st_enabled: skip, or clock.
  static const Step kOnProcess[2];

  /// Hands this animation to the global player, once however often it is
  /// played, and restarts it.
  void Play();
  /// The animations left after the player's last tick.
  static unsigned int GetNumActive() noexcept;

  /// Calls the process step.
  bool Process(float seconds) { return (this->*mStep)(seconds); }
  /// The first step: arms the step by the animation switch, begins, and runs
  /// the armed step with seconds.
  bool Begin(float seconds);
  /// Restarts now; with animations off this skips at once.
  void Reset();
  /// The step of a skipped animation: skips once (kFirst), then does nothing.
  template <bool kFirst>
  bool Skip(float seconds);

  virtual void OnBegin() {}
  /// True while running.
  virtual bool OnClock(float seconds) = 0;
  /// Puts the target into its end state.
  virtual void OnSkip() = 0;
  // Object-flavoured hooks, for animations that serve several objects.
  virtual void OnBegin(GLX::Object&) {}
  virtual bool OnClock(GLX::Object&, float) { return false; }
  virtual void OnSkip(GLX::Object&) {}

 protected:
  Animation() noexcept = default;

 private:
  Step mStep = &Animation::Begin;
};

extern template bool Animation::Skip<true>(float);
extern template bool Animation::Skip<false>(float);

/// Stores animation on object under key (replacing and letting go the one
/// there) and plays it; the object keeps it alive.
void Play(GLX::Object& object, Key32 key, Animation& animation);
/// Removes the animation stored on object under key. Nothing is skipped: the
/// player drops it at its next tick and the target keeps its state.
void Stop(GLX::Object& object, Key32 key);

}  // namespace Vantor::GLX
