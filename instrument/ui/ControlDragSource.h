#pragma once

#include "audio/network/ParamComponent.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "instrument/ui/Control.h"

namespace Plexa {

/// The payload of a modulation drag: the parameter component of the group
/// the source belongs to, and the source's key as its drag-drop id. Start
/// the drag with Vantor::GLX::StartDrag; drop targets tell it by its type
/// and take it only from a component they know. Holds the component while
/// it lives. Main thread.
class Control::DragSource final : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(DragSource, Vantor::GLX::Object, "Plexa::Control::DragSource")
 public:
  explicit DragSource(Nodal::Param::Component& component, Vantor::Key32 dragDropID = Vantor::Key32());

  Nodal::Param::Component& GetComponent() const noexcept { return *mComponent; }
  Vantor::Key32 GetDragDropID() const noexcept { return mDragDropID; }

 private:
  Vantor::Reference<Nodal::Param::Component> mComponent;
  Vantor::Key32 mDragDropID;
};

}  // namespace Plexa
