#include "audio/timestretch/FftPlayer.h"
#include "audio/timestretch/NullPlayer.h"
#include "framework/core/TBinder.h"

namespace Chrona {

// 32 flag sets, 22 behaviours: without an analysis only the stride matters
// (2 sets of silent entry points); with one, positioning follows Loop and
// TwoChannel (4) and each render all four render flags (16 + 16).
template <bool HasAnalysis, bool Loop, bool TwoChannel, bool Cubic, bool Stride4>
void FftPlayer::DoBind(Bindings& bindings) noexcept {
  if constexpr (HasAnalysis) {
    bindings.SetPosition = &SetPosition<Loop, TwoChannel>;
    bindings.GetPosition = &GetPosition;
    bindings.RenderMono = &RenderMono<Loop, TwoChannel, Cubic, Stride4>;
    bindings.RenderStereo = &RenderStereo<Loop, TwoChannel, Cubic, Stride4>;
  } else {
    bindings.SetPosition = &NullPlayer::SetPosition;
    bindings.GetPosition = &NullPlayer::GetPosition;
    bindings.RenderMono = &NullRenderMono<Stride4>;
    bindings.RenderStereo = &NullRenderStereo<Stride4>;
  }
}

// The flag bits are laid out as the table's index bits.
void FftPlayer::Bind(Bindings& bindings) {
  Vantor::Detail::TBinder<DoBindBinder, 5>::kFunctions[flags & 0x1F](bindings);
}

}  // namespace Chrona
