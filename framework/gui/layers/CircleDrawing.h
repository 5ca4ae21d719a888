#pragma once

#include "framework/core/Dynamic.h"
#include "framework/gui/layers/BoundData.h"
#include "framework/gui/layers/CircleLayer.h"
#include "framework/gui/layers/DynamicDataEx.h"
#include "framework/gui/layers/LayerTransform.h"
#include "framework/gui/layers/MakeRect.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/SharedPrimitives.h"
#include "framework/gui/library/Value.h"
#include "framework/gui/render/Fill.h"
#include "framework/gui/render/Outline.h"
#include "framework/gui/render/Workspaces.h"

#include <array>
#include <cstddef>
#include <utility>

// How a circle aligns and draws, one straight-line routine per index. An
// align pass, in order: the next point workspace; the bound colour; the
// rectangle over the object's size; the range times the bound Value's
// normalised value; the ring (AddPieOutline, the stroke inside the
// rectangle) or the pie (AddPieFill) into a multisampled triangle graphic.
// A plain disc only binds its colour and draws kSolidCircle[1] stretched.

namespace Vantor::GLX::Detail {

template <bool kIndent, bool kWidth, bool kHeight, bool kDynamic, bool kFilledDisc, bool kRanged, bool kModulated>
class CircleLayer::Implementation final : public CircleLayer {
  static constexpr unsigned int kIndex =
      Vantor::Detail::FlagIndex<kIndent, kWidth, kHeight, kDynamic, kFilledDisc, kRanged, kModulated>();
  static constexpr bool kPlainDisc = IsPlainDisc(kIndex);
  using State = DynamicDataEx<System::Graphic>;

 public:
  explicit Implementation(const Record& record) : CircleLayer(record, 0, kIndex, NeedsState(kIndex)) {}

  void OnAlign(GLX::Object& object, Reference<Vantor::Object>& state, float&) const override {
    if constexpr (NeedsState(kIndex)) {
      State& data = static_cast<State&>(*state);
      Array<Point>& points = TakePointWorkspace();
      if constexpr (kDynamic) data.colour = BoundColour(object);
      if constexpr (!kPlainDisc) {
        const Rect rect = MakeRect<kIndent, kWidth, kHeight>(object.GetSize(), GetRecord());
        const float range = GetRecord().range * RangeFactor(object);
        if constexpr (kFilledDisc)
          AddPieFill(points, rect, GetRecord().start, range);
        else
          AddPieOutline(points, rect, GetRecord().lineWidth, GetRecord().start, range, kNormal);
        data.graphic = &GetGeometryRenderer().CreatePrimitives(System::kPrimitiveTriangles, points.GetView(), 1, 1.0f);
      }
    }
  }

  void OnDraw(Core::Matrix& matrix, const Size& size, Vantor::Object& state, bool) const override {
    if constexpr (kPlainDisc) {
      const Rect rect = MakeRect<kIndent, kWidth, kHeight>(size, GetRecord());
      kSolidCircle[1]->Render(StretchedTransform(matrix, rect.x, rect.y, rect.width, rect.height), ColourIn(state));
    } else {
      static_cast<const State&>(state).graphic->Render(TransformOf(matrix), ColourIn(state));
    }
  }

 private:
  const Colour& ColourIn(const Vantor::Object& state) const noexcept {
    if constexpr (kDynamic) return static_cast<const State&>(state).colour;
    return GetRecord().colour;
  }

  /// The empty name means the layer's own colour; any other name one the
  /// object holds, opaque black made and stored when it holds none.
  Colour BoundColour(GLX::Object& object) const {
    if (GetRecord().colourKey == Key32()) return GetRecord().colour;
    return FindOrStore<ObjectOf<Colour>>(object, GetRecord().colourKey, kBlack)->GetValue();
  }

  /// The bound Value's normalised value (a default Value, 0, made and
  /// stored when there is none; the empty name is the object's own), or 1.
  float RangeFactor(GLX::Object& object) const {
    if constexpr (kModulated) return FindOrStore<Value>(object, GetRecord().rangeKey)->normalisedValue;
    return 1;
  }
};

template <bool... kFlags>
const Layer& CircleLayer::CreateImplementation(const Record& record) {
  return *new (Heap{}) Implementation<kFlags...>(record);
}

/// The creation entries kFirst to kFirst + kCount - 1 of the circle's table,
/// named from the source file that builds them.
template <std::size_t kFirst, std::size_t... kOffsets>
constexpr std::array<CircleLayer::CreateImplementationBinder::Function, sizeof...(kOffsets)> CircleEntries(
    std::index_sequence<kOffsets...>) noexcept {
  return {Vantor::Detail::BinderTable::Entry<CircleLayer::CreateImplementationBinder, kFirst + kOffsets,
                                             std::make_index_sequence<CircleLayer::kFlags>>::kFunction...};
}

template <std::size_t kFirst, std::size_t kCount>
inline constexpr auto kCircleEntries = CircleEntries<kFirst>(std::make_index_sequence<kCount>());

}  // namespace Vantor::GLX::Detail
