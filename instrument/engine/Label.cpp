#include "instrument/engine/Label.h"

#include "framework/core/Address.h"
#include "framework/core/Tuple.h"
#include "framework/core/file/Path.h"
#include "instrument/engine/Module.h"
#include "instrument/engine/StandardComponent.h"

namespace Plexa {

static_assert(kDefaultLabel == Engine::Module::kClassNameProperty);

Vantor::WString GetDefaultLabel(const Nodal::Module& module) {
  Vantor::WString label;
  const_cast<Nodal::Module&>(module).OnGetProperty2(Vantor::Address::Of<Vantor::WString>(kDefaultLabel), &label);
  return label;
}

Vantor::WString GetLabel(const Nodal::Module& module, Vantor::WStringView fallback) {
  if (const Nodal::Component* first = module.GetComponents().GetLast();
      first && first->IsA<Engine::StandardComponent>()) {
    const Vantor::WString& label = static_cast<const Engine::StandardComponent*>(first)->GetLabel();
    if (!label.Empty()) return label;
  }
  if (!module.GetFileName().Empty())
    return Vantor::WString(Vantor::File::RemoveExtension(Vantor::File::SplitFilename(module.GetFileName()).Get<1>()));
  if (!fallback.Empty()) return Vantor::WString(fallback);
  return GetDefaultLabel(module);
}

void SetColour(Nodal::Module& module, Colour& colour) {
  Vantor::Reference<Vantor::Object> stored(colour);
  module.OnStoreObject(Vantor::Address::Of<Colour>(Vantor::Key32()), stored);
}

}  // namespace Plexa
