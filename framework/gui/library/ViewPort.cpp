#include "framework/gui/library/ViewPort.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"

namespace Vantor::GLX {

ViewPort::ViewPort(View& view) : mView(view) { Data::Detail::Setter<View>::Set(*this, Key32(), view); }

ViewPort::View& GetContainingView(const Core::Object& object) noexcept {
  const Core::Object* const null = Vantor::Detail::NullInstance<Core::Object>::instance;
  // The null object is its own parent, so every walk ends there.
  for (const Core::Object* node = &object; node != null; node = &node->GetParent())
    if (node->IsA<ViewPort>()) return static_cast<const ViewPort*>(node)->GetView();
  return *Vantor::Detail::NullInstance<ViewPort::View>::instance;
}

}  // namespace Vantor::GLX
