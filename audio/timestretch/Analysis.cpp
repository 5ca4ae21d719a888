/*
 * Holds the base destructor and a transient query that adds nothing.
 */
#include "audio/timestretch/Analysis.h"

namespace Chrona {

Analysis::~Analysis() = default;

void Analysis::GetTransients(unsigned int, Transients&) const {}

}  // namespace Chrona
