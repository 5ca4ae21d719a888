#pragma once

#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/gui/layers/CatalogueLayer.h"
#include "framework/gui/library/Value.h"
#include "framework/system/Graphic.h"
#include "framework/system/Renderer.h"

namespace Vantor::GLX::Detail {

/// What a "Poti" string gives its implementation.
struct PotiProperties : LayerProperties {
  /// The object's Value the knob shows; the empty key is its default value.
  Key32 valueKey{};
  float lineWidth = 1.5f;
  float dotSize = 0.125f;
  float dotPosition = 0.25f;
  Key32 backgroundKey{};
  Colour background = kWhite;
};

/// "Poti": a knob for a bound value, filling its rectangle (no "size" or
/// "align"):
///
///   property      value                               index bit
///   ------------  ----------------------------------  ---------------------
///   indent        a margin                            0
///   value         "&name"; a literal is ignored       -
///   bg-colour     "&name" bound, else a colour        1 when bound
///   colour        "&name" bound, else a colour        2 when bound
///   width         line width (1.5)                    -
///   dot-size      (0.125)                             -
///   dot-position  (twice the dot size)                -
///
/// One table of 8. The knob always fills the whole object, so bit 0 changes
/// nothing: entries i and i + 1 behave alike. A bound colour is read at each
/// align (white where the object holds none; nothing is stored).
///
/// Angles are turns clockwise on screen from straight down: the track is the
/// ring from 0.125 (lower left) over the top to 0.875 (lower right), the arc
/// runs along it from the Value's normalised origin to its normalised value,
/// and a dot (the shared unit disc) sits at the value.
class PotiLayer : public CatalogueLayer<PotiProperties> {
  VANTOR_OBJECT_CLASS(PotiLayer, Layer, "GLX::Detail::PotiLayer")
 public:
  using Record = PotiProperties;
  static constexpr unsigned int kFlags = 3;
  static constexpr unsigned char kBackgroundBound = 0x02;
  static constexpr unsigned char kColourBound = 0x04;

  /// Every knob reads its value from the object.
  static constexpr bool NeedsState(unsigned int) noexcept { return true; }

  /// The state per object, boxing a copy of the layer's properties (whose
  /// colours the bound entries refresh at each align): the Value bound when
  /// the state was made, the track and the arc of the last align, and the
  /// dot's box and colour. A Value off the heap is a member of its object
  /// and dies before the object's renderer lets this state go, so it is not
  /// held: lookUp says to find it in the object at each align instead.
  class ObjectProperties final : public ObjectOf<PotiProperties> {
   public:
    ObjectProperties(const Record& record, GLX::Value& value) noexcept
        : ObjectOf<PotiProperties>(record), lookUp(!value.IsOnHeap()), value(lookUp ? nullptr : &value) {}

    bool lookUp;
    Reference<GLX::Value> value;
    Reference<System::Graphic> track;
    Reference<System::Graphic> arc;
    /// What the lists were built for: the track for the size and the
    /// renderer, the arc for those and the normalised origin and value.
    Size builtSize{-1, -1};
    const System::Renderer* builtBy = nullptr;
    float builtOrigin = 0, builtValue = 0;
    Point pointerPosition{0, 0};
    Size pointerSize{0, 0};
    Colour pointerColour = kBlack;
  };

  template <bool kIndent, bool kBackgroundBinding, bool kColourBinding>
  class Implementation;

  template <bool... kFlags>
  static const Layer& CreateImplementation(const Record& record);

  using CreateImplementationBinder = ImplementationBinder<PotiLayer, Record>;
  template <unsigned int kTable>
  using Binder = CreateImplementationBinder;

  static const Layer& Create(const Style& style, const PropertyTable& properties);

  /// Binds the object's Value under the value key, once: later aligns keep
  /// it. An object without one shows the null Value, and nothing is stored.
  /// A member Value is looked up again at each align, never held.
  Vantor::Object& CreateState(GLX::Object& object) const override;

 protected:
  using CatalogueLayer::CatalogueLayer;

  /// The Value state shows for object.
  const GLX::Value& ValueOf(GLX::Object& object, const ObjectProperties& state) const;
  /// The track, the arc and the dot of state for value over an object of
  /// size, in the colours already in effect.
  void Build(ObjectProperties& state, const GLX::Value& value, const Size& size, const Colour& track,
             const Colour& arc) const;
  /// Track, arc and dot, three renders.
  static void Draw(Core::Matrix& matrix, const ObjectProperties& state, const Colour& track, const Colour& arc);
};

}  // namespace Vantor::GLX::Detail
