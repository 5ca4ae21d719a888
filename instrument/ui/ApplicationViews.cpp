/*
 * Supplies the plug-in instance with its version text, main view and shop extension by forwarding
 * to the code that makes each.
 */
#include "instrument/ui/ApplicationViews.h"

#include "instrument/ui/MainView.h"
#include "instrument/ui/Shop.h"
#include "instrument/ui/VersionString.h"

namespace Plexa {

void ApplicationViews::Register() noexcept {
  // Static, so the reference given to RegisterViews stays valid after this returns; a second call
  // passes the same object.
  static const ApplicationViews views;
  RegisterViews(views);
}

Vantor::CString ApplicationViews::GetVersionString(unsigned int version) const {
  return ORV::GetVersionString(version);
}

Vantor::Reference<Vantor::GLX::Object> ApplicationViews::CreateMainView(Instance& instance,
                                                                        Engine::Module& module) const {
  return Vantor::Reference<Vantor::GLX::Object>(*MainView::Create(instance, module));
}

void ApplicationViews::RegisterExtensions() const { Nimbus::RegisterShop(); }

}  // namespace Plexa
