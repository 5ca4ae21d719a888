/*
 * Passes a parameter to the object's value display, or does nothing without one.
 */
#include "instrument/ui/Wrapper.h"

namespace Plexa::Detail {

void ShowInValueDisplay(Vantor::GLX::Object& object, const Engine::ParamRef& parameter) {
  if (ValueDisplay* display = GetValueDisplay(object)) display->Display(parameter);
}

}  // namespace Plexa::Detail
