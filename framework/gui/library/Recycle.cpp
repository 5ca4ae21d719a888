#include "framework/gui/library/Recycle.h"

namespace Vantor::GLX::Detail {

namespace {

std::uint64_t IdentityOf(const Object& object) noexcept { return object.GetID().GetValue(); }

Reference<Object> TakeAt(ObjectPool& pool, unsigned int position) {
  Reference<Object> taken(std::move(pool[position]));
  pool.Remove(position);
  return taken;
}

}  // namespace

ObjectPool Extract(Object& parent) {
  ObjectPool children;
  while (Core::Object* child = parent.GetLast()) {
    children.Append(Reference<Object>(static_cast<Object&>(*child)));
    child->Detach();
  }
  return children;
}

Reference<Object> Recycle(ObjectPool& pool) {
  if (pool.Empty()) return Reference<Object>();
  return TakeAt(pool, 0);
}

Reference<Object> Recycle(const FnOfType<Object*(std::uint64_t id)>& create, ObjectPool& pool,
                          const std::uint64_t& id) {
  for (unsigned int i = 0; i < pool.GetSize(); ++i)
    if (IdentityOf(*pool[i]) == id) return TakeAt(pool, i);
  Reference<Object> made(*create(id));
  made->SetID(Key32(static_cast<std::uint32_t>(id)));
  return made;
}

}  // namespace Vantor::GLX::Detail
