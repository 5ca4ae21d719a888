/*
 * Defines the debug namespace object that Monolith names when it prints failures.
 */
#include "framework/core/file/Log.h"

namespace Vantor::File {

Debug::Namespace log("File", Debug::kAllOutputs);

}  // namespace Vantor::File
