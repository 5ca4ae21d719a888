#include "framework/gui/layout/AlignerBody.h"

// Members 128 to 255 of both align families.

namespace Vantor::GLX::Detail::Align {

extern const std::array<Core::Object::LayoutFn, 128> kRoundedAlignMembers1;
const std::array<Core::Object::LayoutFn, 128> kRoundedAlignMembers1 =
    Members<Aligner<true>::OnAlignBinder, kAlignFlagCount, 128>(std::make_index_sequence<128>{});
extern const std::array<Core::Object::LayoutFn, 128> kUnroundedAlignMembers1;
const std::array<Core::Object::LayoutFn, 128> kUnroundedAlignMembers1 =
    Members<Aligner<false>::OnAlignBinder, kAlignFlagCount, 128>(std::make_index_sequence<128>{});

}  // namespace Vantor::GLX::Detail::Align
