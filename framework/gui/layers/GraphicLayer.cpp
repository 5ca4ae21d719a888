#include "framework/gui/layers/GraphicLayer.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/layers/GradientLayer.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/render/ValueParsers.h"

namespace Vantor::GLX {

namespace Detail {

namespace {

/// A binding's key; a literal leaves the empty key.
Key32 BoundKey(const CStringView& text) {
  Key32 key;
  ParseBinding(text, key);
  return key;
}

}  // namespace

PropertyCopy::PropertyCopy(const PropertyTable& source) {
  unsigned int total = 0;
  for (const PropertyTable::Item& item : source) total += item.value.GetSize();
  // Reserved whole, so the views taken below never move.
  mTexts.Reserve(total);
  for (const PropertyTable::Item& item : source) {
    const unsigned int at = mTexts.GetSize();
    mTexts.Append(item.value);
    mTable.Retrieve(item.key) = CStringView(mTexts.GetData() + at, item.value.GetSize());
  }
}

const Layer& GraphicLayer::Create(const Style&, const PropertyTable& table) {
  GraphicProperties graphic;
  const CStringView* init = FindProperty(table, "oninit");
  const CStringView* redraw = FindProperty(table, "onredraw");
  if (init || redraw) graphic.flags |= kCallbacks;
  if (init) {
    graphic.initKey = BoundKey(*init);
    graphic.properties = Reference<const PropertyCopy>(*new (Heap{}) PropertyCopy(table));
  }
  if (redraw) graphic.redrawKey = BoundKey(*redraw);
  if (const CStringView* id = FindProperty(table, "id")) graphic.idKey = BoundKey(*id);
  if (const CStringView* offset = FindProperty(table, "offset")) {
    graphic.offset = ParsePoint(*offset, Point{});
    graphic.flags |= kOffsetGiven;
  }
  if (FindProperty(table, "from")) {
    Colour from, to;
    ParseGradientColours(table, from, to);
    const CStringView* axis = FindProperty(table, "axis");
    graphic.gradient = BuildUnitGradient(from, to, axis && ParseAxis(*axis));
    graphic.flags |= kGradient;
  } else if (const CStringView* colour = FindProperty(table, "colour")) {
    if (ParseBinding(*colour, graphic.colourKey))
      graphic.flags |= kColourBound;
    else
      ParseColour(*colour, graphic.colour);
  }
  return CreateImplementation<GraphicLayer>(graphic, graphic.flags);
}

}  // namespace Detail

void SetGraphicLayerInitFn(GLX::Object& object, Detail::GraphicLayer::InitFn init, Key32 key) {
  Data::Detail::Setter<Detail::GraphicLayer::InitFn>::Set(object, key, init);
}

void SetGraphicLayerRedrawFn(GLX::Object& object, Detail::GraphicLayer::RedrawFn redraw, Key32 key) {
  Data::Detail::Setter<Detail::GraphicLayer::RedrawFn>::Set(object, key, redraw);
}

}  // namespace Vantor::GLX
