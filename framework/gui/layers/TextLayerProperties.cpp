/*
 * Turns a text layer's property table into the record that measuring, aligning and drawing work
 * from. Parse keeps a fixed order because later values build on earlier ones: the layer alignment
 * backs up the text alignment, the font gives the line height, and the line height gives the
 * spacing. A font that is missing becomes the shared null font, so its metrics are read without a
 * check.
 */
#include "framework/gui/layers/TextLayerProperties.h"

#include "framework/core/Conversions.h"
#include "framework/core/StringHelpers.h"
#include "framework/core/UTF8.h"
#include "framework/gui/layers/CatalogueLayer.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/StyleMisses.h"
#include "framework/gui/render/ValueParsers.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/gui/tree/Log.h"
#include "framework/system/DebugPrint.h"

#include <cmath>

namespace Vantor::GLX::Detail {

namespace {

Font& NullFont() { return *Vantor::Detail::NullInstance<Font>::instance; }

Font& FindFont(const Style& style, CStringView name) {
  // The lookup only reads; the style tree's search is not const.
  if (Vantor::Object* found = const_cast<Style&>(style).FindResource(RunTimeTypeIndex<Font>::value, Key32(name)))
    return *Cast<Font>(found);
  CString line;
  line.Append(CStringView("Text(): Missing font "));
  line.Append(name);
  Debug::Detail::Print(log, Debug::kLogDeprecated, line.GetView());
  NoteStyleValueMiss(style, "Font", name, true);
  return NullFont();
}

/// A literal value: "$spc" is a space, the rest UTF-8.
Text& MakeLiteral(CStringView value) {
  WString wide;
  DecodeUTF8(Replace(value, "$spc", " ").GetView(), wide);
  Text& text = *new (Heap{}) Text();
  text.SetValue(std::move(wide));
  return text;
}

// A binding sets the key alone and leaves the text as it was; a literal replaces both.
void ParseValue(CStringView value, TextLayerProperties& properties) {
  if (ParseBinding(value, properties.valueKey)) return;
  properties.value = MakeLiteral(value);
  properties.valueKey = TextLayerProperties::kLiteralKey;
}

void ParseSpacing(const PropertyTable& table, TextLayerProperties& properties, float density) {
  if (const CStringView* factor = FindProperty(table, "line-height")) {
    // The whole pitch is snapped, not the extra space: a height of 10.5 at density 2 with factor
    // 1.2 gives 25.2, so 25 pixels or 12.5 units, and lineSpace becomes 2. A factor below 1 can
    // make it negative.
    const float snapped = std::rint(ToFloat(*factor) * properties.lineHeight * density) / density;
    properties.lineSpace = snapped - properties.lineHeight;
  } else if (const CStringView* space = FindProperty(table, "line-space")) {
    properties.lineSpace = ToFloat(*space);
  }
}

}  // namespace

TextLayerProperties::TextLayerProperties()
    : value(*Vantor::Detail::NullInstance<Text>::instance), font(NullFont()), measureFont(NullFont()) {}

float TextLayerProperties::Parse(const Style& style, const PropertyTable& table) {
  ParseIndent(table, *this);
  alignment = kAlignLeft;
  if (!ParseSize(table, *this, kAlignmentKeys)) ParseAlign(table, *this, kAlignmentKeys);
  ParseColour(table, *this);
  const CStringView* name = FindProperty(table, "font");
  font = name ? FindFont(style, *name) : NullFont();
  const CStringView* autofit = FindProperty(table, "autofit");
  // This affects the natural width alone, since the natural height is built from lineHeight, which
  // uses the real font.
  measureFont = !autofit || Key32(*autofit) == Key32("true") ? font : Reference<Font>(NullFont());
  const float density = GetDensityFactor();
  const Font::HeightAndTail metrics = font->GetHeightAndTail();
  // Rounded up to whole screen pixels: 15.3 units at density 2 are 30.6 pixels, so 31, which is
  // 15.5 units.
  lineHeight = std::ceil((metrics.height + metrics.tail) * density) / density;
  const CStringView* align = FindProperty(table, "text-align");
  textAlignment = align ? ParseAlignment(Key32(*align), kAlignTopLeft, kAlignmentKeys) : alignment;
  ParseSpacing(table, *this, density);
  if (const CStringView* value = FindProperty(table, "value")) ParseValue(*value, *this);
  return 1.0f / density;
}

}  // namespace Vantor::GLX::Detail
