#pragma once

#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/core/WeakReference.h"

namespace Vantor::GLX {

class Msg;
class Object;

namespace Core {
class Object;
}

namespace Detail {

/// Base of the interactions that attach to any object without subclassing it
/// (text editing, popups). Construction files the behaviour in its target's
/// bag under (AbstractBehaviour, key), releasing one filed there before, and
/// installs a delegate under the same key that hands the target's messages
/// to OnMessage, after the target's own OnMessage and id handler and in key
/// order among its delegates. The bag holds the only long-lived reference,
/// so the behaviour dies with its target, on Discard, or when another takes
/// its key. The keyed hook of the target asks its behaviours in turn.
/// Create behaviours with `new (Heap{})`. Main thread only.
class AbstractBehaviour : public Vantor::Object {
  VANTOR_OBJECT_CLASS(AbstractBehaviour, Vantor::Object, "GLX::Detail::AbstractBehaviour")
 public:
  AbstractBehaviour(Key32 key, GLX::Object& target);
  /// Removes its delegate from a living target, unless another behaviour
  /// took the key since: that one's delegate stays.
  ~AbstractBehaviour() override;

  /// A message that reached the target; true when the behaviour took it,
  /// which ends its bubbling.
  virtual bool OnMessage(GLX::Object& source, Msg& msg) = 0;

  /// Takes the behaviour out of its target's bag. A holder elsewhere keeps
  /// it, and its delegate, working until it lets go.
  void Discard();

  Key32 GetKey() const noexcept { return mKey; }
  /// The target, or the null object once it died.
  GLX::Object& GetTarget() const noexcept;

 private:
  Key32 mKey;
  Vantor::Detail::WeakReference<Core::Object> mTarget;
};

/// Hands a message to behaviour's OnMessage while the behaviour and the
/// target's nearest ancestor of its own allocation (the target itself, or
/// the owner an embedded target lives in) are retained: handling may close
/// the target or discard the behaviour.
bool DeliverToBehaviour(AbstractBehaviour& behaviour, GLX::Object& source, Msg& msg);

}  // namespace Detail

}  // namespace Vantor::GLX
