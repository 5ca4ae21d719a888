#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/library/Layer.h"
#include "framework/gui/library/Value.h"
#include "framework/gui/render/LayerProperties.h"
#include "framework/system/Graphic.h"

namespace Vantor::GLX::Detail {

/// What a "Slider" string gives its implementation.
struct SliderProperties {
  static constexpr unsigned char kGradient = 0x04;

  /// Only the indent flag and the indent; the colour is the thumb's.
  LayerProperties common;
  Colour fillFrom = kWhite;
  Colour fillTo = kWhite;
  bool vertical = false;
};

/// "Slider": the filled part of the object's Value (under the empty key),
/// from its normalised origin to its normalised value along the object's
/// layout axis (a vertical slider grows upwards), with a one-pixel thumb at
/// the value end.
///
///   property    value                                 sets
///   ----------  ------------------------------------  ------------------------
///   indent      a margin                              Implementation<true>
///   colour      a literal colour                      the thumb (none at alpha 0)
///   fill-colour a colour                              both fill colours
///   from, to,   without fill-colour: a gradient,      the fill colours; else
///   axis        vertical for axis "y"                 both are the thumb's
class SliderLayer : public Layer {
  VANTOR_OBJECT_CLASS(SliderLayer, Layer, "GLX::Detail::SliderLayer")
 public:
  using Record = SliderProperties;

  /// The state per object: its value and the graphic of the last align.
  class ObjectData final : public Vantor::Object {
    VANTOR_OBJECT_CLASS(ObjectData, Vantor::Object, "GLX::Detail::SliderLayer::ObjectData")
   public:
    explicit ObjectData(Value& value) noexcept : value(value) {}

    Reference<Value> value;
    Reference<System::Graphic> graphic;
  };

  template <bool kIndent>
  class Implementation;

  static const Layer& Create(const Style& style, const PropertyTable& properties);

  const Record& GetRecord() const noexcept { return mRecord; }

  /// The object's value under the empty key, made and stored first when it
  /// has none.
  Vantor::Object& CreateState(GLX::Object& object) const override;
  void OnDraw(Core::Matrix& matrix, const Size& size, Vantor::Object& state, bool changed) const override;

 protected:
  explicit SliderLayer(const Record& record) : Layer(true), mRecord(record) {}
  /// Builds the bar and thumb over rect into the state's graphic.
  void Build(GLX::Object& object, ObjectData& state, const Rect& rect) const;

 private:
  Record mRecord;
};

template <bool kIndent>
class SliderLayer::Implementation final : public SliderLayer {
 public:
  explicit Implementation(const Record& record) : SliderLayer(record) {}
  void OnAlign(GLX::Object& object, Reference<Vantor::Object>& state, float& value) const override;
};

}  // namespace Vantor::GLX::Detail
