/*
 * Turns a border's property strings into a record, then into a layer specialised for its rectangle
 * and colour features. The align pass writes the outline and any bound colour into the object's
 * state, and the draw pass only reads that state. An align must therefore come before the first
 * draw, which uses the graphic without a null check.
 */
#include "framework/gui/layers/BorderLayer.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/layers/DynamicDataEx.h"
#include "framework/gui/layers/LayerTransform.h"
#include "framework/gui/layers/MakeRect.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/render/Outline.h"
#include "framework/gui/render/ValueParsers.h"
#include "framework/gui/render/Workspaces.h"

namespace Vantor::GLX::Detail {

namespace {

using BorderState = DynamicDataEx<System::Graphic>;

}  // namespace

template <bool kIndent, bool kWidth, bool kHeight, bool kColourBound>
class BorderLayer::Implementation final : public BorderLayer {
 public:
  explicit Implementation(const Record& record)
      : BorderLayer(record, 0, Vantor::Detail::FlagIndex<kIndent, kWidth, kHeight, kColourBound>(), true) {}

  void OnAlign(GLX::Object& object, Reference<Vantor::Object>& state, float&) const override {
    // The unchecked cast relies on the state being the one CreateState makes.
    BorderState& data = static_cast<BorderState&>(*state);
    Array<Point>& points = TakePointWorkspace();
    // A missing colour reads white and stores nothing on the object.
    if constexpr (kColourBound) data.colour = Data::Detail::Setter<Colour>::Get(object, GetRecord().colourKey, kWhite);
    const Rect rect = MakeRect<kIndent, kWidth, kHeight>(object.GetSize(), GetRecord());
    // Read from the record because the table index has no bit for corners.
    const bool rounded = (GetRecord().flags & kCornersGiven) != 0;
    if (rounded)
      AddRoundedOutline(points, rect, GetRecord().widths, GetRecord().corners, kNormal);
    else
      AddRectOutline(points, rect, GetRecord().widths, kNormal);
    // Only the rounded outline passes 1 here, which requests multisampling for its curved edges.
    data.graphic =
        &GetGeometryRenderer().CreatePrimitives(System::kPrimitiveTriangles, points.GetView(), rounded ? 1 : 0, 1.0f);
  }
};

template <bool... kFlags>
const Layer& BorderLayer::CreateImplementation(const Record& record) {
  return *new (Heap{}) Implementation<kFlags...>(record);
}

const Layer& BorderLayer::Create(const Style&, const PropertyTable& table) {
  BorderProperties border;
  if (const CStringView* width = FindProperty(table, "width")) {
    // Clears the default of 1 per side first, so it cannot show through wherever the parser writes
    // nothing.
    border.widths = {};
    ParseMargin(*width, border.widths);
  }
  if (const CStringView* corner = FindProperty(table, "corner")) {
    ParseMargin(*corner, border.corners);
    border.flags |= kCornersGiven;
  }
  ParseCommon(table, border);
  // The mask keeps the low four bits: flags 0x18 (corners and bound colour) pick entry 8, while
  // the record keeps 0x10 for the align pass.
  return Detail::CreateImplementation<BorderLayer>(border, border.flags);
}

Vantor::Object& BorderLayer::CreateState(GLX::Object&) const { return *new (Heap{}) BorderState(GetRecord()); }

void BorderLayer::OnDraw(Core::Matrix& matrix, const Size&, Vantor::Object& state, bool) const {
  const BorderState& data = static_cast<const BorderState&>(state);
  // Without a bound colour, this is still the record's colour that CreateState put in.
  data.graphic->Render(TransformOf(matrix), data.colour);
}

}  // namespace Vantor::GLX::Detail
