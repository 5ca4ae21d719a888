#include "framework/core/TBinder.h"
#include "framework/gui/library/CStyleTransitionImpl.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/style/StyleTables.h"

#include <cmath>

// The blend family of a morph: one routine per set of property groups either
// end gives (the low byte of the morph's presence mask), writing the value at
// t of only those groups into the morph, then marking the object.
//
//   flag  group          value at t                             also
//   ----  -------------  -------------------------------------  ------------------------------
//   0     z-index        to's                                   presence 0
//   1     margin         from (1 - t) + to t                    presence 1
//   2     padding        from (1 - t) + to t                    presence 2, layout bit 6
//   3     minimum size   from + (to - from) t                   presence 3
//   4     maximum size   from + (to - from) t                   presence 4, layout bit 7
//   5     opacity        from + (to - from) t; 1 from 1 up,     presence 5 kept
//                        else at least 0 (NaN gives 0)
//   6     scale          from + (to - from) t; 1 at 1 or NaN,   presence 6 kept, layout bit 7
//                        else at least 0.0001                   while not 1 or a maximum
//   7     render         unchanged: settled when the morph was built
//
// Opacity and scale keep their presence bits through the whole morph, so an
// auto render mode draws through the cache from the first blend to the last.
// Then the mark: measure for any of flags 0-4 and 6, else align for flag 5,
// else redraw. The routine without flags only redraws.

namespace Vantor::GLX::Detail {

namespace {

using Block = CStyle::Block;

constexpr float kSmallestScale = 0.0001f;

float FormB(float from, float to, float t) noexcept { return from + (to - from) * t; }

Margin FormA(const Margin& from, const Margin& to, float t) noexcept {
  const float s = 1 - t;
  return {from.left * s + to.left * t, from.top * s + to.top * t, from.right * s + to.right * t,
          from.bottom * s + to.bottom * t};
}

Size FormB(const Size& from, const Size& to, float t) noexcept {
  return {FormB(from.width, to.width, t), FormB(from.height, to.height, t)};
}

float ClampOpacity(float v) noexcept {
  if (std::isnan(v)) return 0;
  return v >= 1 ? 1.0f : (v > 0 ? v : 0.0f);
}

void BlendScale(Block& block, float v) noexcept {
  const bool magnified = v != 1 && !std::isnan(v);
  block.scale = magnified ? (v > kSmallestScale ? v : kSmallestScale) : 1.0f;
  block.present |= CStyle::kPresentScale;
  const bool bounded = magnified || (block.present & CStyle::kPresentMaximum) != 0;
  block.layoutFlags = static_cast<unsigned char>(bounded ? block.layoutFlags | CStyle::kLayoutBounds
                                                         : block.layoutFlags & ~CStyle::kLayoutBounds);
  block.renderPending = 1;
}

template <bool... kFlags>
void Mark(GLX::Object& object) {
  constexpr bool kFlag[] = {kFlags...};
  if constexpr (kFlag[0] || kFlag[1] || kFlag[2] || kFlag[3] || kFlag[4] || kFlag[6])
    object.Accommodate();
  else if constexpr (kFlag[5])
    object.Realign();
  else
    object.Redraw();
}

}  // namespace

template <bool... kFlags>
void CStyleTransitionImpl::ApplyMorph(CStyleImpl& morph, const CStyleImpl& from, const CStyleImpl& to, float t,
                                      GLX::Object& object) {
  constexpr bool kFlag[] = {kFlags...};
  if constexpr ((kFlags || ...)) {
    Block& block = morph.Edit();
    const Block& a = from.GetBlock();
    const Block& b = to.GetBlock();
    if constexpr (kFlag[0]) {
      block.zIndex = b.zIndex;
      block.present |= kPresentZIndex;
    }
    if constexpr (kFlag[1]) {
      block.margin = FormA(a.margin, b.margin, t);
      block.present |= kPresentMargin;
    }
    if constexpr (kFlag[2]) {
      block.padding = FormA(a.padding, b.padding, t);
      block.present |= kPresentPadding;
      block.layoutFlags |= kLayoutPadding;
    }
    if constexpr (kFlag[3]) {
      block.minimum = FormB(a.minimum, b.minimum, t);
      block.present |= kPresentMinimum;
    }
    if constexpr (kFlag[4]) {
      block.maximum = FormB(a.maximum, b.maximum, t);
      block.present |= kPresentMaximum;
      block.layoutFlags |= kLayoutBounds;
    }
    if constexpr (kFlag[5]) {
      block.opacity = ClampOpacity(FormB(a.opacity, b.opacity, t));
      block.present |= kPresentOpacity;
      block.renderPending = 1;
    }
    if constexpr (kFlag[6]) BlendScale(block, FormB(a.scale, b.scale, t));
    if (block.renderPending) morph.FinaliseRender();
  }
  Mark<kFlags...>(object);
}

const CStyleTransitionImpl::MorphFn* const kMorphTable =
    Vantor::Detail::TBinder<CStyleTransitionImpl::ApplyMorphBinder, CStyleTransitionImpl::kMorphFlagCount>::kFunctions;

}  // namespace Vantor::GLX::Detail
