#include "services/nimbus/Client.h"

#include "instrument/engine/Callback.h"
#include "instrument/engine/Class.h"

namespace Plexa::Nimbus {

Vantor::Key32 GetClient() {
  if (kIsPlexa) return Detail::MakeClientKey(kPlexa);
  const Engine::Class* const product = kClass;
  return Detail::MakeClientKey(product ? product->GetName() : Vantor::WStringView());
}

Vantor::Key32 Detail::MakeClientKey(Vantor::WStringView name) { return Vantor::Key32(name); }

}  // namespace Plexa::Nimbus
