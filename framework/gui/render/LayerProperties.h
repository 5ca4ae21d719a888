#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/core/Sequence.h"
#include "framework/gui/render/Geometry.h"

// What a layer string says about a layer's place and colour. A layer string
// is a name and a property table, "Circle(indent: 10,3; align: right;
// size: 6; colour: 160)" (ParseFunction); every layer creator reads the
// properties below from its table first, through the table forms here.
//
//   property  value                        fills
//   --------  ---------------------------  ------------------------------------
//   size      v, or w,h; "auto" leaves an  width, height (flags 1, 2); without
//             axis free                    it the layer fills its rectangle
//   align     a word of the alignment      alignment; read only with a size
//             table; another word gives 0
//   indent    a margin (1, 2 or 4 numbers) indent (flag 0)
//   offset    x, or x,y                    moves the indented rectangle (flag 0)
//   colour    1 to 4 numbers 0-255, or     colour, or the colour key (flag 3)
//             "&name" bound to object data

namespace Vantor::GLX::Detail {

/// A layer's properties: the key of each name and a view of its value text
/// inside the layer string. Of two equal keys the one inserted last is found.
using PropertyTable = Sequence<Key32, CStringView, StandardCompare, true>;

/// A table of words by key, searched in order; the position is the value.
using KeyTable = ArrayViewOfType<const Key32>;

inline constexpr Key32 kAlignmentWords[9] = {"top-left", "top",         "top-right", "left",        "center",
                                             "right",    "bottom-left", "bottom",    "bottom-right"};
inline constexpr Key32 kOrientationWords[4] = {"near", "center", "far", "fit"};
/// The nine alignment words, in the order of Alignment.
inline constexpr KeyTable kAlignmentKeys{kAlignmentWords, 9};
/// The four orientation words, in the order of Orientation.
inline constexpr KeyTable kOrientationKeys{kOrientationWords, 4};

/// The settings every layer kind reads first. The four flag bits are bits
/// 0 to 3 of every layer's implementation index.
struct LayerProperties {
  static constexpr unsigned char kIndentGiven = 1;
  static constexpr unsigned char kWidthGiven = 2;
  static constexpr unsigned char kHeightGiven = 4;
  static constexpr unsigned char kColourBound = 8;

  unsigned char flags = 0;
  /// A kind may preset another before reading.
  Alignment alignment = kAlignTopLeft;
  float width = 0;
  float height = 0;
  /// The inset of the layer's rectangle from the object's.
  Margin indent{};
  /// The object-data key of a bound colour.
  Key32 colourKey{};
  Colour colour = kWhite;
};

/// Reads "size" (ParseSize of its text) and then the alignment; true when
/// "size" is there. Without it the alignment is not read.
bool ParseSize(const PropertyTable& table, LayerProperties& properties, KeyTable alignments);
/// Sets the alignment to the position of the "align" word in alignments, 0
/// for a word not there; true when "align" is there.
bool ParseAlign(const PropertyTable& table, LayerProperties& properties, KeyTable alignments);
/// Reads "indent" as a margin, then moves it by "offset"; true when either
/// is there.
bool ParseIndent(const PropertyTable& table, LayerProperties& properties);
/// Reads "colour": "&name" binds it to object data under the key of name, a
/// text in braces (the older binding) does the same with a warning, and
/// anything else is a literal colour. False, changing nothing, without it.
bool ParseColour(const PropertyTable& table, LayerProperties& properties);

}  // namespace Vantor::GLX::Detail
