#include "framework/gui/style/CachedBitmap.h"

#include "framework/core/Address.h"

namespace Vantor::GLX::Detail {

unsigned int CachedBitmap::st_live = 0;

CachedBitmap& CachedBitmap::Aquire(GLX::Object& object, Key32 key) {
  const Address address = Address::Of<CachedBitmap>(key);
  Vantor::Object* stored = nullptr;
  object.OnQueryObject(address, stored);
  if (stored && stored->IsA<CachedBitmap>()) return static_cast<CachedBitmap&>(*stored);
  CachedBitmap& made = *new (Heap{}) CachedBitmap();
  // The bag takes this reference; what comes back is what it held before.
  Reference<Vantor::Object> exchanged(made);
  object.OnStoreObject(address, exchanged);
  return made;
}

}  // namespace Vantor::GLX::Detail
