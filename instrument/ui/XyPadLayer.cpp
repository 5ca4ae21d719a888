#include "framework/core/Conversions.h"
#include "framework/core/Dynamic.h"
#include "framework/gui/layers/CatalogueLayer.h"
#include "framework/gui/layers/LayerTransform.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/render/Fill.h"
#include "framework/gui/render/Outline.h"
#include "framework/gui/render/ValueParsers.h"
#include "framework/gui/tree/Matrix.h"
#include "instrument/ui/XyPadImpl.h"

#include <cmath>

// The align pass of the "XyPad" layer, for an object W × H over a grid of
// columns × rows:
//
//   step     what
//   -------  -------------------------------------------------------------------
//   cells    cw = ⌊W / columns + 0.0001⌋, ch likewise; cell (c, r) at
//            (1 + c·cw, 1 + r·ch, cw − 2, ch − 2), filled when used, else
//            outlined 2 wide, in its shown colour; its label at (x + 8,
//            y + h − 8) in its own colour
//   blend    fx = (columns − 1)·x, fy likewise; the cells base = ⌊fy⌋·columns +
//            ⌊fx⌋, base + 1, base + columns and base + columns + 1 (mod n) take
//            the bilinear weights of fx and fy (one row: the first two only);
//            shown = cell colour·(1 − w) + morph colour·w
//   marker   bound only, at px = (W − cw)·x, py = (H − ch)·y: morph off a cell
//            frame, morph on a vertical bar centred on round(px + cw / 2) and,
//            with rows > 1, a horizontal one on round(py + ch / 2), `width` wide
//
// The position is clamped to 0..1 first: a script's position or a wider
// parameter's value would otherwise put base past the cells.

namespace Plexa {

namespace {

namespace GLX = Vantor::GLX;
using GLX::Detail::FindProperty;
using LayerDataSetter = Vantor::Data::Detail::Setter<XyPadImpl::LayerData>;

constexpr float kCellInset = 1.0f;
constexpr float kOutlineWidth = 2.0f;
/// From a cell's left and bottom edges to its label's pen.
constexpr float kLabelInset = 8.0f;
/// Keeps W / columns from flooring a hair below a whole number.
constexpr float kCellRounding = 0.0001f;

GLX::Colour Mix(const GLX::Colour& from, const GLX::Colour& to, float w) noexcept {
  return {from.red * (1 - w) + to.red * w, from.green * (1 - w) + to.green * w, from.blue * (1 - w) + to.blue * w,
          from.alpha * (1 - w) + to.alpha * w};
}

void AddFill(XyPadImpl::LayerData& data, const GLX::Rect& rect, const GLX::Colour& colour) {
  data.drawList.Append({Vantor::Reference<Vantor::System::Graphic>(
                            GLX::Detail::CreateFill(GLX::Detail::kShapeRectangle, rect, nullptr, GLX::kNormal, false)),
                        colour});
}

void AddOutline(XyPadImpl::LayerData& data, const GLX::Rect& rect, const GLX::Colour& colour) {
  data.drawList.Append({Vantor::Reference<Vantor::System::Graphic>(GLX::Detail::CreateOutline(
                            GLX::Detail::kShapeRectangle, rect, kOutlineWidth, nullptr, GLX::kNormal, false)),
                        colour});
}

/// The rect of cell (c, r), one unit inside its share.
GLX::Rect CellRect(unsigned int c, unsigned int r, float cw, float ch) noexcept {
  return {kCellInset + static_cast<float>(c) * cw, kCellInset + static_cast<float>(r) * ch, cw - 2 * kCellInset,
          ch - 2 * kCellInset};
}

}  // namespace

const GLX::Detail::Layer& XyPadImpl::Layer::Create(const GLX::Style& style, const GLX::Detail::PropertyTable& table) {
  Layer& layer = *new (Vantor::Heap{}) Layer();
  const Vantor::CStringView* font = FindProperty(table, Vantor::Key32("font"));
  // The lookup only reads; the style tree's search is not const.
  layer.mFont =
      &const_cast<GLX::Style&>(style).FindResource<GLX::Detail::Font>(font ? Vantor::Key32(*font) : Vantor::Key32());
  if (const Vantor::CStringView* colour = FindProperty(table, kCellColour))
    GLX::Detail::ParseColour(*colour, layer.mCellColour);
  layer.mMorphColour = layer.mCellColour;
  if (const Vantor::CStringView* colour = FindProperty(table, kMorphColour))
    GLX::Detail::ParseColour(*colour, layer.mMorphColour);
  if (const Vantor::CStringView* colour = FindProperty(table, Vantor::Key32("colour")))
    GLX::Detail::ParseColour(*colour, layer.mMarkerColour);
  if (const Vantor::CStringView* width = FindProperty(table, Vantor::Key32("width")))
    layer.mWidth = Vantor::ToFloat(*width);
  return layer;
}

Vantor::Object& XyPadImpl::Layer::CreateState(GLX::Object& object) const {
  LayerData* data = LayerDataSetter::Get(object, Vantor::Key32());
  if (!data) {
    data = new (Vantor::Heap{}) LayerData(object);
    LayerDataSetter::Set(object, Vantor::Key32(), *data);
  }
  static_cast<Vantor::Signal<>&>(*mFont).Add(data->realign);
  return *data;
}

void XyPadImpl::Layer::OnAlign(GLX::Object& object, Vantor::Reference<Vantor::Object>& state, float&) const {
  if (!state->IsA<LayerData>()) return;
  LayerData& data = static_cast<LayerData&>(*state);
  data.texts.Clear();
  data.drawList.Clear();
  const GLX::Size size = object.GetSize();
  if (size.width * size.height == 0) return;
  const float cw = std::floor(size.width / static_cast<float>(data.grid.width) + kCellRounding);
  const float ch = std::floor(size.height / static_cast<float>(data.grid.height) + kCellRounding);
  Blend(data);
  AddCells(data, cw, ch);
  if (data.connected != 0) AddMarker(data, size, cw, ch);
}

void XyPadImpl::Layer::Blend(LayerData& data) const {
  const int columns = data.grid.width, rows = data.grid.height;
  const auto n = static_cast<unsigned int>(columns * rows);
  // Weights add up rather than overwrite: with one column the wrapped
  // neighbours are the same cells as the ones below, and a zero weight
  // written last would wipe the weight of the cell at the position.
  float weights[kMaxCells * kMaxCells] = {};
  const GLX::Point p = data.GetClampedPosition();
  const float fx = static_cast<float>(columns - 1) * p.x, fy = static_cast<float>(rows - 1) * p.y;
  const float wx1 = fx - std::floor(fx), wx0 = 1 - wx1;
  const float wy1 = fy - std::floor(fy), wy0 = 1 - wy1;
  const auto base = static_cast<unsigned int>(fy) * static_cast<unsigned int>(columns) + static_cast<unsigned int>(fx);
  const auto across = static_cast<unsigned int>(columns);
  if (rows == 1) {
    weights[base % n] += wx0;
    weights[(base + 1) % n] += wx1;
  } else {
    weights[base % n] += wx0 * wy0;
    weights[(base + 1) % n] += wx1 * wy0;
    weights[(base + across) % n] += wx0 * wy1;
    weights[(base + across + 1) % n] += wx1 * wy1;
  }
  for (unsigned int i = 0; i < n; ++i) data.cells[i].shown = Mix(mCellColour, mMorphColour, weights[i]);
}

void XyPadImpl::Layer::AddCells(LayerData& data, float cw, float ch) const {
  const auto columns = static_cast<unsigned int>(data.grid.width), rows = static_cast<unsigned int>(data.grid.height);
  for (unsigned int r = 0; r < rows; ++r) {
    for (unsigned int c = 0; c < columns; ++c) {
      const LayerData::Cell& cell = data.cells[r * columns + c];
      const GLX::Rect rect = CellRect(c, r, cw, ch);
      if (cell.used)
        AddFill(data, rect, cell.shown);
      else
        AddOutline(data, rect, cell.shown);
      if (cell.label.GetSize() == 0) continue;
      const GLX::Point pen{rect.x + kLabelInset, rect.y + rect.height - kLabelInset};
      const Vantor::Reference<GLX::Detail::Font::Text> text(mFont->CreateText(cell.label.GetView(), pen, GLX::kNormal));
      data.texts.Append(text);
      data.drawList.Append({Vantor::Reference<Vantor::System::Graphic>(text->GetGraphic()), cell.own});
    }
  }
}

void XyPadImpl::Layer::AddMarker(LayerData& data, const GLX::Size& size, float cw, float ch) const {
  const GLX::Point p = data.GetClampedPosition();
  const float px = (size.width - cw) * p.x, py = (size.height - ch) * p.y;
  if (data.morph == 0) {
    AddOutline(data, {px + kCellInset, py + kCellInset, cw - 2 * kCellInset, ch - 2 * kCellInset}, mMarkerColour);
    return;
  }
  AddFill(data, {std::round(px + cw / 2) - mWidth / 2, kCellInset, mWidth, size.height - 2 * kCellInset},
          mMarkerColour);
  if (data.grid.height > 1)
    AddFill(data, {kCellInset, std::round(py + ch / 2) - mWidth / 2, size.width - 2 * kCellInset, mWidth},
            mMarkerColour);
}

void XyPadImpl::Layer::OnDraw(GLX::Core::Matrix& matrix, const GLX::Size&, Vantor::Object& state, bool) const {
  if (!state.IsA<LayerData>()) return;
  const Vantor::System::Transform transform = GLX::Detail::TransformOf(matrix);
  for (const LayerData::Drawn& drawn : static_cast<const LayerData&>(state).drawList)
    drawn.graphic->Render(transform, drawn.colour);
}

namespace {

/// Listed at start-up, before the toolkit's own kinds.
constinit GLX::Detail::Layer::Class gXyPadKind("XyPad", &XyPadImpl::Layer::Create);
[[maybe_unused]] const bool gXyPadKindListed = (gXyPadKind.Append(), true);

}  // namespace

const GLX::Detail::Layer::Class& XyPadImpl::Layer::GetKind() noexcept { return gXyPadKind; }

}  // namespace Plexa

// Nothing refers to the kind's record; every program that links the views
// asks the linker for this symbol (kerf_unit_registrations), which brings it in.
extern "C" {
extern const unsigned char kerf_plexa_xy_pad_layer;
const unsigned char kerf_plexa_xy_pad_layer = 1;
}
