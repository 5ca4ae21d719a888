#include "framework/gui/layers/BoxGridLayer.h"

#include "framework/gui/layers/BoundData.h"
#include "framework/gui/layers/LayerTransform.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/render/Line.h"
#include "framework/gui/render/ValueParsers.h"
#include "framework/gui/render/Workspaces.h"

#include <cmath>
#include <cstring>

// The 4 entries differ in where the lines lie and which cell they use:
//
//   bit  flag     lines at                          each from, to
//   ---  -------  --------------------------------  ------------------------------
//   -    -        0.5 + k·cw while below W + 0.5    (x, 0.5), (x, H + 0.5)
//   0    Indent   l + 0.5 + k·cw while below        (x, t + 0.5), (x, H − b − 0.5)
//                 W − r + 0.5
//   1    Dynamic  the record's cell instead of the layer's
//
// k counts from 1; horizontal lines follow the same rule across. The 0.5
// puts each line on pixel centres; indented lines end one unit shorter.

namespace Vantor::GLX::Detail {

namespace {

using LineFn = void (*)(Array<Point>& out, Point a, Point b, const Size& scale);

/// One axis of the grid: the lines at start + cell, start + 2·cell, ...
/// while below limit, each across from from to to.
struct Axis {
  float start, limit, cell, from, to;
  bool vertical;
};

/// Appends the lines of axis with add, at most kMaxLines of them; none for
/// a cell that is not finite and above 0, whose positions would never pass
/// the limit.
void AppendLines(Array<Point>& points, LineFn add, const Axis& axis) {
  if (!(axis.cell > 0) || !std::isfinite(axis.cell)) return;
  float at = axis.start + axis.cell;
  for (unsigned int lines = 0; lines < BoxGridLayer::kMaxLines && at < axis.limit; ++lines, at += axis.cell) {
    if (axis.vertical)
      add(points, {at, axis.from}, {at, axis.to}, kNormal);
    else
      add(points, {axis.from, at}, {axis.to, at}, kNormal);
  }
}

bool SameBits(const Size& a, const Size& b) noexcept { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

template <bool kIndent, bool kDynamic>
class BoxGridLayer::Implementation final : public BoxGridLayer {
  static constexpr unsigned int kIndex = Vantor::Detail::FlagIndex<kIndent, kDynamic>();

 public:
  explicit Implementation(const Record& record) : BoxGridLayer(record, 0, kIndex, true) {}

  void OnAlign(GLX::Object& object, Reference<Vantor::Object>& state, float&) const override {
    if (!state->IsA<DynamicData>()) return;
    DynamicData& record = static_cast<DynamicData&>(*state);
    const Size size = object.GetSize();
    if (SameBits(size, record.builtSize)) return;
    record.builtSize = size;
    Build(record, size, kDynamic ? record.cell : GetRecord().cell, GetRecord().indent, kIndent);
  }
};

template <bool... kFlags>
const Layer& BoxGridLayer::CreateImplementation(const Record& record) {
  return *new (Heap{}) Implementation<kFlags...>(record);
}

const Layer& BoxGridLayer::Create(const Style&, const PropertyTable& table) {
  BoxGridProperties grid;
  if (const CStringView* indent = FindProperty(table, "indent")) {
    ParseMargin(*indent, grid.indent);
    grid.flags |= LayerProperties::kIndentGiven;
  }
  if (const CStringView* cell = FindProperty(table, "cell")) {
    if (ParseBinding(*cell, grid.cellKey)) {
      grid.flags |= kCellBound;
      grid.cell = {0, 0};
    } else {
      grid.cell = ParseSize(*cell, Size{0, 0});
    }
  }
  if (const CStringView* colour = FindProperty(table, "colour")) ParseColour(*colour, grid.colour);
  if (const CStringView* dotted = FindProperty(table, "dotted")) grid.dotted = ParseBool(*dotted);
  return Detail::CreateImplementation<BoxGridLayer>(grid, grid.flags);
}

void BoxGridLayer::SetCell(GLX::Object& object, Key32 key, Size cell) {
  const Reference<DynamicData> record = FindOrStore<DynamicData>(object, key);
  record->cell = cell;
  record->builtSize = {0, 0};
}

void BoxGridLayer::OnAccommodate(GLX::Object& object, Reference<Vantor::Object>& state, Size&, bool&) const {
  const Reference<DynamicData> record = FindOrStore<DynamicData>(object, GetRecord().cellKey);
  state = record;
  record->builtSize = {0, 0};
}

void BoxGridLayer::OnDraw(Core::Matrix& matrix, const Size&, Vantor::Object& state, bool) const {
  if (!state.IsA<DynamicData>()) return;
  static_cast<const DynamicData&>(state).graphic->Render(TransformOf(matrix), GetRecord().colour);
}

void BoxGridLayer::Build(DynamicData& record, const Size& size, const Size& cell, const Margin& margin,
                         bool indented) const {
  const Margin inset = indented ? margin : Margin{0, 0, 0, 0};
  // Indented lines stop half a unit inside the far edge, plain ones half a unit past it.
  const float overrun = indented ? -0.5f : 0.5f;
  const Axis columns{.start = inset.left + 0.5f,
                     .limit = size.width - inset.right + 0.5f,
                     .cell = cell.width,
                     .from = inset.top + 0.5f,
                     .to = size.height - inset.bottom + overrun,
                     .vertical = true};
  const Axis rows{.start = inset.top + 0.5f,
                  .limit = size.height - inset.bottom + 0.5f,
                  .cell = cell.height,
                  .from = inset.left + 0.5f,
                  .to = size.width - inset.right + overrun,
                  .vertical = false};
  const bool dotted = GetRecord().dotted;
  const LineFn add = dotted ? &AddDottedLine : &AddLine;
  Array<Point>& points = TakePointWorkspace();
  AppendLines(points, add, columns);
  AppendLines(points, add, rows);
  record.graphic = &GetGeometryRenderer().CreatePrimitives(dotted ? System::kPrimitivePoints : System::kPrimitiveLines,
                                                           points.GetView(), 0, 1.0f);
}

}  // namespace Vantor::GLX::Detail
