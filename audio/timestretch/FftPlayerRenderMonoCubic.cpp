/*
 * Emits the code of eight RenderMono variants, so a caller that sees just the template's
 * declaration can link against them. The third argument stays true while the other three take
 * every combination, 2 x 2 x 2 = 8.
 */
#include "audio/timestretch/FftPlayerRender.h"

// The mono render instances that read grains with the 4-point cubic.

namespace Chrona {

template bool FftPlayer::RenderMono<false, false, true, false>(Player&, unsigned int, float*) noexcept;
template bool FftPlayer::RenderMono<true, false, true, false>(Player&, unsigned int, float*) noexcept;
template bool FftPlayer::RenderMono<false, true, true, false>(Player&, unsigned int, float*) noexcept;
template bool FftPlayer::RenderMono<true, true, true, false>(Player&, unsigned int, float*) noexcept;
// The same four pairs of leading arguments again, now with the fourth argument true.
template bool FftPlayer::RenderMono<false, false, true, true>(Player&, unsigned int, float*) noexcept;
template bool FftPlayer::RenderMono<true, false, true, true>(Player&, unsigned int, float*) noexcept;
template bool FftPlayer::RenderMono<false, true, true, true>(Player&, unsigned int, float*) noexcept;
template bool FftPlayer::RenderMono<true, true, true, true>(Player&, unsigned int, float*) noexcept;

}  // namespace Chrona
