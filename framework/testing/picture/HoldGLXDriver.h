#pragma once

namespace Vantor::System::Common::Testing {

/// Keeps Mesa's GLX driver loaded for the rest of the process, on a connection to the display DISPLAY names
/// that is never closed; false when there is none. Mesa's software driver loses 128 bytes whenever the last
/// display that used GLX closes, which the leak check of the sanitizer build would take for ours: with the
/// driver held, the renderers' connections can close.
bool HoldGLXDriver();

}  // namespace Vantor::System::Common::Testing
