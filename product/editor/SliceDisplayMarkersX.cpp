#include "product/editor/SliceDisplay.h"

namespace Kerf {

namespace Core = Vantor::GLX::Core;

namespace {

/// Bit 0 of a press's button flags.
constexpr unsigned char kRightButton = 0x01;

}  // namespace

SliceDisplay::MarkersX::MarkersX(DSP::SampleDisplay& display) : Markers(display) {}

Core::Return SliceDisplay::MarkersX::Answer(const SliceHit& hit, Core::MouseOver reason, unsigned char buttons) noexcept {
  if (hit.topZone || hit.handle) return Core::kReturnChildren;
  // Outside the trim a right press opens the sample view's own menu.
  if (reason == Core::kMouseOverPress && (buttons & kRightButton) != 0 && hit.outsideTrim) return Core::kReturnTake;
  return Core::kReturnCount;
}

Core::Return SliceDisplay::MarkersX::OnMouseOver(Core::MouseOver reason, unsigned char buttons) {
  // Until the slice markers join the display there is nothing of theirs to
  // defer to, in either presentation.
  return Markers::OnMouseOver(reason, buttons);
}

}  // namespace Kerf
