#pragma once

#include "framework/core/Key.h"
#include "framework/gui/library/Object.h"

namespace Sampler {

class Group;

/// Starts an in-window drag of object (a modulator's display) carrying the
/// modulation source of group as a Plexa::Control::DragSource: the group's
/// parameter component and the source's key. The pointer keeps the arrow
/// over targets and elsewhere. Main thread.
void StartModulationDrag(const Group& group, Vantor::Key32 source, Vantor::GLX::Object& object);

}  // namespace Sampler
