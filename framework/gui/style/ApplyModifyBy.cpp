#include "framework/core/TBinder.h"
#include "framework/gui/library/CStyleImpl.h"
#include "framework/gui/style/StyleTables.h"

// The merge family: one routine per set of property groups a modifier
// carries (the low byte of its presence mask), applying only those, in this
// order, to a fresh copy of the base style. Comparisons with NaN are false,
// so a NaN on either side keeps the style's value where a rule compares.
//
//   flag  group          rule                                      also
//   ----  -------------  ----------------------------------------  ----------------------------
//   0     z-index        the modifier's                            presence 0
//   1     margin         the modifier's                            presence 1
//   2     padding        the modifier's                            presence 2, layout bit 6
//   3     minimum size   per axis the larger                       presence 3
//   4     maximum size   per axis the smaller                      presence 4, layout bit 7
//   5     opacity        p = product: 1 at 1 and above, else p     presence 5 while below 1
//                        when above 0, else 0
//   6     scale          product, by the scale rule                presence 6 while not 1,
//                                                                  layout bit 7 follows
//   7     render         the larger mode; render pad per side the  (presence 7 stays the style's)
//                        larger
//
// Flags 5 to 7 are render settings; a routine with any flag ends with the
// render enable when a render setting is pending. The one without a flag
// does nothing at all. Layers, colours and the transition time stay the
// base's.

namespace Vantor::GLX::Detail {

namespace {

using Block = CStyle::Block;

void Larger(float& to, float by) noexcept {
  if (by > to) to = by;
}

void Smaller(float& to, float by) noexcept {
  if (by < to) to = by;
}

void MergeOpacity(CStyleImpl& style, float by) noexcept {
  Block& block = style.Edit();
  const float p = by * block.opacity;
  const bool opaque = p >= 1;
  block.opacity = opaque ? 1.0f : (p > 0 ? p : 0.0f);
  block.present = static_cast<unsigned short>(opaque ? block.present & ~CStyle::kPresentOpacity
                                                     : block.present | CStyle::kPresentOpacity);
  block.renderPending = 1;
}

void MergeRender(Block& block, const Block& by) noexcept {
  if (by.render > block.render) block.render = by.render;
  Larger(block.renderPad.left, by.renderPad.left);
  Larger(block.renderPad.top, by.renderPad.top);
  Larger(block.renderPad.right, by.renderPad.right);
  Larger(block.renderPad.bottom, by.renderPad.bottom);
  block.renderPending = 1;
}

}  // namespace

template <bool... kFlags>
void CStyleImpl::ApplyModifyBy(CStyleImpl& style, const CStyle& modifier) {
  constexpr bool kFlag[] = {kFlags...};
  if constexpr ((kFlags || ...)) {
    Block& block = style.Edit();
    const Block& by = modifier.GetBlock();
    if constexpr (kFlag[0]) {
      block.zIndex = by.zIndex;
      block.present |= kPresentZIndex;
    }
    if constexpr (kFlag[1]) {
      block.margin = by.margin;
      block.present |= kPresentMargin;
    }
    if constexpr (kFlag[2]) {
      block.padding = by.padding;
      block.present |= kPresentPadding;
      block.layoutFlags |= kLayoutPadding;
    }
    if constexpr (kFlag[3]) {
      Larger(block.minimum.width, by.minimum.width);
      Larger(block.minimum.height, by.minimum.height);
      block.present |= kPresentMinimum;
    }
    if constexpr (kFlag[4]) {
      Smaller(block.maximum.width, by.maximum.width);
      Smaller(block.maximum.height, by.maximum.height);
      block.present |= kPresentMaximum;
      block.layoutFlags |= kLayoutBounds;
    }
    if constexpr (kFlag[5]) MergeOpacity(style, by.opacity);
    if constexpr (kFlag[6]) style.SetScale(by.scale * block.scale);
    if constexpr (kFlag[7]) MergeRender(block, by);
    if (block.renderPending) style.FinaliseRender();
  }
}

const CStyleImpl::ModifyByFn* const kModifyByTable =
    Vantor::Detail::TBinder<CStyleImpl::ApplyModifyByBinder, CStyleImpl::kModifyByFlagCount>::kFunctions;

}  // namespace Vantor::GLX::Detail
