/*
 * Supplies silent entry points that ignore the player passed in, so they work for whichever player
 * they are bound to. Bind sets all four pointers, leaving none null for the caller to check.
 */
#include "audio/timestretch/NullPlayer.h"

#include "framework/core/NullInstance.h"

namespace Chrona {

const Analysis& NullPlayer::GetSample() const { return *Vantor::Detail::NullInstance<Analysis>::instance; }

void NullPlayer::Bind(Bindings& bindings) {
  bindings.SetPosition = &NullPlayer::SetPosition;
  bindings.GetPosition = &NullPlayer::GetPosition;
  bindings.RenderMono = &NullPlayer::RenderMono;
  bindings.RenderStereo = &NullPlayer::RenderStereo;
}

bool NullPlayer::RenderMono(Player&, unsigned int count, float* out) noexcept {
  for (unsigned int i = 0; i < count; ++i) out[i] = 0.0f;
  // False reports that nothing is playing, even though the block was filled.
  return false;
}

bool NullPlayer::RenderStereo(Player&, unsigned int count, float* left, float* right) noexcept {
  for (unsigned int i = 0; i < count; ++i) {
    left[i] = 0.0f;
    right[i] = 0.0f;
  }
  return false;
}

}  // namespace Chrona
