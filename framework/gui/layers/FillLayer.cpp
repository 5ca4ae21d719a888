/*
 * Draws a rectangle in one colour, square or with rounded corners. Create parses the property
 * table and its flags select an Implementation, so each variant's choices are settled at compile
 * time. A square fill computes its rectangle at draw and stretches a shared unit graphic onto it.
 * A rounded one builds triangles in OnAlign and keeps them in the state, where OnDraw picks them
 * up, so an align pass has to come before a draw can show the shape.
 */
#include "framework/gui/layers/FillLayer.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/layers/DynamicDataEx.h"
#include "framework/gui/layers/LayerTransform.h"
#include "framework/gui/layers/MakeRect.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/SharedPrimitives.h"
#include "framework/gui/render/Fill.h"
#include "framework/gui/render/ValueParsers.h"
#include "framework/gui/render/Workspaces.h"

namespace Vantor::GLX::Detail {

namespace {

using FillState = DynamicDataEx<System::Graphic>;

}  // namespace

template <bool kIndent, bool kWidth, bool kHeight, bool kColourBound, bool kRounded>
class FillLayer::Implementation final : public FillLayer {
 public:
  // The order of the template arguments fixes the index bits, lowest first: indent with a bound
  // colour gives 1 + 8 = 9. The last argument must agree with NeedsState, because OnAlign casts
  // the state unchecked.
  explicit Implementation(const Record& record)
      : FillLayer(record, 0, Vantor::Detail::FlagIndex<kIndent, kWidth, kHeight, kColourBound, kRounded>(),
                  kColourBound || kRounded) {}

  void OnAlign(GLX::Object& object, Reference<Vantor::Object>& state, float&) const override {
    if constexpr (kColourBound || kRounded) {
      FillState& data = static_cast<FillState&>(*state);
      // A missing colour reads white and stores nothing on the object.
      if constexpr (kColourBound)
        data.colour = Data::Detail::Setter<Colour>::Get(object, GetRecord().colourKey, kWhite);
      if constexpr (kRounded) Build(object, data);
    }
  }

  void OnDraw(Core::Matrix& matrix, const Size& size, Vantor::Object& state, bool) const override {
    if constexpr (kRounded) {
      const FillState& data = static_cast<const FillState&>(state);
      // The triangles already lie in object units, so the matrix applies unstretched and size goes
      // unused; a new size shows only after the next align.
      data.graphic->Render(TransformOf(matrix), ColourIn(state));
    } else {
      const Rect rect = MakeRect<kIndent, kWidth, kHeight>(size, GetRecord());
      kSolidRectangle->Render(StretchedTransform(matrix, rect.x, rect.y, rect.width, rect.height), ColourIn(state));
    }
  }

 private:
  /// The layer's own colour, or the state's when the colour is bound.
  const Colour& ColourIn(const Vantor::Object& state) const noexcept {
    if constexpr (kColourBound) return static_cast<const FillState&>(state).colour;
    return GetRecord().colour;
  }

  /// The rounded rectangle over the object's current size, in object units,
  /// into the next point workspace and on into a new graphic.
  void Build(GLX::Object& object, FillState& data) const {
    const Rect rect = MakeRect<kIndent, kWidth, kHeight>(object.GetSize(), GetRecord());
    Array<Point>& points = TakePointWorkspace();
    AddRoundedFill(points, rect, GetRecord().corners, kNormal);
    data.graphic = &GetGeometryRenderer().CreatePrimitives(System::kPrimitiveTriangles, points.GetView(), 1, 1.0f);
  }
};

template <bool... kFlags>
const Layer& FillLayer::CreateImplementation(const Record& record) {
  return *new (Heap{}) Implementation<kFlags...>(record);
}

const Layer& FillLayer::Create(const Style&, const PropertyTable& table) {
  FillProperties fill;
  // The key's presence alone selects the rounded variant, so radii of zero still build triangles
  // at each align.
  if (const CStringView* corner = FindProperty(table, "corner")) {
    ParseMargin(*corner, fill.corners);
    fill.flags |= kCornersGiven;
  }
  ParseCommon(table, fill);
  return Detail::CreateImplementation<FillLayer>(fill, fill.flags);
}

// FillState boxes only the LayerProperties part; the corners stay in the layer's record, where
// Build reads them.
Vantor::Object& FillLayer::CreateState(GLX::Object&) const { return *new (Heap{}) FillState(GetRecord()); }

}  // namespace Vantor::GLX::Detail
