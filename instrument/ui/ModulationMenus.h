#pragma once

#include "framework/core/Array.h"
#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/gui/widgets/Menu.h"
#include "instrument/ui/ModulationEdits.h"

// The source and destination menus of the modulation matrix. Each is filled
// from the focus group; an item acts on its press. Without a focus, or for
// a focus without a matrix, a menu stays empty.

namespace Sampler {

/// What a destination menu does with the chosen destination.
using DestinationChoice = Vantor::FnOfType<void(Vantor::Key32 destination)>;

/// Every source of the focus's matrix map; choosing one adds a modulator
/// from it, to no destination, to every selected group.
void PopulateAddMenu(Vantor::GLX::Menu& menu, ModuleSelection& selection);
/// Every source; choosing one sets it as the source of connection n.
void PopulateSourceMenu(Vantor::GLX::Menu& menu, ModuleSelection& selection, unsigned int n);
/// The focus's destinations; choosing one sets it as the destination of connection n.
void PopulateDestMenu(Vantor::GLX::Menu& menu, ModuleSelection& selection, unsigned int n);
/// group's destinations in sections (sample, modulated effect parameters,
/// envelope times, LFO amounts); choosing one hands it to choice.
void PopulateDestMenu(Vantor::GLX::Menu& menu, const Group& group, const DestinationChoice& choice);

namespace Detail {

/// The sources after which a source menu puts a separator, by the focus
/// group's engine class: aftertouch, the last random source, the third XY
/// axis, the last envelope and, only when there are table sources, the
/// last LFO. Empty without a focus group.
Vantor::Array<Vantor::Key32> GetSeparators(ModuleSelection& selection);

}  // namespace Detail

}  // namespace Sampler
