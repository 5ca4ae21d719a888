#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"

namespace Plexa {

/// The property under which a plug-in host's client answers its network (a
/// Nodal::Network*): the framework's instance does, the others leave it.
inline constexpr Vantor::Key32 kInstanceNetworkProperty{"Plexa::Instance::Network"};

/// Queues a copy of text on the network of every running framework
/// instance, in the order of the host list, for its editor to show: news
/// that concerns the whole process (a sound pack was installed, online
/// content could not be fetched). Main thread: the host list and the
/// networks' change signals belong to it.
void PostGlobalNotification(Vantor::WStringView text);

}  // namespace Plexa
