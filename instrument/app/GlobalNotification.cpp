/*
 * Narrows the host list in two checks, host type and then client type, so that each static_cast
 * follows an IsA test that has confirmed it.
 */
#include "instrument/app/GlobalNotification.h"

#include "framework/system/AudioPlugin.h"
#include "instrument/app/Instance.h"

namespace Plexa {

void PostGlobalNotification(Vantor::WStringView text) {
  for (Vantor::System::Instance& host : Vantor::System::Instance::GetList()) {
    if (!host.IsA<Vantor::System::AudioPlugin>()) continue;
    Vantor::Object& client = static_cast<Vantor::System::AudioPlugin&>(host).GetClient();
    if (client.IsA<Instance>()) static_cast<Instance&>(client).GetNetwork().PostMessage(text);
  }
}

}  // namespace Plexa
