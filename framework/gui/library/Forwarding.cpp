#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"

namespace Vantor::GLX::Detail {

namespace {

using Weak = Vantor::Detail::WeakReference<Core::Object>;

bool IsNull(const Core::Object* object) noexcept { return object == Vantor::Detail::NullInstance<Core::Object>::instance; }

/// Marks an object that a message of one id is being forwarded into.
class Flag final : public Vantor::Object {};

using FlagSetter = Data::Detail::Setter<Flag>;

/// Forwards messages of id from the object it is set on, from, to target,
/// then up target's ancestors, one send per level, until one takes the copy
/// or the walk comes back to from. A message that came up through target
/// is not forwarded.
class Forwarding {
 public:
  Forwarding(Object& from, Object& target, Key32 id) : mFrom(from), mTarget(target), mID(id) {}

  bool operator()(Object& source, Msg& msg) const {
    if (msg.GetID() != mID || IsNull(mTarget.Get()) || IsNull(mFrom.Get())) return false;
    if (PassedTarget(source)) return false;
    const Reference<Msg> copy = msg.Clone();
    for (Weak at(mTarget); !IsNull(at.Get()); at = &at->GetParent()) {
      // from had the message already, and its ancestors get it as it bubbles
      // on: walking into them would hand each the message twice.
      if (at.Get() == mFrom.Get()) return false;
      Object& target = static_cast<Object&>(*at);
      // Already forwarding this id through target: a cycle, which ends here.
      if (FlagSetter::Get(target, mID)) return false;
      if (SendMarked(target, *copy)) return true;
    }
    return false;
  }

 private:
  /// A message from target or from inside it was offered to target as it
  /// bubbled up; forwarded, target would have it twice.
  bool PassedTarget(const Core::Object& source) const {
    for (const Core::Object* at = &source; !IsNull(at); at = &at->GetParent())
      if (at == mTarget.Get()) return true;
    return false;
  }

  bool SendMarked(Object& target, Msg& copy) const {
    const Weak held(target);
    const Reference<Flag> flag(new (Vantor::Heap{}) Flag());
    FlagSetter::Set(target, mID, *flag);
    const bool taken = static_cast<Object&>(*mFrom).Send(copy, target);
    if (!IsNull(held.Get())) target.OnRemoveObject(FlagSetter::AddressOf(mID));
    return taken;
  }

  Weak mFrom;
  Weak mTarget;
  Key32 mID;
};

}  // namespace

Object::Delegate CreateForwarding(Object& from, Object& target, Key32 id) { return Forwarding(from, target, id); }

bool EmitAbove(Object& source, Core::Object& skipped, Msg& msg) {
  const Reference<Msg> copy = msg.Clone();
  const Weak sender(&source);
  for (Weak at(&skipped.GetParent()); !IsNull(at.Get()) && !IsNull(sender.Get()); at = &at->GetParent())
    if (static_cast<Object&>(*sender).Send(*copy, static_cast<Object&>(*at))) return true;
  return false;
}

}  // namespace Vantor::GLX::Detail
