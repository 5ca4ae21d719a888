/*
 * Turns a style's property table into an image layer and supplies the binding, drawing and reset
 * steps its strategies share. Create fills one record in stages: the source, then autofit, indent,
 * colour and placement. Each stage may add bits to the record's flags, and the finished flags
 * choose the implementation. The source stage also stores a bind function in the record, which
 * puts the image to show into the per-object state: the record's own, one the object holds, or one
 * a value picks from the set.
 */
#include "framework/gui/layers/ImageLayer.h"

#include "framework/core/Conversions.h"
#include "framework/core/Dynamic.h"
#include "framework/gui/layers/LayerTransform.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/StyleMisses.h"
#include "framework/gui/library/Value.h"
#include "framework/gui/render/ValueParsers.h"

#include <cmath>

namespace Vantor::GLX::Detail {

namespace {

// The order matches ImageLayer::Fit less one, since ReadPlacement stores the word's position plus
// 1: "cover" is at 2 and gives fit 3, kCover.
constexpr Key32 kFitWords[4] = {"stretch", "contain", "cover", "repeat"};

/// The set of the name, as fonts are found; the null set for none.
Reference<ImageSet> FindSet(const Style& style, CStringView name) {
  // The lookup only reads; the style tree's search is not const.
  Vantor::Object* found = const_cast<Style&>(style).FindResource(RunTimeTypeIndex<ImageSet>::value, Key32(name));
  if (!found) NoteStyleValueMiss(style, "Image set", name);
  return Reference<ImageSet>(found ? Cast<ImageSet>(found) : nullptr);
}

/// The object's property at key; the bag's lookup is not const.
template <class T>
T* Held(const GLX::Object& object, Key32 key) {
  return Data::Detail::Setter<T>::Get(const_cast<GLX::Object&>(object), key);
}

/// Position of the normalised value among count images: the nearest end
/// outside 0 to 1, the first for NaN.
unsigned int IndexOf(float normalised, unsigned int count) {
  // Written as a negated comparison so that NaN, for which every comparison is false, also ends
  // here and never reaches the cast below.
  if (!(normalised > 0)) return 0;
  // count must not be 0, or count - 1 would wrap; BindImage<true> returns early on an empty set.
  if (normalised >= 1) return count - 1;
  // Truncates, so the last image shows only at 1 or above: with 5 images, 0.5 gives 2 and 0.99
  // gives 3 (from 3.96).
  return static_cast<unsigned int>(static_cast<float>(count - 1) * normalised);
}

/// Picks the image of a non-empty set: "frame", else "idx", else the first.
void PickImage(const Style& style, const PropertyTable& table, ImageProperties& image) {
  const auto& images = image.set->GetValue();
  if (const CStringView* frame = FindProperty(table, "frame")) {
    const Reference<const Image>* found = images.SearchValue(Key32(*frame), nullptr);
    if (!found) NoteStyleValueMiss(style, "Image frame", *frame);
    // An unknown frame shows the null image; it does not fall back to "idx" or to the first image.
    image.image = found ? *found : Reference<const Image>(ImageLayer::NullImage());
  } else if (const CStringView* index = FindProperty(table, "idx")) {
    if (ParseBinding(*index, image.boundKey)) {
      image.bind = &ImageLayer::BindImage<true>;
      image.flags |= ImageLayer::kBound;
    } else {
      const int n = ParseInt(*index);
      // The sign is tested before the cast, which would turn a negative number into a large index.
      image.image = n >= 0 && static_cast<unsigned int>(n) < images.GetSize()
                        ? images[n].value
                        : Reference<const Image>(ImageLayer::NullImage());
    }
  } else {
    image.image = images[0].value;
  }
}

/// The image's source: a named set, or an object-bound image.
void ReadSource(const Style& style, const PropertyTable& table, ImageProperties& image) {
  const CStringView* name = FindProperty(table, "bitmap");
  if (!name) name = FindProperty(table, "id");
  if (name) {
    image.set = FindSet(style, *name);
    // With an empty set "frame" and "idx" are not read, and the record keeps the null image and
    // default bind that Create gave it.
    if (!image.set->GetValue().Empty()) PickImage(style, table, image);
    // A set name rules out "image" even when no such set was found.
    return;
  }
  const CStringView* bound = FindProperty(table, "image");
  if (bound && ParseBinding(*bound, image.boundKey)) {
    image.bind = &ImageLayer::BindImage<false>;
    image.flags |= ImageLayer::kBound;
  }
}

void ReadPlacement(const PropertyTable& table, ImageProperties& image) {
  if (ParseSize(table, image, kAlignmentKeys)) {
    // A size that gives neither width nor height is "auto" on both axes, which means stretch.
    if (!(image.flags & (LayerProperties::kWidthGiven | LayerProperties::kHeightGiven))) {
      image.fit = 1;
      image.flags |= ImageLayer::kFitted;
    }
  } else if (ParseAlign(table, image, kAlignmentKeys) && image.alignment != kAlignTopLeft) {
    image.flags |= ImageLayer::kAligned;
  }
  // Read last so that an explicit fit overrides the stretch chosen above.
  const CStringView* fit = FindProperty(table, "fit");
  if (!fit) return;
  const unsigned char word = ParseEnum(Key32(*fit), {kFitWords, 4}, 4);
  image.fit = word < 4 ? word + 1u : 0u;
  // An unrecognised word also takes back that stretch: fit 1 with kFitted set becomes fit 0 with
  // it cleared.
  image.flags =
      static_cast<unsigned char>(word < 4 ? image.flags | ImageLayer::kFitted : image.flags & ~ImageLayer::kFitted);
}

}  // namespace

const Layer& ImageLayer::Create(const Style& style, const PropertyTable& table) {
  Record image;
  // Both defaults must be in place before ReadSource, which replaces them only where it finds a
  // usable source.
  image.bind = &BindImageDefault;
  image.image = NullImage();
  ReadSource(style, table, image);
  const CStringView* autofit = FindProperty(table, "autofit");
  if (autofit && ParseBool(*autofit)) image.flags |= kAutofit;
  ParseIndent(table, image);
  ParseColour(table, image);
  ReadPlacement(table, image);
  // The flags index the implementation table, so every step that sets a bit has to come before
  // this.
  return Detail::CreateImplementation<ImageLayer>(image, image.flags);
}

void ImageLayer::BindImageDefault(const GLX::Object&, const Record& properties, ObjectData& state) {
  state.image = properties.image;
}

template <>
void ImageLayer::BindImage<false>(const GLX::Object& object, const Record& properties, ObjectData& state) {
  const Image* held = Held<Image>(object, properties.boundKey);
  state.image = held ? *held : NullImage();
}

template <>
void ImageLayer::BindImage<true>(const GLX::Object& object, const Record& properties, ObjectData& state) {
  const auto& images = properties.set->GetValue();
  if (images.Empty()) {
    state.image = NullImage();
    return;
  }
  const Value* value = Held<Value>(object, properties.boundKey);
  // A missing value counts as 0 and so picks the first image.
  state.image = images[IndexOf(value ? value->normalisedValue : 0, images.GetSize())].value;
}

void ImageLayer::DrawImage(const Core::Matrix& matrix, const Image& image, Point position, Size size,
                           const Colour& colour) {
  image.GetGraphic().Render(StretchedTransform(matrix, position.x, position.y, size.width, size.height), colour);
}

ImageObjectData::ImageObjectData(const LayerProperties& properties)
    : ObjectOf<LayerProperties>(properties), image(ImageLayer::NullImage()) {}

void ImageObjectData::Reset(const LayerProperties& properties) {
  // Overwrites the whole copy, which also undoes a bound colour written into it.
  GetValue() = properties;
  image = ImageLayer::NullImage();
  position = kOrigin;
  size = {};
}

void ImageFitData::Reset(const LayerProperties& properties) {
  // The base part does not know the layer box, so a fitted state must be reset through this
  // version to lose the box of its last align pass.
  ImageObjectData::Reset(properties);
  boxPosition = kOrigin;
  boxSize = {};
}

}  // namespace Vantor::GLX::Detail
