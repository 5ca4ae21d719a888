/*
 * Instantiates RenderMono for the eight argument sets whose third argument is false, which gives
 * each set one definition to link against. A new template parameter or a changed signature has to
 * be carried into each line here, or the instantiation no longer matches.
 */
#include "audio/timestretch/FftPlayerRender.h"

// The mono render instances that read grains linearly.

namespace Chrona {

template bool FftPlayer::RenderMono<false, false, false, false>(Player&, unsigned int, float*) noexcept;
template bool FftPlayer::RenderMono<true, false, false, false>(Player&, unsigned int, float*) noexcept;
template bool FftPlayer::RenderMono<false, true, false, false>(Player&, unsigned int, float*) noexcept;
template bool FftPlayer::RenderMono<true, true, false, false>(Player&, unsigned int, float*) noexcept;
// The fourth argument turns true here; the first two repeat their four pairs.
template bool FftPlayer::RenderMono<false, false, false, true>(Player&, unsigned int, float*) noexcept;
template bool FftPlayer::RenderMono<true, false, false, true>(Player&, unsigned int, float*) noexcept;
template bool FftPlayer::RenderMono<false, true, false, true>(Player&, unsigned int, float*) noexcept;
template bool FftPlayer::RenderMono<true, true, false, true>(Player&, unsigned int, float*) noexcept;

}  // namespace Chrona
