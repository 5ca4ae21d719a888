/*
 * Stores the component and the id that a modulation drag carries.
 */
#include "instrument/ui/ControlDragSource.h"

namespace Plexa {

Control::DragSource::DragSource(Nodal::Param::Component& component, Vantor::Key32 dragDropID)
    : mComponent(component), mDragDropID(dragDropID) {}

}  // namespace Plexa
