/*
 * Emits eight RenderStereo variants, each writing to two separate channel buffers, for callers
 * that link against the template without its body. The third argument is true in each line, and
 * the remaining three cover all 2 x 2 x 2 = 8 combinations, so a choice made at run time finds its
 * instance.
 */
#include "audio/timestretch/FftPlayerRender.h"

// The stereo render instances that read grains with the 4-point cubic.

namespace Chrona {

template bool FftPlayer::RenderStereo<false, false, true, false>(Player&, unsigned int, float*, float*) noexcept;
template bool FftPlayer::RenderStereo<true, false, true, false>(Player&, unsigned int, float*, float*) noexcept;
template bool FftPlayer::RenderStereo<false, true, true, false>(Player&, unsigned int, float*, float*) noexcept;
template bool FftPlayer::RenderStereo<true, true, true, false>(Player&, unsigned int, float*, float*) noexcept;
// Second half: the fourth argument is true from here on.
template bool FftPlayer::RenderStereo<false, false, true, true>(Player&, unsigned int, float*, float*) noexcept;
template bool FftPlayer::RenderStereo<true, false, true, true>(Player&, unsigned int, float*, float*) noexcept;
template bool FftPlayer::RenderStereo<false, true, true, true>(Player&, unsigned int, float*, float*) noexcept;
template bool FftPlayer::RenderStereo<true, true, true, true>(Player&, unsigned int, float*, float*) noexcept;

}  // namespace Chrona
