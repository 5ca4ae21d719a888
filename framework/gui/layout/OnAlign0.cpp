#include "framework/gui/layout/AlignerBody.h"

// Members 0 to 127 of the rounded align family, half the family per
// source file so it builds in parallel.

namespace Vantor::GLX::Detail::Align {

extern const std::array<Core::Object::LayoutFn, 128> kRoundedAlignMembers0;
const std::array<Core::Object::LayoutFn, 128> kRoundedAlignMembers0 =
    Members<Aligner<true>::OnAlignBinder, kAlignFlagCount, 0>(std::make_index_sequence<128>{});

}  // namespace Vantor::GLX::Detail::Align
