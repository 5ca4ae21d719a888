/*
 * Reaches every audio plug-in instance in the host list by asking its client for a network or an
 * engine module through a property. Texts from worker threads wait in a locked queue, which the
 * main thread empties when it next posts or delivers. Usage events have no such queue and go
 * straight to the modules.
 */
#include "instrument/engine/GlobalNotification.h"

#include "audio/network/DocumentNetwork.h"
#include "framework/core/Address.h"
#include "framework/core/Array.h"
#include "framework/core/Constants.h"
#include "framework/system/AudioPlugin.h"
#include "instrument/engine/Module.h"
#include "instrument/engine/SampleLoaders.h"

#include <mutex>

namespace Plexa {

namespace {

/// Texts posted by workers, for the main thread.
std::mutex gWaitingLock;
Vantor::Array<Vantor::WString> gWaiting;

void PostToInstances(Vantor::WStringView text) {
  for (Vantor::System::Instance& host : Vantor::System::Instance::GetList()) {
    if (!host.IsA<Vantor::System::AudioPlugin>()) continue;
    // Stays null when the client does not answer the property, and that host is then skipped.
    Nodal::Network* network = nullptr;
    static_cast<Vantor::System::AudioPlugin&>(host).GetClient().OnGetProperty2(
        Vantor::Address::Of<Nodal::Network>(kInstanceNetworkProperty), &network);
    if (network) network->PostMessage(text);
  }
}

void PostWaiting() {
  Vantor::Array<Vantor::WString> waiting;
  {
    const std::lock_guard<std::mutex> lock(gWaitingLock);
    // Swapping and then posting after the lock is released keeps workers waiting only for the
    // swap, and no network code runs under the lock.
    waiting.Swap(gWaiting);
  }
  for (const Vantor::WString& text : waiting) PostToInstances(text.GetView());
}

}  // namespace

void PostGlobalNotification(Vantor::WStringView text) {
  if (!Vantor::IsMainThread()) {
    const std::lock_guard<std::mutex> lock(gWaitingLock);
    gWaiting.Append(Vantor::WString(text));
    return;
  }
  // Not the whole delivery: the REX loader posts while it holds its binding lock.
  PostWaiting();
  PostToInstances(text);
}

void DeliverGlobalNotifications() {
  // Takes the REX binding lock itself, so no caller may hold that lock here: std::mutex is not
  // recursive.
  Engine::Detail::KeepPendingREXBinding();
  PostWaiting();
}

void LogAnalyticsEvent(Vantor::CStringView name) {
  for (Vantor::System::Instance& host : Vantor::System::Instance::GetList()) {
    if (!host.IsA<Vantor::System::AudioPlugin>()) continue;
    Nodal::Module* module = nullptr;
    static_cast<Vantor::System::AudioPlugin&>(host).GetClient().OnGetProperty2(
        Vantor::Address::Of<Nodal::Module>(kInstanceModuleProperty), &module);
    if (module && module->IsA<Engine::Module>()) static_cast<Engine::Module*>(module)->LogAnalyticsEvent(name);
  }
}

}  // namespace Plexa
