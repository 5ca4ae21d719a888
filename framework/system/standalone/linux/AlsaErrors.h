#pragma once

namespace Vantor::System::Linux {

/// Stops ALSA's library from printing its own error reports to standard
/// error: the host reports failures on the "System" log itself. Idempotent.
void QuietAlsaErrors() noexcept;

}  // namespace Vantor::System::Linux
