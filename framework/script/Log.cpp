/*
 * Defines the log object shared by the runtime, with kAllOutputs.
 */
#include "framework/script/Log.h"

namespace Vantor::VM {

Debug::Namespace log("VM", Debug::kAllOutputs);

}  // namespace Vantor::VM
