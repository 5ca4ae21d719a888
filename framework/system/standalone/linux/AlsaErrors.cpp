/*
 * Installs an empty ALSA error handler through a function-local static, so repeated or concurrent
 * calls set it just once.
 */
#include "framework/system/standalone/linux/AlsaErrors.h"

#include <alsa/asoundlib.h>

namespace Vantor::System::Linux {

namespace {

void IgnoreError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void QuietAlsaErrors() noexcept {
  static const bool quiet = snd_lib_error_set_handler(IgnoreError) == 0;
  (void)quiet;
}

}  // namespace Vantor::System::Linux
