#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/gui/render/Font.h"

namespace Vantor::GLX::Detail {

/// Breaks text into lines no wider than width, at spaces only: a word is
/// never split, and line feeds, carriage returns and tabs are characters of
/// their words. A line closed by a break loses the space that ended it;
/// other spaces stay, leading and repeated ones too. A first word wider than
/// the width stands on the first line.
///
/// On return width holds the width the lines need, never less than given:
/// larger when a word, or a closed line counted with its lost space, was
/// wider. No lines, and width untouched, for a width of 0 or less; one empty
/// line for an empty text. Each word is measured once.
Array<WString> WrapText(const Font& font, float& width, WStringView text);

}  // namespace Vantor::GLX::Detail
