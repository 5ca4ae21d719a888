#include "framework/gui/widgets/Zone.h"

#include "framework/core/Dynamic.h"
#include "framework/core/ObjectOf.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/widgets/ZonePrivate.h"

namespace Vantor::GLX {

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

void Zone::SetSize(const Size& size) { SetBounds(*this, kSizeKey, size, kLarge); }

const Size& Zone::GetSize() const { return GetBounds(*this, kSizeKey).first; }

void Zone::OnStoreObject(Address address, Reference<Vantor::Object>& object) {
  if (object->IsA<ObjectOf<bool>>()) {
    const bool on = static_cast<ObjectOf<bool>&>(*object).GetValue();
    for (unsigned int bit = 0; bit < 5; ++bit)
      if (address == Data::Detail::Setter<bool>::AddressOf(Private::kPropertyMap[bit]))
        SetFlag(static_cast<Flag>(1u << bit), on);
  }
  Object::OnStoreObject(address, object);
}

void Zone::SetFlag(Flag flag, bool on) noexcept {
  mFlags = static_cast<unsigned char>(on ? mFlags | flag : mFlags & ~flag);
}

}  // namespace Vantor::GLX
