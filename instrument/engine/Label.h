#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/core/ObjectOf.h"
#include "framework/system/Graphic.h"
#include "instrument/engine/Module.h"

namespace Nodal {
class Module;
}

namespace Plexa {

/// The property under which a module answers its default label into a wide
/// string; an engine module answers its class's display name.
inline constexpr Vantor::Key32 kDefaultLabel = Engine::Module::kClassNameProperty;

/// What a module answers under kDefaultLabel; empty when it does not answer.
Vantor::WString GetDefaultLabel(const Nodal::Module& module);
/// The name a module shows: the label of its standard component, else its
/// document's name without folder and extension, else fallback, else its
/// default label.
Vantor::WString GetLabel(const Nodal::Module& module, Vantor::WStringView fallback);

using Colour = Vantor::ObjectOf<Vantor::System::Colour>;

/// Gives the module its colour, replacing an earlier one; the module holds it.
void SetColour(Nodal::Module& module, Colour& colour);

}  // namespace Plexa
