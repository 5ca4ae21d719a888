#pragma once

#include "audio/network/DocumentModule.h"
#include "audio/network/ParamComponent.h"
#include "framework/core/Array.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Tuple.h"

namespace Plexa {

/// Where a module keeps the display names of its parameter sets: a
/// Vantor::Data::Dynamic of script texts (Vantor::VM::String), each under the
/// key of its parameter component. Modules may build it when asked
/// (OnQueryObject of this address).
inline constexpr Vantor::Key32 kParameterSetNamesKey{0x320F9486u};

/// A parameter component of a module with its display name.
using ParameterSet = Vantor::Tuple<Vantor::Reference<Nodal::Param::Component>, Vantor::WString>;

/// The module's parameter components in component-list order, each with
/// its stored name, or else a number: the unnamed ones are "01", "02", ...
/// in order (the last two digits). Main thread.
Vantor::Array<ParameterSet> GetParameterSets(Nodal::Module& module);

}  // namespace Plexa
