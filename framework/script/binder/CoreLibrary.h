#pragma once

#include "framework/script/TBindings.h"
#include "framework/script/binder/Tuple.h"
#include "framework/system/DebugNamespace.h"

namespace Vantor::VM {

/// Where scripts' "Print" and "PrintType" lines go: "VM/Script".
extern Debug::Namespace log_client;

/// Fills the environment with the core script library: the built-ins, the
/// constants, "SetFiltered", printing, the string and conversion functions
/// and "Dump". Binding again changes no function.
void BindCore(TBindings& environment);

namespace Detail {

/// The instantiator of "SetFiltered": a store of a 1-, 4- or 8-byte value
/// that answers 1 when it changed the value.
void InstantiateSetFiltered(TBindings& environment, Key32 nameSpace, CStringView name,
                            TBindings::ArgumentList templateArguments, TBindings::ArgumentList argumentTypes);

}  // namespace Detail
}  // namespace Vantor::VM
