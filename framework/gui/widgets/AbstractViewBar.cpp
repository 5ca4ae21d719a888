#include "framework/gui/widgets/AbstractViewBar.h"

namespace Vantor::GLX {

void AbstractViewBar::SetRange(float, float, float) {}

}  // namespace Vantor::GLX
