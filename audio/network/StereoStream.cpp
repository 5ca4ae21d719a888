/*
 * Emits the AudioStream<2> code that the header's extern declaration leaves out elsewhere.
 */
#include "audio/network/StereoStream.h"

namespace Nodal {

template class AudioStream<2>;

}  // namespace Nodal
