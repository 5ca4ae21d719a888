#pragma once

#include "framework/core/ArrayView.h"
#include "framework/gui/render/Font.h"
#include "framework/gui/render/Geometry.h"

namespace Vantor::GLX::Detail {

/// The share of the free room before a child, by orientation: near 0,
/// centre 0.5, far 1, fit 0.
inline constexpr float kOrientationToAlign[4] = {0, 0.5f, 1, 0};

/// The shares of the free room left of and above a text, by alignment.
inline constexpr Point kAlignOrigin[9] = {{0, 0},   {0.5f, 0},   {1, 0},   {0, 0.5f}, {0.5f, 0.5f},
                                          {1, 0.5f}, {0, 1},     {0.5f, 1}, {1, 1}};

/// The sign per axis that turns an offset inwards from the alignment's edge:
/// -1 for the right column and the bottom row.
inline constexpr Point kAlignInvert[9] = {{1, 1}, {1, 1}, {-1, 1}, {1, 1}, {1, 1}, {-1, 1}, {1, -1}, {1, -1}, {-1, -1}};

/// The offset of inner in outer along one axis; not rounded.
float Align(float outer, float inner, Orientation orientation) noexcept;

/// The pen origin that places text at alignment in a box: x the text's left
/// edge, y its baseline, from the box's top left and rounded to whole units
/// (halves to even). A top alignment puts the baseline one text height down,
/// a bottom one on the bottom edge, where the tail hangs below.
Point AlignText(const Font& font, WStringView text, Size box, Alignment alignment);

/// The pen origin of line number index of a text of count lines, advance
/// apart: the lines stand together as one block placed at alignment, and
/// each is placed across on its own width. With one line it is AlignText.
Point AlignLine(const Font& font, WStringView line, unsigned int index, unsigned int count, float advance, Size box,
                Alignment alignment);

}  // namespace Vantor::GLX::Detail
