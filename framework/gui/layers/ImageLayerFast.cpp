#include "framework/core/TBinder.h"
#include "framework/gui/layers/ImageLayer.h"

// The fast strategy: the layer's own image at its natural size at the
// indent's corner, drawn without per-object state. With AutoFit it takes
// part in the measure pass (the image's size plus the indent) and so has a
// state, the shared null object, which it never reads.

namespace Vantor::GLX::Detail {

template <bool kIndent, bool kAutoFit>
class ImageLayer::FastImplementation final : public ImageLayer {
 public:
  explicit FastImplementation(const Record& record) : ImageLayer(kAutoFit, record) {}

  void OnAccommodate(GLX::Object&, Reference<Vantor::Object>&, Size& needed, bool&) const override {
    if constexpr (kAutoFit) {
      needed = GetRecord().image->GetSize();
      if constexpr (kIndent) {
        needed.width += GetRecord().indent.left + GetRecord().indent.right;
        needed.height += GetRecord().indent.top + GetRecord().indent.bottom;
      }
    }
  }

  void OnDraw(Core::Matrix& matrix, const Size&, Vantor::Object&, bool) const override {
    const Image& image = *GetRecord().image;
    DrawImage(matrix, image, Corner(), image.GetSize(), GetRecord().colour);
  }

 private:
  Point Corner() const noexcept {
    if constexpr (kIndent) return {GetRecord().indent.left, GetRecord().indent.top};
    return kOrigin;
  }
};

template <bool kIndent, bool kAutoFit>
const Layer& ImageLayer::MakeFast(const Record& record) {
  return *new (Heap{}) FastImplementation<kIndent, kAutoFit>(record);
}

namespace {

struct FastBinder {
  using Function = const Layer& (*)(const ImageLayer::Record& record);
  template <bool... kFlags>
  static constexpr Function Bind() noexcept {
    return &ImageLayer::MakeFast<kFlags...>;
  }
};

}  // namespace

extern const void* const kImageFastMembers;
const void* const kImageFastMembers = &Vantor::Detail::TBinder<FastBinder, 2>::kFunctions;

}  // namespace Vantor::GLX::Detail
