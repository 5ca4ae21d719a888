#include "framework/gui/layers/GridLayer.h"

#include "framework/core/Conversions.h"
#include "framework/core/Dynamic.h"
#include "framework/core/TBinder.h"
#include "framework/gui/layers/CatalogueLayer.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/render/ValueParsers.h"

namespace Vantor::GLX {

namespace {

using Detail::FindProperty;
using Detail::PropertyTable;

struct CreateBinder {
  using Function = const Detail::Layer& (*)(const Grid::Layer::Properties&);
  template <unsigned int kIndex>
  static const Detail::Layer& Create(const Grid::Layer::Properties& properties) {
    return *new (Heap{}) Grid::Layer::Implementation<kIndex>(properties);
  }
  template <bool... kFlags>
  static constexpr Function Bind() noexcept {
    return &Create<Vantor::Detail::FlagIndex<kFlags...>()>;
  }
};

/// The font resource of the name, or the null font.
Reference<Detail::Font> FindFont(const Style& style, CStringView name) {
  // The lookup only reads; the style tree's search is not const.
  Vantor::Object* found = const_cast<Style&>(style).FindResource(RunTimeTypeIndex<Detail::Font>::value, Key32(name));
  return Reference<Detail::Font>(found ? Cast<Detail::Font>(found) : nullptr);
}

}  // namespace

Grid::Layer::ObjectData::~ObjectData() {
  while (!labels.Empty()) labels.Remove(labels.GetSize() - 1);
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
