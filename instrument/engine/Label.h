#pragma once

#include "audio/network/DocumentModule.h"
#include "framework/core/Array.h"
#include "framework/core/Key.h"
#include "framework/core/ObjectOf.h"
#include "framework/system/Graphic.h"

// How the user interface names and colours a module.

namespace Plexa {

/// The module property that answers a module's default label into a wide
/// string; an engine module answers its class's display name.
inline constexpr Vantor::Key32 kDefaultLabel{0x3e0c340au};

using Colour = Vantor::ObjectOf<Vantor::System::Colour>;

/// The module's default label; empty when it does not answer.
Vantor::WString GetDefaultLabel(const Nodal::Module& module);

/// The first of: the label of the module's standard component (its first
/// component), its file's name without folder and extension, fallback, its
/// default label; each only when not empty.
Vantor::WString GetLabel(const Nodal::Module& module, Vantor::WStringView fallback);

/// Gives the module its colour, replacing an earlier one; the module holds it.
void SetColour(Nodal::Module& module, Colour& colour);

}  // namespace Plexa
