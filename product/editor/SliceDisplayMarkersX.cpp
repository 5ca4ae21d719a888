#include "product/editor/SliceDisplay.h"

#include "framework/gui/library/EnterExit.h"

namespace Kerf {

namespace Core = Vantor::GLX::Core;

namespace {

/// Bit 0 of a press's button flags.
constexpr unsigned char kRightButton = 0x01;

}  // namespace

SliceDisplay::MarkersX::MarkersX(DSP::SampleDisplay& display) : Markers(display) {}

Core::Return SliceDisplay::MarkersX::Answer(const SliceHit& hit, Core::MouseOver reason,
                                            unsigned char buttons) noexcept {
  if (hit.topZone || hit.handle) return Core::kReturnChildren;
  // Outside the trim a right press opens the sample view's own menu.
  if (reason == Core::kMouseOverPress && (buttons & kRightButton) != 0 && hit.outsideTrim) return Core::kReturnTake;
  return Core::kReturnCount;
}

Core::Return SliceDisplay::MarkersX::OnMouseOver(Core::MouseOver reason, unsigned char buttons) {
  Vantor::GLX::Core::Object& owner = GetDisplay().GetParent();
  if (!owner.IsA<SliceDisplay>()) return Markers::OnMouseOver(reason, buttons);
  SliceMarkers& slices = static_cast<SliceDisplay&>(owner).GetMarkers();
  // In the trim presentation the slice markers are hidden and have no say.
  if (Vantor::GLX::HasExited(slices)) return Markers::OnMouseOver(reason, buttons);
  slices.OnMouseOver(reason, buttons);
  using namespace SliceMarkersPrivate;
  const std::uint8_t part = slices.GetPart();
  const SliceHit hit{slices.GetZone() == kZoneShift, part == kPartStart || part == kPartEnd,
                     part == kPartBeforeTrim || part == kPartAfterTrim};
  const Core::Return answer = Answer(hit, reason, buttons);
  return answer != Core::kReturnCount ? answer : Markers::OnMouseOver(reason, buttons);
}

}  // namespace Kerf
