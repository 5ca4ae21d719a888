#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"

namespace Plexa::Nimbus {

/// The running product as a client of the record store: the key of its
/// engine class's name, or of the framework's name in framework-host mode.
/// Repositories list the clients they are relevant to by these keys.
Vantor::Key32 GetClient();

namespace Detail {

/// The client key of a name: h = h * 33 + c over its 32-bit characters
/// from 5381, so the empty name gives 5381.
Vantor::Key32 MakeClientKey(Vantor::WStringView name);

}  // namespace Detail

}  // namespace Plexa::Nimbus
