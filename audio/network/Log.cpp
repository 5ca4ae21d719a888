/*
 * Defines the one log namespace object that the header declares.
 */
#include "audio/network/Log.h"

namespace Nodal::Core {

Vantor::Debug::Namespace log("NODL", Vantor::Debug::kAllOutputs);

}  // namespace Nodal::Core
