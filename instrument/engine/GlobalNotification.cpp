#include "instrument/engine/GlobalNotification.h"

#include "audio/network/DocumentNetwork.h"
#include "framework/core/Address.h"
#include "framework/system/AudioPlugin.h"

namespace Plexa {

void PostGlobalNotification(Vantor::WStringView text) {
  for (Vantor::System::Instance& host : Vantor::System::Instance::GetList()) {
    if (!host.IsA<Vantor::System::AudioPlugin>()) continue;
    Nodal::Network* network = nullptr;
    static_cast<Vantor::System::AudioPlugin&>(host).GetClient().OnGetProperty2(
        Vantor::Address::Of<Nodal::Network>(kInstanceNetworkProperty), &network);
    if (network) network->PostMessage(text);
  }
}

}  // namespace Plexa
