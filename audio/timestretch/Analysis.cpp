#include "audio/timestretch/Analysis.h"

namespace Chrona {

Analysis::~Analysis() = default;

}  // namespace Chrona
