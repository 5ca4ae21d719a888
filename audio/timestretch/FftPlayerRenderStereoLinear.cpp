/*
 * Instantiates RenderStereo for the eight argument sets whose third argument is false, so the
 * template body is compiled here once per set. The first two arguments step through their four
 * pairs, once for each value of the fourth; dropping a line would leave a use of that set
 * elsewhere without this definition.
 */
#include "audio/timestretch/FftPlayerRender.h"

// The stereo render instances that read grains linearly.

namespace Chrona {

template bool FftPlayer::RenderStereo<false, false, false, false>(Player&, unsigned int, float*, float*) noexcept;
template bool FftPlayer::RenderStereo<true, false, false, false>(Player&, unsigned int, float*, float*) noexcept;
template bool FftPlayer::RenderStereo<false, true, false, false>(Player&, unsigned int, float*, float*) noexcept;
template bool FftPlayer::RenderStereo<true, true, false, false>(Player&, unsigned int, float*, float*) noexcept;
// Second half: same pairs, fourth argument true.
template bool FftPlayer::RenderStereo<false, false, false, true>(Player&, unsigned int, float*, float*) noexcept;
template bool FftPlayer::RenderStereo<true, false, false, true>(Player&, unsigned int, float*, float*) noexcept;
template bool FftPlayer::RenderStereo<false, true, false, true>(Player&, unsigned int, float*, float*) noexcept;
template bool FftPlayer::RenderStereo<true, true, false, true>(Player&, unsigned int, float*, float*) noexcept;

}  // namespace Chrona
