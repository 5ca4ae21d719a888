/*
 * Defines the one debug namespace object the toolkit's files share.
 */
#include "framework/gui/tree/Log.h"

namespace Vantor::GLX {

Debug::Namespace log("GLX", Debug::kAllOutputs);

}  // namespace Vantor::GLX
