#include "framework/gui/layout/AlignerBody.h"

// Members 128 to 255 of the rounded placement family.

namespace Vantor::GLX::Detail::Align {

extern const std::array<Aligner<true>::ItemFn, 128> kRoundedItemMembers1;
const std::array<Aligner<true>::ItemFn, 128> kRoundedItemMembers1 =
    Members<Aligner<true>::AlignItemBinder, kItemFlagCount, 128>(std::make_index_sequence<128>{});

}  // namespace Vantor::GLX::Detail::Align
