#include "framework/gui/layers/BarGraphLayer.h"

#include "framework/core/Conversions.h"
#include "framework/core/Dynamic.h"
#include "framework/gui/layers/BoundData.h"
#include "framework/gui/layers/LayerTransform.h"
#include "framework/gui/layers/MakeRect.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/SharedPrimitives.h"
#include "framework/gui/render/Fill.h"
#include "framework/gui/render/ValueParsers.h"
#include "framework/gui/render/Workspaces.h"

#include <algorithm>
#include <cmath>

// How a bar graph measures, aligns and draws, one straight-line routine per
// index. All of it in single precision.
//
//   pass     what                                     where
//   -------  ---------------------------------------  ----------------------
//   measure  a new state over the array found, or     Implementation
//            an empty one stored; 1 / count; with
//            autofit, (gap + width) x count along
//            the row, the given sizes and indents
//   align    the colour in effect (Dynamic); the      Implementation,
//            pitch, floor(row length x 1 / count);    ColourImplementation
//            the background slots (Background)        adds the slots
//   draw     the slots in "bg-colour"; each bar the   ColourImplementation
//            shared unit square stretched, its        first, then both
//            length rounded, halves to even
//
// A state of another kind (an object aligned or drawn before it was ever
// measured holds the shared null object) builds and draws nothing, and a bar
// whose length is not finite is left out.

namespace Vantor::GLX::Detail {

template <bool kIndent, bool kWidth, bool kHeight, bool kDynamic, bool kAxis>
class BarGraphLayer::Implementation : public BarGraphLayer {
  static constexpr unsigned int kIndex = Vantor::Detail::FlagIndex<kIndent, kWidth, kHeight, kDynamic, kAxis>();

 public:
  explicit Implementation(const Record& record) : Implementation(record, kIndex) {}

  void OnAccommodate(GLX::Object& object, Reference<Vantor::Object>& state, Size& size, bool&) const override {
    const Reference<Values> bars = FindOrStore<Values>(object, GetRecord().valueKey);
    const float count = static_cast<float>(bars->GetValue().GetSize());
    ObjectData& data = *new (Heap{}) ObjectData(GetRecord(), *bars, 1.0f / std::max(count, 1.0f));
    state = Reference<Vantor::Object>(data);
    Data::Detail::Setter<ObjectData>::Set(object, Key32(), data);
    if (GetRecord().autofit) size = NaturalSize(count);
  }

  void OnAlign(GLX::Object& object, Reference<Vantor::Object>& state, float&) const override {
    ObjectData* data = DataOf(*state);
    if (!data) return;
    if constexpr (kDynamic)
      data->colour = FindOrStore<ObjectOf<Colour>>(object, GetRecord().colourKey, kBlack)->GetValue();
    SetPitch(object.GetSize(), *data);
  }

  void OnDraw(Core::Matrix& matrix, const Size& size, Vantor::Object& state, bool) const override {
    if (const ObjectData* data = DataOf(state)) DrawBars(matrix, size, *data);
  }

 protected:
  Implementation(const Record& record, unsigned int index) : BarGraphLayer(record, 0, index, true) {}

  static ObjectData* DataOf(Vantor::Object& state) noexcept {
    return state.IsA<ObjectData>() ? static_cast<ObjectData*>(&state) : nullptr;
  }

  void SetPitch(const Size& size, ObjectData& data) const noexcept {
    data.pitch = std::floor(RowLength(size) * data.inverseCount);
  }

  /// Each bar stretches the shared unit square for one render; the matrix
  /// itself is never changed, so a render that throws leaves it as it was.
  void DrawBars(const Core::Matrix& matrix, const Size& size, const ObjectData& data) const {
    const Array<float>& bars = data.values->GetValue();
    if (bars.GetSize() == 0) return;
    const Rect box = MakeRect<kIndent, kWidth, kHeight>(size, GetRecord());
    const Colour& colour = kDynamic ? data.colour : GetRecord().colour;
    const float thickness = data.pitch - GetRecord().gap;
    float position = kAxis ? box.y : box.x;
    for (const float bar : bars) {
      const float length = std::rint(bar * (kAxis ? box.width : box.height));
      if (std::isfinite(length))
        kSolidRectangle->Render(BarTransform(matrix, box, position, length, thickness), colour);
      position += data.pitch;
    }
  }

 private:
  static System::Transform BarTransform(const Core::Matrix& matrix, const Rect& box, float position, float length,
                                        float thickness) noexcept {
    if constexpr (kAxis) return StretchedTransform(matrix, box.x, position, length, thickness);
    return StretchedTransform(matrix, position, box.y + box.height - length, thickness, length);
  }

  /// The row's length: the given one, or the object's less the indents.
  float RowLength(const Size& size) const noexcept {
    const Record& record = GetRecord();
    if constexpr (kAxis) {
      if constexpr (kHeight) return record.height;
      return size.height - (kIndent ? record.indent.top + record.indent.bottom : 0.0f);
    } else {
      if constexpr (kWidth) return record.width;
      return size.width - (kIndent ? record.indent.left + record.indent.right : 0.0f);
    }
  }

  /// The room the bars ask for: along the row (gap + width) per bar, at
  /// least the given length; across it the given length; indents around.
  /// The given lengths count whether or not "size" set them.
  Size NaturalSize(float count) const noexcept {
    const Record& record = GetRecord();
    const float row = (record.gap + record.barWidth) * count;
    Size size =
        kAxis ? Size{record.width, std::max(row, record.height)} : Size{std::max(row, record.width), record.height};
    if constexpr (kIndent) {
      size.width += record.indent.left + record.indent.right;
      size.height += record.indent.top + record.indent.bottom;
    }
    return size;
  }
};

template <bool kIndent, bool kWidth, bool kHeight, bool kDynamic, bool kAxis>
class BarGraphLayer::ColourImplementation final
    : public BarGraphLayer::Implementation<kIndent, kWidth, kHeight, kDynamic, kAxis> {
  using Base = Implementation<kIndent, kWidth, kHeight, kDynamic, kAxis>;
  static constexpr unsigned int kIndex = Vantor::Detail::FlagIndex<kIndent, kWidth, kHeight, kDynamic, kAxis, true>();

 public:
  explicit ColourImplementation(const Record& record) : Base(record, kIndex) {}

  void OnAlign(GLX::Object& object, Reference<Vantor::Object>& state, float&) const override {
    ObjectData* data = Base::DataOf(*state);
    if (!data) return;
    if constexpr (kDynamic)
      data->colour = Data::Detail::Setter<Colour>::Get(object, this->GetRecord().colourKey, kWhite);
    Base::SetPitch(object.GetSize(), *data);
    BuildSlots(object.GetSize(), *data);
  }

  void OnDraw(Core::Matrix& matrix, const Size& size, Vantor::Object& state, bool) const override {
    const ObjectData* data = Base::DataOf(state);
    if (!data) return;
    data->background->Render(TransformOf(matrix), this->GetRecord().bgColour);
    Base::DrawBars(matrix, size, *data);
  }

 private:
  /// One slot per element, the whole box across the row, as one triangle list.
  void BuildSlots(const Size& size, ObjectData& data) const {
    const Rect box = MakeRect<kIndent, kWidth, kHeight>(size, this->GetRecord());
    const float thickness = data.pitch - this->GetRecord().gap;
    Array<Point>& points = TakePointWorkspace();
    float position = kAxis ? box.y : box.x;
    for (unsigned int i = 0, n = data.values->GetValue().GetSize(); i < n; ++i, position += data.pitch)
      AddRectFill(points,
                  kAxis ? Rect{box.x, position, box.width, thickness} : Rect{position, box.y, thickness, box.height});
    data.background = &GetGeometryRenderer().CreatePrimitives(System::kPrimitiveTriangles, points.GetView(), 0, 1.0f);
  }
};

template <bool... kFlags>
const Layer& BarGraphLayer::CreateImplementation(const Record& record) {
  constexpr bool kFlag[] = {kFlags...};
  if constexpr (kFlag[5])
    return *new (Heap{}) ColourImplementation<kFlag[0], kFlag[1], kFlag[2], kFlag[3], kFlag[4]>(record);
  else
    return *new (Heap{}) Implementation<kFlag[0], kFlag[1], kFlag[2], kFlag[3], kFlag[4]>(record);
}

const Layer& BarGraphLayer::Create(const Style&, const PropertyTable& table) {
  BarGraphProperties bars;
  if (const CStringView* autofit = FindProperty(table, "autofit")) bars.autofit = ParseBool(*autofit);
  if (const CStringView* axis = FindProperty(table, "axis"); axis && ParseAxis(*axis)) bars.flags |= kAxisY;
  if (const CStringView* width = FindProperty(table, "width")) bars.barWidth = ToFloat(*width);
  if (const CStringView* gap = FindProperty(table, "gap")) bars.gap = ToFloat(*gap);
  if (const CStringView* background = FindProperty(table, "bg-colour")) {
    ParseColour(*background, bars.bgColour);
    bars.flags |= kBackground;
  }
  if (const CStringView* value = FindProperty(table, "value")) ParseBinding(*value, bars.valueKey);
  ParseCommon(table, bars);
  return Detail::CreateImplementation<BarGraphLayer>(bars, bars.flags);
}

}  // namespace Vantor::GLX::Detail
