/*
 * Builds the placements whose index has bit 7 set, a second orientation of 2 or 3.
 */
#include "framework/gui/layout/AlignerBody.h"

// Members 128 to 255 of both placement families.

namespace Vantor::GLX::Detail::Align {

extern const std::array<Aligner<true>::ItemFn, 128> kRoundedItemMembers1;
// The 128 is added to each position: element 0 holds index 128, element 127 index 255.
const std::array<Aligner<true>::ItemFn, 128> kRoundedItemMembers1 =
    Members<Aligner<true>::AlignItemBinder, kItemFlagCount, 128>(std::make_index_sequence<128>{});
extern const std::array<Aligner<false>::ItemFn, 128> kUnroundedItemMembers1;
const std::array<Aligner<false>::ItemFn, 128> kUnroundedItemMembers1 =
    Members<Aligner<false>::AlignItemBinder, kItemFlagCount, 128>(std::make_index_sequence<128>{});

}  // namespace Vantor::GLX::Detail::Align
