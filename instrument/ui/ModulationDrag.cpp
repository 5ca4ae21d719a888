#include "instrument/ui/ModulationDrag.h"

#include "audio/sampler/Group.h"
#include "framework/gui/library/StartDrag.h"
#include "instrument/ui/Control.h"

namespace Sampler {

void StartModulationDrag(const Group& group, Vantor::Key32 source, Vantor::GLX::Object& object) {
  const Vantor::Reference<Plexa::Control::DragSource> payload(
      new (Vantor::Heap{}) Plexa::Control::DragSource(group.GetParameters(), source));
  // Cursor 0 is no default here: it hides the pointer for the whole drag.
  Vantor::GLX::StartDrag(object, *payload, Vantor::System::kMouseCursorArrow, Vantor::System::kMouseCursorArrow);
}

}  // namespace Sampler
