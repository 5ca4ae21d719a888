/*
 * Defines the one debug namespace object that users of Log.h share.
 */
#include "framework/system/Log.h"

namespace Vantor::System {

Debug::Namespace log("System", Debug::kAllOutputs);

}  // namespace Vantor::System
