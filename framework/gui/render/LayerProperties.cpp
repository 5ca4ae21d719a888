/*
 * Fills LayerProperties from the property table of a layer string. Each table form looks up its
 * own keys, returns false and leaves the properties alone when they are absent, and otherwise
 * passes the text to a value parser. True therefore means that the property was written, not that
 * its text made sense.
 */
#include "framework/gui/render/LayerProperties.h"

#include "framework/core/Conversions.h"
#include "framework/core/StringHelpers.h"
#include "framework/gui/render/ValueParsers.h"
#include "framework/gui/tree/Log.h"
#include "framework/system/DebugPrint.h"

namespace Vantor::GLX::Detail {

namespace {

constexpr Key32 kSize{"size"};
constexpr Key32 kAlign{"align"};
constexpr Key32 kIndent{"indent"};
constexpr Key32 kOffset{"offset"};
constexpr Key32 kColour{"colour"};

const CStringView* Find(const PropertyTable& table, Key32 key) {
  return table.SearchValue(key, static_cast<const CStringView*>(nullptr));
}

/// The move an "offset" gives: one piece for both axes or two; (0, 0) for
/// any other count.
Point ReadOffset(CStringView text) {
  const Array<CStringView> pieces = Explode(text, ',');
  // A single piece is both the first and the last, so "3" moves by (3, 3) and "3,5" by (3, 5).
  if (pieces.GetSize() == 0 || pieces.GetSize() > 2) return kOrigin;
  return {ToFloat(pieces[0]), ToFloat(pieces.GetLast())};
}

/// The key a binding names, and the flag that says the colour is bound.
void Bind(LayerProperties& properties, CStringView name) {
  properties.colourKey = Key32(name);
  // Or-ed in, so that the size and indent bits set by the other readers survive.
  properties.flags |= LayerProperties::kColourBound;
}

}  // namespace

bool ParseSize(const PropertyTable& table, LayerProperties& properties, KeyTable alignments) {
  const CStringView* size = Find(table, kSize);
  if (!size) return false;
  ParseSize(*size, properties);
  ParseAlign(table, properties, alignments);
  return true;
}

bool ParseAlign(const PropertyTable& table, LayerProperties& properties, KeyTable alignments) {
  const CStringView* align = Find(table, kAlign);
  if (!align) return false;
  properties.alignment = ParseAlignment(Key32(*align), kAlignTopLeft, alignments);
  return true;
}

bool ParseIndent(const PropertyTable& table, LayerProperties& properties) {
  const CStringView* indent = Find(table, kIndent);
  const CStringView* offset = Find(table, kOffset);
  if (indent) ParseMargin(*indent, properties.indent);
  if (offset) {
    const Point by = ReadOffset(*offset);
    Margin& margin = properties.indent;
    // What one side gains the opposite side loses, which moves the rectangle and keeps its size:
    // margins of 10 all round with offset "3,5" become left 13, top 15, right 7, bottom 5. An
    // offset without an indent moves the margin already in properties.
    margin = {margin.left + by.x, margin.top + by.y, margin.right - by.x, margin.bottom - by.y};
  }
  if (!indent && !offset) return false;
  properties.flags |= LayerProperties::kIndentGiven;
  return true;
}

bool ParseColour(const PropertyTable& table, LayerProperties& properties) {
  const CStringView* found = Find(table, kColour);
  if (!found) return false;
  const CStringView colour = *found;
  // A bound colour leaves properties.colour as it was and sets only the key and the flag. The
  // brace form drops the first and last characters, "{ab}" giving "ab"; its length test keeps the
  // slice's end from falling before its start, so a lone "{" is read as a literal.
  if (!colour.Empty() && colour[0] == '&') {
    Bind(properties, Slice(colour, 1, colour.GetSize()));
  } else if (colour.GetSize() >= 2 && colour[0] == '{') {
    Debug::Detail::Print(log, Debug::kLogDeprecated, "{id} is deprecated");
    Bind(properties, Slice(colour, 1, colour.GetSize() - 1));
  } else {
    ParseColour(colour, properties.colour);
  }
  return true;
}

}  // namespace Vantor::GLX::Detail
