#pragma once

#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/gui/layers/CatalogueLayer.h"
#include "framework/gui/render/Image.h"
#include "framework/gui/render/ImageSet.h"
#include "framework/gui/tree/Matrix.h"

namespace Vantor::GLX::Detail {

struct ImageProperties;

/// What a stateful image layer keeps per object: a copy of the layer's
/// common properties (a bound colour replaces its colour), the image the
/// last align pass chose and the rect it is drawn into, in object units.
/// It reports the class of its boxed properties.
class ImageObjectData : public ObjectOf<LayerProperties> {
 public:
  /// properties, the null image, an empty rect at the origin.
  explicit ImageObjectData(const LayerProperties& properties);

  /// Back to what the layer's CreateState made.
  void Reset(const LayerProperties& properties);

  /// Never empty; the null image until an align or measure pass binds one.
  Reference<const Image> image;
  Point position = kOrigin;
  Size size{};
};

/// The state of the fitted strategy: also the layer box of the last align
/// pass, which cover with an indent clips to.
class ImageFitData final : public ImageObjectData {
 public:
  using ImageObjectData::ImageObjectData;

  void Reset(const LayerProperties& properties);

  Point boxPosition = kOrigin;
  Size boxSize{};
};

using BindImageFn = void (*)(const GLX::Object& object, const ImageProperties& properties, ImageObjectData& state);

/// What an "Image" string gives its implementation.
struct ImageProperties : LayerProperties {
  BindImageFn bind = nullptr;
  Reference<ImageSet> set;
  Reference<const Image> image;
  /// 0 none, 1 stretch, 2 contain, 3 cover, 4 repeat.
  unsigned int fit = 0;
  Key32 boundKey{};
};

/// "Image": an image of a @Bitmap or @VectorSet set, fixed or bound to
/// object data:
///
///   property  value                                      index bit
///   --------  -----------------------------------------  -----------------
///   bitmap,   the set's name (the first given)           -
///   id
///   image     without a set: "&name", an Image the       3
///             object holds
///   frame     the image of that name in the set          -
///   idx       "&name": a Value picks the image by its    3
///             normalised value; a number: that image
///   autofit   exactly "true"                             4
///   indent,   the common properties; a bound colour      0-3
///   colour
///   size      with "align"; "auto" on both axes          1, 2; 6 (stretch)
///             stretches
///   align     alone: a position other than top left      5
///   fit       stretch, contain, cover, repeat            6
///
/// One table of 128, each entry making one of four strategies, each a
/// family over the first five bits:
///
///   Fitted  fit      Width, Height, Bound  strategy            state
///           or Aligned
///   ------  -------  --------------------  ------------------  ---------------
///   off     -        none                  FastImplementation  with AutoFit
///   off     -        any                   Common              ObjectData
///   on      1 to 3   -                     FitImplementation   FitData
///   on      4        -                     MakeRepeated's      its own
///
/// Aligned only moves a would-be fast layer to the common strategy, which
/// aligns whatever its flags; AutoFit only changes the measure pass. Every
/// strategy draws its image by stretching its unit square onto one rect.
class ImageLayer : public CatalogueLayer<ImageProperties> {
  VANTOR_OBJECT_CLASS(ImageLayer, Layer, "GLX::Detail::ImageLayer")
 public:
  using Record = ImageProperties;
  using ObjectData = ImageObjectData;
  using FitData = ImageFitData;
  enum Fit : unsigned int { kNone = 0, kStretch = 1, kContain = 2, kCover = 3, kRepeat = 4 };
  static constexpr unsigned int kFlags = 7;
  static constexpr unsigned char kBound = 0x08;
  static constexpr unsigned char kAutofit = 0x10;
  static constexpr unsigned char kAligned = 0x20;
  static constexpr unsigned char kFitted = 0x40;

  template <bool kIndent, bool kAutoFit>
  class FastImplementation;
  template <bool kIndent, bool kWidth, bool kHeight, bool kDynamic, bool kAutoFit>
  class CommonImplementation;
  template <bool kIndent, bool kWidth, bool kHeight, bool kDynamic, bool kAutoFit, Fit kFit>
  class FitImplementation;

  /// Entry kFlags of the table: the strategy its flags and record's fit
  /// choose.
  template <bool kIndent, bool kWidth, bool kHeight, bool kDynamic, bool kAutoFit, bool kAligned, bool kFitted>
  static const Layer& CreateImplementation(const Record& record);

  using CreateImplementationBinder = ImplementationBinder<ImageLayer, Record>;
  template <unsigned int kTable>
  using Binder = CreateImplementationBinder;

  /// Each strategy's layer of those flags; built, all of a family, in the
  /// strategy's own source file.
  template <bool kIndent, bool kAutoFit>
  static const Layer& MakeFast(const Record& record);
  template <bool kIndent, bool kWidth, bool kHeight, bool kDynamic, bool kAutoFit>
  static const Layer& MakeCommon(const Record& record);
  template <bool kIndent, bool kWidth, bool kHeight, bool kDynamic, bool kAutoFit, Fit kFit>
  static const Layer& MakeFitted(const Record& record);
  /// The repeated ("fit: repeat") layer of those flags: the one place that
  /// chooses its class (ImageLayerRepeated.cpp).
  template <bool kIndent, bool kWidth, bool kHeight, bool kDynamic, bool kAutoFit>
  static const Layer& MakeRepeated(const Record& record);

  static const Layer& Create(const Style& style, const PropertyTable& properties);

  /// The record's image.
  static void BindImageDefault(const GLX::Object& object, const Record& properties, ObjectData& state);
  /// kIndex false: the Image the object holds under the bound key (the null
  /// image without one). True: the image of the set the normalised value of
  /// the object's Value under the bound key picks, the nearest end outside 0
  /// to 1, the first for NaN or without a value.
  template <bool kIndex>
  static void BindImage(const GLX::Object& object, const Record& properties, ObjectData& state);

  /// The image shown when there is none: nothing drawn, 1 by 1.
  static const Image& NullImage() noexcept { return *Vantor::Detail::NullInstance<Image>::instance; }

  /// Every strategy's draw: image's unit square stretched onto the rect at
  /// position of size in the object matrix maps, tinted by colour. The
  /// stretch goes to Render only, so matrix is as it was however Render
  /// ends.
  static void DrawImage(const Core::Matrix& matrix, const Image& image, Point position, Size size,
                        const Colour& colour);

 protected:
  /// stateful: whether the renderer gives the layer per-object state and
  /// measure and align passes.
  ImageLayer(bool stateful, const Record& record) : CatalogueLayer(record, 0, record.flags & 0x7Fu, stateful) {}
};

template <>
void ImageLayer::BindImage<false>(const GLX::Object& object, const Record& properties, ObjectData& state);
template <>
void ImageLayer::BindImage<true>(const GLX::Object& object, const Record& properties, ObjectData& state);

template <bool kIndent, bool kWidth, bool kHeight, bool kDynamic, bool kAutoFit, bool kAligned, bool kFitted>
const Layer& ImageLayer::CreateImplementation(const Record& record) {
  if constexpr (kFitted) {
    switch (record.fit) {
      case kStretch:
        return MakeFitted<kIndent, kWidth, kHeight, kDynamic, kAutoFit, kStretch>(record);
      case kContain:
        return MakeFitted<kIndent, kWidth, kHeight, kDynamic, kAutoFit, kContain>(record);
      case kCover:
        return MakeFitted<kIndent, kWidth, kHeight, kDynamic, kAutoFit, kCover>(record);
      case kRepeat:
        return MakeRepeated<kIndent, kWidth, kHeight, kDynamic, kAutoFit>(record);
      default:
        // The parser never sets Fitted without a fit; a record made elsewhere
        // draws plainly.
        return MakeFast<kIndent, kAutoFit>(record);
    }
  } else if constexpr (kWidth || kHeight || kDynamic || kAligned) {
    return MakeCommon<kIndent, kWidth, kHeight, kDynamic, kAutoFit>(record);
  } else {
    return MakeFast<kIndent, kAutoFit>(record);
  }
}

}  // namespace Vantor::GLX::Detail
