#include "framework/gui/library/ObjectHelpers.h"

#include "framework/core/NullInstance.h"
#include "framework/gui/library/CStyleImpl.h"

#include <cstring>

// The keyed-modifier helpers: each stores a new compiled style only when the
// value it writes differs from the modifier's, so a repeated write builds
// nothing and marks nothing.

namespace Vantor::GLX {

namespace {

using Detail::CStyle;

constexpr unsigned int kPresenceByte = 0xFFu;
constexpr unsigned int kBoundsBits = CStyle::kPresentMinimum | CStyle::kPresentMaximum;

/// Whether a and b differ; a NaN never does.
bool Differs(float a, float b) noexcept { return a < b || a > b; }

bool SameBits(const Size& a, const Size& b) noexcept { return std::memcmp(&a, &b, sizeof(Size)) == 0; }

/// Whether the modifier gives anything but the properties of bits.
bool HasOtherThan(const CStyle& mod, unsigned int bits) noexcept {
  return (mod.GetBlock().present & kPresenceByte & ~bits) != 0;
}

void Store(Object& object, Key32 key, const CStyle& mod, float scale, float opacity, CStyle::Render render) {
  const Reference<const CStyle> made(&CStyle::Create(mod, scale, opacity, render));
  object.SetMod(key, *made);
}

void StoreBounds(Object& object, Key32 key, const CStyle& mod, const Size& minimum, const Size& maximum) {
  const Reference<const CStyle> made(&CStyle::Create(mod, CStyle::Bounds(minimum, maximum)));
  object.SetMod(key, *made);
}

}  // namespace

void SetOpacity(Object& object, Key32 key, float opacity, CStyle::Render render) {
  const CStyle& mod = object.SearchMod(key);
  if (!Differs(opacity, mod.GetBlock().opacity)) return;
  Store(object, key, mod, mod.GetBlock().scale, opacity, render);
}

void ClearOpacity(Object& object, Key32 key) {
  const CStyle& mod = object.SearchMod(key);
  if (!HasOtherThan(mod, CStyle::kPresentOpacity)) {
    object.ClearMod(key);
    return;
  }
  Store(object, key, mod, mod.GetBlock().scale, 1.0f, CStyle::kRenderAuto);
}

float GetOpacity(const Object& object, Key32 key) { return object.SearchMod(key).GetBlock().opacity; }

void SetMagnification(Object& object, Key32 key, float magnification, CStyle::Render render) {
  const CStyle& mod = object.SearchMod(key);
  if (!Differs(magnification, mod.GetBlock().scale)) return;
  Store(object, key, mod, magnification, 1.0f, render);
}

void ClearMagnification(Object& object, Key32 key) {
  const CStyle& mod = object.SearchMod(key);
  if (!HasOtherThan(mod, CStyle::kPresentScale)) {
    object.ClearMod(key);
    return;
  }
  Store(object, key, mod, 1.0f, mod.GetBlock().opacity, CStyle::kRenderAuto);
}

float GetMagnification(const Object& object, Key32 key) { return object.SearchMod(key).GetBlock().scale; }

void SetBounds(Object& object, Key32 key, const Size& minimum, const Size& maximum) {
  const CStyle& mod = object.SearchMod(key);
  if (SameBits(minimum, mod.GetBlock().minimum) && SameBits(maximum, mod.GetBlock().maximum)) return;
  if (&mod != Vantor::Detail::NullInstance<CStyle>::instance) return StoreBounds(object, key, mod, minimum, maximum);
  // A first bounds modifier starts from the defaults: the null style's render
  // group ("false") would keep the object out of its cache, and ClearBounds
  // could then never remove the modifier.
  const Detail::CStyleImpl defaults;
  StoreBounds(object, key, defaults, minimum, maximum);
}

void ClearBounds(Object& object, Key32 key) {
  const CStyle& mod = object.SearchMod(key);
  if (!HasOtherThan(mod, kBoundsBits)) {
    object.ClearMod(key);
    return;
  }
  StoreBounds(object, key, mod, kSmall, kLarge);
}

std::pair<const Size&, const Size&> GetBounds(const Object& object, Key32 key) {
  const CStyle::Block& block = object.SearchMod(key).GetBlock();
  return {block.minimum, block.maximum};
}

void EnableDraw(Object& object, Key32 key, bool draw) {
  if (draw) {
    ClearOpacity(object, key);
    return;
  }
  const CStyle& mod = object.SearchMod(key);
  // A NaN opacity counts as 0.
  if (!Differs(mod.GetBlock().opacity, 0.0f)) return;
  Store(object, key, mod, mod.GetBlock().scale, 0.0f, CStyle::kRenderFalse);
}

}  // namespace Vantor::GLX
