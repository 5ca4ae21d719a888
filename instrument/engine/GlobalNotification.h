#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"

namespace Plexa {

/// The property under which a plug-in host's client answers its network (a
/// Nodal::Network*): the framework's instance does, the others leave it.
inline constexpr Vantor::Key32 kInstanceNetworkProperty{"Plexa::Instance::Network"};
/// The property under which it answers its engine module (a Nodal::Module*),
/// for the content client that hands open documents their new metadata.
inline constexpr Vantor::Key32 kInstanceModuleProperty{"Plexa::Instance::Module"};

/// Queues a copy of text on the network of every running framework
/// instance, in the order of the host list, for its editor to show: news
/// that concerns the whole process (a sound pack was installed, online
/// content could not be fetched). The host list and the networks' change
/// signals belong to the main thread: there the texts workers left go
/// first, then text; on any other thread text waits for the main thread's
/// next DeliverGlobalNotifications or post.
void PostGlobalNotification(Vantor::WStringView text);

/// Posts, oldest first, the texts workers left, and hands the shell library
/// what workers' loaders bound (SampleLoaders.h). Main thread; code that
/// ends a worker calls it when the worker's result arrives.
void DeliverGlobalNotifications();

/// Logs the usage event name on the engine module of every running
/// framework instance (Module::LogAnalyticsEvent). Main thread.
void LogAnalyticsEvent(Vantor::CStringView name);

}  // namespace Plexa
