#include "framework/gui/layout/AlignerBody.h"

// Both wrapping placement families, and the anchor point the placements read.

namespace Vantor::GLX::Detail::Align {

extern const std::array<Aligner<true>::ItemFn, 16> kRoundedWrapMembers;
const std::array<Aligner<true>::ItemFn, 16> kRoundedWrapMembers =
    Members<Aligner<true>::WrapInlineItemBinder, kWrapFlagCount, 0>(std::make_index_sequence<16>{});
extern const std::array<Aligner<false>::ItemFn, 16> kUnroundedWrapMembers;
const std::array<Aligner<false>::ItemFn, 16> kUnroundedWrapMembers =
    Members<Aligner<false>::WrapInlineItemBinder, kWrapFlagCount, 0>(std::make_index_sequence<16>{});

Point AnchorOf(Core::Object& child) {
  Vantor::Object* found = nullptr;
  child.OnQueryObject(AnchorAddress(), found);
  if (found) return static_cast<const ObjectOf<Point>&>(*found).GetValue();
  Reference<Vantor::Object> stored(*new (Heap{}) ObjectOf<Point>(Point{0, 0}));
  child.OnStoreObject(AnchorAddress(), stored);
  return {0, 0};
}

}  // namespace Vantor::GLX::Detail::Align
