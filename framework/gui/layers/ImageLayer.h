#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/layers/CatalogueLayer.h"
#include "framework/gui/render/Image.h"
#include "framework/gui/render/ImageSet.h"

namespace Vantor::GLX::Detail {

struct ImageProperties;

/// The image an object shows, bound in every align pass.
class ImageObjectData final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(ImageObjectData, Vantor::Object, "GLX::Detail::ImageObjectData")
 public:
  Reference<const Image> image;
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
/// One table of 128. The implementations keep their records and bind the
/// object's image in every align pass; placing and drawing come with the
/// image layer bodies.
class ImageLayer : public CatalogueLayer<ImageProperties> {
  VANTOR_OBJECT_CLASS(ImageLayer, Layer, "GLX::Detail::ImageLayer")
 public:
  using Record = ImageProperties;
  using ObjectData = ImageObjectData;
  static constexpr unsigned int kFlags = 7;
  static constexpr unsigned char kBound = 0x08;
  static constexpr unsigned char kAutofit = 0x10;
  static constexpr unsigned char kAligned = 0x20;
  static constexpr unsigned char kFitted = 0x40;

  /// Every image is bound into its object's state.
  static constexpr bool NeedsState(unsigned int) noexcept { return true; }

  static const Layer& Create(const Style& style, const PropertyTable& properties);

  /// The record's image.
  static void BindImageDefault(const GLX::Object& object, const Record& properties, ObjectData& state);
  /// kIndex false: the Image the object holds under the bound key (the null
  /// image without one). True: the image of the set the normalised value of
  /// the object's Value under the bound key picks, the nearest end outside 0
  /// to 1, the first for NaN or without a value.
  template <bool kIndex>
  static void BindImage(const GLX::Object& object, const Record& properties, ObjectData& state);

  Vantor::Object& CreateState(GLX::Object& object) const override;
  void OnAlign(GLX::Object& object, Reference<Vantor::Object>& state, float& value) const override;

 protected:
  using CatalogueLayer::CatalogueLayer;
};

template <>
void ImageLayer::BindImage<false>(const GLX::Object& object, const Record& properties, ObjectData& state);
template <>
void ImageLayer::BindImage<true>(const GLX::Object& object, const Record& properties, ObjectData& state);

}  // namespace Vantor::GLX::Detail
