#pragma once

#include "framework/core/Key.h"
#include "framework/gui/library/Object.h"
#include "instrument/ui/Control.h"

namespace Sampler {

class Group;

/// Starts an in-window drag of object (a modulator's display) carrying the
/// modulation source of group as a Plexa::Control::DragSource: the group's
/// parameter component and the source's key. The pointer keeps the arrow
/// over targets and elsewhere. Main thread.
void StartModulationDrag(const Group& group, Vantor::Key32 source, Vantor::GLX::Object& object);

/// The modulation source a dragged object carries (StartModulationDrag);
/// null for an object that carries anything else or nothing.
Plexa::Control::DragSource* GetModulationSource(const Vantor::GLX::Object& dragged);

}  // namespace Sampler
