#include "shell/Popup.h"

namespace ORV {

Popup::~Popup() = default;

}  // namespace ORV
