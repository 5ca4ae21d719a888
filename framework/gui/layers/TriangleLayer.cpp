/*
 * Draws a ready-made unit triangle stretched over the layer's rectangle. Create reads the
 * direction, takes the matching graphic from the library and lets the flags choose one
 * implementation. A bound colour travels from the object through the align pass into the
 * per-object state, where the draw pass picks it up; otherwise drawing reads the layer's record
 * directly.
 */
#include "framework/gui/layers/TriangleLayer.h"

#include "framework/core/Dynamic.h"
#include "framework/core/ObjectOf.h"
#include "framework/gui/layers/LayerTransform.h"
#include "framework/gui/layers/MakeRect.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/Object.h"

namespace Vantor::GLX::Detail {

namespace {

using TriangleState = ObjectOf<LayerProperties>;

// The index found is cast straight to Alignment, so the order of kAlignmentKeys must match the
// enumeration.
Alignment ReadDirection(const PropertyTable& table) {
  const CStringView* direction = FindProperty(table, "direction");
  if (!direction) return kAlignTop;
  const Key32 word(*direction);
  for (unsigned int i = 0; i < kAlignmentKeys.GetSize(); ++i)
    if (kAlignmentKeys[i] == word) return static_cast<Alignment>(i);
  return kAlignTop;
}

}  // namespace

template <bool kIndent, bool kWidth, bool kHeight, bool kColourBound, bool kIsFilled>
class TriangleLayer::Implementation final : public TriangleLayer {
 public:
  explicit Implementation(const Record& record)
      : TriangleLayer(record, 0, Vantor::Detail::FlagIndex<kIndent, kWidth, kHeight, kColourBound, kIsFilled>(),
                      kColourBound) {}

  void OnAlign(GLX::Object& object, Reference<Vantor::Object>& state, float&) const override {
    // Drawing uses this copy, so a colour changed on the object shows after the next align pass,
    // not before.
    if constexpr (kColourBound) static_cast<TriangleState&>(*state).colour = BindColour(object);
  }

  void OnDraw(Core::Matrix& matrix, const Size& size, Vantor::Object& state, bool) const override {
    const LayerProperties& properties = PropertiesIn(state);
    const Rect rect = MakeRect<kIndent, kWidth, kHeight>(size, properties);
    Shape().Render(StretchedTransform(matrix, rect.x, rect.y, rect.width, rect.height), properties.colour);
  }

 private:
  /// The state's copy when the colour is bound, else the layer's own.
  const LayerProperties& PropertiesIn(const Vantor::Object& state) const noexcept {
    // The cast relies on the state having been made by CreateState; without a bound colour the
    // state is not touched at all.
    if constexpr (kColourBound) return static_cast<const TriangleState&>(state);
    return GetRecord();
  }

  const System::Graphic& Shape() const noexcept {
    if constexpr (kIsFilled) return *GetRecord().triangle;
    return *Vantor::Detail::NullInstance<System::Graphic>::instance;
  }
};

template <bool... kFlags>
const Layer& TriangleLayer::CreateImplementation(const Record& record) {
  return *new (Heap{}) Implementation<kFlags...>(record);
}

const Layer& TriangleLayer::Create(const Style&, const PropertyTable& table) {
  TriangleProperties triangle;
  // Set here and not read from the table, so a layer with a bound colour and no rectangle bits has
  // index 16 + 8 = 24.
  triangle.flags = kFilled;
  triangle.direction = ReadDirection(table);
  triangle.triangle = Reference<System::Graphic>(library->GetTriangle(triangle.direction));
  ParseCommon(table, triangle);
  return Detail::CreateImplementation<TriangleLayer>(triangle, triangle.flags);
}

Vantor::Object& TriangleLayer::CreateState(GLX::Object&) const {
  // The cast keeps only the common part of the record; direction and triangle stay with the layer,
  // which Shape reads.
  return *new (Heap{}) TriangleState(static_cast<const LayerProperties&>(GetRecord()));
}

Colour TriangleLayer::BindColour(GLX::Object& object) const {
  using Setter = Data::Detail::Setter<Colour>;
  // No special case for the empty key: "&" alone binds the object's entry 5381.
  const Key32 key = GetRecord().colourKey;
  if (const ObjectOf<Colour>* bound = Setter::Find(object, Setter::AddressOf(key))) return bound->GetValue();
  // Stored, so that whoever sets the colour later changes this very box.
  Setter::Set(object, key, kBlack);
  return kBlack;
}

}  // namespace Vantor::GLX::Detail
