#include "framework/gui/library/AbstractBehaviour.h"

#include "framework/core/Address.h"
#include "framework/core/NullInstance.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"

namespace Vantor::GLX::Detail {

namespace {

/// The object a release can delete: object itself, or the ancestor an
/// embedded object lives in; the null object when there is none.
Core::Object& OwnerOf(Core::Object& object) noexcept {
  Core::Object* owner = &object;
  while (!IsNull(*owner) && !owner->IsOnHeap()) owner = &owner->GetParent();
  return *owner;
}

}  // namespace

AbstractBehaviour::AbstractBehaviour(Key32 key, GLX::Object& target) : mKey(key), mTarget(target) {
  Reference<Vantor::Object> filed(this);
  target.OnStoreObject(Address::Of<AbstractBehaviour>(key), filed);
  AbstractBehaviour* self = this;
  target.SetDelegate(key, [self](GLX::Object& source, Msg& msg) { return DeliverToBehaviour(*self, source, msg); });
}

AbstractBehaviour::~AbstractBehaviour() {
  GLX::Object& target = GetTarget();
  if (IsNull(target)) return;
  const Address address = Address::Of<AbstractBehaviour>(mKey);
  Vantor::Object* filed = nullptr;
  target.OnQueryObject(address, filed);
  // Another behaviour under the key has put its own delegate there.
  if (filed && filed != this) return;
  if (filed == this) {
    // Still filed only when a derived constructor threw: the entry goes
    // without its release, as the new expression frees the memory.
    Retain();
    target.OnRemoveObject(address);
  }
  target.ClearDelegate(mKey);
}

void AbstractBehaviour::Discard() {
  GLX::Object& target = GetTarget();
  Vantor::Object* filed = nullptr;
  target.OnQueryObject(Address::Of<AbstractBehaviour>(mKey), filed);
  // Only its own entry: a successor under the key stays.
  if (filed == this) target.OnRemoveObject(Address::Of<AbstractBehaviour>(mKey));
}

GLX::Object& AbstractBehaviour::GetTarget() const noexcept { return static_cast<GLX::Object&>(*mTarget); }

bool DeliverToBehaviour(AbstractBehaviour& behaviour, GLX::Object& source, Msg& msg) {
  // Both holds end after the call, also when it throws; the owner goes
  // first, so a target that dies with it still finds its behaviour alive.
  const Reference<AbstractBehaviour> heldBehaviour(behaviour);
  const Reference<Core::Object> heldOwner(OwnerOf(behaviour.GetTarget()));
  return behaviour.OnMessage(source, msg);
}

}  // namespace Vantor::GLX::Detail
