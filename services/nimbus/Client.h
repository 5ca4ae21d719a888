#pragma once

#include "framework/core/Key.h"

namespace Plexa::Nimbus {

/// The running product as a client of the record store: the key of its
/// engine class's name, or of the framework's name in framework-host mode.
/// Repositories list the clients they are relevant to by these keys.
Vantor::Key32 GetClient();

}  // namespace Plexa::Nimbus
