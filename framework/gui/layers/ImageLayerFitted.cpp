#include "framework/core/TBinder.h"
#include "framework/gui/layers/ImageLayerCommon.h"
#include "framework/gui/layers/LayerClip.h"

#include <algorithm>
#include <cmath>

// The fitted strategy: the image scaled into the layer box.
//
//   fit      size                                   position
//   -------  -------------------------------------  ------------------------
//   stretch  the box                                the box's
//   contain  s x the image, s the larger scale the  box start + (box length
//            box holds                              - size) x the alignment
//   cover    s x the image, s the smaller scale     (the overhang shared out
//            that covers the box                    alike)
//
// The aspects ai = iw / max(ih, 1) and ab = bw / max(bh, 1) choose the side
// that sets s; on equality contain takes the height, cover the width. A
// scale that is not finite (an image of width 0) draws nothing: the rect
// becomes empty at the box's aligned point. Only cover with an indent clips,
// to the box; the matrix and the clip are as before after the draw, however
// it ends. The measure pass is the common one.

namespace Vantor::GLX::Detail {

template <bool kIndent, bool kWidth, bool kHeight, bool kDynamic, bool kAutoFit, ImageLayer::Fit kFit>
class ImageLayer::FitImplementation final : public CommonImplementation<kIndent, kWidth, kHeight, kDynamic, kAutoFit> {
  using Common = CommonImplementation<kIndent, kWidth, kHeight, kDynamic, kAutoFit>;
  static_assert(kFit == kStretch || kFit == kContain || kFit == kCover);

 public:
  using Common::Common;

  Vantor::Object& CreateState(GLX::Object&) const override { return *new (Heap{}) FitData(this->GetRecord()); }

  void OnAlign(GLX::Object& object, Reference<Vantor::Object>& state, float&) const override {
    FitData& data = this->Refresh(object, static_cast<FitData&>(*state));
    const Rect box = Common::LayerBox(object.GetSize(), this->GetRecord());
    if constexpr (kFit == kStretch) {
      data.position = {box.x, box.y};
      data.size = {box.width, box.height};
    } else {
      data.boxPosition = {box.x, box.y};
      data.boxSize = {box.width, box.height};
      const Size& natural = data.image->GetSize();
      const float scale = Scale(natural, box);
      data.size = {natural.width * scale, natural.height * scale};
      const Point& share = kAlignOrigin[this->GetRecord().alignment];
      data.position = {box.x + (box.width - data.size.width) * share.x,
                       box.y + (box.height - data.size.height) * share.y};
    }
  }

  void OnDraw(Core::Matrix& matrix, const Size&, Vantor::Object& state, bool) const override {
    const FitData& data = static_cast<const FitData&>(state);
    if constexpr (kFit == kCover && kIndent) {
      const LayerClip clip(matrix, data.boxPosition, data.boxSize);
      DrawImage(matrix, this->ImageOf(data), data.position, data.size, this->ColourOf(data));
    } else {
      DrawImage(matrix, this->ImageOf(data), data.position, data.size, this->ColourOf(data));
    }
  }

 private:
  /// Contain's or cover's scale of an image of natural size into box; 0
  /// where the division does not give a finite one.
  static float Scale(const Size& natural, const Rect& box) noexcept {
    const float height = std::max(natural.height, 1.0f);
    const bool wider = natural.width / height > box.width / std::max(box.height, 1.0f);
    const bool byWidth = kFit == kContain ? wider : !wider;
    const float scale = byWidth ? box.width / natural.width : box.height / height;
    return std::isfinite(scale) ? scale : 0.0f;
  }
};

template <bool kIndent, bool kWidth, bool kHeight, bool kDynamic, bool kAutoFit, ImageLayer::Fit kFit>
const Layer& ImageLayer::MakeFitted(const Record& record) {
  return *new (Heap{}) FitImplementation<kIndent, kWidth, kHeight, kDynamic, kAutoFit, kFit>(record);
}

namespace {

template <ImageLayer::Fit kFit>
struct FittedBinder {
  using Function = const Layer& (*)(const ImageLayer::Record& record);
  template <bool... kFlags>
  static constexpr Function Bind() noexcept {
    return &ImageLayer::MakeFitted<kFlags..., kFit>;
  }
};

template <ImageLayer::Fit kFit>
constexpr const void* kFittedMembers = &Vantor::Detail::TBinder<FittedBinder<kFit>, 5>::kFunctions;

}  // namespace

extern const void* const kImageFittedMembers[3];
const void* const kImageFittedMembers[3] = {kFittedMembers<ImageLayer::kStretch>, kFittedMembers<ImageLayer::kContain>,
                                            kFittedMembers<ImageLayer::kCover>};

}  // namespace Vantor::GLX::Detail
