/*
 * Picks the text a module shows by trying its sources in a fixed order until one is not empty, and
 * stores a colour object in the module.
 */
#include "instrument/engine/Label.h"

#include "audio/network/DocumentModule.h"
#include "framework/core/file/Path.h"
#include "instrument/engine/StandardComponent.h"

namespace Plexa {

Vantor::WString GetDefaultLabel(const Nodal::Module& module) {
  Vantor::WString label;
  // Answering a query changes nothing; the hook takes the module as modifiable.
  const_cast<Nodal::Module&>(module).OnGetProperty2(Vantor::Address::Of<Vantor::WString>(kDefaultLabel), &label);
  return label;
}

Vantor::WString GetLabel(const Nodal::Module& module, Vantor::WStringView fallback) {
  const Nodal::Component::List& components = module.GetComponents();
  if (components.begin() != components.end()) {
    // Only the first component counts; a standard component further down the list is not looked
    // for.
    const Nodal::Component& first = *components.begin();
    if (first.IsA<Engine::StandardComponent>()) {
      const Vantor::WString& label = static_cast<const Engine::StandardComponent&>(first).GetLabel();
      // An empty label does not end the search: the file name, the fallback and the default label
      // still get their turn.
      if (!label.Empty()) return label;
    }
  }
  if (!module.GetFileName().Empty())
    return Vantor::WString(Vantor::File::RemoveExtension(Vantor::File::SplitFilename(module.GetFileName()).Get<1>()));
  if (!fallback.Empty()) return Vantor::WString(fallback);
  return GetDefaultLabel(module);
}

void SetColour(Nodal::Module& module, Colour& colour) {
  Vantor::Reference<Vantor::Object> stored(colour);
  // The address is made from the Colour type, so the colour has its own place among the module's
  // stored objects.
  module.OnStoreObject(Vantor::Address::Of<Colour>(Vantor::Key32()), stored);
}

}  // namespace Plexa
