/*
 * Settles ownership by address: a sample matches only if it is the shared null instance.
 */
#include "product/engine/CreateMap.h"

#include "framework/core/NullInstance.h"
#include "product/engine/EngineImpl.h"

namespace Kerf {

bool NullMap::CheckOwnership(const DSP::Sample* sample) const {
  return sample == Vantor::Detail::NullInstance<DSP::Sample>::instance;
}

}  // namespace Kerf
