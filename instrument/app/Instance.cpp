#include "instrument/app/Instance.h"

#include "framework/system/Platform.h"
#include "instrument/app/GlobalImpl.h"
#include "instrument/engine/GlobalNotification.h"

namespace Plexa {

Instance::Instance(Vantor::System::Instance& host, const Engine::Class& engineClass, Vantor::WStringView vendor)
    : ORV::Instance(host, engineClass.GetRoot().GetID(), vendor, engineClass.GetName(), true),
      mPluginMode(Vantor::System::kApplicationType != Vantor::System::kApplicationStandalone),
      mGlobal(&GlobalImpl::Aquire()),
      mNetwork(new (Vantor::Heap{}) Nodal::Network(GetLibrary().GetResourcePool())) {}

Instance::~Instance() {
  // The network needs the network library, which the state keeps.
  mNetwork = nullptr;
  mGlobal = nullptr;
}

void Instance::OnGetProperty2(Vantor::Address address, void* value) {
  if (address == Vantor::Address::Of<Nodal::Network>(kInstanceNetworkProperty)) {
    *static_cast<Nodal::Network**>(value) = mNetwork.Get();
    return;
  }
  ORV::Instance::OnGetProperty2(address, value);
}

}  // namespace Plexa
