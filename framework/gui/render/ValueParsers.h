#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/gui/render/Geometry.h"
#include "framework/gui/render/LayerProperties.h"

// Style values are text; these read it into the toolkit's values. None of
// them fails: malformed text gives the default or leaves the target as it
// was.
//
//   Numbers  an optional "-", then digits with at most one "."; any other
//            character is skipped without ending the number, so "@12" is
//            12, "1,0" is 10 and text without digits 0.
//   Lists    pieces between commas, not trimmed; a trailing comma adds no
//            piece and an empty text has none.
//   Scaled   (the forms with a scale) a piece that begins with "@" is the
//            number times the scale, rounded to a whole number.
//
//   value     pieces  result
//   --------  ------  -------------------------------------------------------
//   margin    1       a on all four sides
//             2       a left and right, b top and bottom
//             4       left, top, right, bottom
//             other   the margin unchanged
//   size,     1       (v, v)
//   point     2       (a, b)
//             other   the default
//   colour    1       grey g/255, opaque     (g as it is: 510 gives 2.0)
//             2       grey g/255, alpha a/255
//             3       r, g, b, opaque        (each number's low 8 bits)
//             4       r, g, b, a             (each number's low 8 bits)
//             other   white

namespace Vantor::GLX::Detail {

void ParseMargin(CStringView text, Margin& margin);
void ParseMargin(float scale, CStringView text, Margin& margin);
Size ParseSize(CStringView text, const Size& fallback);
Size ParseSize(float scale, CStringView text, const Size& fallback);
/// One piece sets both axes unless it is "auto"; of two pieces each sets its
/// own axis unless it is "auto"; an axis set raises its flag.
void ParseSize(CStringView text, LayerProperties& properties);
void ParseColour(CStringView text, Colour& colour);
Point ParsePoint(CStringView text, const Point& fallback);
/// True exactly for "true".
bool ParseBool(CStringView text);
/// True exactly for "y".
bool ParseAxis(CStringView text);
int ParseInt(CStringView text);
/// The position of key in table (the first match), or fallback.
unsigned char ParseEnum(Key32 key, KeyTable table, unsigned char fallback);
Alignment ParseAlignment(Key32 key, Alignment fallback, KeyTable table);
/// The whole text as an orientation word, or fallback.
Orientation ParseOrientation(CStringView text, Orientation fallback);

}  // namespace Vantor::GLX::Detail
