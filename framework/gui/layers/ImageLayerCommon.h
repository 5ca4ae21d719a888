#pragma once

#include "framework/core/Dynamic.h"
#include "framework/gui/layers/BoundData.h"
#include "framework/gui/layers/ImageLayer.h"
#include "framework/gui/layers/MakeRect.h"
#include "framework/gui/library/Object.h"

// The common strategy: an image placed by indent, size and alignment, and
// what the fitted and repeated strategies take from it (the measure pass, the
// refresh of colour and image at align, the layer box, the draw).
//
//   pass     flags                  what
//   -------  ---------------------  -------------------------------------------
//   measure  AutoFit off            the indent (l + r, t + b)
//            AutoFit, Width+Height  (w, h), plus the indent
//            AutoFit otherwise      bind; the image's size, w and h where
//                                   given, plus the indent
//   align    Dynamic                the state renewed, the bound colour (stored
//                                   black when the object has none), bind
//            -                      the layer's colour and image
//            Width or Height        the layer box (MakeRect)
//            neither                the image's own size, aligned inside the
//                                   indented object
//   draw     Dynamic                the state's image and colour, else the
//                                   layer's, into the state's rect

namespace Vantor::GLX::Detail {

template <bool kIndent, bool kWidth, bool kHeight, bool kDynamic, bool kAutoFit>
class ImageLayer::CommonImplementation : public ImageLayer {
 public:
  explicit CommonImplementation(const Record& record) : ImageLayer(true, record) {}

  Vantor::Object& CreateState(GLX::Object&) const override { return *new (Heap{}) ObjectData(GetRecord()); }

  void OnAccommodate(GLX::Object& object, Reference<Vantor::Object>& state, Size& needed, bool&) const override {
    if constexpr (kAutoFit) needed = NaturalSize(object, static_cast<ObjectData&>(*state));
    if constexpr (kIndent) {
      needed.width += GetRecord().indent.left + GetRecord().indent.right;
      needed.height += GetRecord().indent.top + GetRecord().indent.bottom;
    }
  }

  void OnAlign(GLX::Object& object, Reference<Vantor::Object>& state, float&) const override {
    ObjectData& data = Refresh(object, static_cast<ObjectData&>(*state));
    const Rect rect = Place(object.GetSize(), data.image->GetSize());
    data.position = {rect.x, rect.y};
    data.size = {rect.width, rect.height};
  }

  void OnDraw(Core::Matrix& matrix, const Size&, Vantor::Object& state, bool) const override {
    const ObjectData& data = static_cast<const ObjectData&>(state);
    DrawImage(matrix, ImageOf(data), data.position, data.size, ColourOf(data));
  }

 protected:
  /// The colour and the image for this align pass, into data: with Dynamic
  /// data is first renewed (Reset of its own class), then takes the bound
  /// colour and binds; else the layer's colour and image.
  template <class State>
  State& Refresh(GLX::Object& object, State& data) const {
    if constexpr (kDynamic) {
      data.Reset(GetRecord());
      // The empty name keeps the layer's own colour.
      if (GetRecord().colourKey != Key32())
        data.colour = FindOrStore<ObjectOf<Colour>>(object, GetRecord().colourKey, kBlack)->GetValue();
      GetRecord().bind(object, GetRecord(), data);
    } else {
      data.colour = GetRecord().colour;
      data.image = GetRecord().image;
    }
    return data;
  }

  /// The layer box inside an object of size: a given side aligned inside
  /// the indented object, a missing one filling it.
  static Rect LayerBox(const Size& size, const Record& record) noexcept {
    return MakeRect<kIndent, kWidth, kHeight>(size, record);
  }

  const Image& ImageOf(const ObjectData& data) const noexcept {
    if constexpr (kDynamic) return *data.image;
    return *GetRecord().image;
  }
  const Colour& ColourOf(const ObjectData& data) const noexcept {
    if constexpr (kDynamic) return data.colour;
    return GetRecord().colour;
  }

 private:
  /// The measure pass's size without the indent.
  Size NaturalSize(GLX::Object& object, ObjectData& data) const {
    if constexpr (kWidth && kHeight) {
      return {GetRecord().width, GetRecord().height};
    } else {
      GetRecord().bind(object, GetRecord(), data);
      Size natural = data.image->GetSize();
      if constexpr (kWidth) natural.width = GetRecord().width;
      if constexpr (kHeight) natural.height = GetRecord().height;
      return natural;
    }
  }

  /// Where the image goes in an object of size: the layer box when a side
  /// is given, else the image's own size aligned inside the indented object.
  Rect Place(const Size& size, const Size& natural) const noexcept {
    if constexpr (kWidth || kHeight) {
      return LayerBox(size, GetRecord());
    } else {
      const Rect free = LayerBox(size, GetRecord());
      const Point& share = kAlignOrigin[GetRecord().alignment];
      return {free.x + (free.width - natural.width) * share.x, free.y + (free.height - natural.height) * share.y,
              natural.width, natural.height};
    }
  }
};

template <bool kIndent, bool kWidth, bool kHeight, bool kDynamic, bool kAutoFit>
const Layer& ImageLayer::MakeCommon(const Record& record) {
  return *new (Heap{}) CommonImplementation<kIndent, kWidth, kHeight, kDynamic, kAutoFit>(record);
}

}  // namespace Vantor::GLX::Detail
