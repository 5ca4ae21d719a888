#include "instrument/engine/OpenMP3Library.h"

#include <mpg123.h>

namespace OpenMP3 {

// libmpg123 builds its tables once per process; later calls do nothing.
Library::Library() noexcept { mpg123_init(); }

}  // namespace OpenMP3
