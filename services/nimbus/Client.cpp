#include "services/nimbus/Client.h"

#include "instrument/engine/Callback.h"
#include "instrument/engine/Class.h"

namespace Plexa::Nimbus {

Vantor::Key32 GetClient() {
  if (kIsPlexa) return Vantor::Key32(kPlexa);
  const Engine::Class* const product = kClass;
  return product ? Vantor::Key32(product->GetName()) : Vantor::Key32();
}

}  // namespace Plexa::Nimbus
