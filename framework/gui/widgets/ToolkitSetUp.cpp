/*
 * Registers the layer kinds, the one step start-up has.
 */
#include "framework/gui/widgets/ToolkitSetUp.h"

#include "framework/gui/layers/LayerKinds.h"

namespace Vantor::GLX {

void SetUpToolkit() noexcept { Detail::AppendLayerKinds(); }

}  // namespace Vantor::GLX
