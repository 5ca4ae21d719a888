/*
 * Turns a value's normalised origin and end into one mesh of coloured triangles, a bar and a thin
 * thumb, and draws it. The property string is read once, when the layer is made; what changes per
 * object lives in the state, which holds the value and the last mesh. Each align pass works out
 * the rectangle and rebuilds the mesh from the value as it is then. Drawing only renders that
 * mesh, so a changed value shows after the next align pass and not before.
 */
#include "framework/gui/layers/SliderLayer.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/layers/CatalogueLayer.h"
#include "framework/gui/layers/MakeRect.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/render/Gradient.h"
#include "framework/gui/render/ValueParsers.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/gui/tree/Matrix.h"

#include <cmath>

namespace Vantor::GLX::Detail {

const Layer& SliderLayer::Create(const Style&, const PropertyTable& table) {
  Record record;
  ParseIndent(table, record.common);
  // Drops whatever else the indent parser set, so that the byte holds just the indent bit and,
  // further down, kGradient.
  record.common.flags &= LayerProperties::kIndentGiven;
  if (const CStringView* colour = FindProperty(table, "colour")) ParseColour(*colour, record.common.colour);
  if (const CStringView* fill = FindProperty(table, "fill-colour")) {
    ParseColour(*fill, record.fillFrom);
    record.fillTo = record.fillFrom;
  } else if (const CStringView* from = FindProperty(table, "from")) {
    ParseColour(*from, record.fillFrom);
    // "from" without "to" fades to white, the default of fillTo.
    if (const CStringView* to = FindProperty(table, "to")) ParseColour(*to, record.fillTo);
    record.common.flags |= Record::kGradient;
    const CStringView* axis = FindProperty(table, "axis");
    record.vertical = axis && ParseAxis(*axis);
  } else {
    // Needs the thumb's colour parsed already.
    record.fillFrom = record.fillTo = record.common.colour;
  }
  if (record.common.flags & LayerProperties::kIndentGiven) return *new (Heap{}) Implementation<true>(record);
  return *new (Heap{}) Implementation<false>(record);
}

Vantor::Object& SliderLayer::CreateState(GLX::Object& object) const {
  using Setter = Data::Detail::Setter<Value>;
  // A value already stored under the key is shared, not replaced, so the slider follows whoever
  // else changes it.
  Value* value = Setter::Get(object, Key32());
  if (!value) {
    value = new (Heap{}) Value();
    Setter::Set(object, Key32(), *value);
  }
  return *new (Heap{}) ObjectData(*value);
}

void SliderLayer::Build(GLX::Object& object, ObjectData& state, const Rect& rect) const {
  const bool yAxis = (object.GetLayoutData().layout_flags & 1) != 0;
  float origin = state.value->normalisedOrigin, value = state.value->normalisedValue;
  // Screen y grows downwards, so both ends are mirrored: origin 0 and value 0.25 become 1 and
  // 0.75. In a rect at y 0 of height 200 the bar then starts at 200 with length -50, reaching up
  // to 150.
  if (yAxis) origin = 1 - origin, value = 1 - value;
  const float axisStart = yAxis ? rect.y : rect.x, axisLength = yAxis ? rect.height : rect.width;
  const float start = axisStart + origin * axisLength, length = (value - origin) * axisLength;
  Rect bar = rect;
  (yAxis ? bar.y : bar.x) = start;
  (yAxis ? bar.height : bar.width) = length;
  const float x = std::round(bar.x), y = std::round(bar.y);
  // The part lost in rounding the position goes back into the size, so the far edge lands on its
  // own nearest pixel: x 10.4 and width 5.3 give 10 and 6, ending at 16 for 15.7.
  const float w = std::round(bar.x - x + bar.width), h = std::round(bar.y - y + bar.height);
  Array<System::ColouredPoint>& points = TakeColourPointWorkspace();
  AddGradient(points, mRecord.fillFrom, mRecord.fillTo, x, y, x + w, y + h, mRecord.vertical);
  const Colour& thumbColour = mRecord.common.colour;
  // The thumb lies just inside the value end: start 50 and length 100 put it at 149, start 200 and
  // length -50 at 150. Its triangles come after the bar's and so cover them.
  if (thumbColour.alpha != 0) {
    Rect thumb = rect;
    (yAxis ? thumb.y : thumb.x) = length < 0 ? start + length : start + length - 1;
    (yAxis ? thumb.height : thumb.width) = 1;
    AddGradient(points, thumbColour, thumbColour, thumb, false);
  }
  state.graphic = GetGeometryRenderer().CreatePrimitives(System::kPrimitiveTriangles, points.GetView(), 0, 1.0f);
}

template <bool kIndent>
void SliderLayer::Implementation<kIndent>::OnAlign(GLX::Object& object, Reference<Vantor::Object>& state,
                                                   float&) const {
  const Rect rect = MakeRect<kIndent, false, false>(object.GetSize(), GetRecord().common);
  Build(object, static_cast<ObjectData&>(*state), rect);
}

template class SliderLayer::Implementation<false>;
template class SliderLayer::Implementation<true>;

void SliderLayer::OnDraw(Core::Matrix& matrix, const Size&, Vantor::Object& state, bool) const {
  const System::Transform transform{matrix.offset.x, matrix.offset.y, matrix.scale.x, matrix.scale.y,
                                    static_cast<float>(matrix.reserved), matrix.opacity};
  static_cast<ObjectData&>(state).graphic->Render(transform, kWhite);
}

}  // namespace Vantor::GLX::Detail
