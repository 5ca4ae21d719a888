#include "instrument/ui/DragManager.h"

#include "framework/core/Dynamic.h"

namespace Plexa {

namespace {

using Setter = Vantor::Data::Detail::Setter<DragManager::Visualisation>;

}  // namespace

void DragManager::SetDragOverVisualisation(Vantor::GLX::Object& object, const Visualisation& visualisation) {
  Setter::Set(object, kDragOverKey, visualisation);
}

DragManager::Visualisation DragManager::GetDragOverVisualisation(Vantor::GLX::Object& object) {
  return Setter::Get(object, kDragOverKey, Visualisation());
}

}  // namespace Plexa
