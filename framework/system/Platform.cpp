#include "framework/system/Platform.h"

namespace Vantor::System {

// Alone in its file, so a plug-in's strong definition replaces it cleanly.
__attribute__((weak)) unsigned char kApplicationType = kApplicationStandalone;

}  // namespace Vantor::System
