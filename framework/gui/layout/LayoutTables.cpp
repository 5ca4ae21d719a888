#include "framework/core/TBinder.h"
#include "framework/gui/layout/Aligner.h"
#include "framework/gui/layout/ClipFrameAlign.h"
#include "framework/gui/layout/OnAccommodate.h"

// The measure and align families' tables, installed in the GUI library's
// slots at program start. The numbered sources instantiate the members; only
// their addresses are taken here.

namespace Vantor::GLX::Detail {

const Core::Object::LayoutFn* const kAccommodateTable =
    Vantor::Detail::TBinder<OnAccommodateBinder, kAccommodateFlagCount>::kFunctions;

template <>
const Core::Object::LayoutFn* const Aligner<true>::kAlignTable =
    Vantor::Detail::TBinder<Aligner<true>::OnAlignBinder, kAlignFlagCount>::kFunctions;
template <>
const Aligner<true>::ItemFn* const Aligner<true>::kItemTable =
    Vantor::Detail::TBinder<Aligner<true>::AlignItemBinder, kItemFlagCount>::kFunctions;
template <>
const Aligner<true>::ItemFn* const Aligner<true>::kWrapTable =
    Vantor::Detail::TBinder<Aligner<true>::WrapInlineItemBinder, kWrapFlagCount>::kFunctions;

template <>
const Core::Object::LayoutFn* const Aligner<false>::kAlignTable =
    Vantor::Detail::TBinder<Aligner<false>::OnAlignBinder, kAlignFlagCount>::kFunctions;
template <>
const Aligner<false>::ItemFn* const Aligner<false>::kItemTable =
    Vantor::Detail::TBinder<Aligner<false>::AlignItemBinder, kItemFlagCount>::kFunctions;
template <>
const Aligner<false>::ItemFn* const Aligner<false>::kWrapTable =
    Vantor::Detail::TBinder<Aligner<false>::WrapInlineItemBinder, kWrapFlagCount>::kFunctions;

namespace {

struct Installation {
  Installation() noexcept {
    st_accommodatefns = kAccommodateTable;
    st_alignfns = Aligner<true>::kAlignTable;
    st_unroundedalignfns = Aligner<false>::kAlignTable;
    st_clipframealignfns = kClipFrameAlignTable;
  }
};

const Installation gInstallation;

}  // namespace

}  // namespace Vantor::GLX::Detail

// Nothing refers to the installation; every program that links this group
// asks the linker for this symbol (kerf_unit_registrations), which brings it in.
extern "C" {
extern const unsigned char kerf_glx_layout_tables;
const unsigned char kerf_glx_layout_tables = 1;
}
