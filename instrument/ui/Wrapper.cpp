#include "instrument/ui/Wrapper.h"

namespace Plexa::Detail {

void ShowInValueDisplay(Vantor::GLX::Object& object, const Engine::ParamRef& parameter) {
  const Vantor::GLX::Core::Object* const root = Vantor::Detail::NullInstance<Vantor::GLX::Core::Object>::instance;
  for (Vantor::GLX::Core::Object* at = &object.GetParent(); at != root; at = &at->GetParent()) {
    if (!at->IsA<MainView>()) continue;
    static_cast<MainView&>(*at).GetValueDisplay().Display(parameter);
    return;
  }
}

}  // namespace Plexa::Detail
