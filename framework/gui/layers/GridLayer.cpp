#include "framework/gui/layers/GridLayer.h"

#include "framework/core/Conversions.h"
#include "framework/core/Dynamic.h"
#include "framework/core/TBinder.h"
#include "framework/gui/layers/CatalogueLayer.h"
#include "framework/gui/layers/LayerTransform.h"
#include "framework/gui/library/Exchange.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/render/Line.h"
#include "framework/gui/render/ValueParsers.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/gui/tree/Matrix.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Vantor::GLX {

namespace {

using Detail::FindProperty;
using Detail::PropertyTable;

struct CreateBinder {
  using Function = const Detail::Layer& (*)(const Grid::Layer::Properties&);
  template <bool... kFlags>
  static const Detail::Layer& Create(const Grid::Layer::Properties& properties) {
    return *new (Heap{}) Grid::Layer::Implementation<kFlags...>(properties);
  }
  template <bool... kFlags>
  static constexpr Function Bind() noexcept {
    return &Create<kFlags...>;
  }
};

/// 1 / ln 2, as a float: log2 as the natural logarithm times it.
constexpr float kInverseLn2 = 1.44269502f;

/// A point's component on Axis, and a size's on Axis or across it.
template <class Axis>
float Along(const Point& point) noexcept {
  return Axis::kAxis ? point.y : point.x;
}
template <class Axis>
float Along(const Size& size) noexcept {
  return Axis::kAxis ? size.height : size.width;
}
template <class Axis>
float Across(const Size& size) noexcept {
  return Axis::kAxis ? size.width : size.height;
}
/// The point at along on Axis and across on the other.
template <class Axis>
Point On(float along, float across) noexcept {
  return Axis::kAxis ? Point{across, along} : Point{along, across};
}

/// The spacing of a build: the step between lines and the minor lines'
/// weight before the colour's alpha.
struct Spacing {
  float step;
  float fade;
};

/// The smallest power-of-two multiple of unit, not below unit, that puts
/// lines at least minimum pixels apart; fade falls from 1 to 0 as the
/// spacing shrinks from twice that to minimum.
Spacing SpacingOf(float minimum, float pixel, float unit) noexcept {
  const float level = std::log(minimum * pixel / unit) * kInverseLn2;
  const float power = std::exp2(std::ceil(level));
  const float fraction = power > 1 ? level : std::max(level, -1.0f);
  const float fade = 1 - (fraction - std::floor(fraction));
  return {unit * std::max(power, 1.0f), fade * fade};
}

/// The last position at or below start whose value (position + origin) is a
/// multiple of period. Taken from the value, not from start alone, so that a
/// non-zero origin neither starts the lines early nor drops the first ones.
float FirstLine(float start, float origin, float period) noexcept {
  const float value = start + origin;
  float rest = value - std::floor(value / period) * period;
  if (rest < 0) rest += period;
  return value - rest - origin;
}

/// The font resource of the name, or the null font.
Reference<Detail::Font> FindFont(const Style& style, CStringView name) {
  // The lookup only reads; the style tree's search is not const.
  Vantor::Object* found = const_cast<Style&>(style).FindResource(RunTimeTypeIndex<Detail::Font>::value, Key32(name));
  return Reference<Detail::Font>(found ? Cast<Detail::Font>(found) : nullptr);
}

/// The label of the line at x (snapped to the pixel grid at snapped) along
/// the bottom of the view, upright also in a view whose y axis is inverted.
void AddLabel(const Grid::Layer::Properties& properties, Grid::Layer::ObjectData& state, const Grid& grid,
              const ViewPort::View& view, unsigned int parity, float x, float snapped) {
  const Size& pixel = view.GetPixelSize();
  const float top = view.GetOffset().y;
  const bool inverted = view.GetInversion().y;
  const float y = inverted ? top + properties.textOffset.y * pixel.height
                           : top + view.GetViewRange().height - properties.textOffset.y * pixel.height;
  const Point at{snapped + properties.textOffset.x * pixel.width, y};
  const Size scale{pixel.width, inverted ? -pixel.height : pixel.height};
  const WString text = grid.GetLabel()(x + grid.GetOrigin());
  Grid::Layer::ObjectData::Label label;
  label.parity = parity;
  label.text = &properties.font->CreateText(text.GetView(), at, scale);
  label.graphic = &label.text->GetGraphic();
  state.labels.Append(std::move(label));
}

}  // namespace

Grid::Layer::ObjectData::~ObjectData() { ClearLabels(); }

void Grid::Layer::ObjectData::ClearLabels() noexcept {
  while (!labels.Empty()) labels.Pop();
}

template <bool kLabelled>
class Grid::Layer::ImplementationBase : public Grid::Layer {
 public:
  void OnDraw(Core::Matrix& matrix, const Size&, Vantor::Object& held, bool) const override {
    const ObjectData& state = static_cast<const ObjectData&>(held);
    const System::Transform transform = Detail::TransformOf(matrix);
    const Properties& properties = GetProperties();
    state.lines[0]->Render(transform, properties.colour);
    state.lines[1]->Render(transform, Faded(properties.colour, state.minorWeight));
    if constexpr (kLabelled) {
      const Colour minor = Faded(properties.textColour, state.minorWeight);
      for (const ObjectData::Label& label : state.labels)
        label.graphic->Render(transform, label.parity ? minor : properties.textColour);
    }
  }

 protected:
  using Layer::Layer;

 private:
  static Colour Faded(Colour colour, float weight) noexcept {
    colour.alpha *= weight;
    return colour;
  }
};

template <bool kLabelled, bool kDots>
class Grid::Layer::Implementation final : public ImplementationBase<kLabelled> {
  using AlignFn = void (*)(const Implementation& layer, GLX::Object& object, ObjectData& state, const Grid& grid);

 public:
  explicit Implementation(const Properties& properties)
      : ImplementationBase<kLabelled>(properties, Vantor::Detail::FlagIndex<kLabelled, kDots>()) {}

  void OnAlign(GLX::Object& object, Reference<Vantor::Object>& held, float&) const override {
    ObjectData& state = static_cast<ObjectData&>(*held);
    st_onalign[state.grid->GetAxis()](*this, object, state, *state.grid);
  }

 private:
  template <class Axis>
  static void OnAlignAxis(const Implementation& layer, GLX::Object& object, ObjectData& state, const Grid& grid);

  /// By the grid's axis: vertical lines along x, horizontal ones along y.
  static constexpr AlignFn st_onalign[2] = {&OnAlignAxis<Detail::XAxis>, &OnAlignAxis<Detail::YAxis>};
};

template <bool kLabelled, bool kDots>
template <class Axis>
void Grid::Layer::Implementation<kLabelled, kDots>::OnAlignAxis(const Implementation& layer, GLX::Object& object,
                                                                ObjectData& state, const Grid& grid) {
  constexpr bool kAlongX = kLabelled && Axis::kAxis == 0;
  ViewPort::View& view = GetContainingView(object);
  // The null view's size: no view port, so no grid (both axes ask along x).
  if (view.GetViewSize().width >= kLarge.width) return;
  const Properties& properties = layer.GetProperties();
  const Point& offset = view.GetOffset();
  const Size& range = view.GetViewRange();
  const Size& pixel = view.GetPixelSize();
  const ViewPort::View::Inversion& inversion = view.GetInversion();
  const float along = Along<Axis>(pixel), across = Across<Axis>(pixel);

  const Spacing spacing = SpacingOf(properties.minimumSpacing, along, grid.GetUnit());
  state.minorWeight = spacing.fade * properties.colour.alpha;
  // The x flag moves the ends of lines along y, the y flag those along x.
  const float shift = (Axis::kAxis ? inversion.x : inversion.y) ? across : 0;
  const float start = properties.indent * across + shift;
  const float stop = Across<Axis>(object.GetSize()) - properties.indent * across + shift;
  state.ClearLabels();

  Array<Point>* lines[2] = {&Detail::TakePointWorkspace(), &Detail::TakePointWorkspace()};
  const float step = spacing.step;
  // A zero or negative unit, or one the spacing cannot reach, gives no lines.
  const bool drawable = step > 0 && std::isfinite(step);
  const float first = FirstLine(Along<Axis>(offset), grid.GetOrigin(), 2 * step);
  const float end = Along<Axis>(offset) + Along<Axis>(range);
  for (unsigned int k = 0; drawable && k < kMaxLines; ++k) {
    const float x = first + static_cast<float>(k) * step;
    if (!(x < end)) break;
    const float snapped = std::nearbyint(x / along) * along;
    const float at = snapped + 0.5f * along;
    if constexpr (kDots)
      Detail::AddDottedLine(*lines[k & 1], On<Axis>(at, start), On<Axis>(at, stop), pixel);
    else
      Detail::AddLine(*lines[k & 1], On<Axis>(at, start), On<Axis>(at, stop), pixel);
    if constexpr (kAlongX) AddLabel(properties, state, grid, view, k & 1, x, snapped);
  }

  constexpr System::Primitive kKind = kDots ? System::kPrimitivePoints : System::kPrimitiveLines;
  System::Renderer& renderer = Detail::GetGeometryRenderer();
  for (unsigned int parity = 0; parity < 2; ++parity)
    state.lines[parity] = &renderer.CreatePrimitives(kKind, lines[parity]->GetView(), 0, 1.0f);
}

const Detail::Layer& Grid::Layer::Create(const Style& style, const PropertyTable& table) {
  Properties properties;
  unsigned char flags = 0;
  if (const CStringView* id = FindProperty(table, "id")) Detail::ParseBinding(*id, properties.gridKey);
  if (const CStringView* colour = FindProperty(table, "colour")) {
    Detail::ParseColour(*colour, properties.colour);
    properties.textColour = properties.colour;
  }
  if (const CStringView* spacing = FindProperty(table, "minpx")) properties.minimumSpacing = ToFloat(*spacing);
  if (const CStringView* indent = FindProperty(table, "indent")) properties.indent = ToFloat(*indent);
  if (const CStringView* font = FindProperty(table, "font")) {
    flags |= kLabels;
    properties.font = FindFont(style, *font);
    if (const CStringView* offset = FindProperty(table, Key32(0x2C198E3Eu)))
      properties.textOffset = Detail::ParsePoint(*offset, properties.textOffset);
    if (const CStringView* colour = FindProperty(table, "text-colour"))
      Detail::ParseColour(*colour, properties.textColour);
  }
  if (const CStringView* dotted = FindProperty(table, "dotted"); dotted && Detail::ParseBool(*dotted))
    flags |= kDotted;
  return Vantor::Detail::TBinder<CreateBinder, kFlags>::kFunctions[flags](properties);
}

Vantor::Object& Grid::Layer::CreateState(GLX::Object& object) const {
  using Setter = Data::Detail::Setter<Grid>;
  Grid* grid = Setter::Get(object, mProperties.gridKey);
  if (!grid) {
    grid = new (Heap{}) Grid(false);
    Setter::Set(object, mProperties.gridKey, *grid);
  }
  return *new (Heap{}) ObjectData(*grid);
}

}  // namespace Vantor::GLX
