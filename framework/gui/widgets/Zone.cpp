/*
 * Holds a zone's open degrees of freedom as bits of one byte and its requested size as a stored
 * modifier, so reading the size back never depends on layout.
 */
#include "framework/gui/widgets/Zone.h"

#include "framework/gui/library/ObjectHelpers.h"

namespace Vantor::GLX {

// Stops the build if the key the size is stored under changes.
static_assert(Zone::kSizeKey == Key32(0x65C7F9A0u));

Zone::Zone() {
  SetAlignment(kPositioningAbsolute, kOrientationFit, kOrientationFit);
  SetSize(kNormal);
}

void Zone::EnableMove(bool x, bool y) noexcept {
  SetFlag(kMoveX, x);
  SetFlag(kMoveY, y);
}

void Zone::EnableResize(bool x, bool y) noexcept {
  SetFlag(kResizeX, x);
  SetFlag(kResizeY, y);
}

void Zone::EnableBounds(bool bounds) noexcept { SetFlag(kBounds, bounds); }

void Zone::SetRect(const Rect& rect) {
  SetPosition({rect.x, rect.y});
  SetSize({rect.width, rect.height});
}

// The size goes in as the lower bound, which GetSize reads back as first.
void Zone::SetSize(const Size& size) { SetBounds(*this, kSizeKey, size, kLarge); }

const Size& Zone::GetSize() const { return GetBounds(*this, kSizeKey).first; }

void Zone::SetFlag(Flag flag, bool on) noexcept {
  // Other bits survive: 0x10 with kMoveX on becomes 0x11.
  mFlags = static_cast<unsigned char>(on ? mFlags | flag : mFlags & ~flag);
}

}  // namespace Vantor::GLX
