#pragma once

#include "framework/core/Function.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/layers/CatalogueLayer.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/system/Graphic.h"

namespace Vantor::GLX {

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
  /// The sheet of the style the layer was made for, handed to the init
  /// function; the null sheet when the style is in none. Weak: the sheet
  /// holds the style, which caches the compiled style that holds the layer.
  Vantor::Detail::WeakReference<StyleSheet> sheet;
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

/// "Graphic": a graphic the object provides, drawn as it is, shifted by
/// screen pixels, or as the mask a gradient shows through. The graphic is
/// the one stored in the object under "id", or, with callbacks, the one the
/// object's redraw function (SetGraphicLayerRedrawFn) makes at the first
/// draw after each align or refresh. It reads none of the common properties:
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
/// One table of 16; with bit 2 bits 1 and 3 change nothing (and an offset
/// is logged as unsupported when the layer is made). Every entry keeps
/// per-object state: the nearest view port's view, the graphic and the
/// bound colour (DynamicData).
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

  static constexpr bool NeedsState(unsigned int) noexcept { return true; }

  /// The per-object state; <true> with callbacks.
  template <bool kRedrawn>
  class DynamicData;

  template <bool kRedrawn, bool kShifted, bool kMasked, bool kBound>
  class Implementation;

  /// Implementation kFlags, made from record.
  template <bool... kFlags>
  static const Layer& CreateImplementation(const Record& record);

  using CreateImplementationBinder = ImplementationBinder<GraphicLayer, Record>;
  template <unsigned int kTable>
  using Binder = CreateImplementationBinder;

  static const Layer& Create(const Style& style, const PropertyTable& properties);

 protected:
  using CatalogueLayer::CatalogueLayer;
};

/// What every graphic layer keeps per object.
template <>
class GraphicLayer::DynamicData<false> : public Vantor::Object {
  VANTOR_OBJECT_CLASS(DynamicData, Vantor::Object, "GLX::Detail::GraphicLayer::DynamicData")
 public:
  /// The object the redraw function is called for; set with callbacks only.
  GLX::Object* object = nullptr;
  /// The view of the nearest view port, whose pixel size scales the offset.
  Reference<ViewPort::View> view;
  /// What a draw renders.
  Reference<System::Graphic> graphic;
  /// The bound colour, read at each draw.
  Reference<ObjectOf<Colour>> colour;
};

/// With callbacks: the object's redraw function, copied when the state is
/// made, and whether the next draw must call it.
template <>
class GraphicLayer::DynamicData<true> final : public DynamicData<false> {
  VANTOR_OBJECT_CLASS(DynamicData, DynamicData<false>, "GLX::Detail::GraphicLayer::DynamicData<true>")
 public:
  /// The null graphic, whatever the object.
  static System::Graphic& Null(GLX::Object& object) noexcept;

  RedrawFn redraw{&Null};
  bool redrawPending = true;
};

}  // namespace Detail

/// Stores init in object under key, for the Graphic layers whose "oninit"
/// names key.
void SetGraphicLayerInitFn(GLX::Object& object, Detail::GraphicLayer::InitFn init, Key32 key);
/// Stores redraw in object under key, for the Graphic layers whose
/// "onredraw" names key.
void SetGraphicLayerRedrawFn(GLX::Object& object, Detail::GraphicLayer::RedrawFn redraw, Key32 key);

}  // namespace Vantor::GLX
