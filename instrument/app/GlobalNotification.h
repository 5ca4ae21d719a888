#pragma once

#include "framework/core/ArrayView.h"

namespace Plexa {

/// Queues text on the network of every running framework instance, in the
/// order of the host list, for its editor to show: news that concerns the
/// whole process (a sound pack was installed). Main thread.
void PostGlobalNotification(Vantor::WStringView text);

}  // namespace Plexa
