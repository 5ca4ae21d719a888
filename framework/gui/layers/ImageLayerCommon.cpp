/*
 * Instantiates MakeCommon for the combinations of its five flags and publishes their table through
 * an untyped pointer.
 */
#include "framework/gui/layers/ImageLayerCommon.h"

#include "framework/core/TBinder.h"

// The 32 layers of the common strategy.

namespace Vantor::GLX::Detail {

namespace {

struct CommonBinder {
  using Function = const Layer& (*)(const ImageLayer::Record& record);
  template <bool... kFlags>
  static constexpr Function Bind() noexcept {
    return &ImageLayer::MakeCommon<kFlags...>;
  }
};

}  // namespace

// Without this declaration the const below would have internal linkage, out of other files' reach.
extern const void* const kImageCommonMembers;
const void* const kImageCommonMembers = &Vantor::Detail::TBinder<CommonBinder, 5>::kFunctions;

}  // namespace Vantor::GLX::Detail
