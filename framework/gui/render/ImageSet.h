#pragma once

#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/gui/render/Image.h"

// A style sheet's @Bitmap rule, compiled: one bitmap cut into images by the
// first of these the rule has.
//
//   rule entries                      images, by key
//   --------------------------------  -----------------------------------------------
//   path (text)                       the bitmap; none, or one that does not decode,
//                                     gives the null set
//   pixel-density (numbers)           the first, truncated, at least 1; absent 1
//   antialias (word)                  mipmapped when it is true
//   tile: w[, h] [rect: x, y, w, h]   a grid over rect (else the whole bitmap), row by
//                                     row from the top: 0, 1, 2, ...; one value gives
//                                     square tiles, what is left of a row or column
//                                     of whole tiles is unused
//   frames: [{rect: x, y, w, h} ...]  each element with a four-value rect: 0, 1, 2, ...
//   frames: {Name: {rect: ...} ...}   each entry with a four-value rect: the key of Name
//   only a path                       the whole bitmap: the key of the path

namespace Vantor::GLX::Detail {

/// Images by key, each a rectangle of one bitmap. The null set is empty.
using ImageSet = ObjectOf<Sequence<Key32, Reference<const Image>>>;

/// No tile grid makes more images than this: nothing could ever draw that
/// many, and a rule must not make the program allocate without bound.
inline constexpr unsigned int kMaxTiles = 65536;

/// The image set of a @Bitmap rule, or the null set when it makes none. The
/// bitmap is retrieved once per path (RetrieveBitmap): a second rule of the
/// same path reuses it at the density and mipmapping of the first.
Reference<ImageSet> CreateImageSet(Data::Dynamic& rule);

}  // namespace Vantor::GLX::Detail
