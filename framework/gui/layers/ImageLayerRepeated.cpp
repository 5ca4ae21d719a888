#include "framework/gui/layers/ImageLayerCommon.h"

#include "framework/core/TBinder.h"

// Which class a repeated ("fit: repeat") image layer is. Until the tiled
// drawing lands it is the common strategy of the same flags: the image
// placed once, not repeated.

namespace Vantor::GLX::Detail {

template <bool kIndent, bool kWidth, bool kHeight, bool kDynamic, bool kAutoFit>
const Layer& ImageLayer::MakeRepeated(const Record& record) {
  return MakeCommon<kIndent, kWidth, kHeight, kDynamic, kAutoFit>(record);
}

namespace {

struct RepeatedBinder {
  using Function = const Layer& (*)(const ImageLayer::Record& record);
  template <bool... kFlags>
  static constexpr Function Bind() noexcept {
    return &ImageLayer::MakeRepeated<kFlags...>;
  }
};

}  // namespace

extern const void* const kImageRepeatedMembers;
const void* const kImageRepeatedMembers = &Vantor::Detail::TBinder<RepeatedBinder, 5>::kFunctions;

}  // namespace Vantor::GLX::Detail
