#include "framework/gui/layout/AlignerBody.h"

// Members 0 to 127 of both align families, half of each family per
// source file so they build in parallel.

namespace Vantor::GLX::Detail::Align {

extern const std::array<Core::Object::LayoutFn, 128> kRoundedAlignMembers0;
const std::array<Core::Object::LayoutFn, 128> kRoundedAlignMembers0 =
    Members<Aligner<true>::OnAlignBinder, kAlignFlagCount, 0>(std::make_index_sequence<128>{});
extern const std::array<Core::Object::LayoutFn, 128> kUnroundedAlignMembers0;
const std::array<Core::Object::LayoutFn, 128> kUnroundedAlignMembers0 =
    Members<Aligner<false>::OnAlignBinder, kAlignFlagCount, 0>(std::make_index_sequence<128>{});

}  // namespace Vantor::GLX::Detail::Align
