/*
 * Builds the placements whose index has bit 7 clear, for the pixel-rounded and unrounded tables.
 */
#include "framework/gui/layout/AlignerBody.h"

// Members 0 to 127 of both placement families.

namespace Vantor::GLX::Detail::Align {

// A namespace-scope const is internal unless first declared extern, which lets other translation
// units link to it.
extern const std::array<Aligner<true>::ItemFn, 128> kRoundedItemMembers0;
const std::array<Aligner<true>::ItemFn, 128> kRoundedItemMembers0 =
    Members<Aligner<true>::AlignItemBinder, kItemFlagCount, 0>(std::make_index_sequence<128>{});
extern const std::array<Aligner<false>::ItemFn, 128> kUnroundedItemMembers0;
const std::array<Aligner<false>::ItemFn, 128> kUnroundedItemMembers0 =
    Members<Aligner<false>::AlignItemBinder, kItemFlagCount, 0>(std::make_index_sequence<128>{});

}  // namespace Vantor::GLX::Detail::Align
