#pragma once

#include "framework/core/Function.h"
#include "framework/core/Reference.h"
#include "framework/gui/layers/CatalogueLayer.h"
#include "framework/system/Graphic.h"

namespace Vantor::GLX {

class StyleSheet;

namespace Detail {

/// A property table that owns its texts. A layer string's table views the
/// style's own text, which a reloaded sheet frees while older compiled
/// styles still hold their layers; a layer that keeps a table keeps this copy.
class PropertyCopy final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(PropertyCopy, Vantor::Object, "GLX::Detail::PropertyCopy")
 public:
  explicit PropertyCopy(const PropertyTable& source);

  const PropertyTable& GetTable() const noexcept { return mTable; }

 private:
  /// Every value text, one after the other; the table views into it.
  CString mTexts;
  PropertyTable mTable;
};

/// What a "Graphic" string gives its implementation.
struct GraphicProperties {
  unsigned char flags = 0;
  /// The whole table, for the init function to read (with "oninit" only).
  Reference<const PropertyCopy> properties;
  /// The object data holding the init and the redraw function.
  Key32 initKey{};
  Key32 redrawKey{};
  Point offset{};
  /// A further object-data key ("id").
  Key32 idKey{};
  Colour colour = kWhite;
  Key32 colourKey{};
  /// Built over the unit square from "from", "to" and "axis".
  Reference<System::Graphic> gradient;
};

/// "Graphic": a graphic the object provides, made by functions stored in
/// the object (SetGraphicLayerInitFn, SetGraphicLayerRedrawFn). It reads
/// none of the common properties:
///
///   property          value                       index bit
///   ----------------  --------------------------  ---------------------------
///   oninit, onredraw  "&name": the function's     0 callbacks (a literal
///                     key                         leaves the empty key)
///   offset            x, y                        1
///   from, to, axis    a gradient, as "Gradient"   2
///   colour            "&name" bound, else a tint  3 when bound (no gradient)
///   id                "&name"                     -
///
/// One table of 16.
class GraphicLayer : public CatalogueLayer<GraphicProperties> {
  VANTOR_OBJECT_CLASS(GraphicLayer, Layer, "GLX::Detail::GraphicLayer")
 public:
  using Record = GraphicProperties;
  static constexpr unsigned int kFlags = 4;
  static constexpr unsigned char kCallbacks = 0x01;
  static constexpr unsigned char kOffsetGiven = 0x02;
  static constexpr unsigned char kGradient = 0x04;
  static constexpr unsigned char kColourBound = 0x08;

  /// What an "oninit" binding names: called with the object, the style
  /// sheet and the layer's properties.
  using InitFn = FnOfType<void(GLX::Object&, const StyleSheet&, const PropertyTable&)>;
  /// What an "onredraw" binding names: the graphic to draw for the object.
  using RedrawFn = FnOfType<System::Graphic&(GLX::Object&)>;

  static constexpr bool NeedsState(unsigned int index) noexcept { return (index & (kCallbacks | kColourBound)) != 0; }

  static const Layer& Create(const Style& style, const PropertyTable& properties);

 protected:
  using CatalogueLayer::CatalogueLayer;
};

}  // namespace Detail

/// Stores init in object under key, for the Graphic layers whose "oninit"
/// names key.
void SetGraphicLayerInitFn(GLX::Object& object, Detail::GraphicLayer::InitFn init, Key32 key);
/// Stores redraw in object under key, for the Graphic layers whose
/// "onredraw" names key.
void SetGraphicLayerRedrawFn(GLX::Object& object, Detail::GraphicLayer::RedrawFn redraw, Key32 key);

}  // namespace Vantor::GLX
