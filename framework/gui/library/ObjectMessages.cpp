#include "framework/core/Address.h"
#include "framework/core/NullInstance.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"

namespace Vantor::GLX {

namespace {

using Weak = Vantor::Detail::WeakReference<Core::Object>;

enum class Offered { kPassed, kTaken, kDestroyed };

bool IsNull(const Core::Object* object) noexcept { return object == Vantor::Detail::NullInstance<Core::Object>::instance; }

Object& ObjectOfWeak(const Weak& reference) noexcept { return static_cast<Object&>(*reference); }

// Each handler may destroy the object it runs on; the walk then stops
// rather than read the dead object's bag.
Offered Offer(const Weak& source, const Weak& current, Msg& msg) {
  Object& at = ObjectOfWeak(current);
  if (at.OnMessage(ObjectOfWeak(source), msg)) return Offered::kTaken;
  if (IsNull(current.Get())) return Offered::kDestroyed;
  Vantor::Object* found = nullptr;
  at.OnQueryObject(Address::Of<Object::Handler>(msg.GetID()), found);
  if (found && found->IsA<Object::Handler>()) {
    // Held, so a handler that removes itself finishes its call.
    Reference<Object::Handler> handler(static_cast<Object::Handler*>(found));
    if (handler->GetValue()(ObjectOfWeak(source), msg)) return Offered::kTaken;
    if (IsNull(current.Get())) return Offered::kDestroyed;
  }
  found = nullptr;
  at.OnQueryObject(Address::Of<Object::Delegates>(Key32()), found);
  if (!found || !found->IsA<Object::Delegates>()) return Offered::kPassed;
  Reference<Object::Delegates> delegates(static_cast<Object::Delegates*>(found));
  for (unsigned int i = 0; i < delegates->GetValue().GetSize(); ++i) {
    // A copy: a delegate that adds or removes delegates may move the others.
    const Object::Delegate delegate = delegates->GetValue()[i].value;
    if (delegate(ObjectOfWeak(source), msg)) return Offered::kTaken;
    if (IsNull(current.Get())) return Offered::kDestroyed;
  }
  return Offered::kPassed;
}

}  // namespace

Object& Object::Emit(Msg& msg) {
  Msg::Listing listing(msg);
  const Weak source(this);
  Weak current(this);
  if (IsNull(this)) return *this;
  for (;;) {
    switch (Offer(source, current, msg)) {
      case Offered::kTaken:
        return ObjectOfWeak(current);
      case Offered::kDestroyed:
        return *Vantor::Detail::NullInstance<Object>::instance;
      case Offered::kPassed:
        break;
    }
    Object& parent = static_cast<Object&>(ObjectOfWeak(current).GetParent());
    current = &parent;
    if (IsNull(source.Get())) return parent;
  }
}

bool Object::Send(Msg& msg, Object& target) {
  Msg::Listing listing(msg);
  const Weak source(this);
  const Weak current(target);
  return Offer(source, current, msg) != Offered::kPassed;
}

void Object::SetHandler(Key32 id, const Delegate& handler) {
  Reference<Vantor::Object> box(new (Vantor::Heap{}) Handler(handler));
  OnStoreObject(Address::Of<Handler>(id), box);
}

void Object::ClearHandler(Key32 id) { OnRemoveObject(Address::Of<Handler>(id)); }

}  // namespace Vantor::GLX
