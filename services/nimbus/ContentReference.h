#pragma once

namespace Plexa::Nimbus {

/// Makes engine modules fetch the content their content-reference
/// documents name from the online databases of the record store, while it
/// is awake. RegisterModuleMetaData calls it.
void RegisterContentReference();

}  // namespace Plexa::Nimbus
